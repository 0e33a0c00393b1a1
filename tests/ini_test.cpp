// INI files as the settings use them: forgiving reading of a user-edited file, and writing that
// keeps what the file held.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runner/ini.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

using namespace std::string_literals;
using IniTest = testing::SaveFolderTest;

// No text in these tests reads as -7, so getting it back means the default was used, while 0 means
// the key was found but its text held no usable number.
constexpr double kFallback = -7;

// Each text becomes a key of its own in one section, k0=1, k1=0.25 and so on, so the file is
// opened once for the whole table.
TEST_F(IniTest, ValueReadsAsTheNumberAtTheStartOfItsText) {
    struct Case {
        std::string text;
        double expected;
    };
    // Reading stops at the first character that can't continue the number: "1e" and "1e+" drop the
    // unfinished exponent and give 1, and "0x10" ends at the x and gives 0. Quotes aren't
    // stripped, and infinities, nan and the overflowing 1e999 give 0. An empty text also gives 0
    // and not the fallback, because the key itself exists.
    const std::vector<Case> cases = {
        {"1", 1},         {"0.25", 0.25},   {"  2  ", 2},    {"2 ; big", 2},  {"2abc", 2},
        {"-1.5e2", -150}, {"+3", 3},        {".5", 0.5},     {"5.", 5},       {"1e", 1},
        {"1e+", 1},       {"abc", 0},       {"", 0},         {"-", 0},        {".", 0},
        {"inf", 0},       {"-infinity", 0}, {"nan", 0},      {"1e999", 0},    {"0x10", 0},
        {"\"1\"", 0},     {"3.000000", 3},
    };
    std::string text = "[S]\n";
    for (std::size_t i = 0; i < cases.size(); ++i) text += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    writeFile(saveDir / "t.ini", text);

    ini_open("t.ini");
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ini_read_real("S", "k" + std::to_string(i), kFallback).value(), cases[i].expected)
            << "text \"" << cases[i].text << "\"";
    ini_close();
}

TEST_F(IniTest, MissingFileSectionOrKeyGivesTheFallback) {
    // A file that doesn't exist opens like an empty one, and the last check makes sure that
    // opening and closing it creates nothing.
    ini_open("absent.ini");
    EXPECT_EQ(ini_read_real("S", "k", kFallback).value(), kFallback);
    ini_close();

    writeFile(saveDir / "t.ini", "[S]\nk=1\n[T]\nother=2\n");
    ini_open("t.ini");
    EXPECT_EQ(ini_read_real("S", "missing", kFallback).value(), kFallback);
    EXPECT_EQ(ini_read_real("U", "k", kFallback).value(), kFallback);
    // The key k exists in [S] only, so a lookup in [T] must not fall through to another section.
    EXPECT_EQ(ini_read_real("T", "k", kFallback).value(), kFallback);
    EXPECT_EQ(ini_read_real("s", "k", kFallback).value(), kFallback);  // names match exactly
    ini_close();
    EXPECT_FALSE(std::filesystem::exists(saveDir / "absent.ini"));
}

TEST_F(IniTest, DamagedFilesStillGiveTheirGoodLines) {
    // The s suffix keeps the zero bytes inside the string; a plain literal turned into a
    // std::string would end at the first of them, here at once.
    const std::string garbage = "\x00\xff\xfe[=\x01\x02]]==\x00\n"s;
    // 1 << 20 is 1,048,576 characters. The line is used once without an equals sign and once as a
    // key, so neither kind may be cut or rejected for its length.
    const std::string longLine(1 << 20, 'x');
    // Good lines stand between the damaged ones. The header "[ Music ]  trailing" must still open
    // Music, with the spaces in the brackets and the text after them ignored, and [Music] comes
    // back later to add SoundVolume.
    const std::string text = "stray=9\r\n" + garbage + "\xEF\xBB\xBF" + longLine + "\r\n[Video\r\n; comment=4\r\n" +
                             "[ Music ]  trailing\r\n" + longLine + "=5\r\n" + "MusicVolume = 0.5\r\n" +
                             "MusicVolume=0.9\r\n[Music]\r\nMusicVolume=0.1\r\nSoundVolume=0.75\r\n" +
                             garbage + "[Video]\nSize=2";  // no line end after the last line
    writeFile(saveDir / "config.ini", text);

    ini_open("config.ini");
    EXPECT_EQ(ini_read_real("Music", "MusicVolume", kFallback).value(), 0.5);  // the first of three
    EXPECT_EQ(ini_read_real("Music", "SoundVolume", kFallback).value(), 0.75);  // from the repeated section
    EXPECT_EQ(ini_read_real("Music", longLine, kFallback).value(), 5);
    EXPECT_EQ(ini_read_real("Video", "Size", kFallback).value(), 2);
    EXPECT_EQ(ini_read_real("", "stray", kFallback).value(), 9);  // before any section
    // The stray line belongs to the nameless section alone, so asking a named section for it gives
    // the fallback.
    EXPECT_EQ(ini_read_real("Music", "stray", kFallback).value(), kFallback);
    EXPECT_EQ(ini_read_real("Music", "; comment", kFallback).value(), kFallback);
    ini_close();
}

