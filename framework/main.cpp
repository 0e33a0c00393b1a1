// Quillmoor: a window with keyboard, gamepad and sound, or a headless run for tests.
//
//   quillmoor [--data DIR] [--save-dir DIR] [--frames N]
//   quillmoor --help
//   quillmoor --headless --frames N [--input FILE] [--trace FILE] [--screenshot FILE --at N]...
//             [--audio-out FILE.wav] [--data DIR] [--save-dir DIR]
//
// --screenshot FILE --at N may be given several times: one picture per pair, each --at the frame
// of the --screenshot before it.
//
// The data folder is found beside the executable (or, installed, in ../share/quillmoor) unless
// --data names one; config.ini and the save slots live in the save folder
// ($XDG_DATA_HOME/quillmoor unless --save-dir names one).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stb_image_write.h>
#include <string>
#include <vector>

#include "framework/object_table.h"
#include "framework/trace.h"
#include "runner/audio_output.h"
#include "runner/files.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"
#include "runner/scripted_input.h"

namespace {

namespace fs = std::filesystem;

// One requested picture, filled in two steps by parse: the file first, then the frame. Frames
// count from 1, which leaves 0 free as the mark for a missing frame.
struct Screenshot {
    std::string file;
    std::int64_t at = 0;  // 0 until its --at is read
};

// An empty string or path means the option was not given; run then skips that feature or uses the
// default folder.
struct Options {
    bool help = false;
    bool headless = false;
    std::int64_t frames = 0;  // 0: until the game ends
    std::string input, trace, audioOut;
    std::vector<Screenshot> screenshots;
    fs::path dataDir, saveDir;
};

constexpr const char* kUsage =
    "usage: quillmoor [--headless] [--frames N] [--input FILE] [--trace FILE]\n"
    "                 [--screenshot FILE --at N]... [--audio-out FILE.wav] [--data DIR] [--save-dir DIR]\n";
constexpr const char* kOptions =
    "\n"
    "  --headless              run without a window, sound device or real input (needs --frames)\n"
    "  --frames N              stop after N frames (frames count from 1)\n"
    "  --input FILE            hold keys from a script: lines \"FRAME KEY KEY ...\"\n"
    "  --trace FILE            write a CSV row of the player, camera and fade per frame\n"
    "  --screenshot FILE --at N  save the picture of frame N as a PNG (may be given several times)\n"
    "  --audio-out FILE.wav    write what the mixer produced\n"
    "  --data DIR              the game data folder (default: data beside the program)\n"
    "  --save-dir DIR          where config.ini and the save slots live\n"
    "                          (default: $XDG_DATA_HOME/quillmoor or ~/.local/share/quillmoor)\n"
    "  --help                  print this and exit\n";

// Follows the Linux link to the running program, so the result does not depend on where the
// program was started from. If the link cannot be read, the current folder is used instead.
fs::path executable_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// The data folder beside the program (a build), else the installed one in PREFIX/share/quillmoor
// beside PREFIX/bin.
fs::path default_data_dir() {
    const fs::path exe = executable_dir();
    std::error_code ec;
    // The error code overloads do not throw, and a check that fails counts as not found.
    if (fs::is_directory(exe / "data", ec)) return exe / "data";
    const fs::path installed = exe.parent_path() / "share" / "quillmoor";
    // For a program in /usr/bin this looks in /usr/share/quillmoor. The manifest itself must be
    // there, not just the folder.
    if (fs::is_regular_file(installed / "manifest.json", ec)) return installed;
    // Neither place matched, but a path is still returned, so a missing folder first shows up when
    // run loads the game data.
    return exe / "data";
}

// The whole text must be used up by the conversion: "120" gives 120, while "12a" stops at the
// letter, an empty text converts nothing and "-3" is negative, so these three give no value.
std::optional<std::int64_t> whole_number(const char* text) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 0) return std::nullopt;
    return v;
}

// Returns nothing after printing the reason to stderr; main then adds the usage text. Checks that
// involve several options wait until the loop is done, so those options may come in either order.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value it takes, so the loop does not read that value as an option.
        // Gives null when the command line ends here.
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            o.help = true;
            // Returns at once, so the arguments after a help option are not checked.
            return o;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames" || a == "--at") {
            const char* v = value();
            const auto n = v ? whole_number(v) : std::nullopt;
            if (!n) {
                std::fprintf(stderr, "%s needs a whole number\n", a.c_str());
                return std::nullopt;
            }
            if (a == "--frames") {
                o.frames = *n;
            } else {
                // The frame belongs to the latest screenshot, so there must be one and it must
                // still lack its frame. In "--screenshot a.png --at 5 --at 6" the second --at is
                // refused.
                if (o.screenshots.empty() || o.screenshots.back().at != 0) {
                    std::fprintf(stderr, "--at needs a --screenshot FILE before it\n");
                    return std::nullopt;
                }
                o.screenshots.back().at = *n;
            }
        } else if (a == "--input" || a == "--trace" || a == "--screenshot" || a == "--data" || a == "--save-dir" ||
                   a == "--audio-out") {
            const char* v = value();
            if (!v) {
                std::fprintf(stderr, "%s needs a file or folder\n", a.c_str());
                return std::nullopt;
            }
            if (a == "--input") o.input = v;
            else if (a == "--trace") o.trace = v;
            else if (a == "--screenshot") {
                // A new screenshot may start only when the one before has its frame. This keeps
                // all entries but the last complete, which is why the check after the loop looks
                // only at the last.
                if (!o.screenshots.empty() && o.screenshots.back().at == 0) {
                    std::fprintf(stderr, "--screenshot needs --at N\n");
                    return std::nullopt;
                }
                o.screenshots.push_back({v, 0});
            }
            else if (a == "--data") o.dataDir = v;
            else if (a == "--audio-out") o.audioOut = v;
            else o.saveDir = v;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return std::nullopt;
        }
    }
    // Zero frames means no limit, which a windowed run may have but a headless one may not.
    if (o.headless && o.frames == 0) {
        std::fprintf(stderr, "--headless needs --frames N\n");
        return std::nullopt;
    }
    // Also catches "--at 0", since 0 is the mark for a missing frame.
    if (!o.screenshots.empty() && o.screenshots.back().at == 0) {
        std::fprintf(stderr, "--screenshot needs --at N\n");
        return std::nullopt;
    }
    return o;
}

