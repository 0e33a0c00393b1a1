// The settings file: defaults for whatever is missing, the four keys as written, loop_value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/globals.h"
#include "framework/settings.h"
#include "runner/platform.h"
#include "runner/runner.h"
#include "tests/bare_world.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

using namespace std::string_literals;

// Runs settings_load and settings_save against a config.ini in the test's save folder and compares
// the four globals, or the file's text, with what is expected. Each test starts with the globals
// at 0, so a default of 1 or 3 can only have come from the load.
class SettingsTest : public testing::SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        // What GameSetup leaves before settings_load runs.
        global.MusicVolume = global.SoundVolume = global.WindowSize = global.StartFullscreen = 0;
    }
    // Compares exactly, with no tolerance: a volume read as 0.3 must equal the literal 0.3.
    void expectSettings(double music, double sound, double size, double fullscreen) {
        EXPECT_EQ(global.MusicVolume.value(), music);
        EXPECT_EQ(global.SoundVolume.value(), sound);
        EXPECT_EQ(global.WindowSize.value(), size);
        EXPECT_EQ(global.StartFullscreen.value(), fullscreen);
    }
};

TEST_F(SettingsTest, MissingFileGivesTheDefaultsAndCreatesNothing) {
    settings_load();
    expectSettings(1, 1, 3, 0);
    EXPECT_FALSE(truthy(global.StartFullscreen));
    // Loading only reads; a missing file must still be missing afterwards.
    EXPECT_FALSE(std::filesystem::exists(saveDir / "config.ini"));
}

TEST_F(SettingsTest, EmptyFileGivesTheDefaults) {
    writeFile(saveDir / "config.ini", "");
    settings_load();
    expectSettings(1, 1, 3, 0);
}

TEST_F(SettingsTest, PartialFileTakesWhatItHasAndDefaultsTheRest) {
    writeFile(saveDir / "config.ini", "[Video]\nSize=2\n");
    settings_load();
    expectSettings(1, 1, 2, 0);
}

TEST_F(SettingsTest, FullscreenOneStartsInFullScreen) {
    // The CRLF line ends must spoil neither the section name nor the value.
    writeFile(saveDir / "config.ini", "[Video]\r\nFullscreen=1\r\n");
    settings_load();
    EXPECT_TRUE(truthy(global.StartFullscreen));
}

TEST_F(SettingsTest, FullFileIsReadAsWritten) {
    writeFile(saveDir / "config.ini",
              "[Music]\nMusicVolume=0.250000\nSoundVolume=0.500000\n[Video]\nSize=4.000000\nFullscreen=1.000000\n");
    settings_load();
    expectSettings(0.25, 0.5, 4, 1);
}

TEST_F(SettingsTest, DamagedFileKeepsItsReadableKeys) {
    // The s suffix makes a std::string of the full length; as a plain literal the text would end
    // at the first \0, before any key. A key that is present but not numeric gives 0, not its
    // default of 1, and "0.3 (quiet)" gives its leading number.
    writeFile(saveDir / "config.ini",
              "\x89PNG\r\n\x1a\n\0\0\n[Music]\nMusicVolume=loud\nSoundVolume=0.3 (quiet)\n"
              "Size=5\n[Video\nFullscreen=1\n\xff\xff"s);
    settings_load();
    // "loud" is not a number; Size and Fullscreen are not in the Video section.
    expectSettings(0, 0.3, 3, 0);
}

TEST_F(SettingsTest, ValuesAreUsedAsRead) {
    writeFile(saveDir / "config.ini", "[Music]\nMusicVolume=-1\nSoundVolume=nan\n[Video]\nSize=0\n");
    settings_load();
    // Nothing is clamped: -1 stays, and a Size of 0 is kept instead of turning into the default 3.
    // "nan" reads as 0.
    expectSettings(-1, 0, 0, 0);
}

// settings_save asks the window whether it is in full screen now.
class SettingsSaveTest : public SettingsTest, public BareWorld {};

TEST_F(SettingsSaveTest, WritesAllFourKeysWithSixDecimals) {
    writeFile(saveDir / "config.ini", "[Video]\nSize=2\n");
    global.MusicVolume = 0.5;
    global.SoundVolume = 1;
    global.WindowSize = 4;
    global.StartFullscreen = 0;
    // Differs from StartFullscreen on purpose: the 1 expected in the file can only come from the
    // window.
    platform->setFullscreen(true);
    settings_save();
    // The whole text is compared, so the order of sections and keys is fixed too.
    EXPECT_EQ(readFile(saveDir / "config.ini"),
              "[Video]\nSize=4.000000\nFullscreen=1.000000\n[Music]\nMusicVolume=0.500000\nSoundVolume=1.000000\n");
}

TEST_F(SettingsSaveTest, SavedSettingsLoadBack) {
    global.MusicVolume = 0.25;
    global.SoundVolume = 0.75;
    global.WindowSize = 2;
    global.StartFullscreen = 1;  // the window as it is now counts, not how it started
    settings_save();
    // 9 matches no saved value or default, so a global the load left alone would show.
    global.MusicVolume = global.SoundVolume = global.WindowSize = global.StartFullscreen = 9;
    settings_load();
    expectSettings(0.25, 0.75, 2, 0);
}

TEST(LoopValue, WrapsPastEitherBoundWithTheGamesTolerance) {
    struct Case {
        double value, min, max, expected;
    };
    // Passing a bound jumps to the opposite one, whatever the excess: 5 in 0..3 gives 0, not a
    // remainder. An overshoot of 0.000005 counts as in range and comes back unrounded; 0.00002
    // wraps.
    for (const Case& c : {Case{5, 0, 3, 0}, Case{-1, 0, 3, 3}, Case{2, 0, 3, 2}, Case{3, 0, 3, 3},
                          Case{0, 0, 3, 0}, Case{3.000005, 0, 3, 3.000005}, Case{-0.000005, 0, 3, -0.000005},
                          Case{3.00002, 0, 3, 0}, Case{-0.00002, 0, 3, 3}}) {
        EXPECT_EQ(loop_value(c.value, c.min, c.max).value(), c.expected) << c.value;
    }
    // NaN equals nothing, itself included, so it needs isnan and cannot join the table above.
    EXPECT_TRUE(std::isnan(loop_value(std::nan(""), 0, 3).value()));
}

}  // namespace
}  // namespace qm
