// The binary file services: handles, the two folders, refused names and writes that a crash
// cannot damage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/files.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

using testing::SaveFolderTest;
using FilesTest = SaveFolderTest;

// Each open takes its own handle even for the same file, so the second gets 2. Closing 1 frees
// that number while 2 stays open, and the next open takes 1 again, not 3: a handle kept after its
// close can come to name another file.
TEST_F(FilesTest, HandlesStartAtOneAndTheLowestFreeIsReused) {
    writeFile(dataDir / "a.bin", "a");
    const int first = file_bin_open("a.bin", kFileReadMode);
    const int second = file_bin_open("a.bin", kFileReadMode);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    file_bin_close(first);
    EXPECT_EQ(file_bin_open("a.bin", kFileReadMode), 1);
}

TEST_F(FilesTest, MissingFileCannotBeOpened) {
    EXPECT_FALSE(file_exists("saveslot1.bin"));
    EXPECT_EQ(file_bin_open("saveslot1.bin", kFileReadMode), kNoFile);
}

// The second byte, C8, has its top bit set and must come back as 200, not as a negative number. A
// read past the end gives 0, which looks like a stored zero, so a reader has to ask file_bin_size
// where the file stops.
TEST_F(FilesTest, ReadsGiveTheBytesInOrderThenZeroBeyondTheEnd) {
    writeFile(saveDir / "two.bin", std::string{'\x07', '\xC8'});
    const int file = file_bin_open("two.bin", kFileReadMode);
    ASSERT_GT(file, 0);
    EXPECT_EQ(file_bin_size(file), 2);
    EXPECT_EQ(file_bin_read_byte(file), 7);
    EXPECT_EQ(file_bin_read_byte(file), 200);
    EXPECT_EQ(file_bin_read_byte(file), 0);
    EXPECT_EQ(file_bin_read_byte(file), 0);
    file_bin_close(file);
}

// both.bin holds "D" in the data folder and "S" in the save folder, so the byte read tells which
// copy was opened.
TEST_F(FilesTest, ReadingLooksInTheSaveFolderFirstThenTheDataFolder) {
    writeFile(dataDir / "tiledata/anglemapOrvak.bin", "D");
    writeFile(dataDir / "both.bin", "D");
    writeFile(saveDir / "both.bin", "S");
    // A folder under a file's name counts neither as existing nor as something to open.
    std::filesystem::create_directories(dataDir / "folder.bin");

    EXPECT_TRUE(file_exists("tiledata/anglemapOrvak.bin"));
    EXPECT_FALSE(file_exists("folder.bin"));
    EXPECT_EQ(file_bin_open("folder.bin", kFileReadMode), kNoFile);

    const int tile = file_bin_open("tiledata/anglemapOrvak.bin", kFileReadMode);
    EXPECT_EQ(file_bin_read_byte(tile), 'D');
    const int both = file_bin_open("both.bin", kFileReadMode);
    EXPECT_EQ(file_bin_read_byte(both), 'S');
}

TEST_F(FilesTest, NamesThatReachOutsideTheFoldersAreRefused) {
    writeFile(saveDir / "config.ini", "x");
    const std::string outside = (root / "outside.bin").string();
    writeFile(outside, "x");
    // The third name would resolve to config.ini inside the save folder, a file that is there, and
    // is still refused: staying inside after the climb is not enough here, unlike for names in the
    // game data.
    for (const std::string& name : {std::string("../outside.bin"), outside, std::string("tiledata/../config.ini"),
                                   std::string("a/../../outside.bin"), std::string("")}) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(file_exists(name));
        EXPECT_EQ(file_bin_open(name, kFileReadMode), kNoFile);
        EXPECT_EQ(file_bin_open(name, kFileWriteMode), kNoFile);
        EXPECT_FALSE(file_write_whole(name, "y"));
        const std::string messages = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find("\"" + name + "\" refused"), std::string::npos) << messages;
    }
    // Both targets exist before the loop, so a write that got through under one of these names
    // would show as a changed "x".
    EXPECT_EQ(readFile(outside), "x");
    EXPECT_EQ(readFile(saveDir / "config.ini"), "x");
}

