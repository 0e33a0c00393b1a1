// The headless input script: which keys are held at which frame, and the errors of bad lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/input_devices.h"
#include "runner/scripted_input.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

using Codes = std::vector<int>;

TEST(ScriptedInput, HeldKeysFollowTheLastLineAtOrBeforeTheFrame) {
    // The text mixes what a parser must accept: comment lines and trailing comments, a blank line,
    // leading spaces, a tab between words and a CRLF line end.
    const auto script = ScriptedInput::parse(
        "# walk right, then jump\n"
        "\n"
        "3 Right\n"
        "   5\tRight A   # jump while running\r\n"
        "8 Up Down Left Right A B C Mode Start\n"
        "9 F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Escape\n"
        "12\n",
        "walk.txt");
    // Before the first line's frame nothing is held.
    EXPECT_EQ(script.heldAt(1), Codes{});
    EXPECT_EQ(script.heldAt(2), Codes{});
    EXPECT_EQ(script.heldAt(3), Codes{39});
    // No line names frame 4, so the keys of frame 3 stay down.
    EXPECT_EQ(script.heldAt(4), Codes{39});
    EXPECT_EQ(script.heldAt(5), (Codes{39, 90}));
    // The codes come in the order the line names its keys, and the comparison depends on it: Up
    // 38, Down 40, Left 37, Right 39, then A 90, B 88, C 67, Mode 32 and Start 13. Each line
    // replaces the held set, it does not add to it.
    EXPECT_EQ(script.heldAt(8), (Codes{38, 40, 37, 39, 90, 88, 67, 32, 13}));
    EXPECT_EQ(script.heldAt(9), (Codes{112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 27}));
    // A frame number with no keys after it releases everything, and as the last line it holds for
    // all later frames.
    EXPECT_EQ(script.heldAt(12), Codes{});
    EXPECT_EQ(script.heldAt(1000), Codes{});
}

TEST(ScriptedInput, AnEmptyScriptHoldsNothing) {
    EXPECT_EQ(ScriptedInput::parse("", "empty.txt").heldAt(1), Codes{});
    // Comments and lines of spaces are no error, even when nothing else is there.
    EXPECT_EQ(ScriptedInput::parse("# nothing\n\n   \n", "empty.txt").heldAt(50), Codes{});
}

TEST(ScriptedInput, ApplySetsExactlyTheScriptedKeysWithPressEdges) {
    const auto script = ScriptedInput::parse("2 Right A\n4 Right\n", "s.txt");
    InputDevices devices;
    // Runs one frame in the order the devices need: beginFrame opens the frame, then the script
    // sets the keys. A press edge is a difference from the frame before, so frames must be run in
    // rising order.
    const auto frame = [&](std::int64_t n) {
        devices.beginFrame();
        script.apply(n, devices);
    };
    frame(1);
    EXPECT_FALSE(devices.keyboard_check(vk::anykey));
    frame(2);
    EXPECT_TRUE(devices.keyboard_check(vk::right));
    EXPECT_TRUE(devices.keyboard_check_pressed(vk::right));
    EXPECT_TRUE(devices.keyboard_check_pressed(90));
    // Frame 3 has no line of its own: Right is still down but no longer newly pressed.
    frame(3);
    EXPECT_TRUE(devices.keyboard_check(vk::right));
    EXPECT_FALSE(devices.keyboard_check_pressed(vk::right));
    // The line for frame 4 leaves out A (code 90), which lets it go, while Right carries on
    // without a second press.
    frame(4);
    EXPECT_TRUE(devices.keyboard_check(vk::right));
    EXPECT_FALSE(devices.keyboard_check(90));
    EXPECT_FALSE(devices.keyboard_check_pressed(vk::right));
}

