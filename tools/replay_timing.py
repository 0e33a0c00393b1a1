#!/usr/bin/env python3
"""Re-times the jumps of a replay of the whole stage after the stage's layout changed.

    python3 tools/replay_timing.py BUILD_DIR REPLAY [--out FILE] [--jobs N]

BUILD_DIR holds the built game (BUILD_DIR/quillmoor and its data, BUILD_DIR/data); REPLAY is a
headless input script such as tests/replays/full-run.txt, rewritten in place unless --out names
another file. It has two parts, told apart by its line

    # The arena takes the camera at frame N.

The run-in, every line before frame N, runs and jumps from the start to the arena's trigger; the
arena part, every line from N on, is timed from the frame the arena takes the camera. The tool
plays the run-in and, where it fails, looks for a jump that gets the player further, again and
again until the arena takes the camera; then it moves the whole arena part by as many frames as
the arena now comes sooner or later, and writes the new frame into that line. A run-in that
already reaches the arena is left as it is, and so is the file, to the byte.

A run fails when the player dies, when the room is no longer the stage, or when the player is
stuck: from the stage's first frame on, its best PosX so far grows by less than 8 px over 120
frames; a stuck player fails at the first of those frames, where it came to the wall, so that the
jumps tried are the ones on the way to it. At a failure at frame F the run-in keeps its lines
before the window's start S (120 frames before F, but after any jump the tool chose already), holds
Right from S and tries a jump at every frame of the window: A pressed with Right, held 24 frames
(then 8, then 2, then the same over a window of 240 frames) until one gets the player past F and
onto ground further right. Each is played on to F + 900 and judged: the arena reached first, then
no failure by then. Every jump that does either works, and of those the middle of the widest
window, the longest run of neighbouring press frames, is kept: a person's timing is a few frames
either way, and a jump with working frames on both sides survives a small change of the layout
too. Where no jump reaches F + 900 the best of those that fail later is kept: the runs that stood
within a tile of the furthest right on the ground (a jump into a wall's face or far over a row of
planks is no way on) and got there within 8 frames of the soonest. The replay's
own lines after F are tried behind each jump first: where a jump brings the player back onto their
timing (a jump went missing, the layout changed just there) and they carry it to F + 900 they are
kept. The game runs in a temporary folder each time, with a save folder of its own, --jobs runs at
a time (the cores less one).

When no jump in the window gets past the failure the tool says where the player was and what
failed, and writes nothing. The run holds Right all the way: a place that asks the player to slow
down or to chain jumps before it gets any further right (shelves up a face) is one to shape so a
running jump clears it, or to write by hand.
"""
import argparse
import concurrent.futures
import os
import sys
import time
from pathlib import Path

from replay_runs import (ARENA_MISSING, STALL_PX, Event, Game, Replay, ReplayError, default_jobs, effective,
                         held_at)

WINDOWS = (120, 240)    # how far before a failure a jump is looked for, the narrow window first
HOLDS = (24, 8, 2)      # how long A is held, in the order tried
LOOK_AHEAD = 900        # how far past the failure a jump is played to score it
SAME_PROGRESS_PX = 16   # a jump that gets the player within a tile of the best one does as well,
SAME_PROGRESS_FRAMES = 8  # and one that gets there within these frames of the soonest
MAX_FRAMES = 100000     # the longest run-in played (a stuck player fails long before)


# --- The search -------------------------------------------------------------------------------

def gets_past(outcome, failed):
    """Whether a run gets the player past the failure of the run `failed`: not failing there,
    and standing further right than it stood (a jump into a wall's face or over a pit is no
    way on until the player lands beyond)."""
    later = outcome.arena is not None or outcome.failure is None or outcome.failure.frame > failed.failure.frame
    return later and outcome.ground_x >= failed.ground_x + STALL_PX


