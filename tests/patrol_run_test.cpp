// The patrol's runs on the real stage: a run played in this process is the run the headless game
// plays from its input script, a run played by a child process ends as the same run played
// alone, and the centre is in rock exactly where the stage's ground is.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "player/player.h"
#include "tests/game_run.h"
#include "tests/trace_table.h"
#include "tools/patrol_run.h"

namespace qm::patrol {
namespace {

namespace fs = std::filesystem;

fs::path full_run() { return fs::path(QM_TEST_FIXTURES).parent_path() / "replays" / "full-run.txt"; }

PatrolOptions options_in(const testing::TempFolder& folder) {
    PatrolOptions o;
    o.dataDir = QM_DATA_DIR;
    o.replay = full_run();
    o.outDir = folder.path() / "patrol";
    return o;
}

// The game at the stage's first frame, its run-in's keys held.
struct StageGame {
    explicit StageGame(const fs::path& saveDir) : game(QM_DATA_DIR, saveDir) {
        game.hold(ScriptedInput::parse(script_text(runIn.changes, runIn.arenaFrame, ""), "run-in"));
        play_to_the_stage(game);
    }
    RunIn runIn = read_run_in(full_run());
    PatrolGame game;
};

// The first of `count` seeds in a row whose runs all leave the run-in before `frame`: runs that
// are quick to play again from the start.
std::uint64_t early_seeds(const StageGame& stage, int count, std::int64_t frame) {
    for (std::uint64_t seed = 1;; ++seed) {
        int early = 0;
        while (early < count && make_play(seed + static_cast<std::uint64_t>(early), stage.runIn, stage.game.frame())
                                        .startFrame < frame)
            ++early;
        if (early == count) return seed;
    }
}

constexpr std::int64_t kEarlyStart = 2500;

TEST(PatrolRun, IsTheRunTheHeadlessGamePlaysFromItsScript) {
    const testing::TempFolder folder("quillmoor-patrol-run");
    StageGame stage(folder.path() / "save");
    const std::uint64_t seed = early_seeds(stage, 1, kEarlyStart);
    const PatrolPlay play = make_play(seed, stage.runIn, stage.game.frame());
    std::vector<PlayerSample> seen;
    const RunResult run = play_run(stage.game, play, [&](const PlayerSample& s) { seen.push_back(s); });
    ASSERT_FALSE(seen.empty());
    // A death ends the run on its frame, before that frame is sampled.
    ASSERT_EQ(seen.back().frame, run.end == RunEnd::Died ? run.lastFrame - 1 : run.lastFrame);

    const fs::path script = folder.path() / "run.txt";
    std::ofstream(script) << script_text(play.changes, run.lastFrame, "a patrol run");
    const testing::ProgramExit e = testing::run_game(
        folder.path(), {"--frames", std::to_string(run.lastFrame), "--input", script.string(), "--trace",
                        (folder.path() / "trace.csv").string()});
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    const testing::TraceTable trace(folder.path() / "trace.csv");
    ASSERT_EQ(trace.size(), static_cast<std::size_t>(run.lastFrame));
    for (const PlayerSample& s : seen) {
        const auto& row = trace.frame(static_cast<std::size_t>(s.frame));
        ASSERT_EQ(row["PosX"], s.x) << "frame " << s.frame;
        ASSERT_EQ(row["PosY"], s.y) << "frame " << s.frame;
        ASSERT_EQ(row["Gsp"], s.gsp) << "frame " << s.frame;
        ASSERT_EQ(row["Grounded"], s.grounded ? 1 : 0) << "frame " << s.frame;
    }
}

TEST(PatrolRun, AChildsRunEndsAsTheSameRunPlayedAlone) {
    const testing::TempFolder folder("quillmoor-patrol-run");
    PatrolOptions o = options_in(folder);
    o.firstSeed = early_seeds(StageGame(folder.path() / "save"), 2, kEarlyStart);
    o.runs = 2;
    o.jobs = 2;
    std::vector<RunResult> told;
    std::vector<RunResult> results = run_patrol(o, [&](const RunResult& r) { told.push_back(r); });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(told.size(), 2u);
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.seed < b.seed; });

    for (const RunResult& child : results) {
        SCOPED_TRACE("seed " + std::to_string(child.seed));
        StageGame stage(folder.path() / "save");
        const RunResult alone = play_run(stage.game, make_play(child.seed, stage.runIn, stage.game.frame()));
        EXPECT_EQ(child.startFrame, alone.startFrame);
        EXPECT_EQ(child.lastFrame, alone.lastFrame);
        EXPECT_EQ(child.end, alone.end);
        ASSERT_EQ(child.finding.has_value(), alone.finding.has_value());
        if (!child.finding) continue;
        EXPECT_EQ(child.finding->kind, alone.finding->kind);
        EXPECT_EQ(child.finding->frame, alone.finding->frame);
        EXPECT_EQ(child.finding->x, alone.finding->x);
        EXPECT_EQ(child.finding->what, alone.finding->what);
        // Its script starts with what was found.
        std::ifstream in(child.script);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first.rfind("# Patrol seed " + std::to_string(child.seed) + ": ", 0), 0u) << first;
    }
}

// The start's floor is solid from y 5600 down (surface row 350); the player stands on it.
TEST(PatrolRun, TheCentreIsInRockInsideTheStartsFloor) {
    const testing::TempFolder folder("quillmoor-patrol-run");
    StageGame stage(folder.path() / "save");
    Player& p = *stage.game.player();
    EXPECT_FALSE(stage.game.sample(p).inRock) << "standing at " << p.PosX.value() << ", " << p.PosY.value();
    p.PosY = 5599.9;
    EXPECT_FALSE(stage.game.sample(p).inRock);
    p.PosY = 5600;
    EXPECT_TRUE(stage.game.sample(p).inRock);
    p.PosY = 5700.5;
    EXPECT_TRUE(stage.game.sample(p).inRock);
}

}  // namespace
}  // namespace qm::patrol
