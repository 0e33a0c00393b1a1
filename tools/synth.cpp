/*
 * Turns patches into sound: patch_from_json fills a Patch, render adds it as one voice to a
 * Buffer, and write_wav puts the result on disk. The Buffer is the state they share, with frame k
 * held at samples 2k (left) and 2k + 1 (right). Voices mix by plain addition, so the sum may pass
 * 1. remove_offset and normalise rework the whole buffer in place, so they belong after the last
 * render, and normalise after remove_offset, since filtering can move the peak.
 */
#include "tools/synth.h"

#include "runner/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <numbers>
#include <stdexcept>

namespace synth {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// The corner of the offset filter: well below the lowest note (a kick's 40 Hz), so it takes the
// offset and leaves the sound.
constexpr double kOffsetCorner = 8;

Wave wave_from_name(const std::string& name, const std::string& where) {
    static const std::map<std::string, Wave> names{{"square", Wave::Square}, {"triangle", Wave::Triangle},
                                                   {"saw", Wave::Saw},       {"sine", Wave::Sine},
                                                   {"noise", Wave::Noise}};
    const auto it = names.find(name);
    if (it == names.end()) throw std::runtime_error(where + ": unknown wave \"" + name + "\"");
    return it->second;
}

// Envelope level at time t of a note held for `gate` seconds.
double envelope(const Patch& p, double t, double gate) {
    // The level while the note is held: 0 up to 1 over the attack, then a straight fall to the
    // sustain level. With attack 0.002, decay 0.05 and sustain 0.8, s = 0.027 is halfway down the
    // decay and gives 0.9.
    auto held = [&](double s) {
        if (s < p.attack) return s / p.attack;
        if (s < p.attack + p.decay) return 1 - (1 - p.sustain) * (s - p.attack) / p.decay;
        return p.sustain;
    };
    if (t < gate) return held(t);
    // The release fades from the level reached at the gate's end, not from the sustain level, so a
    // note let go during its attack has no jump. The clamp below covers the last frame, which can
    // fall just past the release.
    const double fromLevel = held(gate);
    if (p.release <= 0) return 0;
    return std::max(0.0, fromLevel * (1 - (t - gate) / p.release));
}

}  // namespace

Patch patch_from_json(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) throw std::runtime_error(where + ": a patch must be an object");
    Patch p;
    // A missing key leaves the field at its default from Patch.
    auto num = [&](const char* key, double& field) {
        if (!j.contains(key)) return;
        if (!j[key].is_number()) throw std::runtime_error(where + ": \"" + key + "\" must be a number");
        field = j[key].get<double>();
    };
    if (j.contains("wave")) p.wave = wave_from_name(j["wave"].get<std::string>(), where);
    num("duty", p.duty);
    num("volume", p.volume);
    num("pan", p.pan);
    num("attack", p.attack);
    num("decay", p.decay);
    num("sustain", p.sustain);
    num("release", p.release);
    num("freq", p.freq);
    num("freq_end", p.freqEnd);
    num("sweep_semitones", p.sweepSemitones);
    num("sweep_time", p.sweepTime);
    num("vibrato_depth", p.vibratoDepth);
    num("vibrato_rate", p.vibratoRate);
    num("vibrato_delay", p.vibratoDelay);
    num("tremolo_depth", p.tremoloDepth);
    num("tremolo_rate", p.tremoloRate);
    num("lowpass", p.lowpass);
    num("start", p.start);
    num("length", p.length);
    if (j.contains("sweep")) p.sweepExp = j["sweep"].get<std::string>() != "linear";
    if (j.contains("seed")) p.seed = j["seed"].get<unsigned>();
    if (p.start < 0 || p.length < 0) throw std::runtime_error(where + ": \"start\" and \"length\" must not be negative");
    // A zero attack would start the note at full level, an audible click; 0.0005 s makes it a ramp
    // of 24 frames.
    if (p.attack <= 0) p.attack = 0.0005;
    if (p.decay <= 0) p.decay = 0.0005;
    return p;
}

