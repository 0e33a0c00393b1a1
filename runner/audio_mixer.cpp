#include "runner/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "runner/game_data.h"

namespace qm {

namespace {
Mixer* g_mixer = nullptr;

// A gain as the mixer applies it: held to 0..1, and silence for one that is not a number.
double held_gain(double gain) { return gain > 0 ? std::min(gain, 1.0) : 0.0; }

// Bends what goes beyond the knee smoothly towards the ceiling, as knee + room z / (1 + z) with
// z the overshoot in rooms (its slope is 1 at the knee, so the bend adds no corner), and turns a
// sample that is not a number into silence.
float soft_limit(float x) {
    const float size = std::fabs(x);
    if (size <= Mixer::kLimiterKnee) return x;
    if (std::isnan(x)) return 0.0f;
    constexpr float room = Mixer::kLimiterCeiling - Mixer::kLimiterKnee;
    const float z = (size - Mixer::kLimiterKnee) / room;
    return std::copysign(Mixer::kLimiterKnee + room * z / (1 + z), x);
}
// Adds sample frame i of 16-bit `src` (one channel or two) at `gain` to stereo `dst`; a mono
// sound plays its one channel on both sides.
inline void add_frame(float* dst, const std::int16_t* src, int channels, std::size_t i, float gain) {
    const std::size_t at = static_cast<std::size_t>(channels) * i;
    dst[2 * i] += static_cast<float>(src[at]) * gain;
    dst[2 * i + 1] += static_cast<float>(src[at + static_cast<std::size_t>(channels) - 1]) * gain;
}

// Sample frames [from, to) at one gain, in loops plain enough to run a vector of samples a step.
void add_frames(float* dst, const std::int16_t* src, int channels, std::size_t from, std::size_t to, float gain) {
    if (channels == 2) {
        for (std::size_t j = 2 * from; j < 2 * to; ++j) dst[j] += static_cast<float>(src[j]) * gain;
    } else {
        for (std::size_t i = from; i < to; ++i) {
            const float x = static_cast<float>(src[i]) * gain;
            dst[2 * i] += x;
            dst[2 * i + 1] += x;
        }
    }
}
}  // namespace

Mixer& mixer() {
    if (g_mixer) return *g_mixer;
    static Mixer silent;
    return silent;
}

void set_mixer(Mixer* m) { g_mixer = m; }

Mixer::Mixer(int rate) : rate_(rate) {}

void Mixer::loadSounds(const GameData& data) {
    for (const auto& asset : data.sounds) {
        if (!asset) continue;
        WavLayout layout;
        std::string notWav;
        if (read_wav_layout(asset->file, layout, notWav) && static_cast<int>(layout.rate) == rate_ &&
            static_cast<double>(layout.frames()) >= kStreamFromSeconds * rate_) {
            setStreamedSound(asset->index, asset->file, layout);
            continue;
        }
        PcmSound sound;
        try {
            sound = decode_sound_pcm(asset->file, rate_);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Sound %d (%s): %s; it stays silent\n", asset->index, asset->name.c_str(), e.what());
        }
        setSound(asset->index, std::move(sound));
    }
}

Mixer::Sound& Mixer::slot(int index) {
    if (static_cast<std::size_t>(index) >= sounds_.size()) sounds_.resize(static_cast<std::size_t>(index) + 1);
    Sound& s = sounds_[static_cast<std::size_t>(index)];
    s = Sound{};
    s.exists = true;
    return s;
}

void Mixer::setSound(int index, PcmSound sound) {
    if (index < 0) return;
    Sound& s = slot(index);
    s.frames = sound.frames();
    s.channels = sound.channels;
    s.pcm = std::move(sound);
}

void Mixer::setSound(int index, const SoundBuffer& buffer) {
    PcmSound sound{std::vector<std::int16_t>(buffer.samples.size()), 2};
    std::transform(buffer.samples.begin(), buffer.samples.end(), sound.samples.begin(), pcm16_of);
    setSound(index, std::move(sound));
}

void Mixer::setStreamedSound(int index, const std::filesystem::path& file, const WavLayout& layout) {
    if (index < 0) return;
    Sound& s = slot(index);
    s.file = file;
    s.streamed = layout;
    s.frames = layout.frames();
    s.channels = layout.keptChannels();
}

bool Mixer::soundExists(int index) const { return sound(index) != nullptr; }

const Mixer::Sound* Mixer::sound(Real index) const {
    const double v = index.value();
    if (!(v >= 0) || v >= static_cast<double>(sounds_.size())) return nullptr;
    const Sound& s = sounds_[static_cast<std::size_t>(v)];
    return s.exists ? &s : nullptr;
}

const Mixer::Voice* Mixer::voice(Real handle) const {
    const double v = handle.value();
    if (v < kFirstSoundHandle) return nullptr;
    for (const Voice& voice : voices_)
        if (voice.handle == v) return &voice;
    return nullptr;
}

Mixer::Voice* Mixer::voice(Real handle) {
    return const_cast<Voice*>(static_cast<const Mixer*>(this)->voice(handle));
}

Real Mixer::play(Real soundIndex, Real /*priority*/, bool loop) {
    if (!sound(soundIndex)) return noone;
    const double handle = nextHandle_;
    nextHandle_ += 1;
    const int index = static_cast<int>(soundIndex.value());
    Voice v;
    v.handle = handle;
    v.sound = index;
    v.loop = loop;
    const Sound& s = sounds_[static_cast<std::size_t>(index)];
    if (s.streamed) v.stream = std::make_unique<SoundStream>(s.file, *s.streamed);
    voices_.push_back(std::move(v));
    return handle;
}

void Mixer::stop(Real handleOrSound) {
    if (handleOrSound.value() >= kFirstSoundHandle) {
        stopWhere([&](const Voice& v) { return v.handle == handleOrSound.value(); });
    } else if (sound(handleOrSound)) {
        const int index = static_cast<int>(handleOrSound.value());
        stopWhere([&](const Voice& v) { return v.sound == index; });
    }
}

void Mixer::stopAll() {
    stopWhere([](const Voice&) { return true; });
}

template <class Matches>
void Mixer::stopWhere(Matches matches) {
    for (Voice& v : voices_)
        if (matches(v)) retire(v);
    std::erase_if(voices_, matches);
}

// A stopped instance leaves the game's view at once and fades out of the mix; one that was never
// heard just goes.
void Mixer::retire(Voice& v) {
    if (!(v.mixedGain > 0)) return;
    v.fadeLeft = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(kStopFadeSeconds * rate_)));
    stopping_.push_back(std::move(v));
}

