#!/usr/bin/env python3
"""The game's outputs, byte for byte: digests of what three headless runs write, checked against
tests/expected/outputs.txt, or written there again.

    python3 tools/output_digests.py BUILD_DIR            check (what the test outputs_unchanged runs)
    python3 tools/output_digests.py BUILD_DIR --update   write the expected digests again

The runs: standing still from the start; the full run's replay (tests/replays/full-run.txt) to
the boss's ending; the pit death's replay (tests/replays/pit-death.txt) with its sound. Kept of
them: each run's trace, as a digest per block of frames; screenshots of a standing frame, a running
frame on flat ground, a frame in the loop, the arena, the ending and the pit death's fade; the pit
death's --audio-out, a digest per block of frames.

A change that means to change the pictures, the trace or the sound (a new layout, new physics,
new art) runs --update with a build of the change and commits the file with it. --update picks the
screenshot frames again from the runs' traces and from the replay's arena line, so they stay a
running frame, a loop and so on whatever the stage's layout; the check reads them from the file.
"""
import argparse
import csv
import hashlib
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
EXPECTED = ROOT / "tests" / "expected" / "outputs.txt"
FULL_RUN = ROOT / "tests" / "replays" / "full-run.txt"
PIT_DEATH = ROOT / "tests" / "replays" / "pit-death.txt"
REGENERATE = "python3 tools/output_digests.py BUILD_DIR --update"

STAGE_ROOM = "2"
FULL_FADE = 756.0
STANDING_FRAMES = 300
# The full run goes on this long after the arena takes the camera: the boss's ending and its words.
FRAMES_AFTER_THE_ARENA = 26364 - 6579
ARENA_SHOT_AFTER = 120   # frames after the arena takes the camera: the boss is in view
PIT_FRAMES = 1500
TRACE_BLOCK = 100        # frames per trace digest
AUDIO_BLOCK = 60         # frames per sound digest


