// Save slots: the 10-byte layout, the score's base-100 digits, and files that are missing, short,
// long or cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/save_slots.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

// The progress in `global` and its slot records outlive a test in the same process, so SetUp
// clears both before each one. From there a test either sets fields and saves, or writes a slot
// file by hand, and then compares the bytes on disk, the record in global.SaveData or what
// savedata_load gives.
class SaveSlotsTest : public testing::SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        global.SaveData.assign(kSaveSlotCount, std::nullopt);
        setProgress(0, 0, 0, 0, 0, 0, 0);
    }
    // The parameters follow the order of the file: one byte for each of the first six, then the
    // score, which fills the last four.
    static void setProgress(Real character, Real zone, Real emeralds, Real lives, Real continues, Real state,
                            Real score) {
        global.Character = character;
        global.ZoneID = zone;
        global.Emeralds = emeralds;
        global.Lives = lives;
        global.Continues = continues;
        global.SaveState = state;
        global.Score = score;
    }
    std::vector<int> slotBytes(const std::string& name) const {
        const std::string bytes = readFile(saveDir / name);
        // Where char is signed, a byte above 127 would come out negative here, so this suits small
        // fields and score digits of 0 to 99; larger bytes are checked through the record.
        return {bytes.begin(), bytes.end()};
    }
    void writeSlot(const std::string& name, const std::vector<int>& bytes) {
        writeFile(saveDir / name, std::string(bytes.begin(), bytes.end()));
    }
    static std::vector<double> values(const std::optional<SaveSlotRecord>& record) {
        std::vector<double> out;
        // value() throws when there is no record, so a missing one fails the test instead of
        // comparing as an empty list.
        for (Real r : record.value()) out.push_back(r.value());
        return out;
    }
};

TEST_F(SaveSlotsTest, WritesTheTenBytesAndReadsThemBack) {
    setProgress(Basic, 2, 7, 3, 1, SaveInProgress, 1234567);
    savedata_save(0);
    // 1234567: mod 100 = 67; div 100 = 12345 -> 45; div 10000 = 123 -> 23; div 1000000 = 1.
    EXPECT_EQ(slotBytes("saveslot1.bin"), (std::vector<int>{1, 2, 7, 3, 1, 0, 67, 45, 23, 1}));
    // Saving also refreshes the slot's record in memory; a separate load must then agree with it.
    ASSERT_TRUE(global.SaveData[0].has_value());
    EXPECT_EQ(values(global.SaveData[0]), (std::vector<double>{1, 2, 7, 3, 1, 0, 1234567}));
    EXPECT_EQ(values(savedata_load(0)), values(global.SaveData[0]));
}

TEST_F(SaveSlotsTest, ScoreKeepsItsLastEightWholeDigits) {
    struct Case {
        double score;
        std::vector<int> bytes;
        double readBack;
    };
    // Read back, the digits are weighted 1, 100, 10000 and 1000000: 89 + 6700 + 450000 + 23000000
    // = 23456789, so the leading 1 is lost.
    for (const Case& c : {Case{123456789, {89, 67, 45, 23}, 23456789},  // 123456789 div 1000000 = 123 -> 23
                          Case{99999999, {99, 99, 99, 99}, 99999999},
                          Case{1234567.9, {67, 45, 23, 1}, 1234567},  // 67.9 is cut to 67
                          Case{100, {0, 1, 0, 0}, 100},
                          Case{0, {0, 0, 0, 0}, 0}}) {
        global.Score = c.score;
        savedata_save(1);
        const std::vector<int> bytes = slotBytes("saveslot2.bin");
        // The size must hold before the next line steps six bytes in, which would run past the end
        // of a shorter file.
        ASSERT_EQ(bytes.size(), 10u);
        EXPECT_EQ(std::vector<int>(bytes.begin() + 6, bytes.end()), c.bytes) << c.score;
        EXPECT_EQ(global.SaveData[1].value()[SlotScore].value(), c.readBack) << c.score;
    }
}

TEST_F(SaveSlotsTest, FieldsAboveTwoFiftyFiveKeepTheirLowEightBits) {
    // 255 is the largest value that is kept as it is; 511 ends up as the same byte.
    setProgress(256, 257, 300, 511, 1000, 255, 0);
    savedata_save(0);
    // 256 -> 0, 257 -> 1, 300 - 256 = 44, 511 - 256 = 255, 1000 - 3 * 256 = 232.
    EXPECT_EQ(values(global.SaveData[0]), (std::vector<double>{0, 1, 44, 255, 232, 255, 0}));
}

TEST_F(SaveSlotsTest, SlotTwoIsTheThirdFile) {
    global.Lives = 5;
    savedata_save(2);
    EXPECT_TRUE(std::filesystem::exists(saveDir / "saveslot3.bin"));
    // One entry in the folder means that no other slot's file and no temporary file was made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(saveDir), {}), 1);
    EXPECT_EQ(global.SaveData[2].value()[SlotLives], 5);
    EXPECT_FALSE(global.SaveData[0] || global.SaveData[1] || global.SaveData[3]);
}

