// A headless run with --input: a good script runs, a bad one stops the game before it starts
// with a message naming the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game_run.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class HeadlessInputRun : public ::testing::Test {
protected:
    // Runs 40 frames with the script and gives the exit status; what went to stderr is in `err`.
    int run(const fs::path& script) {
        const testing::ProgramExit e = testing::run_game(dir, {"--frames", "40", "--input", script.string()});
        err = e.err;
        return e.exited ? e.status : -1;
    }
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        testing::write_file(p, text);
        return p;
    }

    testing::TempFolder folder{"quillmoor-input-run"};
    const fs::path dir = folder.path();
    std::string err;
};

TEST_F(HeadlessInputRun, AGoodScriptRuns) {
    EXPECT_EQ(run(write("keys.txt", "# hold right from the stage's start\n20 Right\n30 Right A\n\n35\n")), 0) << err;
}

TEST_F(HeadlessInputRun, ABadLineStopsTheGameNamingFileAndLine) {
    const fs::path script = write("keys.txt", "20 Right\n# jump\n30 Right Jump\n");
    EXPECT_EQ(run(script), 1);
    EXPECT_NE(err.find(script.string() + ":3: unknown key \"Jump\""), std::string::npos) << err;
}

TEST_F(HeadlessInputRun, AMissingScriptStopsTheGameNamingIt) {
    const fs::path script = dir / "none.txt";
    EXPECT_EQ(run(script), 1);
    EXPECT_NE(err.find(script.string() + ": cannot read the input script"), std::string::npos) << err;
}

}  // namespace
}  // namespace qm
