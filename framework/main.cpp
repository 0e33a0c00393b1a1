// Quillmoor: a window with keyboard, gamepad and sound, or a headless run for tests.
//
//   quillmoor [--data DIR] [--save-dir DIR] [--frames N]
//   quillmoor --help
//   quillmoor --headless --frames N [--input FILE] [--trace FILE] [--screenshot FILE --at N]...
//             [--audio-out FILE.wav] [--data DIR] [--save-dir DIR]
//
// --screenshot FILE --at N may be given several times: one picture per pair, each --at the frame
// of the --screenshot before it, within --frames. Every file asked for is written whole, or the
// run ends with status 1 and a message naming it.
//
// The data folder is found beside the executable (or, installed, in ../share/quillmoor) unless
// --data names one; config.ini and the save slots live in the save folder
// ($XDG_DATA_HOME/quillmoor unless --save-dir names one).
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stb_image_write.h>
#include <string>
#include <vector>

#include "framework/object_table.h"
#include "framework/objects.h"
#include "framework/trace.h"
#include "runner/audio_output.h"
#include "runner/files.h"
#include "runner/game_data.h"
#include "runner/output_file.h"
#include "runner/platform_headless.h"
#include "runner/quoted_input.h"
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

// A frame number as --frames and --at take it: digits only, from 1 up to the largest the run's
// frame counter holds. Says what is wrong (naming the option) and gives nullopt otherwise.
std::optional<std::int64_t> frame_number(const std::string& option, const char* text) {
    const std::string_view digits = text ? text : "";
    std::int64_t n = 0;
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    const bool whole = !digits.empty() && digits.front() != '-' && err == std::errc{} &&
                       end == digits.data() + digits.size();
    if (whole && n >= 1) return n;
    std::fprintf(stderr, "%s needs a whole number from 1 to %lld%s%s\n", option.c_str(),
                 static_cast<long long>(std::numeric_limits<std::int64_t>::max()), text ? ", not " : "",
                 text ? qm::quoted_input(digits).c_str() : "");
    return std::nullopt;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames" || a == "--at") {
            const auto n = frame_number(a, value());
            if (!n) return std::nullopt;
            if (a == "--frames") {
                o.frames = *n;
            } else {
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
            std::fprintf(stderr, "unknown option %s\n", qm::quoted_input(a).c_str());
            return std::nullopt;
        }
    }
    if (o.headless && o.frames == 0) {
        std::fprintf(stderr, "--headless needs --frames N\n");
        return std::nullopt;
    }
    if (!o.screenshots.empty() && o.screenshots.back().at == 0) {
        std::fprintf(stderr, "--screenshot needs --at N\n");
        return std::nullopt;
    }
    // Pictures are taken of the headless run's frames only, and of frames the run reaches.
    if (!o.screenshots.empty() && !o.headless) {
        std::fprintf(stderr, "--screenshot needs --headless\n");
        return std::nullopt;
    }
    for (const Screenshot& shot : o.screenshots) {
        if (shot.at > o.frames) {
            std::fprintf(stderr, "--at %lld is after the run's last frame (--frames %lld)\n",
                         static_cast<long long>(shot.at), static_cast<long long>(o.frames));
            return std::nullopt;
        }
    }
    return o;
}

// Writes the picture as a PNG; throws OutputError naming the file when it does not reach it whole.
void write_png(const std::string& path, const qm::Surface& s) {
    // The surface's pixels are red, green, blue, alpha in memory: PNG's own order.
    std::vector<qm::Pixel> opaque(s.pixels);
    for (auto& p : opaque) p |= 0xFF000000u;
    std::string png;
    const auto append = [](void* to, void* bytes, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    };
    qm::OutputFile out(path);
    if (!stbi_write_png_to_func(append, &png, s.width, s.height, 4, opaque.data(), s.width * 4))
        throw qm::OutputError(path + ": the screenshot cannot be made");
    if (!out.write(png) || !out.close()) throw qm::OutputError(out.failure("the screenshot"));
}