TEST_F(IniTest, NothingIsWrittenWhenNothingWasWritten) {
    // The spaces, the comment and the line ends would not survive a rewrite of this line, so the
    // byte comparison at the end tells whether reading alone caused one.
    writeFile(saveDir / "t.ini", "[S]\r\nk = 1 ; keep me\r\n");
    ini_open("t.ini");
    ini_read_real("S", "k", 0);
    ini_close();
    ini_open("absent.ini");
    ini_close();
    EXPECT_EQ(readFile(saveDir / "t.ini"), "[S]\r\nk = 1 ; keep me\r\n");
    EXPECT_FALSE(std::filesystem::exists(saveDir / "absent.ini"));
}

TEST_F(IniTest, WritingANewFileGivesSectionsAndSixDecimals) {
    ini_open("new.ini");
    ini_write_real("Music", "MusicVolume", 1);
    ini_write_real("Video", "Size", -2.5);
    // Music is written again after Video, yet the key joins the existing [Music] section. Its
    // value is rounded to six decimals, 0.1234567 to 0.123457.
    ini_write_real("Music", "SoundVolume", 0.1234567);
    ini_close();
    EXPECT_EQ(readFile(saveDir / "new.ini"),
              "[Music]\nMusicVolume=1.000000\nSoundVolume=0.123457\n[Video]\nSize=-2.500000\n");
}

// A changed line is written in the plain key=value form, without its old spaces. A new key goes
// after the last key of its section, before the blank line, and a new section goes to the end.
// Added lines take the \r\n ends that the file already uses.
TEST_F(IniTest, WritingKeepsTheRestOfTheFile) {
    writeFile(saveDir / "t.ini", "; my settings\r\n[Music]\r\nMusicVolume = 0.5\r\n\r\n[Video]\r\nSize=2\r\n");
    ini_open("t.ini");
    ini_write_real("Music", "MusicVolume", 0.25);
    ini_write_real("Music", "SoundVolume", 1);
    ini_write_real("Other", "x", 3);
    EXPECT_EQ(ini_read_real("Music", "SoundVolume", kFallback).value(), 1);  // readable before the close
    ini_close();
    EXPECT_EQ(readFile(saveDir / "t.ini"),
              "; my settings\r\n[Music]\r\nMusicVolume=0.250000\r\nSoundVolume=1.000000\r\n\r\n"
              "[Video]\r\nSize=2\r\n[Other]\r\nx=3.000000\r\n");
}

TEST_F(IniTest, OpeningAnotherFileClosesAndWritesTheFirst) {
    ini_open("a.ini");
    ini_write_real("S", "k", 1);
    // One file is open at a time, so this open must first store the pending write to a.ini. The
    // read that follows must not find a.ini's value of k either.
    ini_open("b.ini");
    EXPECT_EQ(readFile(saveDir / "a.ini"), "[S]\nk=1.000000\n");
    EXPECT_EQ(ini_read_real("S", "k", kFallback).value(), kFallback);
    ini_close();
    EXPECT_FALSE(std::filesystem::exists(saveDir / "b.ini"));
}

// With no copy in the save folder, the file comes from the data folder. The close writes the whole
// content to the save folder, the untouched k=4 included, and leaves the data folder's copy as it
// was.
TEST_F(IniTest, DataFolderFileIsReadAndWrittenBackToTheSaveFolder) {
    writeFile(dataDir / "t.ini", "[S]\nk=4\n");
    ini_open("t.ini");
    EXPECT_EQ(ini_read_real("S", "k", kFallback).value(), 4);
    ini_write_real("S", "j", 1);
    ini_close();
    EXPECT_EQ(readFile(dataDir / "t.ini"), "[S]\nk=4\n");
    EXPECT_EQ(readFile(saveDir / "t.ini"), "[S]\nk=4\nj=1.000000\n");
}

TEST_F(IniTest, FileThatCannotBeReadIsNeverWrittenOver) {
    // One byte over the limit. The cast comes before the addition so that the sum is made in the
    // wide type.
    const auto big = static_cast<std::uintmax_t>(kMaxFileBytes) + 1;
    writeFile(saveDir / "t.ini", "[S]\nk=4\n");
    // Growing the file keeps its first bytes and fills the rest with zeros, so the eight bytes
    // read back at the end tell whether the old text is still there.
    std::filesystem::resize_file(saveDir / "t.ini", big);
    ::testing::internal::CaptureStderr();
    ini_open("t.ini");
    EXPECT_EQ(ini_read_real("S", "k", kFallback).value(), kFallback);
    // The failed read must not count as an empty file: storing this value would then replace
    // everything the user had.
    ini_write_real("S", "k", 1);
    ini_close();
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("t.ini was not written"), std::string::npos) << messages;
    EXPECT_EQ(std::filesystem::file_size(saveDir / "t.ini"), big);
    std::ifstream in(saveDir / "t.ini", std::ios::binary);
    std::string start(8, '\0');
    in.read(start.data(), 8);
    EXPECT_EQ(start, "[S]\nk=4\n");
}

TEST_F(IniTest, CallsWithNoFileOpenAreHarmless) {
    ::testing::internal::CaptureStderr();
    // The output of all three calls is captured together, so the message may come from whichever
    // of them reports it.
    EXPECT_EQ(ini_read_real("S", "k", kFallback).value(), kFallback);
    ini_write_real("S", "k", 1);
    ini_close();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no ini file is open"), std::string::npos);
}

}  // namespace
}  // namespace qm