bool Mixer::isPlaying(Real handleOrSound) const {
    if (handleOrSound.value() >= kFirstSoundHandle) return voice(handleOrSound) != nullptr;
    if (!sound(handleOrSound)) return false;
    const int index = static_cast<int>(handleOrSound.value());
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.sound == index; });
}

void Mixer::setGain(Real handleOrSound, Real gain) {
    if (Voice* v = voice(handleOrSound)) {
        v->gain = gain.value();
    } else if (handleOrSound.value() < kFirstSoundHandle && sound(handleOrSound)) {
        sounds_[static_cast<std::size_t>(handleOrSound.value())].gain = gain.value();
    }
}

Real Mixer::getGain(Real handleOrSound) const {
    if (handleOrSound.value() >= kFirstSoundHandle) {
        const Voice* v = voice(handleOrSound);
        return v ? v->gain : 0.0;
    }
    const Sound* s = sound(handleOrSound);
    return s ? s->gain : 0.0;
}

Real Mixer::getTrackPosition(Real handle) const {
    const Voice* v = voice(handle);
    return v ? v->position : 0.0;
}

void Mixer::setTrackPosition(Real handle, Real seconds) {
    if (Voice* v = voice(handle)) v->position = std::max(seconds.value(), 0.0);
}

double Mixer::appliedGain(const Voice& v) const {
    return held_gain(sounds_[static_cast<std::size_t>(v.sound)].gain) * held_gain(v.gain);
}

Real Mixer::soundLength(Real soundIndex) const {
    const Sound* s = sound(soundIndex);
    return s ? static_cast<double>(s->frames) / rate_ : 0.0;
}

