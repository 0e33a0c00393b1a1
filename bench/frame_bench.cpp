// The cost of one frame of the game, headless: the start-up room and the stage room.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "framework/object_table.h"
#include "runner/files.h"
#include "runner/platform.h"
#include "runner/runner.h"

namespace {

struct Game {
    std::unique_ptr<qm::Platform> platform = qm::make_headless_platform();
    qm::ObjectTable objects = qm::make_object_table();
    qm::GameData data;
    std::unique_ptr<qm::Runner> runner;

    Game() {
        const auto saveDir = std::filesystem::temp_directory_path() / "quillmoor-bench";
        std::filesystem::create_directories(saveDir);
        qm::files_configure(QM_DATA_DIR, saveDir);
        data = qm::GameData::load(QM_DATA_DIR, objects.names());
        runner = std::make_unique<qm::Runner>(*platform, data, objects);
        qm::install_creation_code(*runner);
        runner->startGame();
    }
};

// Frames in the start-up room: it leaves for the stage on its 16th step, so restart before then.
void BM_StartupRoomFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        if (game.runner->frame() % 15 == 14) {
            state.PauseTiming();
            game.runner->game_restart();
            game.runner->runFrame();
            state.ResumeTiming();
            continue;
        }
        game.runner->runFrame();
    }
}
BENCHMARK(BM_StartupRoomFrame);

void BM_StageRoomFrame(benchmark::State& state) {
    Game game;
    while (game.runner->room() != 2) game.runner->runFrame();
    for (auto _ : state) game.runner->runFrame();
}
BENCHMARK(BM_StageRoomFrame);

}  // namespace
