#!/usr/bin/env python3
"""Measures over how many press frames each jump of a replay's run-in works.

    python3 tools/jump_windows.py BUILD_DIR REPLAY [--jobs N] [--jump K ...]

BUILD_DIR holds the built game (BUILD_DIR/quillmoor, BUILD_DIR/data); REPLAY is a headless input
script such as tests/replays/full-run.txt. Its jumps are its lines that press A before its line

    # The arena takes the camera at frame N.

(all of them when it has no such line). Each jump is moved a frame at a time, its press and its
release together, with every other line as it is, and the frames it still works on next to the
committed one make its window. The tool prints each jump's window and the narrowest; --jump K
(1 the first) measures only the jumps named.

A moved jump works when the player gets on to where the committed run takes its next jump from:
the committed run stands on the ground at (X, Y) the frame before the next jump's press (the
frame before the replay's last line, after the last jump, when it has no arena line); the moved
run must, with no death and still on the stage, stand on the ground at least as far right as X
less a tile, within a tile and a half of Y (on the same road, not fallen to the one below), by that
frame plus the frames the jump was moved later, plus half a second. After the last jump before
the arena the player must reach the arena (the camera taken by the arena's trigger) by the
committed run's frame plus as much. A press moved onto or past a neighbouring line of the
replay ends the window there.
"""
import argparse
import concurrent.futures
import sys
from dataclasses import dataclass
from pathlib import Path

from replay_runs import Event, Game, Replay, ReplayError, Watch, default_jobs

TILE = 16
ROAD_PX = 24      # how far from the committed run's height a moved run may stand and be on its road
SLACK = 30        # the frames a moved run may come after the committed one, besides those it was moved
BATCH = 12        # press frames tried each side of a jump at a time


@dataclass(frozen=True)
class Jump:
    number: int
    press: int      # the frame A is pressed
    release: int    # the frame of the line after, which lets go
    floor: int      # the first frame the press may move to (after the line before)
    ceiling: int    # the last frame the release may move to (before the line after)
    at: int         # the index of its press among the run-in's events


@dataclass(frozen=True)
class Goal:
    """Where the player must get to after a jump: standing near (x, y), or in the arena."""
    frame: int
    x: float = None
    y: float = None

    @property
    def arena(self):
        return self.x is None


class GoalWatch(Watch):
    stuck_fails = False  # a player waiting at a wall for a late press is only late: the goal's time says

    def __init__(self, header, goal, moved):
        super().__init__(header)
        self.goal, self.deadline = goal, goal.frame + max(moved, 0) + SLACK

    def row(self, line):
        outcome = super().row(line)
        if outcome is None and not self.goal.arena and self.meets():
            return self.outcome(reached=self.frame)
        if outcome and outcome.arena is not None and self.goal.arena and outcome.arena <= self.deadline:
            return self.outcome(reached=outcome.arena, arena=outcome.arena)
        return outcome

    def meets(self):
        return (self.grounded and self.x >= self.goal.x - TILE and abs(self.y - self.goal.y) <= ROAD_PX
                and self.frame <= self.deadline)


def jumps_of(events):
    """The run-in's jumps: each line that presses A with the line after it."""
    out = []
    for i, e in enumerate(events):
        if "A" in e.keys and (i == 0 or "A" not in events[i - 1].keys):
            if i + 1 >= len(events):
                raise ReplayError(f"the jump pressed at frame {e.frame} is never let go before the arena")
            before = events[i - 1].frame + 1 if i else 1
            after = events[i + 2].frame - 1 if i + 2 < len(events) else None
            out.append(Jump(len(out) + 1, e.frame, events[i + 1].frame, before, after, i))
    return out


def moved(events, jump, by):
    """The run-in with `jump` pressed and let go `by` frames later."""
    out = list(events)
    for i in (jump.at, jump.at + 1):
        out[i] = Event(out[i].frame + by, out[i].keys)
    return out


class Trace(Watch):
    """Keeps the player's place at every frame of the committed run (which fails if it gets stuck:
    it was timed to run on)."""

    def __init__(self, header):
        super().__init__(header)
        self.places = {}

    def row(self, line):
        outcome = super().row(line)
        self.places[self.frame] = (self.x, self.y, self.grounded)
        return outcome


