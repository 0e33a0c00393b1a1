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
no failure by then, then how far right the player stood on the ground (a jump into a wall's face or
far over a row of planks is no way on) and how soon: the runs that stand within a tile of the
furthest and get there within 8 frames of the soonest do as well as the best (a run that only comes
to the next wall later is no better). Of those the middle of the longest run of neighbouring frames
is taken, since a jump that works a frame sooner or later too survives a small change. The replay's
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
import math
import os
import re
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

STAGE_ROOM = 2
ARENA_TRIGGER = 11      # the object the camera follows once the arena's trigger has it
STALL_FRAMES = 120      # a player whose best PosX grows by less than STALL_PX over these is stuck
STALL_PX = 8
WINDOWS = (120, 240)    # how far before a failure a jump is looked for, the narrow window first
HOLDS = (24, 8, 2)      # how long A is held, in the order tried
LOOK_AHEAD = 900        # how far past the failure a jump is played to score it
SAME_PROGRESS_PX = 16   # a jump that gets the player within a tile of the best one does as well,
SAME_PROGRESS_FRAMES = 8  # and one that gets there within these frames of the soonest
MAX_FRAMES = 100000     # the longest run-in played (a stuck player fails long before)
KEYS = ("Up", "Down", "Left", "Right", "A", "B", "C", "Mode", "Start") + tuple(f"F{n}" for n in range(1, 11)) + (
    "Escape",)  # what an input script may hold
ARENA_LINE = re.compile(r"^(\s*#\s*The arena takes the camera at frame )(\d+)(\.)")
FRAME_WORD = re.compile(r"^(\s*)(\d+)")
ARENA_MISSING = "no line \"# The arena takes the camera at frame N.\" tells the run-in from the arena part"


class ReplayError(Exception):
    pass


# --- The replay file --------------------------------------------------------------------------

@dataclass(frozen=True)
class Event:
    """A line `FRAME KEY KEY ...`: from FRAME on exactly these keys are held."""
    frame: int
    keys: tuple


def event_of(line):
    words = line.split("#", 1)[0].split()
    return Event(int(words[0]), tuple(words[1:])) if words else None


def event_line(e):
    return " ".join((str(e.frame),) + e.keys)


def script_text(events):
    return "".join(event_line(e) + "\n" for e in events)


def held_at(events, frame):
    keys = ()
    for e in events:
        if e.frame > frame:
            break
        keys = e.keys
    return frozenset(keys)


def effective(events):
    """The events that change what is held, as (frame, keys): two scripts with the same effective
    events play the same."""
    out, keys = [], frozenset()
    for e in events:
        if frozenset(e.keys) != keys:
            keys = frozenset(e.keys)
            out.append((e.frame, keys))
    return tuple(out)


