// The player in the real game, driven headless with an input script and read back from the trace:
// standing still from the stage's start, the run-up from rest, a jump with and without the cut,
// and the fall into the pit.
//
// Facts of the stage these cases stand on: the start-up screen hands over to the stage on its 16th
// step, so the stage's first frame is frame 17; the player is placed on the start's flat floor,
// whose top row is y 5600, so it starts with PosY 5580 and the bottom of its box on row 5599;
// the stage starts with a 21-step fade-in during which the player is held (frames 2 to 22 of the
// stage); input is ignored in the stage's first frame; the stage's DeathBoundary is 5856.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tests/game_run.h"
#include "tests/trace_table.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::TraceTable;

constexpr int kStageStart = 17;
constexpr int kStageRoom = 2;
constexpr double kStartY = 5580;
constexpr double kDeathBoundary = 5856;
constexpr double kTol = 1e-9;

class PlayerRun : public ::testing::Test {
protected:
    // Runs the game for `frames` frames with the input script and reads its trace.
    const TraceTable& run(int frames, const std::string& script) {
        testing::write_file(dir / "input.txt", script);
        const testing::ProgramExit e = testing::run_game(
            dir, {"--frames", std::to_string(frames), "--input", (dir / "input.txt").string(), "--trace",
                  (dir / "trace.csv").string()});
        EXPECT_TRUE(e.exited && e.status == 0) << e.err;
        trace = std::make_unique<TraceTable>(dir / "trace.csv");
        EXPECT_EQ(trace->firstFrameIn(kStageRoom), static_cast<std::size_t>(kStageStart));
        return *trace;
    }
    // Frame r of the stage (1 is its first).
    const TraceTable::Row& stage(int r) const { return trace->frame(static_cast<std::size_t>(kStageStart - 1 + r)); }

    testing::TempFolder folder{"quillmoor-player-run"};
    const fs::path dir = folder.path();
    std::unique_ptr<TraceTable> trace;
};

// Left alone the player drops onto the floor under its start and stays there. Its first frame
// moves it by Ysp 0 and adds gravity; the fade holds it in stage frames 2 to 22; then
//   frame 23: + 0.21875 = 5580.21875 (the box's bottom 5599.21875, still on row 5599)
//   frame 24: + 0.4375  = 5580.65625
//   frame 25: + 0.65625 = 5581.3125, bottom in row 5600: 1 px into the floor, so it lands 1 px
//             up at 5580.3125, flat (360), with Ysp 0 and Gsp = Xsp = 0.
TEST_F(PlayerRun, StandsStillOnTheFloorFromTheStartUntilInputMovesIt) {
    run(kStageStart + 400, "# nothing held\n");
    const double startX = stage(1)["PosX"];
    for (int r = 1; r <= 22; ++r) {
        ASSERT_EQ(stage(r)["PosY"], kStartY) << "stage frame " << r;
        ASSERT_EQ(stage(r)["Ysp"], 0.21875) << "stage frame " << r;
        ASSERT_EQ(stage(r)["Grounded"], 0) << "stage frame " << r;
    }
    EXPECT_EQ(stage(23)["PosY"], 5580.21875);
    EXPECT_EQ(stage(24)["PosY"], 5580.65625);
    for (int r = 25; r <= 400; ++r) {
        ASSERT_EQ(stage(r)["Grounded"], 1) << "stage frame " << r;
        ASSERT_EQ(stage(r)["PosX"], startX) << "stage frame " << r;
        ASSERT_EQ(stage(r)["PosY"], 5580.3125) << "stage frame " << r;
        ASSERT_NEAR(stage(r)["Xsp"], 0, kTol) << "stage frame " << r;
        ASSERT_NEAR(stage(r)["Ysp"], 0, kTol) << "stage frame " << r;
        ASSERT_EQ(stage(r)["Gsp"], 0) << "stage frame " << r;
        ASSERT_EQ(stage(r)["Angle"], 360) << "stage frame " << r;
        ASSERT_EQ(stage(r)["Animation"], 0) << "stage frame " << r;
    }
}

