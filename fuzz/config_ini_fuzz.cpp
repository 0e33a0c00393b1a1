// config.ini as the game start reads it: any bytes give four finite settings, their defaults
// where a key is missing, and no crash.
#include <cmath>

#include "framework/globals.h"
#include "framework/settings.h"
#include "fuzz/fuzz_files.h"
#include "runner/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    const auto dir = fuzz::scratch();
    files_configure({}, dir);
    fuzz::write_file(dir / "config.ini", data, size);
    global = Globals{};
    settings_load();
    for (const Real v : {global.MusicVolume, global.SoundVolume, global.WindowSize, global.StartFullscreen})
        if (!std::isfinite(v.value())) fuzz::fault("a setting that is not a finite number");
    return 0;
}