class Replay:
    """The replay's lines as written, its events, and where its arena part starts."""

    def __init__(self, path):
        self.path = path
        try:
            self.raw = path.read_bytes()
            text = self.raw.decode("utf-8")
        except (OSError, UnicodeDecodeError) as e:
            raise ReplayError(f"{path}: cannot read the replay ({e})")
        self.lines = text.splitlines(keepends=True)
        self.newline = "\r\n" if self.lines and self.lines[0].endswith("\r\n") else "\n"
        self.events = {}  # line index: Event
        self.arena_line, self.arena_frame = None, None
        for i, line in enumerate(self.lines):
            found = ARENA_LINE.match(line)
            if found and self.arena_line is None:
                self.arena_line, self.arena_frame = i, int(found.group(2))
            try:
                e = event_of(line)
            except ValueError:
                raise ReplayError(f"{path}:{i + 1}: \"{line.split()[0]}\" is not a frame number")
            if e:
                unknown = [k for k in e.keys if k not in KEYS]
                if unknown:
                    raise ReplayError(f"{path}:{i + 1}: unknown key \"{unknown[0]}\" (keys: {' '.join(KEYS)})")
                self.events[i] = e
        frames = [e.frame for e in self.events.values()]
        if any(b <= a for a, b in zip(frames, frames[1:])):
            raise ReplayError(f"{path}: its frames do not rise from line to line (the game refuses it)")

    def run_in(self):
        """The lines before the arena part (all of them when the file does not say where it is)."""
        return [e for e in self.events.values() if self.arena_frame is None or e.frame < self.arena_frame]

    def press_keys(self):
        """The keys of a jump as the run-in writes them (Right A, or A Right)."""
        for e in self.run_in():
            if "A" in e.keys and "Right" in e.keys:
                return tuple(k for k in e.keys if k in ("Right", "A"))
        return ("Right", "A")

    def rewritten(self, run_in, arena_frame):
        """The file with `run_in` for its run-in and the arena part moved to start at
        `arena_frame`; comments and blank lines stay where they were."""
        split = self.arena_frame if self.arena_frame is not None else arena_frame
        old = [i for i, e in self.events.items() if e.frame < split]
        first, last = old[0], old[-1]
        if [self.events[i] for i in old] == run_in:
            middle = self.lines[first:last + 1]
        else:
            middle = self.merged(run_in, first, last)
        arena = [FRAME_WORD.sub(lambda m: m.group(1) + str(int(m.group(2)) + arena_frame - split), line, count=1)
                 if i in self.events else line for i, line in enumerate(self.lines) if i > last]
        if self.arena_line is None:
            arena.insert(0, f"# The arena takes the camera at frame {arena_frame}.{self.newline}")
        out = self.lines[:first] + middle + arena
        for n, line in enumerate(out):
            found = ARENA_LINE.match(line)
            if found:
                out[n] = found.group(1) + str(arena_frame) + found.group(3) + line[found.end():]
                break
        return "".join(out)

    def merged(self, run_in, first, last):
        """The new run-in's lines in place of lines first..last; a comment among those stays
        before the first new line at or after the line it stood before."""
        out, n = [], 0
        for i in range(first, last + 1):
            if i in self.events:
                continue
            anchor = next((self.events[k].frame for k in range(i + 1, last + 1) if k in self.events), math.inf)
            while n < len(run_in) and run_in[n].frame < anchor:
                out.append(event_line(run_in[n]) + self.newline)
                n += 1
            out.append(self.lines[i])
        return out + [event_line(e) + self.newline for e in run_in[n:]]


# --- Playing the game -------------------------------------------------------------------------

@dataclass(frozen=True)
class Failure:
    frame: int
    what: str
    x: float
    y: float


@dataclass(frozen=True)
class Outcome:
    arena: int = None         # the frame the arena took the camera
    failure: Failure = None
    ground_x: float = -math.inf  # the furthest right the player stood on the ground
    ground_at: int = 0        # the frame it first stood there
    last: int = 0             # the last frame watched

    @property
    def decided(self):
        return self.arena is not None or self.failure is not None

    def rank(self):
        """Better is greater: the arena reached, then the look-ahead survived."""
        return (self.arena is not None, self.failure is None)

    def when(self):
        """When a run got as far as it did: the arena, or the ground it stood on furthest right
        (a run that survived the look-ahead is as quick as it is far)."""
        return self.arena if self.arena is not None else self.ground_at if self.failure else 0


class Watch:
    """Reads a run's trace row by row and says when it has reached the arena or failed."""

    COLUMNS = ("frame", "room", "PosX", "PosY", "Grounded", "Death", "CameraTarget")

    def __init__(self, header):
        names = header.strip().split(",")
        missing = [c for c in self.COLUMNS if c not in names]
        if missing:
            raise ReplayError(f"the game's trace has no column {', '.join(missing)}")
        self.at = {c: names.index(c) for c in self.COLUMNS}
        self.on_stage = False
        self.bests = []  # the best PosX so far at each frame from the stage's first one
        self.ground_x, self.ground_at = -math.inf, 0
        self.frame = 0

    def row(self, line):
        f = line.rstrip("\r\n").split(",")
        self.frame = int(f[self.at["frame"]])
        room = int(f[self.at["room"]])
        if not self.on_stage:
            if room != STAGE_ROOM:
                return None
            self.on_stage = True
        x = float(f[self.at["PosX"]]) if f[self.at["PosX"]] else math.nan
        y = float(f[self.at["PosY"]]) if f[self.at["PosY"]] else math.nan
        if room != STAGE_ROOM:
            return self.failed(self.frame, f"left the stage for room {room}", x, y)
        if f[self.at["Death"]] not in ("", "0"):
            return self.failed(self.frame, "died", x, y)
        self.bests.append(max(self.best(), x) if not math.isnan(x) else self.best())
        if f[self.at["Grounded"]] == "1" and x > self.ground_x:
            self.ground_x, self.ground_at = x, self.frame
        target = f[self.at["CameraTarget"]]
        if target and float(target) == ARENA_TRIGGER:
            return self.outcome(arena=self.frame)
        if len(self.bests) > STALL_FRAMES and self.bests[-1] - self.bests[-1 - STALL_FRAMES] < STALL_PX:
            # The player got stuck where those frames began: the jumps to try come before that.
            return self.failed(self.frame - STALL_FRAMES, f"is stuck: its best PosX grows by less than "
                               f"{STALL_PX} px in the next {STALL_FRAMES} frames", x, y)
        return None

    def failed(self, frame, what, x, y):
        return self.outcome(failure=Failure(frame, what, x, y))

    def outcome(self, **how):
        """How the run went up to this frame: survived, or as `how` says."""
        return Outcome(ground_x=self.ground_x, ground_at=self.ground_at, last=self.frame, **how)

    def best(self):
        return self.bests[-1] if self.bests else -math.inf