TEST_F(FilesTest, WritingCreatesTheSaveFolderAndTheFile) {
    // The folder must not be there yet, or the test would not show that opening for writing
    // creates it.
    ASSERT_FALSE(std::filesystem::exists(saveDir));
    const int file = file_bin_open("saveslot1.bin", kFileWriteMode);
    ASSERT_EQ(file, 1);
    file_bin_write_byte(file, 65);
    file_bin_write_byte(file, 66);
    // The size already counts the two bytes written through the still open handle.
    EXPECT_EQ(file_bin_size(file), 2);
    file_bin_close(file);
    EXPECT_EQ(readFile(saveDir / "saveslot1.bin"), "AB");
    EXPECT_EQ(testing::file_names(saveDir), std::vector<std::string>{"saveslot1.bin"})
        << "a temporary file is left behind";
}

// A link planted where a save's temporary file once went ("<name>.tmp") or beside it, pointing at a
// file of the player's: the save goes to the slot, and the linked file keeps what it held.
struct PlantedLink {
    const char* name;
    bool hard;  // a hard link, else a symbolic one
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlantedLink.
void PrintTo(const PlantedLink& link, std::ostream* os) { *os << link.name; }

class PlantedLinkTest : public SaveFolderTest, public ::testing::WithParamInterface<PlantedLink> {};

TEST_P(PlantedLinkTest, ReceivesNothingOfTheSave) {
    const auto victim = root / "letter.txt";
    writeFile(victim, "keep me");
    std::filesystem::create_directories(saveDir);
    writeFile(saveDir / "saveslot1.bin", "old");
    const auto planted = saveDir / "saveslot1.bin.tmp";
    // A hard link is a second name for the letter's own data, a symbolic one only a path to it.
    // Writing through either would change the letter, so both kinds are tried.
    if (GetParam().hard) std::filesystem::create_hard_link(victim, planted);
    else std::filesystem::create_symlink(victim, planted);

    const int file = file_bin_open("saveslot1.bin", kFileWriteMode);
    ASSERT_NE(file, kNoFile);
    file_bin_rewrite(file);
    for (const char c : std::string("new save")) file_bin_write_byte(file, c);
    file_bin_close(file);
    EXPECT_TRUE(file_write_whole("saveslot1.bin", "new save"));

    EXPECT_EQ(readFile(saveDir / "saveslot1.bin"), "new save");
    EXPECT_EQ(readFile(victim), "keep me");
    // The hard link case expects 2, the letter and the planted name: the link is still there and
    // the slot has not become a further name of the letter. A symbolic link adds no count, so that
    // case expects 1.
    EXPECT_EQ(std::filesystem::hard_link_count(victim), GetParam().hard ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest,
                         ::testing::Values(PlantedLink{"HardLink", true}, PlantedLink{"SymbolicLink", false}),
                         [](const ::testing::TestParamInfo<PlantedLink>& info) { return std::string(info.param.name); });

TEST_F(FilesTest, WrittenByteIsTheLowEightBitsOfTheTruncatedValue) {
    struct Case {
        double value;
        int byte;
    };
    // Infinities and NaN have no integer value, and converting them directly is undefined in C++;
    // the expected byte for them is 0.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {0, 0},      {65, 65},   {255, 255},  {255.99, 255}, {256, 0},  {257.9, 1},  {300, 44},
        {-1, 255},   {-0.5, 0},  {-255, 1},   {-256, 0},     {1e15, 0}, {inf, 0},    {-inf, 0},
        {std::nan(""), 0},
    };
    const int file = file_bin_open("bytes.bin", kFileWriteMode);
    for (const Case& c : cases) file_bin_write_byte(file, c.value);
    file_bin_close(file);

    const std::string bytes = readFile(saveDir / "bytes.bin");
    // This stops the test on a wrong length, since the loop below indexes bytes by the number of
    // cases.
    ASSERT_EQ(bytes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[i]), cases[i].byte) << "value " << cases[i].value;
}