void render(const Patch& p, Buffer& out, std::size_t at, double gate, double freq) {
    const double f0 = freq > 0 ? freq : p.freq;
    // An absolute end frequency wins over the relative sweep, even when the caller gives the
    // note's own freq. A sweep of 12 semitones doubles f0.
    const double f1 = p.freqEnd > 0 ? p.freqEnd : f0 * std::pow(2.0, p.sweepSemitones / 12);
    // The tiny floor keeps t / sweepTime from being 0 / 0 when the gate is 0.
    const double sweepTime = p.sweepTime > 0 ? p.sweepTime : std::max(gate, 1e-6);
    const auto total = static_cast<std::size_t>((gate + std::max(p.release, 0.0)) * kRate) + 1;
    // Panning only turns down the far side: pan 0.5 leaves the right at full volume and halves the
    // left, and pan 0 gives both sides the full volume.
    const double left = std::min(1.0, 1 - p.pan) * p.volume;
    const double right = std::min(1.0, 1 + p.pan) * p.volume;
    // The step of a one-pole low-pass; at 1 the filter follows its input unchanged.
    const double lowpassA = p.lowpass > 0 ? 1 - std::exp(-kTwoPi * p.lowpass / kRate) : 1.0;
    const std::size_t frames = out.frames();

    double phase = 0, filtered = 0;
    // Unsigned arithmetic wraps, so one seed gives the same noise on every run.
    std::uint32_t noiseState = p.seed * 2654435761u + 1;
    double noiseValue = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const std::size_t k = at + i;
        if (k >= frames) break;
        const double t = static_cast<double>(i) / kRate;
        // Stops at 1, so the pitch stays at f1 once the sweep is over, through the release too.
        const double u = std::min(t / sweepTime, 1.0);
        double f = p.sweepExp ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
        if (p.vibratoDepth > 0 && t > p.vibratoDelay)
            f *= std::pow(2.0, p.vibratoDepth * std::sin(kTwoPi * p.vibratoRate * (t - p.vibratoDelay)) / 12);

        // Phase is summed frame by frame rather than computed from t, so a changing frequency
        // bends the pitch without a jump in the wave. The wrap must be noted before floor removes
        // it, as noise draws its next value there.
        phase += f / kRate;
        const bool wrapped = phase >= 1;
        phase -= std::floor(phase);
        double s = 0;
        switch (p.wave) {
            // High for `duty` of a cycle and low for the rest, about its own mean.
            case Wave::Square: s = (phase < p.duty ? 1 : -1) - (2 * p.duty - 1); break;
            case Wave::Triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
            case Wave::Saw: s = 2 * phase - 1; break;
            case Wave::Sine: s = std::sin(kTwoPi * phase); break;
            case Wave::Noise:
                if (wrapped || i == 0) {
                    noiseState = noiseState * 1664525u + 1013904223u;
                    // The top 24 bits, scaled to -1 up to just under 1.
                    noiseValue = static_cast<double>(noiseState >> 8) / 8388608.0 - 1;
                }
                s = noiseValue;
                break;
        }
        filtered += lowpassA * (s - filtered);
        double amp = envelope(p, t, gate);
        if (p.tremoloDepth > 0)
            amp *= 1 - p.tremoloDepth * (0.5 + 0.5 * std::sin(kTwoPi * p.tremoloRate * t));
        out.samples[2 * k] += static_cast<float>(filtered * amp * left);
        out.samples[2 * k + 1] += static_cast<float>(filtered * amp * right);
    }
}

double note_frequency(const std::string& name, int transpose) {
    static const std::map<char, int> steps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    const auto bad = [&] { return std::runtime_error("cannot read the note \"" + name + "\""); };
    if (name.size() < 2 || !steps.contains(name[0])) throw bad();
    int semitone = steps.at(name[0]);
    std::size_t i = 1;
    if (name[i] == '#') semitone += 1, ++i;
    else if (name[i] == 'b') semitone -= 1, ++i;
    // Exactly one octave digit must end the name, so "C10" and "C-1" are refused.
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i])) || i + 1 != name.size()) throw bad();
    const int octave = name[i] - '0';
    // A4 gives 12 * 5 + 9 = 69, the 440 Hz reference; Bb3 gives 12 * 4 + 10 = 58, about 233 Hz.
    const int midi = 12 * (octave + 1) + semitone + transpose;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void remove_offset(Buffer& b, bool looped) {
    // One pole and one zero at 0 Hz: y[n] = x[n] - x[n-1] + r y[n-1], its corner at kOffsetCorner.
    const double r = 1 - kTwoPi * kOffsetCorner / kRate;
    const std::size_t frames = b.frames();
    for (std::size_t c = 0; c < 2; ++c) {
        double previousIn = 0, previousOut = 0;
        // A loop goes round once to settle the filter as the end leaves it, then once for real.
        if (looped && frames > 0) {
            // The frame before the first one in a loop is the last one. This pass writes nothing
            // back, so the second still reads the unfiltered samples.
            previousIn = b.samples[2 * (frames - 1) + c];
            for (std::size_t i = 0; i < frames; ++i) {
                const double x = b.samples[2 * i + c];
                previousOut = x - previousIn + r * previousOut;
                previousIn = x;
            }
        }
        for (std::size_t i = 0; i < frames; ++i) {
            // Copied before the sample is overwritten, because the next frame needs the unfiltered
            // input.
            const double x = b.samples[2 * i + c];
            previousOut = x - previousIn + r * previousOut;
            previousIn = x;
            b.samples[2 * i + c] = static_cast<float>(previousOut);
        }
    }
}

void normalise(Buffer& b, double peak) {
    float top = 0;
    for (float s : b.samples) top = std::max(top, std::fabs(s));
    // Quiet buffers are never raised, and silence leaves here before the division by top.
    if (top <= peak) return;
    const auto scale = static_cast<float>(peak / top);
    for (float& s : b.samples) s *= scale;
}

void write_wav(const std::filesystem::path& file, const Buffer& b) {
    // A sound the same on both sides is written as one channel: the game keeps it at half the size.
    bool mono = true;
    // The match must be exact; voices panned to the centre add equal values to both sides and so
    // keep it.
    for (std::size_t i = 0; i < b.frames() && mono; ++i) mono = b.samples[2 * i] == b.samples[2 * i + 1];
    std::vector<float> left;
    if (mono) {
        left.resize(b.frames());
        for (std::size_t i = 0; i < b.frames(); ++i) left[i] = b.samples[2 * i];
    }
    qm::WavWriter out(file, kRate, mono ? 1 : 2);
    out.write(mono ? left : b.samples);
    if (!out.close()) throw std::runtime_error(out.failure());
}

nlohmann::json read_json(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot be opened");
    // A parse failure throws the JSON library's own exception, not a std::runtime_error, so a
    // caller has to catch std::exception to get both.
    return nlohmann::json::parse(in);
}

}  // namespace synth
