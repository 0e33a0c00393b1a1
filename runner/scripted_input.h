// The keys of a headless run, read from a script file.
//
// Each line is `FRAME KEY KEY ...`: from frame FRAME on (frames count from 1, the run's first
// step) exactly these keys are held, until a later line says otherwise. Before the first line
// nothing is held. Key names: Up Down Left Right A B C Mode Start F1 ... F10 Escape. `#` starts a
// comment; blank lines are fine. Frames must rise from line to line.
//
//     # run right, jump at frame 100
//     40  Right
//     100 Right A
//     130
//
// The keys reach the game as keyboard keys with the controls' default codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/input_devices.h"

namespace qm {

// The longest input script read: a line on every frame of an hour's run takes under 10 MB.
inline constexpr std::size_t kMostInputScriptBytes = 16 * 1024 * 1024;

class ScriptedInput {
public:
    struct Key {
        std::string_view name;
        int code;
    };
    // Every key a script may name, with the code it holds.
    static const std::vector<Key>& keys();

    // Reads a script. A file that cannot be read (or a folder) or a bad line throws std::runtime_error whose
    // message names the file and, for a bad line, the line number ("input.txt:3: ...").
    static ScriptedInput load(const std::string& path);
    // The same from text already read; `name` is the file name the messages give.
    static ScriptedInput parse(std::string_view text, const std::string& name);

    // Sets the scripted keys for `frame`: exactly those of the last line at or before it are held.
    void apply(std::int64_t frame, InputDevices& devices) const;

    // The codes held at `frame`, in the order of keys().
    std::vector<int> heldAt(std::int64_t frame) const;

private:
    struct Change {
        std::int64_t frame;
        std::uint32_t held;  // bit i: keys()[i]
    };
    const Change* changeAt(std::int64_t frame) const;
    std::vector<Change> changes_;  // by rising frame
};

}  // namespace qm
