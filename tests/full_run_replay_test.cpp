// The full run: the game headless with tests/replays/full-run.txt, from the stage's start through
// the arena to the boss's ending. From its trace: the player never dies and the room never
// restarts; the arena takes the camera; the boss takes six hits, one at a time; the character
// switches from the first to the second; and the last picture shows the game-over words, which
// the picture 200 frames earlier does not.
//
// The ending's frames (the boss's timeline): its countdown of 10800 runs from the step its death
// animation ends, a second one of 7200 from the step the player stands still after it, and the
// words come at its end, some 18000 frames after the sixth hit; the run stops 100 frames or so
// after them. That timeline starts where the arena takes the camera, the frame the replay's line
// "# The arena takes the camera at frame N." gives (tools/replay_timing.py moves it with the run).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runner/game_data.h"
#include "runner/surface.h"
#include "tests/game_run.h"
#include "tests/trace_table.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::TraceTable;

// The run played on from the arena through the ending: it took 26364 frames with the arena at 6579.
constexpr int kFramesAfterTheArena = 26364 - 6579;
constexpr int kBeforeWords = 200;  // the picture this many frames before the end has no words yet
constexpr int kStageRoom = 2;
constexpr double kArenaTrigger = 11;       // the object the camera follows once the arena is locked
// The words' light gold, #fff0a0, a fixed slot of the palette (colours keep red in the low byte).
constexpr Pixel kWordsColour = make_pixel(0xa0f0ff);

// The frame the replay says the arena takes the camera at, 0 when it does not say.
int arena_frame_of(const fs::path& replay) {
    const std::string line = "# The arena takes the camera at frame ";
    std::ifstream in(replay);
    for (std::string text; std::getline(in, text);)
        if (text.rfind(line, 0) == 0) return std::atoi(text.c_str() + line.size());
    return 0;
}

int count_colour(const Surface& s, Pixel colour) {
    int n = 0;
    for (Pixel p : s.pixels) n += p == colour ? 1 : 0;
    return n;
}

// One run of some 26000 frames serves every check, so they are one test.
TEST(FullRunReplay, FromTheStartThroughTheBossesEnding) {
    const testing::TempFolder folder("quillmoor-full-run");
    const fs::path dir = folder.path();
    const fs::path replay = fs::path(QM_TEST_FIXTURES).parent_path() / "replays" / "full-run.txt";
    ASSERT_TRUE(fs::exists(replay)) << replay;
    const int arena = arena_frame_of(replay);
    ASSERT_GT(arena, 0) << replay << " does not say when the arena takes the camera";
    const int frames = arena + kFramesAfterTheArena;
    const testing::ProgramExit e = testing::run_game(
        dir, {"--frames", std::to_string(frames), "--input", replay.string(), "--trace", (dir / "trace.csv").string(),
              "--screenshot", (dir / "before.png").string(), "--at", std::to_string(frames - kBeforeWords),
              "--screenshot", (dir / "end.png").string(), "--at", std::to_string(frames)});
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    const TraceTable trace(dir / "trace.csv");
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(frames));
    const std::size_t first = trace.firstFrameIn(kStageRoom);
    ASSERT_GT(first, 0u);

    // The player never dies on the way, and the room never restarts.
    for (std::size_t n = first; n <= trace.size(); ++n) {
        ASSERT_EQ(trace.frame(n)["room"], kStageRoom) << "frame " << n;
        ASSERT_EQ(trace.frame(n)["Death"], 0) << "frame " << n;
    }

    // The arena takes the camera and keeps it.
    std::size_t taken = 0;
    for (std::size_t n = first; n <= trace.size() && !taken; ++n)
        if (trace.frame(n)["CameraTarget"] == kArenaTrigger) taken = n;
    ASSERT_GT(taken, first) << "the player never reached the arena";
    EXPECT_EQ(taken, static_cast<std::size_t>(arena)) << "the replay says another frame";
    for (std::size_t n = taken; n <= trace.size(); ++n)
        ASSERT_EQ(trace.frame(n)["CameraTarget"], kArenaTrigger) << "frame " << n;

    // Six hits, one at a time; one switch of the character, from the first to the second.
    const auto changes = [&](const char* column) {
        std::vector<double> seen{trace.frame(first)[column]};
        for (std::size_t n = first; n <= trace.size(); ++n)
            if (trace.frame(n)[column] != seen.back()) seen.push_back(trace.frame(n)[column]);
        return seen;
    };
    EXPECT_EQ(changes("BossHp"), (std::vector<double>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(changes("Character"), (std::vector<double>{0, 1}));

    // The game-over words: each some 270 pixels of light gold, absent 200 frames earlier.
    const Surface before = load_png(dir / "before.png");
    const Surface end = load_png(dir / "end.png");
    EXPECT_GE(count_colour(end, kWordsColour) - count_colour(before, kWordsColour), 400);
}

}  // namespace
}  // namespace qm
