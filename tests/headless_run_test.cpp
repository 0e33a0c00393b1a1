// The headless mode as the tests drive the game: the executable run with a frame count, a trace
// and scripted keys, and what it does with bad options and a damaged data folder (bad key scripts:
// headless_input_run_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "framework/trace.h"
#include "tests/game_run.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::lines_of;
using testing::ProgramExit;
using testing::read_file;
using testing::write_file;

constexpr const char* kHeader =
    "frame,room,PosX,PosY,Xsp,Ysp,Gsp,Angle,Grounded,Spinning,Jumping,Animation,Death,ViewX,ViewY,FadeValue,"
    "Character,BossHp,BossState,CameraTarget";

using Args = std::vector<std::string>;

// The words of an option line that holds no path.
Args words(const std::string& options) {
    Args out;
    std::istringstream in(options);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

Args operator+(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class HeadlessRunTest : public ::testing::Test {
protected:
    // Runs the game headless with these options (a save folder of the test's own unless they name one).
    ProgramExit run(const Args& options, const fs::path& cwd = {}) const {
        return testing::run_game(dir, options, cwd);
    }
    static Args headless(int frames, const fs::path& data = QM_DATA_DIR) {
        return {"--frames", std::to_string(frames), "--data", data.string()};
    }

    testing::TempFolder folder{"quillmoor-run"};
    const fs::path dir = folder.path();
};

TEST_F(HeadlessRunTest, FortyFramesAreSixteenInTheStartupRoomThenTheStage) {
    const ProgramExit e = run(headless(40) + Args{"--trace", (dir / "trace.csv").string()});
    ASSERT_TRUE(e.exited) << e.err;
    ASSERT_EQ(e.status, 0) << e.err;

    const std::vector<std::string> rows = lines_of(read_file(dir / "trace.csv"));
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(rows[0], kHeader);
    for (int frame = 1; frame <= 40; ++frame) {
        const std::string& row = rows[static_cast<std::size_t>(frame)];
        const std::string start = std::to_string(frame) + (frame <= 16 ? ",0," : ",2,");
        EXPECT_EQ(row.substr(0, start.size()), start) << row;
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 19) << row;
    }
    // No player, camera, palette or boss in the start-up room: every field after the room is empty
    // but the character, Dashel from the game start on.
    EXPECT_EQ(rows[1], "1,0,,,,,,,,,,,,,,,0,,,");
    EXPECT_EQ(rows[16], "16,0,,,,,,,,,,,,,,,0,,,");
    EXPECT_NE(rows[17].substr(0, 6), "17,2,,");  // the stage has a player from its first frame
}

TEST_F(HeadlessRunTest, TheSameInputGivesTheSameTraceByteForByte) {
    write_file(dir / "input.txt", "# walk, then jump while walking\n18 Right\n25 Right A\n32\n");
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path trace = dir / ("trace" + std::to_string(i) + ".csv");
        const ProgramExit e =
            run(headless(40) + Args{"--input", (dir / "input.txt").string(), "--trace", trace.string()});
        ASSERT_TRUE(e.exited && e.status == 0) << e.err;
        traces[i] = read_file(trace);
    }
    EXPECT_EQ(lines_of(traces[0]).size(), 41u);
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(HeadlessRunTest, RunsFromAnyFolderWithTheDataBesideTheExecutable) {
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const ProgramExit e = run(words("--headless --frames 20 --trace trace.csv"), elsewhere);
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    EXPECT_EQ(lines_of(read_file(elsewhere / "trace.csv")).size(), 21u);
}

TEST_F(HeadlessRunTest, BadOptionsEndWithAnErrorStatus) {
    const char* bad[] = {
        "--headless",                                 // no frame count
        "--headless --frames",                        // no number
        "--headless --frames ten",
        "--headless --frames -3",
        "--headless --frames 5 --bogus",
        "--headless --frames 5 --trace",              // no file
        "--headless --frames 5 --screenshot shot.png",  // no --at
    };
    for (const char* options : bad) {
        const ProgramExit e = run(words(options));
        EXPECT_TRUE(e.exited) << options;
        EXPECT_NE(e.status, 0) << options;
        EXPECT_FALSE(e.err.empty()) << options;
    }
}

TEST_F(HeadlessRunTest, ADamagedDataFolderSaysWhichFileAndEndsCleanly) {
    struct Damage {
        const char* file;  // inside the data folder
        const char* text;  // its new content; null removes it
        const char* named; // what the message names
    };
    const Damage cases[] = {
        {"manifest.json", "{ \"rooms\": [ {\"index\": 0, ", "manifest.json"},
        {"manifest.json", nullptr, "manifest.json"},
        {"manifest.json", "{\"rooms\": [{\"index\": 0, \"name\": \"StartupRoom\"}]}", "manifest.json"},
        {"rooms/stage.tmj", "{\"type\": \"map\", \"width\": 20,", "stage.tmj"},
        {"rooms/startup.tmj", nullptr, "startup.tmj"},
        {"rooms/startup.tmj",
         "{\"width\": 2, \"height\": 2, \"tilewidth\": 16, \"tileheight\": 16, \"layers\": [{\"name\": \"I\", "
         "\"type\": \"objectgroup\", \"properties\": [{\"name\": \"depth\", \"type\": \"int\", \"value\": 0}], "
         "\"objects\": [{\"type\": \"NoSuchObject\", \"x\": 0, \"y\": 0}]}]}",
         "startup.tmj"},
    };
    for (const Damage& d : cases) {
        const fs::path data = dir / "data";
        fs::remove_all(data);
        fs::copy(QM_DATA_DIR, data, fs::copy_options::recursive);
        if (d.text) write_file(data / d.file, d.text);
        else fs::remove(data / d.file);

        const ProgramExit e = run(headless(40, data));
        EXPECT_TRUE(e.exited) << d.file << ": " << e.err;
        EXPECT_EQ(e.status, 1) << d.file << ": " << e.err;
        EXPECT_NE(e.err.find(d.named), std::string::npos) << d.file << ": " << e.err;
    }
}

TEST(TraceNumberTest, ReadsBackExactly) {
    for (const double v : {0.0, -0.5, 0.1, 1.0 / 3, -2.8125, 5856.0, 1e-7, 123456.789012345, -1e300})
        EXPECT_EQ(std::strtod(trace_number(v).c_str(), nullptr), v) << trace_number(v);
    EXPECT_EQ(trace_number(5856), "5856");
    EXPECT_EQ(trace_number(-0.5), "-0.5");
}

}  // namespace
}  // namespace qm