struct BadLine {
    const char* name;
    std::string text;
    std::string expected;  // the whole message
};
// gtest finds this by the type's namespace and prints the short name in place of the fields, whose
// text can hold control codes or 100000 characters.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class ScriptedInputBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptedInputBadLine, NamesTheFileAndLine) {
    try {
        ScriptedInput::parse(GetParam().text, "keys.txt");
        // Reached when parse accepts the line. FAIL records the failure and returns, so a case
        // cannot pass without an error thrown.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptedInputBadLine,
    ::testing::Values(
        BadLine{"UnknownKey", "1 Up\n2 Jump\n",
                "keys.txt:2: unknown key \"Jump\" (keys: Up Down Left Right A B C Mode Start F1 F2 F3 F4 F5 "
                "F6 F7 F8 F9 F10 Escape)"},
        BadLine{"KeyInTheWrongCase", "# keys are named exactly\n\n3 up\n",
                "keys.txt:3: unknown key \"up\" (keys: Up Down Left Right A B C Mode Start F1 F2 F3 F4 F5 "
                "F6 F7 F8 F9 F10 Escape)"},
        BadLine{"KeyBeyondF10", "1 F11\n", "keys.txt:1: unknown key \"F11\" (keys: Up Down Left Right A B C Mode Start F1 F2 F3 "
                           "F4 F5 F6 F7 F8 F9 F10 Escape)"},
        BadLine{"WordForAFrame", "Up 5\n", "keys.txt:1: \"Up\" is not a frame number"},
        BadLine{"FractionalFrame", "1 Up\n2.5 Down\n", "keys.txt:2: \"2.5\" is not a frame number"},
        BadLine{"SignedFrame", "+4 Down\n", "keys.txt:1: \"+4\" is not a frame number"},
        BadLine{"FrameTooLarge", "99999999999999999999 A\n", "keys.txt:1: \"99999999999999999999\" is not a frame number"},
        BadLine{"TerminalCodesInAKeySpeltOut", "1 \x1b]0;owned\x07\n",
                "keys.txt:1: unknown key \"\\x1b]0;owned\\x07\" (keys: Up Down Left Right A B C Mode Start F1 F2 F3 "
                "F4 F5 F6 F7 F8 F9 F10 Escape)"},
        BadLine{"NulInAFrameDoesNotCutTheMessage", std::string("12\0 A\n", 6),
                "keys.txt:1: \"12\\x00\" is not a frame number"},
        BadLine{"LongWordCut", "1 " + std::string(100000, 'K') + "\n",
                "keys.txt:1: unknown key \"" + std::string(60, 'K') + "…\" (keys: Up Down Left Right A B C Mode Start "
                "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Escape)"},
        BadLine{"LongFrameCut", std::string(100000, '9') + " A\n",
                "keys.txt:1: \"" + std::string(60, '9') + "…\" is not a frame number"},
        BadLine{"FrameZero", "0 A\n", "keys.txt:1: frame 0 is before the first frame, 1"},
        BadLine{"FrameBeforeTheFirstGivenAsANumber", std::string(100000, '0') + " A\n",
                "keys.txt:1: frame 0 is before the first frame, 1"},
        BadLine{"NegativeFrame", "-3 A\n", "keys.txt:1: frame -3 is before the first frame, 1"},
        BadLine{"FallingFrame", "5 A\n\n# later\n4 B\n", "keys.txt:4: frame 4 does not come after frame 5 of line 1"},
        BadLine{"RepeatedFrame", "5 A\n5 B\n", "keys.txt:2: frame 5 does not come after frame 5 of line 1"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(ScriptedInput, LoadReadsAFileAndNamesItInErrors) {
    const testing::TempFolder dir("quillmoor-script");
    const auto good = (dir / "good.txt").string();
    const auto bad = (dir / "bad.txt").string();
    testing::write_file(good, "1 Start\n");
    testing::write_file(bad, "1 Start\n2 Select\n");

    EXPECT_EQ(ScriptedInput::load(good).heldAt(1), Codes{13});
    try {
        ScriptedInput::load(bad);
        // ADD_FAILURE lets the test go on, so the missing file below is tried even if this part
        // fails.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind from position 0 matches at the very start or not at all, which makes this a prefix
        // check; the list of keys that follows is left to the bad-line cases.
        EXPECT_EQ(std::string(e.what()).rfind(bad + ":2: unknown key \"Select\"", 0), 0u) << e.what();
    }
    const auto missing = (dir / "missing.txt").string();
    try {
        ScriptedInput::load(missing);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // No line number here, as no line was read.
        EXPECT_EQ(std::string(e.what()), missing + ": cannot read the input script");
    }
}

// 16 MiB is 16777216 bytes: a script of that many is read, one more or an endless device is not.
TEST(ScriptedInput, LoadRefusesAScriptLongerThanARunCanUse) {
    const testing::TempFolder dir("quillmoor-script");
    const auto atCap = (dir / "at-cap.txt").string();
    const auto overCap = (dir / "over-cap.txt").string();
    // One key line of 8 bytes, then a comment that pads the file: 8 + 1 + 16777206 + 1 = 16777216.
    const std::string lines = "1 Start\n#" + std::string(16 * 1024 * 1024 - 10, ' ') + "\n";  // 8 + 1 + ... + 1
    ASSERT_EQ(lines.size(), 16777216u);
    testing::write_file(atCap, lines);
    // A single space more takes the file one byte past the limit.
    testing::write_file(overCap, lines + " ");
    EXPECT_EQ(ScriptedInput::load(atCap).heldAt(1), Codes{13});
    // /dev/zero never reaches an end, so load has to give up at the limit instead of reading on
    // until the input stops.
    for (const std::string& file : {overCap, std::string("/dev/zero")}) {
        try {
            ScriptedInput::load(file);
            ADD_FAILURE() << file << ": read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), file + ": the input script is longer than 16777216 bytes, more than a run can use");
        }
    }
}

}  // namespace
}  // namespace qm
