"""Replays of the stage played headless: the input script's file, the game run on a script in a
folder of its own, and its trace read row by row to tell when the arena takes the camera or the
run fails (tools/replay_timing.py and tools/jump_windows.py play the stage with it).

A run fails when the player dies, when the room is no longer the stage, or when the player is
stuck: from the stage's first frame on, its best PosX so far grows by less than STALL_PX over
STALL_FRAMES frames; a stuck player fails at the first of those frames, where it came to the wall.
"""
import math
import os
import re
import subprocess
import tempfile
from dataclasses import dataclass
from pathlib import Path

STAGE_ROOM = 2
ARENA_TRIGGER = 11      # the object the camera follows once the arena's trigger has it
STALL_FRAMES = 120      # a player whose best PosX grows by less than STALL_PX over these is stuck
STALL_PX = 8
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
    reached: int = None       # the frame the run met its watch's goal, if it has one

    @property
    def decided(self):
        return self.arena is not None or self.failure is not None

    def rank(self):
        """Better is greater: the arena reached, then the look-ahead survived."""
        return (self.arena is not None, self.failure is None)


class Watch:
    """Reads a run's trace row by row and says when it has reached the arena or failed."""

    COLUMNS = ("frame", "room", "PosX", "PosY", "Grounded", "Death", "CameraTarget")
    stuck_fails = True  # whether a stuck player fails the run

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
        self.x, self.y, self.grounded = math.nan, math.nan, False  # the player at the last frame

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
        self.x, self.y, self.grounded = x, y, f[self.at["Grounded"]] == "1"
        if room != STAGE_ROOM:
            return self.failed(self.frame, f"left the stage for room {room}", x, y)
        if f[self.at["Death"]] not in ("", "0"):
            return self.failed(self.frame, "died", x, y)
        self.bests.append(max(self.best(), x) if not math.isnan(x) else self.best())
        if self.grounded and x > self.ground_x:
            self.ground_x, self.ground_at = x, self.frame
        target = f[self.at["CameraTarget"]]
        if target and float(target) == ARENA_TRIGGER:
            return self.outcome(arena=self.frame)
        if self.stuck_fails and len(self.bests) > STALL_FRAMES and self.bests[-1] - self.bests[-1 - STALL_FRAMES] < STALL_PX:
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

    def play(self, events, frames, watch=Watch):
        """Plays `events` for up to `frames` frames, stopping as soon as the watch made from the
        trace's header (`watch(header)`) says how the run went: by default when the arena takes
        the camera or the run fails."""
        with tempfile.TemporaryDirectory(prefix="quillmoor-replay-") as scratch:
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
            outcome, watching, ended = None, None, False
            try:
                with os.fdopen(read_end, "r") as trace:
                    header = trace.readline()
                    watching = watch(header) if header else None
                    for line in trace if watching else ():
                        outcome = watching.row(line)
                        if outcome:
                            break
                    ended = outcome is None  # the trace ran out: the game ends by itself
            finally:
                if not ended and game.poll() is None:
                    game.kill()
                status = game.wait()
            if outcome:
                return outcome
            if status != 0 or not watching or watching.frame != frames:
                said = (scratch / "stderr.txt").read_text(errors="replace").strip()
                raise ReplayError(f"{self.exe} stopped at frame {watching.frame if watching else 0} "
                                  f"(exit status {status}): {said or 'it said nothing'}")
            return watching.outcome()


def default_jobs():
    return max(1, len(os.sched_getaffinity(0)) - 1)
