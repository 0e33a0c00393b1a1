// The cost of the game's file work: reading the settings and the four slots at game start, and
// writing one slot (the bytes made durable on disk before the rename).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/globals.h"
#include "framework/save_slots.h"
#include "framework/settings.h"
#include "runner/files.h"

namespace {

// A save folder of its own, with a full settings file and four slots.
struct SaveFolder {
    std::filesystem::path dir;
    SaveFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-files-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        std::ofstream(dir / "config.ini")
            << "[Music]\nMusicVolume=0.500000\nSoundVolume=1.000000\n[Video]\nSize=3.000000\nFullscreen=0.000000\n";
        for (int slot = 1; slot <= qm::kSaveSlotCount; ++slot)
            std::ofstream(dir / ("saveslot" + std::to_string(slot) + ".bin")) << std::string(10, '\x01');
        qm::files_configure(dir, dir);
    }
    ~SaveFolder() {
        qm::files_configure({}, {});
        std::filesystem::remove_all(dir);
    }
};

void BM_GameStartReads(benchmark::State& state) {
    SaveFolder folder;
    qm::global.SaveData.assign(qm::kSaveSlotCount, std::nullopt);
    for (auto _ : state) {
        qm::settings_load();
        for (int slot = 0; slot < qm::kSaveSlotCount; ++slot) qm::global.SaveData[slot] = qm::savedata_load(slot);
        benchmark::DoNotOptimize(qm::global.SaveData.data());
    }
}
BENCHMARK(BM_GameStartReads);

void BM_SaveSlotWrite(benchmark::State& state) {
    SaveFolder folder;
    qm::global.Score = 1234567;
    for (auto _ : state) qm::savedata_save(0);
}
BENCHMARK(BM_SaveSlotWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
