// The stage flow's passes over every instance of the stage room, once the room is running: the
// unloading pass with the re-activation band that follows it each frame, and a frozen frame's
// deactivation of the world with the band waking it again.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "framework/object_table.h"
#include "framework/stage.h"
#include "runner/files.h"
#include "runner/platform.h"
#include "runner/runner.h"

namespace {

struct StageGame {
    std::unique_ptr<qm::Platform> platform = qm::make_headless_platform();
    qm::ObjectTable objects = qm::make_object_table();
    qm::GameData data;
    std::unique_ptr<qm::Runner> runner;

    StageGame() {
        const auto saveDir = std::filesystem::temp_directory_path() / "quillmoor-bench";
        std::filesystem::create_directories(saveDir);
        qm::files_configure(QM_DATA_DIR, saveDir);
        data = qm::GameData::load(QM_DATA_DIR, objects.names());
        runner = std::make_unique<qm::Runner>(*platform, data, objects);
        qm::install_creation_code(*runner);
        runner->startGame();
        while (runner->room() != qm::rooms::StartRoom) runner->runFrame();
        runner->runFrame();
    }
    qm::Stage& stage() { return qm::the<qm::Stage>(); }
};

void BM_StageUnloadAndBand(benchmark::State& state) {
    StageGame game;
    qm::Stage& stage = game.stage();
    for (auto _ : state) {
        stage.StageUnload();
        stage.StageActivateBand();
    }
    int instances = 0;
    game.runner->with(qm::kAllInstances, [&](qm::Instance&) { ++instances; });
    state.counters["active"] = instances;
}
BENCHMARK(BM_StageUnloadAndBand);

void BM_StageFreezeAndBand(benchmark::State& state) {
    StageGame game;
    qm::Stage& stage = game.stage();
    stage.UpdateObjects = false;
    for (auto _ : state) {
        stage.drawGuiEnd();
        stage.StageActivateBand();
    }
}
BENCHMARK(BM_StageFreezeAndBand);

}  // namespace
