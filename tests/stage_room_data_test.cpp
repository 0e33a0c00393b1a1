// The game on a data folder whose stage room is wrong: it stops with a message naming the room's
// file and what the room lacks, instead of a runtime error about a missing object or property.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/game_run.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The built data folder, its assets linked and its manifest and rooms copied so a test can
// change them.
class StageRoomData : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path built = QM_DATA_DIR;
        fs::create_directories(data);
        for (const char* folder : {"sprites", "sounds", "tilesets", "tiledata"})
            fs::create_directory_symlink(built / folder, data / folder);
        fs::copy(built / "rooms", data / "rooms");
        fs::copy_file(built / "manifest.json", data / "manifest.json");
    }
    json read(const fs::path& file) const { return json::parse(std::ifstream(data / file)); }
    void write(const fs::path& file, const json& j) const { testing::write_file(data / file, j.dump()); }

    // The game's message after the start-up room's 16 frames, the stage room built at the end of them.
    testing::ProgramExit run() const {
        return testing::run_game(folder.path(), {"--frames", "40", "--data", data.string()});
    }

    testing::TempFolder folder;
    const fs::path data = folder / "data";
};

TEST_F(StageRoomData, AStageRoomWithoutItsFrameworkNamesTheFile) {
    json stage = read("rooms/stage.tmj");
    for (json& layer : stage["layers"]) {
        if (!layer.contains("objects")) continue;
        json kept = json::array();
        for (const json& o : layer["objects"])
            if (o.value("type", "") != "Framework") kept.push_back(o);
        layer["objects"] = kept;
    }
    write("rooms/stage.tmj", stage);
    const testing::ProgramExit exit = run();
    EXPECT_TRUE(exit.exited && exit.status == 1) << exit.err;
    EXPECT_NE(exit.err.find((data / "rooms" / "stage.tmj").string() +
                            ": room 2 holds a Stage but no Framework before it, which creates the Camera and Renderer"),
              std::string::npos)
        << exit.err;
}

TEST_F(StageRoomData, RoomsGivenEachOthersIndexNameTheStageFile) {
    json manifest = read("manifest.json");
    for (json& room : manifest["rooms"])
        room["file"] = room["index"] == 0 ? "rooms/stage.tmj" : room["index"] == 2 ? "rooms/startup.tmj" : room["file"];
    write("manifest.json", manifest);
    const testing::ProgramExit exit = run();
    EXPECT_TRUE(exit.exited && exit.status == 1) << exit.err;
    EXPECT_NE(exit.err.find((data / "rooms" / "stage.tmj").string() + ": room 0 holds a Stage but has no stage properties"),
              std::string::npos)
        << exit.err;
}

}  // namespace
}  // namespace qm