// A failed write is reported but does not stop the run or change its exit code.
void write_png(const std::string& path, const qm::Surface& s) {
    // The surface's pixels are red, green, blue, alpha in memory: PNG's own order.
    std::vector<qm::Pixel> opaque(s.pixels);
    // Sets the alpha byte to full, so the PNG shows no transparency: 0x00112233 becomes
    // 0xFF112233. This works on a copy, as the surface belongs to the caller.
    for (auto& p : opaque) p |= 0xFF000000u;
    // The last argument is the row length in bytes, four per pixel: 1280 for a width of 320.
    if (!stbi_write_png(path.c_str(), s.width, s.height, 4, opaque.data(), s.width * 4))
        std::fprintf(stderr, "%s: the screenshot cannot be written\n", path.c_str());
}

// Returns the exit code: 0 when the game ends or the frame limit is reached, 1 on an error. The
// locals are destroyed in reverse order, so whatever the runner or a callback refers to must be
// declared before the runner.
int run(const Options& o) {
    std::unique_ptr<qm::Platform> platform;
    try {
        // Made first because later errors are shown through it. If this step itself fails, only
        // stderr is left.
        platform = o.headless ? qm::make_headless_platform() : qm::make_sdl_platform();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quillmoor cannot start: %s\n", e.what());
        return 1;
    }

    const fs::path dataDir = o.dataDir.empty() ? default_data_dir() : o.dataDir;
    const fs::path saveDir = o.saveDir.empty() ? qm::default_save_dir() : o.saveDir;
    if (saveDir.empty()) std::fprintf(stderr, "no save folder (set HOME or use --save-dir): nothing will be saved\n");
    // Has to come before the game starts, since the Framework's game start reads the settings and
    // save slots.
    qm::files_configure(dataDir, saveDir);

    qm::ObjectTable objects = qm::make_object_table();
    qm::GameData data;
    std::optional<qm::ScriptedInput> script;
    std::unique_ptr<qm::Trace> trace;
    try {
        data = qm::GameData::load(dataDir, objects.names());
        if (!o.input.empty()) script = qm::ScriptedInput::load(o.input);
        if (!o.trace.empty()) trace = std::make_unique<qm::Trace>(o.trace);
    } catch (const std::exception& e) {
        platform->showMessage(std::string("QUILLMOOR CANNOT START! \n") + e.what());
        return 1;
    }

    // The callback holds script by reference, so script must stay in place for as long as frames
    // run.
    if (script)
        qm::headless_set_input(*platform, [&](std::int64_t frame, qm::InputDevices& in) { script->apply(frame, in); });
    if (!o.screenshots.empty())
        qm::headless_set_presenter(*platform, [&](std::int64_t frame, const qm::Surface& screen) {
            // Goes through the whole list each frame, so the pictures may be asked for in any
            // order and two may share a frame.
            for (const Screenshot& shot : o.screenshots)
                if (frame == shot.at) write_png(shot.file, screen);
        });

    // Outlives the runner, whose room end still stops sounds.
    qm::AudioOutput audio(data, !o.headless, o.audioOut.empty() ? std::nullopt : std::optional<fs::path>(o.audioOut));
    qm::Runner runner(*platform, data, objects);
    qm::install_creation_code(runner);
    // The speed is asked for anew each frame because it can change during play: the developer key
    // F3 switches between 60 and 2.
    runner.addFrameObserver([&](qm::Runner& r) { audio.frame(r.game_get_speed()); });
    if (trace) runner.addFrameObserver([&](qm::Runner& r) { trace->writeRow(r); });

    try {
        runner.startGame();
        // With a limit of 60 the loop ends once the frame counter reaches 60; a limit of 0 leaves
        // the ending to the game.
        while (o.frames == 0 || runner.frame() < o.frames) {
            // The game ended by itself, which counts as success and skips the wait.
            if (!runner.runFrame()) break;
            platform->waitFrame(runner.game_get_speed());
        }
    } catch (const qm::DataError& e) {
        // Handlers are tried in order, so the one for data errors stands ahead of the general one
        // to keep its own heading.
        platform->showMessage(std::string("GAME DATA ERROR! \n") + e.what());
        return 1;
    } catch (const std::exception& e) {
        platform->showMessage(std::string("GAME ERROR! \n") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        // A bad command line exits with 2, which scripts can tell from the 1 of a failed run.
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        std::fputs(kOptions, stdout);
        return 0;
    }
    return run(*options);
}
