// A save slot when the game is killed while it writes, or when two games save it at once: child
// processes run the game's own save over and over, two saves by turns. The slot must hold one of
// the two saves whole - never a short, empty or mixed file - and the game's own reader must read
// it back as that save.
//
// Killed: one child is killed (SIGKILL, nothing flushed or cleaned up) at seeded random moments.
// Two games: two children save the one slot at the same time while the test reads the slot
// without pause.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/globals.h"
#include "framework/save_slots.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

struct Progress {
    Real character, zone, emeralds, lives, continues, state, score;
    std::string bytes;  // the slot file it makes: six fields, then the score's base-100 digits
};
// 12345678 is the digits 78, 56, 34, 12 (least significant first); 87654321 is 21, 43, 65, 87.
const Progress kOld{0, 1, 2, 3, 4, 5, 12345678, {0, 1, 2, 3, 4, 5, 78, 56, 34, 12}};
const Progress kNew{1, 7, 6, 9, 2, 1, 87654321, {1, 7, 6, 9, 2, 1, 21, 43, 65, 87}};

void set_progress(const Progress& p) {
    global.Character = p.character;
    global.ZoneID = p.zone;
    global.Emeralds = p.emeralds;
    global.Lives = p.lives;
    global.Continues = p.continues;
    global.SaveState = p.state;
    global.Score = p.score;
}

// The child: saves the two by turns until it is killed; says on `ready` when the first is done.
[[noreturn]] void save_forever(int ready) {
    for (bool first = true;; first = false) {
        set_progress(kOld);
        savedata_save(0);
        if (first && ::write(ready, "s", 1) != 1) ::_exit(1);
        set_progress(kNew);
        savedata_save(0);
    }
}

class SaveSlotCrash : public testing::SaveFolderTest {};

TEST_F(SaveSlotCrash, AKilledSaveLeavesTheOldOrTheNewSlotWhole) {
    constexpr int kKills = 40;
    constexpr int kSeed = 2026;  // the same moments every run, so a failure replays
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    global.SaveData.assign(kSaveSlotCount, std::nullopt);

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            save_forever(pipeFds[1]);
        }
        ::close(pipeFds[1]);
        char said = 0;
        ASSERT_EQ(::read(pipeFds[0], &said, 1), 1) << "the child saved nothing";
        ::close(pipeFds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

        const std::string bytes = readFile(saveDir / "saveslot1.bin");
        ASSERT_TRUE(bytes == kOld.bytes || bytes == kNew.bytes) << "the slot holds " << bytes.size() << " bytes that are neither save";
        const Progress& held = bytes == kOld.bytes ? kOld : kNew;
        const std::optional<SaveSlotRecord> record = savedata_load(0);
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)[SlotLives], held.lives);
        EXPECT_EQ((*record)[SlotScore], held.score);
    }
}

// A child that saves `saves` times, the two saves by turns (the old one first or second), and ends.
[[noreturn]] void save_by_turns(int saves, bool oldFirst) {
    for (int i = 0; i < saves; ++i) {
        set_progress((i % 2 == 0) == oldFirst ? kOld : kNew);
        savedata_save(0);
    }
    ::_exit(0);
}

TEST_F(SaveSlotCrash, TwoGamesSavingOneSlotNeverLeaveItEmptyOrMixed) {
    constexpr int kSavesEach = 400;
    global.SaveData.assign(kSaveSlotCount, std::nullopt);
    set_progress(kOld);
    savedata_save(0);

    std::vector<pid_t> games;
    for (const bool oldFirst : {true, false}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) save_by_turns(kSavesEach, oldFirst);
        games.push_back(child);
    }
    long reads = 0, bad = 0;
    std::size_t firstBadSize = 0;
    int running = static_cast<int>(games.size());
    while (running > 0) {
        const std::string bytes = readFile(saveDir / "saveslot1.bin");
        ++reads;
        if (bytes != kOld.bytes && bytes != kNew.bytes && bad++ == 0) firstBadSize = bytes.size();
        for (pid_t& game : games) {
            int status = 0;
            if (game > 0 && ::waitpid(game, &status, WNOHANG) == game) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a saving game failed";
                game = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(bad, 0) << bad << " of " << reads << " reads found neither save, the first of " << firstBadSize
                      << " bytes";
    // Both games are done: whichever renamed last, its save is there whole.
    const std::string last = readFile(saveDir / "saveslot1.bin");
    EXPECT_TRUE(last == kOld.bytes || last == kNew.bytes);
    EXPECT_EQ(testing::file_names(saveDir), std::vector<std::string>{"saveslot1.bin"})
        << "temporary files are left behind";
}

}  // namespace
}  // namespace qm