// The rooms the game goes to by itself: without them it could only stand still.
void check_rooms(const qm::GameData& data, const fs::path& dataDir) {
    struct Needed {
        int room;
        const char* role;
    };
    constexpr Needed kNeeded[] = {{qm::rooms::StartupRoom, "the room the game starts in"},
                                  {qm::rooms::StartRoom, "the stage the start-up screen goes to"}};
    for (const Needed& n : kNeeded)
        if (!data.room(n.room))
            throw qm::DataError((dataDir / "manifest.json").string() + ": there is no room " + std::to_string(n.room) +
                                ", " + n.role);
}

int run(const Options& o) {
    std::unique_ptr<qm::Platform> platform;
    try {
        platform = o.headless ? qm::make_headless_platform() : qm::make_sdl_platform();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Quillmoor cannot start: %s\n", e.what());
        return 1;
    }

    const fs::path dataDir = o.dataDir.empty() ? default_data_dir() : o.dataDir;
    const fs::path saveDir = o.saveDir.empty() ? qm::default_save_dir() : o.saveDir;
    if (saveDir.empty()) std::fprintf(stderr, "no save folder (set HOME or use --save-dir): nothing will be saved\n");
    qm::files_configure(dataDir, saveDir);

    qm::ObjectTable objects = qm::make_object_table();
    qm::GameData data;
    std::optional<qm::ScriptedInput> script;
    std::unique_ptr<qm::Trace> trace;
    // Outlives the runner, whose room end still stops sounds.
    std::unique_ptr<qm::AudioOutput> audio;
    try {
        data = qm::GameData::load(dataDir, objects.names());
        check_rooms(data, dataDir);
        if (!o.input.empty()) script = qm::ScriptedInput::load(o.input);
        if (!o.trace.empty()) trace = std::make_unique<qm::Trace>(o.trace);
        audio = std::make_unique<qm::AudioOutput>(
            data, !o.headless, o.audioOut.empty() ? std::nullopt : std::optional<fs::path>(o.audioOut));
    } catch (const std::exception& e) {
        platform->showMessage(std::string("QUILLMOOR CANNOT START! \n") + e.what());
        return 1;
    }

    if (script)
        qm::headless_set_input(*platform, [&](std::int64_t frame, qm::InputDevices& in) { script->apply(frame, in); });
    std::vector<bool> taken(o.screenshots.size(), false);
    if (!o.screenshots.empty())
        qm::headless_set_presenter(*platform, [&](std::int64_t frame, const qm::Surface& screen) {
            for (std::size_t i = 0; i < o.screenshots.size(); ++i) {
                if (frame != o.screenshots[i].at) continue;
                write_png(o.screenshots[i].file, screen);
                taken[i] = true;
            }
        });

    qm::Runner runner(*platform, data, objects);
    qm::install_creation_code(runner);
    runner.addFrameObserver([&](qm::Runner& r) { audio->frame(r.game_get_speed()); });
    if (trace) runner.addFrameObserver([&](qm::Runner& r) { trace->writeRow(r); });

    try {
        runner.startGame();
        while (o.frames == 0 || runner.frame() < o.frames) {
            if (!runner.runFrame()) break;
            platform->waitFrame(runner.game_get_speed());
        }
        // Every output asked for is whole, or the run says which is not.
        for (std::size_t i = 0; i < o.screenshots.size(); ++i)
            if (!taken[i])
                throw qm::OutputError(o.screenshots[i].file + ": the screenshot of frame " +
                                      std::to_string(o.screenshots[i].at) + " was not taken: the game ended at frame " +
                                      std::to_string(runner.frame()));
        if (trace) trace->finish();
        audio->finish();
    } catch (const qm::OutputError& e) {
        platform->showMessage(std::string("AN OUTPUT FILE WAS NOT WRITTEN! \n") + e.what());
        return 1;
    } catch (const qm::DataError& e) {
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
