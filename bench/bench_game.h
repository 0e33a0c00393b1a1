// The game as the program builds it, headless, from the built data folder, at its start.
#pragma once

#include <filesystem>
#include <memory>

#include "framework/object_table.h"
#include "runner/files.h"
#include "runner/platform.h"
#include "runner/runner.h"

namespace qm::bench {

struct Game {
    std::unique_ptr<Platform> platform = make_headless_platform();
    ObjectTable objects = make_object_table();
    GameData data;
    std::unique_ptr<Runner> runner;

    Game() {
        const auto saveDir = std::filesystem::temp_directory_path() / "quillmoor-bench";
        std::filesystem::create_directories(saveDir);
        files_configure(QM_DATA_DIR, saveDir);
        data = GameData::load(QM_DATA_DIR, objects.names());
        runner = std::make_unique<Runner>(*platform, data, objects);
        install_creation_code(*runner);
        runner->startGame();
    }
};

// What a benchmark's loop times goes through measured(), so that bench/instructions.sh can count
// its instructions apart from the set-up (callgrind's --toggle-collect) and its calls (those of
// count_call).
[[gnu::noinline]] inline void count_call() { asm volatile(""); }
template <class F>
[[gnu::noinline]] void measured(F&& f) {
    f();
    count_call();
}

}  // namespace qm::bench
