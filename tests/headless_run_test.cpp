// The headless mode as the tests drive the game: the executable run with a frame count, a trace
// and scripted keys, and what it does with bad options and a damaged data folder (bad key scripts:
// headless_input_run_test.cpp).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/trace.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader =
    "frame,room,PosX,PosY,Xsp,Ysp,Gsp,Angle,Grounded,Spinning,Jumping,Animation,Death,ViewX,ViewY,FadeValue";

struct Exit {
    bool exited = false;  // ended by itself (not by a signal)
    int status = -1;
    std::string err;
};

class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillmoor-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

    // Runs the game with these options (a save folder of the test's own unless they name one).
    Exit run(const std::string& options, const fs::path& cwd = {}) const {
        const fs::path errFile = dir / "stderr.txt";
        std::string cmd;
        if (!cwd.empty()) cmd = "cd " + quoted(cwd) + " && ";
        cmd += std::string(QM_EXE) + " " + options + " </dev/null >/dev/null 2>" + quoted(errFile);
        const int raw = std::system(cmd.c_str());
        Exit e;
        e.exited = raw != -1 && WIFEXITED(raw);
        e.status = e.exited ? WEXITSTATUS(raw) : -1;
        e.err = read(errFile);
        return e;
    }
    std::string headless(int frames, const fs::path& data = QM_DATA_DIR) const {
        return "--headless --frames " + std::to_string(frames) + " --data " + quoted(data) + " --save-dir " +
               quoted(dir / "save");
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    fs::path dir;
};

TEST_F(HeadlessRunTest, FortyFramesAreSixteenInTheStartupRoomThenTheStage) {
    const Exit e = run(headless(40) + " --trace " + quoted(dir / "trace.csv"));
    ASSERT_TRUE(e.exited) << e.err;
    ASSERT_EQ(e.status, 0) << e.err;

    const std::vector<std::string> rows = lines(read(dir / "trace.csv"));
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_EQ(rows[0], kHeader);
    for (int frame = 1; frame <= 40; ++frame) {
        const std::string& row = rows[static_cast<std::size_t>(frame)];
        const std::string start = std::to_string(frame) + (frame <= 16 ? ",0," : ",2,");
        EXPECT_EQ(row.substr(0, start.size()), start) << row;
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 15) << row;
    }
    // No player, camera or palette in the start-up room: every field after the room is empty.
    EXPECT_EQ(rows[1], "1,0,,,,,,,,,,,,,,");
    EXPECT_EQ(rows[16], "16,0,,,,,,,,,,,,,,");
    EXPECT_NE(rows[17].substr(0, 6), "17,2,,");  // the stage has a player from its first frame
}

TEST_F(HeadlessRunTest, TheSameInputGivesTheSameTraceByteForByte) {
    write(dir / "input.txt", "# walk, then jump while walking\n18 Right\n25 Right A\n32\n");
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path trace = dir / ("trace" + std::to_string(i) + ".csv");
        const Exit e = run(headless(40) + " --input " + quoted(dir / "input.txt") + " --trace " + quoted(trace));
        ASSERT_TRUE(e.exited && e.status == 0) << e.err;
        traces[i] = read(trace);
    }
    EXPECT_EQ(lines(traces[0]).size(), 41u);
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(HeadlessRunTest, RunsFromAnyFolderWithTheDataBesideTheExecutable) {
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const Exit e = run("--headless --frames 20 --trace trace.csv --save-dir " + quoted(dir / "save"), elsewhere);
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    EXPECT_EQ(lines(read(elsewhere / "trace.csv")).size(), 21u);
}

TEST_F(HeadlessRunTest, BadOptionsEndWithAnErrorStatus) {
    const std::string save = " --save-dir " + quoted(dir / "save");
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
        const Exit e = run(std::string(options) + save);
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
        if (d.text) write(data / d.file, d.text);
        else fs::remove(data / d.file);

        const Exit e = run(headless(40, data));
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