// Right held from the start. The first frame ignores input and the fade holds frames 2 to 22; the
// two air frames before the landing each add AirAcc 0.09375 (falling, so no drag), and the flat
// landing in frame 25 turns Xsp into Gsp:
//   frame 23: Xsp 0.09375, PosX +0.09375;  24: 0.1875, +0.28125;  25: 0.28125, +0.5625, lands.
// From then on each frame adds Acc 0.046875 until TopAcc 6: after n more frames
//   Gsp = 0.28125 + 0.046875 n (6 from n = 122 on, since 5.71875 / 0.046875 = 122) and
//   PosX = start + 0.5625 + 0.28125 n + 0.0234375 n (n + 1), then + 6 a frame.
TEST_F(PlayerRun, HoldingRightRunsUpFromRestToTopSpeedFrameByFrame) {
    run(kStageStart + 160, "1 Right\n");
    const double startX = stage(1)["PosX"];
    for (int r = 1; r <= 22; ++r) ASSERT_EQ(stage(r)["PosX"], startX) << "stage frame " << r;
    EXPECT_EQ(stage(23)["PosX"], startX + 0.09375);
    EXPECT_EQ(stage(24)["PosX"], startX + 0.28125);
    EXPECT_EQ(stage(25)["PosX"], startX + 0.5625);
    EXPECT_EQ(stage(25)["Gsp"], 0.28125);
    const double topX = startX + 0.5625 + 0.28125 * 122 + 0.0234375 * 122 * 123;
    for (int n = 1; n <= 135; ++n) {
        const auto& row = stage(25 + n);
        const double gsp = n <= 122 ? 0.28125 + 0.046875 * n : 6;
        const double posX = n <= 122 ? startX + 0.5625 + 0.28125 * n + 0.0234375 * n * (n + 1) : topX + 6.0 * (n - 122);
        ASSERT_NEAR(row["Gsp"], gsp, kTol) << "stage frame " << 25 + n;
        ASSERT_NEAR(row["Xsp"], gsp, kTol) << "stage frame " << 25 + n;
        ASSERT_NEAR(row["PosX"], posX, 1e-7) << "stage frame " << 25 + n;
        ASSERT_EQ(row["PosY"], 5580.3125) << "stage frame " << 25 + n;
        ASSERT_EQ(row["Grounded"], 1) << "stage frame " << 25 + n;
        ASSERT_EQ(row["Animation"], 1) << "stage frame " << 25 + n;
    }
}

