// Renders a tune from its score: instruments and drum kits are synth patches, patterns are bars
// written one token a step, and the song lists the bars, each naming a pattern per track.
//
// Tokens of a melodic track: a note (C#5) or a chord (E4+B4) starts, "-" holds, "." rests.
// Tokens of a drum track: the keys of the kit's drums played on that step (e.g. "kh"), "." none.
// A pattern name may carry a transposition in semitones: "bass_root-3". An instrument's
// "delay_steps" plays its track that many steps late (an echo of another track).
//
// Every note is held and released within the song: one that would ring past its end is let go
// early enough to fall silent at the end, and an echo that would start past it is left out. So
// nothing of the last bar sounds at the start, where the first play would hear it come out of
// silence. The song's first `loop_tail` seconds are then added at its end once more, so a
// player that jumps from length - loop_tail back to 0 carrying the overshoot hears no seam.
//
//   music_sequencer <score.json> <out.wav>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/synth.h"

namespace {

using nlohmann::json;

struct Score {
    double stepSeconds = 0;
    int stepsPerBar = 16;
    std::map<std::string, synth::Patch> instruments;
    std::map<std::string, std::map<char, synth::Patch>> kits;
    std::map<std::string, std::vector<std::string>> patterns;
};

std::vector<std::string> tokens_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// "name", "name+5" or "name-3" -> pattern tokens and transposition.
std::pair<const std::vector<std::string>*, int> pattern_ref(const Score& s, const std::string& ref) {
    const auto cut = ref.find_last_of("+-");
    std::string name = ref;
    int transpose = 0;
    if (cut != std::string::npos && cut > 0 && !s.patterns.contains(ref)) {
        name = ref.substr(0, cut);
        transpose = std::stoi(ref.substr(cut));
    }
    const auto it = s.patterns.find(name);
    if (it == s.patterns.end()) throw std::runtime_error("the song names an unknown pattern \"" + ref + "\"");
    return {&it->second, transpose};
}

// Every step of one track over the whole song; an empty token where the track is silent.
std::vector<std::pair<std::string, int>> track_steps(const Score& s, const json& song, const std::string& track) {
    std::vector<std::pair<std::string, int>> steps;
    for (std::size_t bar = 0; bar < song.size(); ++bar) {
        if (!song[bar].contains(track)) {
            steps.insert(steps.end(), static_cast<std::size_t>(s.stepsPerBar), {".", 0});
            continue;
        }
        const auto [tokens, transpose] = pattern_ref(s, song[bar][track].get<std::string>());
        if (static_cast<int>(tokens->size()) != s.stepsPerBar)
            throw std::runtime_error("bar " + std::to_string(bar + 1) + " of track " + track + ": pattern \"" +
                                     song[bar][track].get<std::string>() + "\" has " +
                                     std::to_string(tokens->size()) + " steps, not " + std::to_string(s.stepsPerBar));
        for (const auto& t : *tokens) steps.emplace_back(t, transpose);
    }
    return steps;
}

std::size_t frame_of(const Score& s, std::size_t step) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(step) * s.stepSeconds * synth::kRate));
}

// Plays one note so that it has died away by the song's end: the gate is shortened to leave
// room for the release, and where even the release does not fit, the release too.
void render_within_song(const synth::Patch& p, synth::Buffer& out, std::size_t at, double gate, double freq = 0) {
    if (at >= out.frames()) return;
    const double room = static_cast<double>(out.frames() - at) / synth::kRate;
    synth::Patch fitted = p;
    fitted.release = std::min(std::max(p.release, 0.0), room);
    render(fitted, out, at, std::min(gate, room - fitted.release), freq);
}

void render_melodic(const Score& s, const synth::Patch& p, const std::vector<std::pair<std::string, int>>& steps,
                    std::size_t delaySteps, synth::Buffer& out) {
    std::size_t i = 0;
    while (i < steps.size()) {
        const auto& [token, transpose] = steps[i];
        if (token == "-" || token == ".") {
            ++i;
            continue;
        }
        std::size_t held = 1;
        while (i + held < steps.size() && steps[i + held].first == "-") ++held;
        const double gate = static_cast<double>(held) * s.stepSeconds;
        std::istringstream chord(token);
        for (std::string note; std::getline(chord, note, '+');)
            render_within_song(p, out, frame_of(s, i + delaySteps), gate, synth::note_frequency(note, transpose));
        i += held;
    }
}

void render_drums(const Score& s, const std::map<char, synth::Patch>& kit,
                  const std::vector<std::pair<std::string, int>>& steps, synth::Buffer& out) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].first == ".") continue;
        for (char key : steps[i].first) {
            const auto it = kit.find(key);
            if (it == kit.end()) throw std::runtime_error(std::string("unknown drum \"") + key + "\"");
            render_within_song(it->second, out, frame_of(s, i), it->second.length);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: music_sequencer <score.json> <out.wav>\n");
        return 2;
    }
    try {
        const json score = synth::read_json(argv[1]);
        Score s;
        const double tempo = score.at("tempo").get<double>();
        const int stepsPerBeat = score.value("steps_per_beat", 4);
        const int beatsPerBar = score.value("beats_per_bar", 4);
        if (!(tempo > 0) || stepsPerBeat < 1 || beatsPerBar < 1)
            throw std::runtime_error("the tempo, steps_per_beat and beats_per_bar must be above 0");
        s.stepsPerBar = stepsPerBeat * beatsPerBar;
        s.stepSeconds = 60.0 / tempo / stepsPerBeat;
        for (const auto& [name, patch] : score.at("instruments").items())
            s.instruments[name] = synth::patch_from_json(patch, "instrument " + name);
        const json kits = score.value("kits", json::object());  // held: a loop over a temporary's items reads freed memory
        for (const auto& [name, kit] : kits.items())
            for (const auto& [key, patch] : kit.items())
                s.kits[name][key.at(0)] = synth::patch_from_json(patch, "drum " + key + " of kit " + name);
        for (const auto& [name, text] : score.at("patterns").items()) s.patterns[name] = tokens_of(text.get<std::string>());
        const json& song = score.at("song");

        synth::Buffer out;
        const std::size_t totalSteps = song.size() * static_cast<std::size_t>(s.stepsPerBar);
        out.samples.assign(frame_of(s, totalSteps) * 2, 0.0f);
        const double loopTail = score.value("loop_tail", 0.2);
        if (!(loopTail >= 0)) throw std::runtime_error("the loop_tail must not be negative");
        const auto tail = static_cast<std::size_t>(std::llround(loopTail * synth::kRate));
        if (out.frames() == 0 || tail > out.frames())
            throw std::runtime_error("the song is shorter than its loop tail");
        for (const auto& [track, patch] : s.instruments) {
            const auto delay = score["instruments"][track].value("delay_steps", 0u);
            render_melodic(s, patch, track_steps(s, song, track), delay, out);
        }
        for (const auto& [track, kit] : s.kits) render_drums(s, kit, track_steps(s, song, track), out);
        synth::remove_offset(out, true);
        synth::normalise(out, score.value("peak", 0.85));

        const std::vector<float> head(out.samples.begin(), out.samples.begin() + static_cast<long>(tail * 2));
        out.samples.insert(out.samples.end(), head.begin(), head.end());
        synth::write_wav(argv[2], out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "music_sequencer: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
