// The little synthesiser behind the game's sounds: one voice is an oscillator (square, triangle,
// saw, sine or noise) with a pitch sweep, vibrato, tremolo, an ADSR envelope, a low-pass and a
// pan. Effects are a few voices; the music sequencer plays voices as instruments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace synth {

inline constexpr int kRate = 48000;

enum class Wave { Square, Triangle, Saw, Sine, Noise };

struct Patch {
    Wave wave = Wave::Square;
    double duty = 0.5;           // square: the high part of a cycle
    double volume = 0.3;
    double pan = 0;              // -1 left .. 1 right
    double attack = 0.002, decay = 0.05, sustain = 0.8, release = 0.05;  // seconds; sustain 0..1
    double freq = 440;           // Hz; noise: how often a new random value is drawn
    double freqEnd = 0;          // > 0: sweep from freq to freqEnd over sweepTime
    double sweepSemitones = 0;   // for instruments: a sweep relative to the note played
    double sweepTime = 0;        // 0: over the whole gate
    bool sweepExp = true;        // exponential (even in pitch) or linear (even in Hz)
    double vibratoDepth = 0;     // semitones
    double vibratoRate = 6;      // Hz
    double vibratoDelay = 0;     // seconds before the vibrato sets in
    double tremoloDepth = 0;     // 0..1
    double tremoloRate = 0;      // Hz
    double lowpass = 0;          // Hz, 0: none
    double start = 0;            // seconds from the sound's start (effects)
    double length = 0.1;         // gate: how long the note is held before its release (effects)
    unsigned seed = 1;           // noise sequence
};

// Reads a patch from JSON; keys are the field names above in snake case, waves by name.
// Throws std::runtime_error naming `where` for a bad value.
Patch patch_from_json(const nlohmann::json& j, const std::string& where);

// A stereo buffer of float samples at kRate, interleaved.
struct Buffer {
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / 2; }
};

// Adds one note of the patch to the buffer: starting at sample frame `at`, held for `gate`
// seconds, then released; what would ring past the buffer's end is left out. `freq` replaces the
// patch's own frequency when above 0. Every wave swings round 0 (a square of any duty too), so a
// note adds no offset to the sound.
void render(const Patch& p, Buffer& out, std::size_t at, double gate, double freq = 0);

// Takes out what is left of a standing offset (the slow part an envelope gives a note) with a
// gentle high-pass below hearing. A `looped` buffer is filtered as the circle it plays as, so its
// end runs into its start without a seam.
void remove_offset(Buffer& b, bool looped);

// Frequency of a note name: C4 is middle C, A4 440 Hz; sharps '#', flats 'b' (C#5, Bb3).
// Throws std::runtime_error for a name it cannot read.
double note_frequency(const std::string& name, int transpose = 0);

// Scales the buffer so its peak is at most `peak`.
void normalise(Buffer& b, double peak);

// Writes a 16-bit PCM WAV: one channel when both sides are the same throughout, else two.
// Throws std::runtime_error when the file cannot be written.
void write_wav(const std::filesystem::path& file, const Buffer& b);

// Throws for a file that cannot be opened or parsed; the caller names the file.
nlohmann::json read_json(const std::filesystem::path& file);

}  // namespace synth
