// The pit replay: the game run headless with tests/replays/pit-death.txt, from the start into the
// stage's pit. From its trace: the player dies, the view holds still, the screen fades out and
// the room restarts on the frame the stage flow fixes, with the player back at its start, alive.
// On the way there, over hills, the loop, the wall and the moor, the view never moves more than
// its 16 px a frame and the living player never sinks into solid ground.
//
// Frames, counted from P, the first frame whose end step finds the dead player's floored y at or
// past the threshold (the still view's bottom edge + 32): the fade-out starts in the end step of
// P + 59, so FadeValue is 720 after that frame's draw and 0 after P + 79; the full fade is seen by
// the end step of P + 81, which restarts the room; P + 82 is the new room's first frame, which
// is the stage's first frame again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/object_table.h"
#include "runner/game_data.h"
#include "tests/game_run.h"
#include "tests/trace_table.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::TraceTable;

constexpr int kFrames = 1500;
constexpr int kStageRoom = 2;
constexpr double kDeathBoundary = 5856;
constexpr double kViewHeight = 224;
constexpr double kMaxShift = 16;   // the camera's largest scroll a frame, either way
constexpr int kFullTile = 1;       // the collision set's full square
constexpr double kRestartMargin = 32;

class PitDeathReplay : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path replay = fs::path(QM_TEST_FIXTURES).parent_path() / "replays" / "pit-death.txt";
        ASSERT_TRUE(fs::exists(replay)) << replay;
        const fs::path file = folder.path() / "trace.csv";
        const testing::ProgramExit e = testing::run_game(
            folder.path(), {"--frames", std::to_string(kFrames), "--input", replay.string(), "--trace", file.string()});
        ASSERT_TRUE(e.exited && e.status == 0) << e.err;
        trace = std::make_unique<TraceTable>(file);
        ASSERT_EQ(trace->size(), static_cast<std::size_t>(kFrames));
    }

    testing::TempFolder folder{"quillmoor-pit"};
    std::unique_ptr<TraceTable> trace;
};

TEST_F(PitDeathReplay, TheDeadPlayerFallsOutOfAStillViewTheScreenFadesAndTheRoomRestartsAtItsStart) {
    const TraceTable& t = *trace;
    const std::size_t first = t.firstFrameIn(kStageRoom);
    ASSERT_GT(first, 0u);

    std::size_t death = 0;
    for (std::size_t n = first; n <= t.size() && !death; ++n)
        if (t.frame(n)["Death"] == 1) death = n;
    ASSERT_GT(death, first) << "the player never dies";
    // It fell into the pit: below the stage's bottom in the frame before.
    EXPECT_GT(std::floor(t.frame(death - 1)["PosY"]), kDeathBoundary);

    const double viewX = t.frame(death)["ViewX"], viewY = t.frame(death)["ViewY"];
    const double threshold = viewY + kViewHeight + kRestartMargin;
    std::size_t past = 0;
    for (std::size_t n = death; n <= t.size() && !past; ++n)
        if (t.frame(n)["Death"] == 1 && std::floor(t.frame(n)["PosY"]) >= threshold) past = n;
    ASSERT_GT(past, death) << "the dead player never falls past " << threshold;
    ASSERT_LE(past + 82, t.size());

    for (std::size_t n = death; n <= past + 81; ++n) {
        const auto& row = t.frame(n);
        ASSERT_EQ(row["room"], kStageRoom) << "frame " << n;
        ASSERT_EQ(row["Death"], 1) << "frame " << n;
        ASSERT_EQ(row["ViewX"], viewX) << "frame " << n;
        ASSERT_EQ(row["ViewY"], viewY) << "frame " << n;
    }
    EXPECT_EQ(t.frame(past + 58)["FadeValue"], 756);
    EXPECT_EQ(t.frame(past + 59)["FadeValue"], 720);
    EXPECT_EQ(t.frame(past + 78)["FadeValue"], 36);
    EXPECT_EQ(t.frame(past + 79)["FadeValue"], 0);
    EXPECT_EQ(t.frame(past + 81)["FadeValue"], 0);

    // The room again from its start: the player where it stood in the stage's first frame, alive,
    // the view on it and the fade-in one step in.
    const auto& back = t.frame(past + 82);
    const auto& start = t.frame(first);
    EXPECT_EQ(back["Death"], 0);
    for (const char* column : {"PosX", "PosY", "Xsp", "Ysp", "ViewX", "ViewY", "FadeValue"})
        EXPECT_EQ(back[column], start[column]) << column;
}

// Following the player, the view scrolls at most 16 px a frame on each axis; the player's centre,
// 19 px above its feet (14 in the ball), lies in a full tile only when its body has sunk into the
// ground, so it never does while the player lives.
TEST_F(PitDeathReplay, OnTheWayTheViewScrollsAtMostSixteenPixelsAFrameAndThePlayerNeverSinksIntoTheGround) {
    const TraceTable& t = *trace;
    const std::size_t first = t.firstFrameIn(kStageRoom);
    ASSERT_GT(first, 0u);
    GameData data;
    const RoomData room = load_room(fs::path(QM_DATA_DIR) / "rooms" / "stage.tmj", data, make_object_table().names());
    const TileLayer* ground = nullptr;
    for (const TileLayer& layer : room.tileLayers)
        if (layer.name == "CollisionLayerA") ground = &layer;
    ASSERT_NE(ground, nullptr);

    std::size_t alive = first;
    while (alive + 1 <= t.size() && t.frame(alive + 1)["Death"] == 0) ++alive;
    ASSERT_GT(alive, first + 1000) << "the player dies before it reaches the pit";
    for (std::size_t n = first; n <= alive; ++n) {
        const auto& row = t.frame(n);
        const int column = static_cast<int>(std::floor(row["PosX"] / 16));
        const int cellRow = static_cast<int>(std::floor(row["PosY"] / 16));
        EXPECT_NE(tile_get_index(ground->map.get(column, cellRow)), kFullTile)
            << "frame " << n << ": the player's centre (" << row["PosX"] << ", " << row["PosY"] << ") is in the ground";
        if (n == first) continue;
        const auto& before = t.frame(n - 1);
        EXPECT_LE(std::abs(row["ViewX"] - before["ViewX"]), kMaxShift) << "frame " << n;
        EXPECT_LE(std::abs(row["ViewY"] - before["ViewY"]), kMaxShift) << "frame " << n;
    }
}

}  // namespace
}  // namespace qm
