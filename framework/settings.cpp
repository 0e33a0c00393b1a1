/*
 * Carries the user's settings between the globals and the ini file. Section and key names are
 * spelled out in both functions and must agree, or a saved value would come back as its default.
 */
#include "framework/settings.h"

#include "framework/globals.h"
#include "runner/ini.h"
#include "runner/runner.h"

namespace qm {

namespace {
constexpr const char* kSettingsFile = "config.ini";

constexpr Real kDefaultMusicVolume = 1;
constexpr Real kDefaultSoundVolume = 1;
constexpr Real kDefaultWindowSize = 3;
constexpr Real kDefaultFullscreen = 0;
}  // namespace

void settings_load() {
    ini_open(kSettingsFile);
    global.MusicVolume = ini_read_real("Music", "MusicVolume", kDefaultMusicVolume);
    global.SoundVolume = ini_read_real("Music", "SoundVolume", kDefaultSoundVolume);
    global.WindowSize = ini_read_real("Video", "Size", kDefaultWindowSize);
    global.StartFullscreen = ini_read_real("Video", "Fullscreen", kDefaultFullscreen);
    ini_close();
}

void settings_save() {
    ini_open(kSettingsFile);
    ini_write_real("Music", "MusicVolume", global.MusicVolume);
    ini_write_real("Music", "SoundVolume", global.SoundVolume);
    ini_write_real("Video", "Size", global.WindowSize);
    // StartFullscreen itself is not updated here.
    ini_write_real("Video", "Fullscreen", window_get_fullscreen() ? 1 : 0);
    ini_close();
}

// Jumps to the opposite end without carrying the excess: in 0 to 3, both 4 and 6 give 0, and -1
// gives 3.
Real loop_value(Real value, Real min, Real max) {
    if (value > max) return min;
    if (value < min) return max;
    return value;
}

}  // namespace qm
