// The stage flow's passes over every instance of the stage room, once the room is running: the
// unloading pass with the re-activation band that follows it each frame, and a frozen frame's
// deactivation of the world with the band waking it again. The argument is the number of extra
// sinking platforms spread along the stage's floor, beside what the room places itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "collision/instance_services.h"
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

    explicit StageGame(std::int64_t platforms) {
        const auto saveDir = std::filesystem::temp_directory_path() / "quillmoor-bench";
        std::filesystem::create_directories(saveDir);
        qm::files_configure(QM_DATA_DIR, saveDir);
        data = qm::GameData::load(QM_DATA_DIR, objects.names());
        runner = std::make_unique<qm::Runner>(*platform, data, objects);
        qm::install_creation_code(*runner);
        runner->startGame();
        while (runner->room() != qm::rooms::StartRoom) runner->runFrame();
        runner->runFrame();
        const int width = runner->room_width();
        for (std::int64_t i = 0; i < platforms; ++i)
            qm::instance_create(stage(), static_cast<double>(width * i / std::max<std::int64_t>(platforms, 1)), 5600,
                                qm::obj::SinkingPlatform);
    }
    qm::Stage& stage() { return qm::the<qm::Stage>(); }
};

void BM_StageUnloadAndBand(benchmark::State& state) {
    StageGame game(state.range(0));
    qm::Stage& stage = game.stage();
    for (auto _ : state) {
        stage.StageUnload();
        stage.StageActivateBand();
    }
    int instances = 0;
    game.runner->with(qm::kAllInstances, [&](qm::Instance&) { ++instances; });
    state.counters["active"] = instances;
}
BENCHMARK(BM_StageUnloadAndBand)->Arg(0)->Arg(400);

void BM_StageFreezeAndBand(benchmark::State& state) {
    StageGame game(state.range(0));
    qm::Stage& stage = game.stage();
    stage.UpdateObjects = false;
    for (auto _ : state) {
        stage.drawGuiEnd();
        stage.StageActivateBand();
    }
}
BENCHMARK(BM_StageFreezeAndBand)->Arg(0)->Arg(400);

}  // namespace