def digest(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()[:16]


def arena_frame(replay: Path) -> int:
    line = "# The arena takes the camera at frame "
    for text in replay.read_text().splitlines():
        if text.startswith(line):
            return int(text[len(line):].rstrip("."))
    sys.exit(f"{replay}: no line '{line}N.'")


class Run:
    """One headless run: its name, frames, input, whether its sound is kept, screenshots by label."""

    def __init__(self, name, frames, replay=None, audio=False):
        self.name, self.frames, self.replay, self.audio = name, frames, replay, audio
        self.shots = {}  # label -> frame

    def start(self, game: Path, folder: Path):
        self.folder = folder / self.name
        self.folder.mkdir()
        args = [str(game), "--headless", "--frames", str(self.frames), "--save-dir", str(self.folder / "save"),
                "--trace", str(self.folder / "trace.csv")]
        if self.replay:
            args += ["--input", str(self.replay)]
        if self.audio:
            args += ["--audio-out", str(self.folder / "sound.wav")]
        for label, frame in self.shots.items():
            args += ["--screenshot", str(self.folder / f"{label}.png"), "--at", str(frame)]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def finish(self):
        _, err = self.process.communicate()
        if self.process.returncode != 0:
            sys.exit(f"the {self.name} run failed ({self.process.returncode}): {err.decode(errors='replace')}")

    def trace(self):
        with open(self.folder / "trace.csv", newline="") as f:
            return list(csv.DictReader(f))

    def digests(self):
        """(key, digest) of each output, in a fixed order."""
        out = []
        for label, frame in self.shots.items():
            out.append((f"{self.name} screenshot {label} frame {frame}", digest((self.folder / f"{label}.png").read_bytes())))
        lines = (self.folder / "trace.csv").read_bytes().splitlines(keepends=True)
        header, rows = lines[0], lines[1:]
        for first in range(0, max(len(rows), 1), TRACE_BLOCK):
            block = rows[first:first + TRACE_BLOCK]
            out.append((f"{self.name} trace frames {first + 1}-{first + len(block)}", digest(header + b"".join(block))))
        if self.audio:
            with wave.open(str(self.folder / "sound.wav")) as w:
                per_frame = w.getnframes() // self.frames * w.getnchannels() * w.getsampwidth()
                format_ = f"{w.getframerate()} Hz {w.getnchannels()} ch {8 * w.getsampwidth()} bit"
                samples = w.readframes(w.getnframes())
            out.append((f"{self.name} sound format", digest(format_.encode())))
            step = per_frame * AUDIO_BLOCK
            for first in range(0, len(samples), step):
                frames = len(samples[first:first + step]) // max(per_frame, 1)
                start = first // per_frame + 1 if per_frame else 1
                out.append((f"{self.name} sound frames {start}-{start + frames - 1}", digest(samples[first:first + step])))
        return out


def make_runs():
    full = arena_frame(FULL_RUN) + FRAMES_AFTER_THE_ARENA
    return [Run("standing", STANDING_FRAMES), Run("full", full, FULL_RUN), Run("pit", PIT_FRAMES, PIT_DEATH, audio=True)]


def play(game, runs):
    with tempfile.TemporaryDirectory(prefix="quillmoor-outputs-") as folder:
        for r in runs:
            r.start(game, Path(folder))
        for r in runs:
            r.finish()
        return [(key, d) for r in runs for key, d in r.digests()], {r.name: r.trace() for r in runs}


def first_frame(trace, test, what):
    for row in trace:
        if row["room"] == STAGE_ROOM and test(row):
            return int(row["frame"])
    sys.exit(f"no frame of {what} in the run: pick it by hand in tools/output_digests.py")


def pick_frames(runs, traces):
    """The screenshot frames, picked from the runs' traces so they show what they are named for."""
    standing, full, pit = runs
    num = lambda row, column: float(row[column]) if row[column] else 0.0
    flat = lambda row: num(row, "Angle") % 360 == 0 and row["Grounded"] == "1"
    standing.shots["standing"] = STANDING_FRAMES
    full.shots["running"] = first_frame(
        traces["full"], lambda r: flat(r) and num(r, "Gsp") >= 6 and num(r, "FadeValue") == FULL_FADE, "running")
    full.shots["loop"] = first_frame(
        traces["full"], lambda r: r["Grounded"] == "1" and 150 <= num(r, "Angle") <= 210, "the loop's top")
    full.shots["arena"] = arena_frame(FULL_RUN) + ARENA_SHOT_AFTER
    full.shots["ending"] = full.frames
    pit.shots["fade"] = first_frame(
        traces["pit"], lambda r: num(r, "Death") != 0 and num(r, "FadeValue") <= FULL_FADE / 2, "the pit death's fade")


def read_expected():
    """The runs' screenshot frames and the expected digests, from the file."""
    runs = make_runs()
    by_name = {r.name: r for r in runs}
    expected = []
    for line in EXPECTED.read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        key, value = line.rsplit(" ", 1)
        words = key.split()
        if words[1] == "screenshot":
            by_name[words[0]].shots[words[2]] = int(words[4])
        elif words[1] == "frames":
            if int(value) != by_name[words[0]].frames:
                return None, None
            continue
        expected.append((key, value))
    return runs, expected


def write_expected(runs, digests):
    EXPECTED.parent.mkdir(parents=True, exist_ok=True)
    with open(EXPECTED, "w") as f:
        f.write("# The game's outputs as of the last change that meant to change them (SHA-256, first 16 digits).\n")
        f.write(f"# Checked by the test outputs_unchanged; written by: {REGENERATE}\n")
        for r in runs:
            f.write(f"{r.name} frames {r.frames}\n")
        for key, d in digests:
            f.write(f"{key} {d}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", type=Path, help="the build folder (its quillmoor is played)")
    parser.add_argument("--game", type=Path, help="the game to play, when it is not BUILD_DIR/quillmoor")
    parser.add_argument("--update", action="store_true", help="write the expected digests again")
    args = parser.parse_args()
    game = (args.game or args.build / "quillmoor").resolve()
    if not game.exists():
        sys.exit(f"{game}: no game there; build it first")

    if args.update:
        runs = make_runs()
        _, traces = play(game, runs)
        pick_frames(runs, traces)
        digests, _ = play(game, runs)
        write_expected(runs, digests)
        print(f"{EXPECTED.relative_to(ROOT)}: {len(digests)} digests; screenshots at "
              + ", ".join(f"{label} {frame}" for r in runs for label, frame in r.shots.items()))
        return

    if not EXPECTED.exists():
        sys.exit(f"{EXPECTED}: missing; write it with: {REGENERATE}")
    runs, expected = read_expected()
    if runs is None:
        sys.exit(f"{EXPECTED.relative_to(ROOT)} was written for runs of other lengths (the replay's arena moved?); "
                 f"if the change means that, write it again: {REGENERATE}")
    actual = dict(play(game, runs)[0])
    differ = [key for key, d in expected if actual.get(key) != d]
    missing = [key for key in actual if key not in dict(expected)]
    if not differ and not missing:
        print(f"all {len(expected)} outputs as expected")
        return
    # Each screenshot on its own line; a trace or a sound by the first block of frames that differs.
    reported = {}
    for key in differ + missing:
        words = key.split()
        output = " ".join(words[:3] if words[1] == "screenshot" else words[:2])
        reported.setdefault(output, []).append(key)
    for output, keys in reported.items():
        more = f" (and {len(keys) - 1} later blocks)" if len(keys) > 1 else ""
        now = "" if keys[0] in actual else " (not made now)"
        was = "" if keys[0] in dict(expected) else " (not expected)"
        print(f"differs: {keys[0]}{now}{was}{more}")
    print(f"{len(differ) + len(missing)} outputs differ from {EXPECTED.relative_to(ROOT)}. If the change means "
          f"to change the game's pictures, trace or sound, write the file again with a build of it and commit it "
          f"with the change: {REGENERATE}")
    sys.exit(1)

if __name__ == "__main__":
    main()