class Game:
    """The built game, played headless on a script until the run is decided."""

    def __init__(self, build_dir):
        self.exe = build_dir / "quillmoor"
        self.data = build_dir / "data"
        if not os.access(self.exe, os.X_OK):
            raise ReplayError(f"{self.exe}: no built game there (build it first)")
        if not (self.data / "manifest.json").is_file():
            raise ReplayError(f"{self.data}: no built game data there (build it first)")

    def play(self, events, frames):
        """Plays `events` for up to `frames` frames, stopping as soon as the arena takes the
        camera or the run fails."""
        with tempfile.TemporaryDirectory(prefix="quillmoor-replay-timing-") as scratch:
            scratch = Path(scratch)
            (scratch / "input.txt").write_text(script_text(events))
            (scratch / "save").mkdir()
            read_end, write_end = os.pipe()
            with open(scratch / "stderr.txt", "wb") as err:
                game = subprocess.Popen(
                    [str(self.exe), "--headless", "--frames", str(frames), "--input", str(scratch / "input.txt"),
                     "--trace", f"/dev/fd/{write_end}", "--data", str(self.data), "--save-dir", str(scratch / "save")],
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err, pass_fds=(write_end,))
            os.close(write_end)
            outcome, watch, ended = None, None, False
            try:
                with os.fdopen(read_end, "r") as trace:
                    header = trace.readline()
                    watch = Watch(header) if header else None
                    for line in trace if watch else ():
                        outcome = watch.row(line)
                        if outcome:
                            break
                    ended = outcome is None  # the trace ran out: the game ends by itself
            finally:
                if not ended and game.poll() is None:
                    game.kill()
                status = game.wait()
            if outcome:
                return outcome
            if status != 0 or not watch or watch.frame != frames:
                said = (scratch / "stderr.txt").read_text(errors="replace").strip()
                raise ReplayError(f"{self.exe} stopped at frame {watch.frame if watch else 0} "
                                  f"(exit status {status}): {said or 'it said nothing'}")
            return watch.outcome()


# --- The search -------------------------------------------------------------------------------

def gets_past(outcome, failed):
    """Whether a run gets the player past the failure of the run `failed`: not failing there,
    and standing further right than it stood (a jump into a wall's face or over a pit is no
    way on until the player lands beyond)."""
    later = outcome.arena is not None or outcome.failure is None or outcome.failure.frame > failed.failure.frame
    return later and outcome.ground_x >= failed.ground_x + STALL_PX


def as_good_as_the_best(results):
    """The runs as good as the best: of the best rank; unless they reached the arena, standing
    within a tile of the furthest right; unless they survived, getting there within a few frames
    of the soonest."""
    top = max(r.rank() for r in results.values())
    best = {j: r for j, r in results.items() if r.rank() == top}
    if not top[0]:
        far = max(r.ground_x for r in best.values())
        best = {j: r for j, r in best.items() if r.ground_x >= far - SAME_PROGRESS_PX}
    soon = min(r.when() for r in best.values())
    return {j: r for j, r in best.items() if r.when() <= soon + SAME_PROGRESS_FRAMES}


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

def default_jobs():
    return max(1, len(os.sched_getaffinity(0)) - 1)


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