// Neither the rewrite nor the written byte shows in the slot before the close, which then replaces
// all three old bytes with the one new byte.
TEST_F(FilesTest, OldFileStaysIntactUntilClose) {
    writeFile(saveDir / "slot.bin", "abc");
    const int file = file_bin_open("slot.bin", kFileWriteMode);
    file_bin_rewrite(file);
    file_bin_write_byte(file, 'x');
    EXPECT_EQ(readFile(saveDir / "slot.bin"), "abc");
    file_bin_close(file);
    EXPECT_EQ(readFile(saveDir / "slot.bin"), "x");
}

// Without file_bin_rewrite the old contents are the starting point: only the first byte changes,
// and "bc" stays.
TEST_F(FilesTest, WritingWithoutRewriteOverwritesFromTheFirstByte) {
    writeFile(saveDir / "slot.bin", "abc");
    const int file = file_bin_open("slot.bin", kFileWriteMode);
    file_bin_write_byte(file, 'x');
    file_bin_close(file);
    EXPECT_EQ(readFile(saveDir / "slot.bin"), "xbc");
}

TEST_F(FilesTest, CrashBeforeCloseLeavesTheOldFile) {
    writeFile(saveDir / "slot.bin", "old bytes!");
    // The block runs in a child process. _Exit ends it without destructors or exit handlers, so
    // nothing closes the file on the way out, and exit code 3 shows that the child got past its
    // writes.
    EXPECT_EXIT(
        {
            const int file = file_bin_open("slot.bin", kFileWriteMode);
            file_bin_rewrite(file);
            for (int i = 0; i < 5; ++i) file_bin_write_byte(file, i);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFile(saveDir / "slot.bin"), "old bytes!");
}

// The failed open must name the file in its message and leave the folder in its place.
TEST_F(FilesTest, WriteIsRefusedWhenSomethingNotAFileIsInTheWay) {
    std::filesystem::create_directories(saveDir / "slot.bin");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(file_bin_open("slot.bin", kFileWriteMode), kNoFile);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("slot.bin"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(saveDir / "slot.bin"));
}

TEST_F(FilesTest, NothingExistsAndNothingIsWrittenBeforeTheFoldersAreSet) {
    writeFile(saveDir / "slot.bin", "abc");
    // Two empty paths stand for folders not set. slot.bin is on disk all the while, so its absence
    // below comes from the configuration alone.
    files_configure({}, {});
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(file_exists("slot.bin"));
    EXPECT_EQ(file_bin_open("slot.bin", kFileWriteMode), kNoFile);
    ::testing::internal::GetCapturedStderr();
}

// Handle 7 was not opened in this test. Reading and sizing give 0, writing and closing do nothing
// but report, and the caller needs no check of its own.
TEST_F(FilesTest, ClosedOrUnknownHandlesAreHarmless) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(file_bin_read_byte(kNoFile), 0);
    EXPECT_EQ(file_bin_size(7), 0);
    file_bin_write_byte(7, 1);
    file_bin_close(7);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("file handle 7 is not open"), std::string::npos);
}

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    // A null value unsets the variable. The name is kept as a pointer and must outlive the object,
    // as the string literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because a later setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set at all, which differs from set to an empty text; the
    // destructor unsets it in that case.
    std::optional<std::string> old_;
};

TEST(DefaultSaveDir, FollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // Only an absolute XDG_DATA_HOME is used. Unset, empty or relative, it gives way to
    // .local/share under HOME.
    for (const Case& c : {Case{"/x/data", "/home/u", "/x/data/quillmoor"},
                          Case{nullptr, "/home/u", "/home/u/.local/share/quillmoor"},
                          Case{"", "/home/u", "/home/u/.local/share/quillmoor"},
                          Case{"relative/data", "/home/u", "/home/u/.local/share/quillmoor"}}) {
        // Both guards end with each pass of the loop, so every case starts from the real
        // environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(default_save_dir(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace qm