def as_good_as_the_best(results):
    """The runs as good as the best: of the best rank, every one where they reached the arena or
    survived the look-ahead (they all work; the widest window of them is the one to keep);
    where they all fail, those standing within a tile of the furthest right and getting there
    within a few frames of the soonest."""
    top = max(r.rank() for r in results.values())
    best = {j: r for j, r in results.items() if r.rank() == top}
    if any(top):
        return best
    far = max(r.ground_x for r in best.values())
    best = {j: r for j, r in best.items() if r.ground_x >= far - SAME_PROGRESS_PX}
    soon = min(r.ground_at for r in best.values())
    return {j: r for j, r in best.items() if r.ground_at <= soon + SAME_PROGRESS_FRAMES}


def middle_of_longest_run(frames):
    """The middle frame of the longest run of consecutive frames (the first such run)."""
    runs, run = [], []
    for j in sorted(frames):
        if run and j != run[-1] + 1:
            runs.append(run)
            run = []
        run.append(j)
    runs.append(run)
    longest = max(runs, key=len)
    return longest[len(longest) // 2], longest


class Search:
    def __init__(self, game, jobs, press, say):
        self.game = game
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
        self.press = press
        self.release = tuple(k for k in press if k != "A")
        self.say = say
        self.known = {}  # (effective events, frames): Outcome
        self.runs = 0

    def close(self):
        self.pool.shutdown()

    def outcomes(self, scripts, frames):
        """Plays every script (a dict of name: events) `frames` frames at most, in parallel."""
        keys = {name: (effective(events), frames) for name, events in scripts.items()}
        todo = {key: scripts[name] for name, key in keys.items() if key not in self.known}
        futures = {key: self.pool.submit(self.game.play, events, frames) for key, events in todo.items()}
        for key, future in futures.items():
            self.known[key] = future.result()
        self.runs += len(futures)
        return {name: self.known[key] for name, key in keys.items()}

    def remember(self, events, frames, outcome):
        self.known[(effective(events), frames)] = outcome

    def retime(self, run_in, may_change=True):
        """The run-in made to reach the arena: (events, the frame the arena takes the camera)."""
        committed, pending = [], list(run_in)
        while True:
            events = committed + pending
            outcome = self.outcomes({"run": events}, MAX_FRAMES)["run"]
            if outcome.arena is not None:
                return events, outcome.arena
            if not outcome.decided:
                raise ReplayError(f"the run-in neither reaches the arena nor fails in {MAX_FRAMES} frames")
            f = outcome.failure
            self.say(f"frame {f.frame}: the player {f.what} (PosX {f.x:.1f}, PosY {f.y:.1f})")
            if not may_change:
                raise ReplayError(f"{ARENA_MISSING}, so the arena part's lines could not be moved: add it, "
                                  "with the frame the arena took the camera in the run they were timed for")
            committed, pending = self.fix(committed, pending, outcome)

    def fix(self, committed, pending, failed):
        """A jump before the failure that gets the player past it: (the run-in up to the jump's
        release, the replay's own later lines kept behind it)."""
        fail = failed.failure.frame
        floor = committed[-1].frame + 1 if committed else 1
        tried = None
        for back in WINDOWS:
            start = max(floor, fail - back)
            if start >= fail or start == tried:
                continue
            tried = start
            base = committed + [e for e in pending if e.frame < start]
            if held_at(base, start) != frozenset(self.release):
                base.append(Event(start, self.release))  # hold Right from the window's start
            later = [e for e in pending if e.frame > fail]
            for hold in HOLDS:
                found = self.best_jump(base, later, start, failed, hold)
                if found:
                    return found
        f = failed.failure
        raise ReplayError(
            f"no jump in frames {max(floor, fail - WINDOWS[-1])}-{fail - 1} (A held "
            f"{', '.join(map(str, HOLDS))} frames) gets the player past frame {fail}, where it {f.what} (PosX {f.x:.1f}, PosY {f.y:.1f})")

    def jump(self, base, j, hold):
        events = [e for e in base if e.frame < j]
        return events + [Event(j, self.press), Event(j + hold, self.release)]

    def best_jump(self, base, later, start, failed, hold):
        fail = failed.failure.frame
        frames = fail + LOOK_AHEAD
        window = range(start, fail)
        plain = {j: self.jump(base, j, hold) for j in window}
        if later:
            behind = {j: plain[j] + [e for e in later if e.frame > j + hold] for j in window}
            results = self.outcomes(behind, frames)
            keeping = {j: r for j, r in results.items() if r.arena is not None or r.failure is None}
            if keeping:
                j = self.choose(keeping, start, fail, hold, " with the replay's later lines")
                return plain[j], [e for e in later if e.frame > j + hold]
            # Where the later lines were not reached yet the run is the same without them.
            for j, r in results.items():
                tail = [e for e in later if e.frame > j + hold]
                if r.decided and (not tail or r.last < tail[0].frame):
                    self.remember(plain[j], frames, r)
        results = self.outcomes(plain, frames)
        passing = {j: r for j, r in results.items() if gets_past(r, failed)}
        if not passing:
            return None
        return plain[self.choose(passing, start, fail, hold, "")], []

    def choose(self, results, start, fail, hold, how):
        equal = as_good_as_the_best(results)
        j, run = middle_of_longest_run(equal)
        best = equal[j]
        if best.arena is not None:
            fate = f"reaches the arena at frame {best.arena}"
        elif best.failure is None:
            fate = f"runs on to frame {fail + LOOK_AHEAD}"
        else:
            fate = f"stands at PosX {best.ground_x:.0f} at frame {best.ground_at} and fails at frame {best.failure.frame}"
        span = f"{run[0]}-{run[-1]}" if len(run) > 1 else f"{run[0]}"
        self.say(f"  jumps at {start}-{fail - 1} held {hold}{how}: {len(results)} get past frame {fail}, "
                 f"chosen {j}, which {fate}: the middle of {span}")
        return j


# --- The command ------------------------------------------------------------------------------

def main(argv=None):
    parser = argparse.ArgumentParser(description="Re-times a replay's jumps after the stage's layout changed.")
    parser.add_argument("build_dir", type=Path, metavar="BUILD_DIR", help="the build: BUILD_DIR/quillmoor, BUILD_DIR/data")
    parser.add_argument("replay", type=Path, metavar="REPLAY", help="the input script to re-time")
    parser.add_argument("--out", type=Path, help="write the re-timed script here (default: REPLAY itself)")
    parser.add_argument("--jobs", type=int, default=default_jobs(), help="runs of the game at a time (the cores less one)")
    args = parser.parse_args(argv)
    if args.jobs < 1:
        parser.error("--jobs needs a whole number from 1 on")
    began = time.monotonic()
    say = lambda text: print(text, flush=True)
    try:
        game = Game(args.build_dir)
        replay = Replay(args.replay)
        run_in = replay.run_in()
        if not run_in:
            raise ReplayError(f"{args.replay}: no lines before the arena part")
        search = Search(game, args.jobs, replay.press_keys(), say)
        try:
            events, arena = search.retime(run_in, may_change=replay.arena_frame is not None)
        except ReplayError as e:
            raise ReplayError(f"{args.replay}: {e}")
        finally:
            search.close()
    except ReplayError as e:
        print(f"replay_timing: {e}; nothing written", file=sys.stderr)
        return 1
    old = replay.arena_frame
    if old is None:
        events = [e for e in events if e.frame < arena]
        say(f"the arena takes the camera at frame {arena}: the line that says so added")
    elif arena != old:
        say(f"the arena takes the camera at frame {arena}, was {old}: the arena part moved by {arena - old:+d} frames")
    else:
        say(f"the arena takes the camera at frame {arena}, as before")
    data = replay.raw if events == run_in and arena == old else replay.rewritten(events, arena).encode("utf-8")
    out = args.out or args.replay
    took = (f"{time.monotonic() - began:.1f} s, {search.runs} run{'s' if search.runs != 1 else ''} of the game, "
            f"{args.jobs} at a time")
    if out == args.replay and data == replay.raw:
        say(f"{out} left as it was ({took})")
        return 0
    scratch = out.with_name(out.name + ".tmp")
    scratch.write_bytes(data)
    os.replace(scratch, out)
    say(f"wrote {out} ({took})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
