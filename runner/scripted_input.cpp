/*
 * Turns a script's text into a list of key changes by frame and answers which keys are down at a
 * given frame. load reads the file under a size cap and hands the text to parse, which checks each
 * line and packs its keys into a bit mask, where a bit's number is the key's position in keys().
 * heldAt and apply find the change in force through changeAt and unpack its mask against the same
 * table. Neither remembers a position, so frames may be asked for in any order.
 */
#include "runner/scripted_input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "runner/quoted_input.h"

namespace qm {

namespace {

// '\r' is a blank because load opens the file in binary mode: a line ending in CRLF still carries
// it after the cut at '\n'.
constexpr std::string_view kBlanks = " \t\r";

// The next blank-separated word of `line`, taken off its front; empty at the end.
std::string_view next_word(std::string_view& line) {
    const std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    // The last word has no blank after it, so npos is cut down to the length that is left.
    const std::size_t end = std::min(line.find_first_of(kBlanks), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

std::string key_names() {
    std::string names;
    for (const auto& k : ScriptedInput::keys()) {
        if (!names.empty()) names += ' ';
        names += k.name;
    }
    return names;
}

}  // namespace

// The order here is the bit layout of Change::held: Up is bit 0, Start bit 8, Escape bit 19. The
// mask has 32 bits, so the table can hold at most 32 keys.
const std::vector<ScriptedInput::Key>& ScriptedInput::keys() {
    // The controls' default keys (Up 38 ... Start 13), then the fixed keys.
    static const std::vector<Key> table = {
        {"Up", vk::up},   {"Down", vk::down}, {"Left", vk::left},   {"Right", vk::right},
        {"A", 90},        {"B", 88},          {"C", 67},            {"Mode", vk::space},
        {"Start", vk::enter},
        {"F1", vk::f1},   {"F2", vk::f1 + 1}, {"F3", vk::f1 + 2},   {"F4", vk::f1 + 3},
        {"F5", vk::f1 + 4}, {"F6", vk::f1 + 5}, {"F7", vk::f1 + 6}, {"F8", vk::f1 + 7},
        {"F9", vk::f1 + 8}, {"F10", vk::f1 + 9},
        {"Escape", vk::escape},
    };
    return table;
}

ScriptedInput ScriptedInput::load(const std::string& path) {
    // A folder opens as an empty stream: it would give a run with no keys at all.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error(path + ": cannot read the input script: it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot read the input script");
    // Read a piece at a time up to the cap, so an endless file (/dev/zero) is refused, not grown into.
    std::string text;
    std::array<char, 64 * 1024> piece;
    // The last, short read fails but still delivers bytes, which gcount catches: 70000 bytes
    // arrive as 65536 and then 4464.
    while (in.read(piece.data(), piece.size()) || in.gcount() > 0) {
        text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMostInputScriptBytes)
            throw std::runtime_error(path + ": the input script is longer than " +
                                     std::to_string(kMostInputScriptBytes) + " bytes, more than a run can use");
    }
    // The loop ends alike at the end of the file and on a read error; only bad() tells them apart.
    if (in.bad()) throw std::runtime_error(path + ": cannot read the input script");
    return parse(text, path);
}

ScriptedInput ScriptedInput::parse(std::string_view text, const std::string& name) {
    ScriptedInput script;
    std::size_t lineNumber = 0;
    std::size_t previousLine = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t eol = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(std::min(eol + 1, text.size()));
        line = line.substr(0, std::min(line.find('#'), line.size()));

        const auto fail = [&](const std::string& what) {
            throw std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + what);
        };
        const std::string_view frameWord = next_word(line);
        // The line is already counted, so blank and comment lines keep the numbers in messages
        // true to the file.
        if (frameWord.empty()) continue;

        std::int64_t frame = 0;
        const auto [end, err] = std::from_chars(frameWord.data(), frameWord.data() + frameWord.size(), frame);
        // from_chars stops at the first character that is no digit without an error, so "40x" is
        // caught by the end check; err catches words without a number and overflow.
        if (err != std::errc{} || end != frameWord.data() + frameWord.size())
            fail(quoted_input(frameWord) + " is not a frame number");
        if (frame < 1) fail("frame " + std::to_string(frame) + " is before the first frame, 1");
        // Strictly rising frames keep changes_ sorted, which the binary search in changeAt relies
        // on.
        if (!script.changes_.empty() && frame <= script.changes_.back().frame)
            fail("frame " + std::to_string(frame) + " does not come after frame " +
                 std::to_string(script.changes_.back().frame) + " of line " + std::to_string(previousLine));

        // A line with a frame and no keys stays 0 and is still stored: it lets every key go.
        std::uint32_t held = 0;
        for (std::string_view word = next_word(line); !word.empty(); word = next_word(line)) {
            const auto& table = keys();
            const auto it = std::find_if(table.begin(), table.end(), [&](const Key& k) { return k.name == word; });
            if (it == table.end()) fail("unknown key " + quoted_input(word) + " (keys: " + key_names() + ")");
            // "Right A" sets bits 3 and 4, giving 24. A key named twice sets the same bit again.
            held |= 1u << (it - table.begin());
        }
        script.changes_.push_back(Change{frame, held});
        previousLine = lineNumber;
    }
    return script;
}

// Finds the first change after `frame` and steps back one. With changes at 40, 100 and 130, frame
// 99 gives the one at 40, frame 100 its own, and frame 39 null. The pointer is into changes_.
const ScriptedInput::Change* ScriptedInput::changeAt(std::int64_t frame) const {
    const auto after = std::upper_bound(changes_.begin(), changes_.end(), frame,
                                        [](std::int64_t f, const Change& c) { return f < c.frame; });
    return after == changes_.begin() ? nullptr : &*std::prev(after);
}

std::vector<int> ScriptedInput::heldAt(std::int64_t frame) const {
    std::vector<int> codes;
    const Change* change = changeAt(frame);
    const auto& table = keys();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (change && (change->held >> i & 1u)) codes.push_back(table[i].code);
    return codes;
}

void ScriptedInput::apply(std::int64_t frame, InputDevices& devices) const {
    const Change* change = changeAt(frame);
    const auto& table = keys();
    // Every key is sent on each call, the released ones too, so a key missing from the new line
    // goes up.
    for (std::size_t i = 0; i < table.size(); ++i)
        devices.setKey(table[i].code, change && (change->held >> i & 1u));
}

}  // namespace qm
