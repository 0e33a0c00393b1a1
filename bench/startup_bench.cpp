// Start-up as a headless run does it, up to and including the first frame of the stage room:
// the game data, the sounds, the start-up room's frames and the stage room's first frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "bench/bench_game.h"
#include "framework/object_table.h"
#include "runner/audio_output.h"
#include "runner/files.h"
#include "runner/platform.h"
#include "runner/runner.h"

namespace {

constexpr int kStageRoom = 2;

void BM_StartUpToTheFirstStageFrame(benchmark::State& state) {
    const auto saveDir = std::filesystem::temp_directory_path() / "quillmoor-bench";
    std::filesystem::create_directories(saveDir);
    for (auto _ : state) qm::bench::measured([&] {
        const std::unique_ptr<qm::Platform> platform = qm::make_headless_platform();
        qm::files_configure(QM_DATA_DIR, saveDir);
        qm::ObjectTable objects = qm::make_object_table();
        qm::GameData data = qm::GameData::load(QM_DATA_DIR, objects.names());
        qm::AudioOutput audio(data, false, std::nullopt);
        qm::Runner runner(*platform, data, objects);
        qm::install_creation_code(runner);
        runner.addFrameObserver([&](qm::Runner& r) { audio.frame(r.game_get_speed()); });
        runner.startGame();
        while (runner.room() != kStageRoom) runner.runFrame();
        runner.runFrame();
        benchmark::DoNotOptimize(runner.frame());
    });
}
BENCHMARK(BM_StartUpToTheFirstStageFrame)->Unit(benchmark::kMillisecond);

// The game data alone (rooms, sprites, tile sets; no sounds), to tell its share from the sounds'.
void BM_LoadGameData(benchmark::State& state) {
    const qm::ObjectTable objects = qm::make_object_table();
    for (auto _ : state)
        qm::bench::measured([&] { benchmark::DoNotOptimize(qm::GameData::load(QM_DATA_DIR, objects.names()).roomCount()); });
}
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);

}  // namespace