class Windows:
    def __init__(self, game, jobs, say):
        self.game = game
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
        self.say = say
        self.runs = 0

    def close(self):
        self.pool.shutdown()

    def goals(self, replay, events, jumps):
        """Each jump's goal, from the committed run played to its end."""
        ends = [j.press for j in jumps[1:]]
        last = replay.arena_frame
        if last is None:
            last = events[-1].frame
            if last <= jumps[-1].release:
                raise ReplayError(f"no line after the last jump's release at frame {jumps[-1].release} says "
                                  "where the player should get to")
        traced = {}

        def keep(header):
            traced["watch"] = Trace(header)
            return traced["watch"]
        outcome = self.game.play(events, last + SLACK if replay.arena_frame is not None else last, keep)
        self.runs += 1
        places = traced["watch"].places
        if outcome.failure and outcome.failure.frame < last:
            f = outcome.failure
            raise ReplayError(f"the committed run fails at frame {f.frame}: the player {f.what} (PosX {f.x:.1f}, "
                              f"PosY {f.y:.1f}); re-time it first (tools/replay_timing.py)")
        goals = []
        for end in ends + [last]:
            if end == replay.arena_frame:
                if outcome.arena is None:
                    raise ReplayError(f"the committed run does not reach the arena by frame {last + SLACK}")
                goals.append(Goal(outcome.arena))
                continue
            x, y, grounded = places[end - 1]
            if not grounded:
                raise ReplayError(f"the committed run is in the air at frame {end - 1}, where a jump is judged")
            goals.append(Goal(end - 1, x, y))
        return goals

    def works(self, events, jumps, goals, tries):
        """Plays each (jump index, frames moved) of `tries`: whether the player gets on."""
        futures = {}
        for n, by in tries:
            goal = goals[n]
            frames = goal.frame + max(by, 0) + SLACK
            futures[(n, by)] = self.pool.submit(self.game.play, moved(events, jumps[n], by), frames,
                                                lambda header, goal=goal, by=by: GoalWatch(header, goal, by))
        self.runs += len(futures)
        return {key: future.result() for key, future in futures.items()}

    def measure(self, events, jumps, goals, only=None):
        """Each jump's window: (first, last) frames moved that still work, and why each edge; with
        `only`, a set of jump numbers, the others are not measured and come back as None."""
        lows, highs = [0] * len(jumps), [0] * len(jumps)
        why_low, why_high = [None] * len(jumps), [None] * len(jumps)
        skipped = [only is not None and j.number not in only for j in jumps]
        for n in range(len(jumps)):
            if skipped[n]:
                why_low[n] = why_high[n] = "not measured"
        while True:
            tries = []
            for n, j in enumerate(jumps):
                if why_low[n] is None:
                    tries += [(n, lows[n] - k) for k in range(1, BATCH + 1) if j.press + lows[n] - k >= j.floor]
                    if j.press + lows[n] - 1 < j.floor:
                        why_low[n] = "the line before"
                if why_high[n] is None:
                    tries += [(n, highs[n] + k) for k in range(1, BATCH + 1)
                              if j.ceiling is None or j.release + highs[n] + k <= j.ceiling]
                    if j.ceiling is not None and j.release + highs[n] + 1 > j.ceiling:
                        why_high[n] = "the line after"
            if not tries:
                return [None if skipped[n] else (lows[n], highs[n], why_low[n], why_high[n]) for n in range(len(jumps))]
            results = self.works(events, jumps, goals, tries)
            for n in range(len(jumps)):
                for step, edges, whys in ((-1, lows, why_low), (1, highs, why_high)):
                    while whys[n] is None and (n, edges[n] + step) in results:
                        r = results[(n, edges[n] + step)]
                        if r.reached is None:
                            whys[n] = fate(r, goals[n])
                        else:
                            edges[n] += step

def fate(outcome, goal):
    if outcome.failure:
        f = outcome.failure
        return f"the player {f.what} at frame {f.frame} (PosX {f.x:.0f})"
    return "the player gets no further in time" if not goal.arena else "the arena is not reached in time"


def main(argv=None):
    parser = argparse.ArgumentParser(description="Measures over how many press frames each jump of a replay works.")
    parser.add_argument("build_dir", type=Path, metavar="BUILD_DIR", help="the build: BUILD_DIR/quillmoor, BUILD_DIR/data")
    parser.add_argument("replay", type=Path, metavar="REPLAY", help="the input script whose jumps to measure")
    parser.add_argument("--jobs", type=int, default=default_jobs(), help="runs of the game at a time (the cores less one)")
    parser.add_argument("--jump", type=int, action="append", metavar="K",
                        help="measure only jump K (1 the first); may be given again")
    args = parser.parse_args(argv)
    if args.jobs < 1:
        parser.error("--jobs needs a whole number from 1 on")
    only = set(args.jump) if args.jump else None
    say = lambda text: print(text, flush=True)
    try:
        game = Game(args.build_dir)
        replay = Replay(args.replay)
        events = replay.run_in()
        jumps = jumps_of(events)
        if not jumps:
            raise ReplayError("no jump before the arena")
        if only and not only <= {j.number for j in jumps}:
            raise ReplayError(f"no jump {min(only - {j.number for j in jumps})}: the run-in has jumps 1 to {len(jumps)}")
        windows = Windows(game, args.jobs, say)
        try:
            goals = windows.goals(replay, events, jumps)
            measured = windows.measure(events, jumps, goals, only)
        finally:
            windows.close()
    except ReplayError as e:
        print(f"jump_windows: {args.replay}: {e}", file=sys.stderr)
        return 1
    narrowest = None
    for j, window in zip(jumps, measured):
        if window is None:
            continue
        low, high, why_low, why_high = window
        width = high - low + 1
        say(f"jump {j.number:2} pressed at {j.press}, held {j.release - j.press}: works pressed at "
            f"{j.press + low}-{j.press + high}, {width} frame{'s' if width != 1 else ''} ({low:+d} to {high:+d}); "
            f"sooner: {why_low}; later: {why_high}")
        if narrowest is None or width < narrowest[0]:
            narrowest = (width, j)
    width, j = narrowest
    say(f"narrowest: {width} frame{'s' if width != 1 else ''}, jump {j.number} pressed at {j.press} "
        f"({windows.runs} runs of the game, {args.jobs} at a time)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