// A jump from rest on the start's floor (standing at 5580.3125 since stage frame 25), pressed in
// stage frame 84 (frame 100). The jump frame only curls up: PosY 5585.3125, Ysp -6.5. After k air
// frames PosY = 5585.3125 - L k + 0.109375 k (k - 1), L = 6.5 held, 4 when released at once.
//   held: the top after 30 frames, 5485.46875; the ball's bottom (PosY + 14) is first in the
//         floor after 61 frames: 5589.125 + 14 = 5603.125, 4 px deep (after 60: 5582.5, above),
//         so it lands at 5585.125 and stands up 5 px to 5580.125 in stage frame 84 + 61;
//   cut:  the top after 19 frames, 5546.71875; after 38 frames 5587.09375, 2 px deep (after 37:
//         5583, above): it lands at 5585.09375 and stands at 5580.09375 in stage frame 84 + 38.
struct JumpCase {
    const char* name;
    const char* script;
    double launch;
    int topFrame;
    double top;
    int airFrames;
    double standY;
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }
class PlayerJumpRun : public PlayerRun, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(PlayerJumpRun, HeightAndAirTime) {
    const JumpCase& c = GetParam();
    run(kStageStart + 84 + c.airFrames + 5, c.script);
    constexpr int kPress = 84;
    ASSERT_EQ(stage(kPress - 1)["PosY"], 5580.3125);
    EXPECT_EQ(stage(kPress)["PosY"], 5585.3125);
    EXPECT_EQ(stage(kPress)["Ysp"], -6.5);
    EXPECT_EQ(stage(kPress)["Jumping"], 1);
    EXPECT_EQ(stage(kPress)["Spinning"], 1);
    EXPECT_EQ(stage(kPress)["Animation"], 2);
    double top = 1e9;
    int topFrame = 0;
    for (int k = 1; k < c.airFrames; ++k) {
        const auto& row = stage(kPress + k);
        ASSERT_NEAR(row["PosY"], 5585.3125 - c.launch * k + 0.109375 * k * (k - 1), 1e-7) << "air frame " << k;
        ASSERT_EQ(row["Grounded"], 0) << "air frame " << k;
        if (row["PosY"] < top) top = row["PosY"], topFrame = k;
    }
    EXPECT_EQ(topFrame, c.topFrame);
    EXPECT_NEAR(top, c.top, 1e-7);
    const auto& landing = stage(kPress + c.airFrames);
    EXPECT_EQ(landing["Grounded"], 1);
    EXPECT_NEAR(landing["PosY"], c.standY, 1e-7);
    EXPECT_EQ(landing["Jumping"], 0);
    EXPECT_EQ(landing["Spinning"], 0);
    EXPECT_EQ(landing["Animation"], 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerJumpRun, ::testing::Values(
    JumpCase{"Held", "100 A\n", 6.5, 30, 5485.46875, 61, 5580.125},
    JumpCase{"CutAtOnce", "100 A\n101\n", 4, 19, 5546.71875, 38, 5580.09375}),
    [](const auto& info) { return std::string(info.param.name); });

// Running right, over the wall and on into the pit: the frame after the player's centre has sunk
// below the DeathBoundary (floor(PosY) > 5856) the bound test kills it before that frame's move.
// The kill leaps: Ysp -7, Xsp and Gsp 0, then the move (PosY - 7) and gravity (Ysp -6.78125);
// the camera stands still from then on, and the dead player falls through everything.
TEST_F(PlayerRun, FallingIntoThePitKills) {
    const TraceTable& t = run(kStageStart + 1300, "1 Right\n700 Right A\n701 Right\n");
    std::size_t death = 0;
    for (std::size_t n = 1; n <= t.size() && !death; ++n)
        if (t.frame(n)["Death"] == 1) death = n;
    ASSERT_GT(death, 1u) << "the player never fell out";
    const auto& before = t.frame(death - 1);
    const auto& dead = t.frame(death);
    EXPECT_GT(std::floor(before["PosY"]), kDeathBoundary);
    EXPECT_LE(std::floor(t.frame(death - 2)["PosY"]), kDeathBoundary);
    EXPECT_EQ(dead["PosY"], before["PosY"] - 7);
    EXPECT_EQ(dead["Ysp"], -6.78125);
    EXPECT_EQ(dead["Xsp"], 0);
    EXPECT_EQ(dead["Gsp"], 0);
    EXPECT_EQ(dead["PosX"], before["PosX"]);
    EXPECT_EQ(dead["Animation"], 7);
    EXPECT_EQ(dead["Grounded"], 0);
    for (std::size_t n = death + 1; n <= death + 60 && n <= t.size(); ++n) {
        const auto& row = t.frame(n);
        if (row["room"] != kStageRoom) break;  // the stage may restart the room
        ASSERT_EQ(row["Death"], 1);
        ASSERT_EQ(row["PosY"], t.frame(n - 1)["PosY"] + t.frame(n - 1)["Ysp"]) << "frame " << n;
        ASSERT_EQ(row["Ysp"], t.frame(n - 1)["Ysp"] + 0.21875) << "frame " << n;
        ASSERT_EQ(row["ViewX"], dead["ViewX"]) << "frame " << n;
        ASSERT_EQ(row["ViewY"], dead["ViewY"]) << "frame " << n;
    }
}

}  // namespace
}  // namespace qm
