// Makes a sound effect from its parameter file: a list of voices, each a patch started at its
// own time, optionally stepping through a list of notes.
//
//   sfx_synth <effect.json> <out.wav>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/synth.h"

namespace {

// Silence after the last note, in which the offset filter settles back to 0 before the end.
constexpr double kSettleSeconds = 0.1;

struct Note {
    double start;
    double gate;
    double freq;  // 0: the patch's own
};

std::vector<Note> notes_of(const nlohmann::json& voice, const synth::Patch& p) {
    if (!voice.contains("notes")) return {Note{p.start, p.length, 0}};
    const double step = voice.value("step", p.length);
    if (step < 0) throw std::runtime_error("\"step\" must not be negative");
    std::vector<Note> notes;
    double t = p.start;
    for (const auto& name : voice["notes"]) {
        notes.push_back(Note{t, p.length, synth::note_frequency(name.get<std::string>())});
        t += step;
    }
    return notes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sfx_synth <effect.json> <out.wav>\n");
        return 2;
    }
    try {
        const nlohmann::json effect = synth::read_json(argv[1]);
        if (!effect.contains("voices") || !effect["voices"].is_array())
            throw std::runtime_error("needs a \"voices\" list");

        std::vector<std::pair<synth::Patch, Note>> parts;
        double end = 0;
        int n = 0;
        for (const auto& voice : effect["voices"]) {
            const synth::Patch p = synth::patch_from_json(voice, "voice " + std::to_string(n++));
            for (const Note& note : notes_of(voice, p)) {
                parts.emplace_back(p, note);
                end = std::max(end, note.start + note.gate + p.release);
            }
        }
        synth::Buffer out;
        out.samples.assign(static_cast<std::size_t>((end + kSettleSeconds) * synth::kRate + 1) * 2, 0.0f);
        for (const auto& [p, note] : parts)
            synth::render(p, out, static_cast<std::size_t>(note.start * synth::kRate), note.gate, note.freq);
        synth::remove_offset(out, false);
        synth::normalise(out, effect.value("peak", 0.9));
        synth::write_wav(argv[2], out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfx_synth: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