TEST_F(SaveSlotsTest, NoFilesGiveNoRecords) {
    for (int slot = 0; slot < kSaveSlotCount; ++slot) EXPECT_FALSE(savedata_load(slot).has_value()) << slot;
    // Looking for slots must not create the save folder either.
    EXPECT_FALSE(std::filesystem::exists(saveDir));
}

TEST_F(SaveSlotsTest, LongerFileReadsItsFirstTenBytes) {
    // The score is 10 + 20 x 100 + 30 x 10000 + 40 x 1000000 = 40302010; the two 99s lie past the
    // tenth byte.
    writeSlot("saveslot4.bin", {1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 99, 99});
    EXPECT_EQ(values(savedata_load(3)), (std::vector<double>{1, 2, 3, 4, 5, 6, 40302010}));
}

TEST_F(SaveSlotsTest, ShorterFileReadsZeroForEachMissingByte) {
    writeSlot("saveslot1.bin", {1, 2, 3});
    EXPECT_EQ(values(savedata_load(0)), (std::vector<double>{1, 2, 3, 0, 0, 0, 0}));
    // Two score digits are there, 67 + 45 x 100 = 4567, and the two missing ones count as zero.
    writeSlot("saveslot1.bin", {1, 2, 3, 4, 5, 6, 67, 45});
    EXPECT_EQ(values(savedata_load(0)), (std::vector<double>{1, 2, 3, 4, 5, 6, 4567}));
    // An empty file still gives a record, all zeros, whereas a file that does not exist gives
    // none.
    writeSlot("saveslot1.bin", {});
    EXPECT_EQ(values(savedata_load(0)), (std::vector<double>{0, 0, 0, 0, 0, 0, 0}));
}

// The largest file this process may write, for the length of a test: a disk that fills up after
// the first `bytes` bytes of a file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
        rlimit limit = old_;
        // Lowering just the soft limit leaves the hard one alone, so the process may raise it
        // again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // The signal's old handling returns after the limit is lifted; the other way round, a
        // write in between could end the process.
        std::signal(SIGXFSZ, oldSignal_);
    }
    // A copy would put the old limit and signal handling back a second time, perhaps while another
    // limit is in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

// What is written to stderr meanwhile, through a pipe: a file would be held to the size limit too.
class StderrThroughPipe {
public:
    StderrThroughPipe() {
        // Text buffered before this point belongs to the real stderr and must not turn up in the
        // pipe.
        std::fflush(stderr);
        if (::pipe(pipe_) != 0) throw std::runtime_error("no pipe");
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(pipe_[1], STDERR_FILENO);
    }
    // Puts stderr back and gives what came (at most what the pipe holds, plenty for a message).
    std::string text() {
        // Flushed while stderr is still the pipe, or buffered text would go to the real stderr.
        // Call text() once: it closes the descriptors it uses.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(pipe_[1]);
        std::string got;
        char buf[256];
        // read gives 0 once no write end is open. That is why stderr is put back and pipe_[1]
        // closed first; with either still open, this loop would wait forever.
        for (ssize_t n; (n = ::read(pipe_[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        ::close(pipe_[0]);
        return got;
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

TEST_F(SaveSlotsTest, SaveCutShortByAFullDiskKeepsTheOldSave) {
    writeSlot("saveslot1.bin", {1, 2, 3, 4, 5, 0, 1, 0, 0, 0});
    // The new save has 9 lives where the old has 4, so the two cannot be mistaken for each other.
    global.Lives = 9;
    StderrThroughPipe messages;
    {
        // Four of the ten bytes reach the disk, then it is full.
        const FileSizeLimit full(4);
        savedata_save(0);
    }
    EXPECT_NE(messages.text().find("saveslot1.bin"), std::string::npos);
    EXPECT_EQ(slotBytes("saveslot1.bin"), (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 0, 0, 0}));
    // The record was empty before the save, so these values come from the old file: a failed save
    // still reads the slot again.
    EXPECT_EQ(values(global.SaveData[0]), (std::vector<double>{1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(testing::file_names(saveDir), std::vector<std::string>{"saveslot1.bin"})
        << "the cut-short temporary file is left behind";
}

TEST_F(SaveSlotsTest, SlotNameTakenByAFolderGivesNoRecord) {
    std::filesystem::create_directories(saveDir / "saveslot2.bin");
    // A record is put there first, so that finding none afterwards shows the save cleared it.
    global.SaveData[1] = SaveSlotRecord{};
    ::testing::internal::CaptureStderr();
    savedata_save(1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(global.SaveData[1].has_value());
    EXPECT_TRUE(std::filesystem::is_directory(saveDir / "saveslot2.bin"));
}

TEST_F(SaveSlotsTest, SlotOutsideTheFourWritesNothing) {
    ::testing::internal::CaptureStderr();
    // 4 is just past the last slot and -1 just before the first; neither may create the folder or
    // grow the list of records.
    savedata_save(4);
    savedata_save(-1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(saveDir));
    EXPECT_EQ(global.SaveData.size(), static_cast<std::size_t>(kSaveSlotCount));
}

}  // namespace
}  // namespace qm
