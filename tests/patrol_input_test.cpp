// The patrol's input: the run-in read from a replay, a seed's play, and its input script, which
// the game's script reader must read back as the same keys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runner/scripted_input.h"
#include "tests/save_folder.h"
#include "tools/patrol_input.h"

namespace qm::patrol {
namespace {

namespace fs = std::filesystem;

// Each line gives a frame and the keys held from it on; text after # is skipped, except that the
// arena's frame is read out of such a line. The change at 1010 stands after that line, so that a
// reader that does not stop there is found out.
constexpr const char* kReplay =
    "# a run\n"
    "1 Right\n"
    "\n"
    "600 Right A   # over the wall\n"
    "624 Right\n"
    "900\n"
    "# The arena takes the camera at frame 1000.\n"
    "1010 Left A\n";

// The stream is a temporary, closed at the end of its statement, so the whole text is in the file
// before a reader opens it. The file lives in the folder, which must outlast the returned path's
// use.
fs::path write(const testing::TempFolder& folder, const std::string& text) {
    const fs::path file = folder.path() / "replay.txt";
    std::ofstream(file) << text;
    return file;
}

TEST(PatrolRunIn, TheReplaysKeyChangesBeforeTheArenaLine) {
    const testing::TempFolder folder("quillmoor-patrol-input");
    const RunIn runIn = read_run_in(write(folder, kReplay));
    EXPECT_EQ(runIn.arenaFrame, 1000);
    // Five lines carry a frame, but 1010 lies past the arena's 1000, which leaves four. It asserts
    // because the lines below index up to 3.
    ASSERT_EQ(runIn.changes.size(), 4u);
    EXPECT_EQ(runIn.changes[0].frame, 1);
    EXPECT_EQ(runIn.changes[0].held, KeyRight);
    EXPECT_EQ(runIn.changes[1].frame, 600);
    EXPECT_EQ(runIn.changes[1].held, KeyRight | KeyA);
    EXPECT_EQ(runIn.changes[3].frame, 900);
    // A frame with no keys after it is a change too: it lets go of all that was held.
    EXPECT_EQ(runIn.changes[3].held, 0u);
}

struct BadReplay {
    const char* name;
    const char* text;
    const char* message;  // part of the error, after the file's name
};
// GoogleTest finds this by the argument's type and prints the case's name in place of the struct's
// raw bytes.
void PrintTo(const BadReplay& c, std::ostream* os) { *os << c.name; }
class PatrolRunInRefused : public ::testing::TestWithParam<BadReplay> {};

TEST_P(PatrolRunInRefused, NamingTheFile) {
    const testing::TempFolder folder("quillmoor-patrol-input");
    const fs::path file = write(folder, GetParam().text);
    try {
        read_run_in(file);
        FAIL() << "read";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // message begins with the path.
        EXPECT_EQ(what.rfind(file.string(), 0), 0u) << what;
        EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatrolRunInRefused, ::testing::Values(
    BadReplay{"NoArenaLine", "1 Right\n600 Right A\n", "does not say when the arena takes the camera"},
    BadReplay{"AKeyThePatrolDoesNotPress", "1 Right B\n# The arena takes the camera at frame 9.\n", ":1: the key B"},
    BadReplay{"NoFrameNumber", "Right\n# The arena takes the camera at frame 9.\n", ":1: no frame number"},
    BadReplay{"FramesFalling", "5 Right\n3 Left\n# The arena takes the camera at frame 9.\n", ":2: frames must rise"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatrolRunIn, AMissingReplayIsNamed) {
    try {
        read_run_in("/nonexistent/replay.txt");
        FAIL() << "a missing replay was read";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("/nonexistent/replay.txt", 0), 0u) << what;
    }
}

// The same run-in as the replay text gives, built without a file so that the play tests do not
// rest on the reader.
RunIn small_run_in() {
    RunIn r;
    r.changes = {{1, KeyRight}, {600, KeyRight | KeyA}, {624, KeyRight}, {900, 0}};
    r.arenaFrame = 1000;
    return r;
}

// Over many seeds: the run-in is kept to the start frame and left there; the random play starts
// the frame after, lasts 10 to 40 seconds, changes the keys on rising frames, and every jump it
// makes is a press (the button was up the frame before).
TEST(PatrolPlays, LeaveTheRunInAndPlayAsAPersonPresses) {
    const RunIn runIn = small_run_in();
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const PatrolPlay play = make_play(seed, runIn, 500);
        ASSERT_GE(play.startFrame, 500);
        ASSERT_LE(play.startFrame, 1000);
        ASSERT_GE(play.endFrame - play.startFrame, 600);
        ASSERT_LE(play.endFrame - play.startFrame, 2400);
        // Counts the run-in's changes up to the start frame: a start at 700 keeps those at 1, 600
        // and 624 and drops the one at 900.
        std::size_t kept = 0;
        while (kept < runIn.changes.size() && runIn.changes[kept].frame <= play.startFrame) ++kept;
        // At least one change must come from the random play; this also makes the index `kept`
        // valid below.
        ASSERT_GT(play.changes.size(), kept);
        for (std::size_t i = 0; i < kept; ++i) {
            ASSERT_EQ(play.changes[i].frame, runIn.changes[i].frame);
            ASSERT_EQ(play.changes[i].held, runIn.changes[i].held);
        }
        ASSERT_GT(play.changes[kept].frame, play.startFrame);
        for (std::size_t i = 1; i < play.changes.size(); ++i) {
            ASSERT_GT(play.changes[i].frame, play.changes[i - 1].frame);
            ASSERT_NE(play.changes[i].held, play.changes[i - 1].held);
            // The first random change is left out, since the run-in may end with the button down:
            // a start at 610 is inside the jump held from 600. For later ones, the change before
            // holds until the frame before, so looking at it is enough.
            if (i > kept && (play.changes[i].held & KeyA)) {
                ASSERT_FALSE(play.changes[i - 1].held & KeyA) << i;
            }
        }
    }
}

// Runs, jumps, rolls, turns, stops and looks all come up over a few hundred seeds.
TEST(PatrolPlays, HoldEveryMovesKeys) {
    const RunIn runIn = small_run_in();
    bool left = false, right = false, jump = false, roll = false, stop = false, up = false;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        const PatrolPlay play = make_play(seed, runIn, 500);
        for (const KeyChange& c : play.changes) {
            // The run-in itself holds Right and Right with A, which would set two of the flags
            // without any random play.
            if (c.frame <= play.startFrame) continue;
            left |= c.held == KeyLeft;
            right |= c.held == KeyRight;
            jump |= (c.held & KeyA) != 0;
            roll |= c.held == KeyDown;
            stop |= c.held == 0;
            up |= c.held == KeyUp;
        }
    }
    EXPECT_TRUE(left && right && jump && roll && stop && up);
}

TEST(PatrolPlays, TheSameSeedPlaysTheSame) {
    const RunIn runIn = small_run_in();
    const PatrolPlay a = make_play(77, runIn, 500);
    const PatrolPlay b = make_play(77, runIn, 500);
    const PatrolPlay other = make_play(78, runIn, 500);
    EXPECT_EQ(script_text(a.changes, a.endFrame, ""), script_text(b.changes, b.endFrame, ""));
    // Without this, a play that ignored its seed would pass.
    EXPECT_NE(script_text(a.changes, a.endFrame, ""), script_text(other.changes, other.endFrame, ""));
}

// The game's script reader holds, on every frame, what the play holds on it; the header is
// comments, and nothing after the last frame is written.
TEST(PatrolScripts, ReadBackAsThePlaysKeys) {
    const PatrolPlay play = make_play(5, small_run_in(), 500);
    // The cut is 100 frames before the end; a play lasts at least 600, so random play is still
    // left in the script.
    const std::int64_t last = play.endFrame - 100;
    const std::string text = script_text(play.changes, last, "seed 5: a stall\nreplay it so");
    // Both header lines need their own mark, or the second would be read as a line of keys.
    EXPECT_EQ(text.rfind("# seed 5: a stall\n# replay it so\n1 Right\n", 0), 0u) << text;
    const ScriptedInput script = ScriptedInput::parse(text, "patrol.txt");
    std::size_t next = 0;
    unsigned held = 0;
    for (std::int64_t frame = 1; frame <= play.endFrame; ++frame) {
        // Past `last` the limit stays put, so later changes are never taken and the keys held
        // there are expected to the end of the play.
        while (next < play.changes.size() && play.changes[next].frame <= std::min(frame, last))
            held = play.changes[next++].held;
        // Vectors compare in order, so the reader must list keys held together in the order they
        // are added here.
        std::vector<int> expected;
        if (held & KeyUp) expected.push_back(38);
        if (held & KeyDown) expected.push_back(40);
        if (held & KeyLeft) expected.push_back(37);
        if (held & KeyRight) expected.push_back(39);
        if (held & KeyA) expected.push_back(90);
        ASSERT_EQ(script.heldAt(frame), expected) << "frame " << frame;
    }
}

}  // namespace
}  // namespace qm::patrol