std::span<const float> Mixer::mixFrame(double fps) {
    // Whole sample frames per game frame; a fraction carries over to the next (the tolerance keeps
    // a carry that adds up to a whole sample from being lost to rounding).
    const double exact = rate_ / fps + sampleCarry_;
    const auto n = static_cast<std::size_t>(std::floor(exact + 1e-7));
    sampleCarry_ = exact - static_cast<double>(n);

    mix_.assign(n * kChannels, 0.0f);
    for (Voice& v : voices_) {
        // A gain set since the last block glides to its new value over this one; a new instance
        // starts at its gain.
        const double to = appliedGain(v);
        mixVoice(v, v.mixedGain < 0 ? to : v.mixedGain, to, n, n);
        v.mixedGain = to;
        // The position moves by the whole frame, also past the end: that is how the end is seen.
        advance(v, n);
    }
    std::erase_if(voices_, [&](const Voice& v) { return ended(v); });

    for (Voice& v : stopping_) {
        const std::size_t k = std::min(n, v.fadeLeft);
        const double to = v.mixedGain * (1 - static_cast<double>(k) / static_cast<double>(v.fadeLeft));
        mixVoice(v, v.mixedGain, to, k, k);
        v.mixedGain = to;
        v.fadeLeft -= k;
        advance(v, k);
    }
    std::erase_if(stopping_, [&](const Voice& v) { return v.fadeLeft == 0 || ended(v); });

    // Most blocks stay below the knee and need no limiting.
    float loudest = 0;
    for (float s : mix_) loudest = std::max(loudest, std::fabs(s));
    if (!(loudest <= kLimiterKnee))
        for (float& s : mix_) s = soft_limit(s);
    return mix_;
}

// Adds `frames` sample frames of the voice from its position, the gain going in a straight line
// from `fromGain` to `toGain` over the first `rampFrames` of them.
void Mixer::mixVoice(Voice& v, double fromGain, double toGain, std::size_t rampFrames, std::size_t frames) {
    const Sound& s = sounds_[static_cast<std::size_t>(v.sound)];
    const std::size_t length = s.frames;
    // Gains are applied to 16-bit samples (1/32768 is full scale), with the mix's headroom.
    constexpr double kScale = kHeadroom / 32768.0;
    fromGain *= kScale;
    toGain *= kScale;
    if (fromGain == toGain) rampFrames = 0;
    const double slope = rampFrames > 0 ? (toGain - fromGain) / static_cast<double>(rampFrames) : 0.0;
    auto at = static_cast<std::size_t>(std::llround(v.position * rate_));
    std::size_t done = 0;
    while (done < frames && length > 0) {
        if (at >= length) {
            if (!v.loop) break;
            at %= length;
        }
        const std::size_t run = std::min(frames - done, length - at);
        const std::int16_t* src = v.stream ? v.stream->frames(at, run) : s.pcm.samples.data() + at * static_cast<std::size_t>(s.channels);
        float* dst = mix_.data() + done * kChannels;
        // Sample frame k of the block (from 1) is at fromGain + slope k while k < rampFrames.
        const std::size_t ramped = rampFrames > done + 1 ? std::min(run, rampFrames - done - 1) : 0;
        for (std::size_t i = 0; i < ramped; ++i)
            add_frame(dst, src, s.channels, i, static_cast<float>(fromGain + slope * static_cast<double>(done + i + 1)));
        add_frames(dst, src, s.channels, ramped, run, static_cast<float>(toGain));
        done += run;
        at += run;
    }
}

void Mixer::advance(Voice& v, std::size_t frames) const {
    const std::size_t length = sounds_[static_cast<std::size_t>(v.sound)].frames;
    v.position += static_cast<double>(frames) / rate_;
    if (v.loop && length > 0) v.position = std::fmod(v.position, static_cast<double>(length) / rate_);
}

bool Mixer::ended(const Voice& v) const {
    const std::size_t length = sounds_[static_cast<std::size_t>(v.sound)].frames;
    return !v.loop ? std::llround(v.position * rate_) >= static_cast<long long>(length) : length == 0;
}

}  // namespace qm
