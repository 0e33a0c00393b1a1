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

// Bends what goes beyond the knee smoothly towards the ceiling (the slope is 1 at the knee, so
// the bend adds no corner), and turns a sample that is not a number into silence.
float soft_limit(float x) {
    const float size = std::fabs(x);
    if (size <= Mixer::kLimiterKnee) return x;
    if (std::isnan(x)) return 0.0f;
    constexpr float room = Mixer::kLimiterCeiling - Mixer::kLimiterKnee;
    return std::copysign(Mixer::kLimiterKnee + room * std::tanh((size - Mixer::kLimiterKnee) / room), x);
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
        SoundBuffer buffer;
        try {
            buffer = decode_sound_file(asset->file, rate_);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Sound %d (%s): %s; it stays silent\n", asset->index, asset->name.c_str(), e.what());
        }
        setSound(asset->index, std::move(buffer));
    }
}

void Mixer::setSound(int index, SoundBuffer buffer) {
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= sounds_.size()) sounds_.resize(static_cast<std::size_t>(index) + 1);
    sounds_[static_cast<std::size_t>(index)] = Sound{std::move(buffer), 1.0, true};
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
    voices_.push_back(Voice{handle, static_cast<int>(soundIndex.value()), 1.0, 0.0, loop});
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
    stopping_.push_back(v);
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
    return s ? static_cast<double>(s->buffer.frames()) / rate_ : 0.0;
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

    for (float& s : mix_) s = soft_limit(s * kHeadroom);
    return mix_;
}

// Adds `frames` sample frames of the voice from its position, the gain going in a straight line
// from `fromGain` to `toGain` over the first `rampFrames` of them.
void Mixer::mixVoice(Voice& v, double fromGain, double toGain, std::size_t rampFrames, std::size_t frames) {
    const Sound& s = sounds_[static_cast<std::size_t>(v.sound)];
    const std::size_t length = s.buffer.frames();
    const double slope = rampFrames > 0 ? (toGain - fromGain) / static_cast<double>(rampFrames) : 0.0;
    auto at = static_cast<std::size_t>(std::llround(v.position * rate_));
    std::size_t done = 0;
    while (done < frames && length > 0) {
        if (at >= length) {
            if (!v.loop) break;
            at %= length;
        }
        const std::size_t run = std::min(frames - done, length - at);
        const float* src = s.buffer.samples.data() + at * kChannels;
        float* dst = mix_.data() + done * kChannels;
        for (std::size_t i = 0; i < run; ++i) {
            const std::size_t k = done + i + 1;
            const auto gain = static_cast<float>(k < rampFrames ? fromGain + slope * static_cast<double>(k) : toGain);
            dst[2 * i] += src[2 * i] * gain;
            dst[2 * i + 1] += src[2 * i + 1] * gain;
        }
        done += run;
        at += run;
    }
}

void Mixer::advance(Voice& v, std::size_t frames) const {
    const std::size_t length = sounds_[static_cast<std::size_t>(v.sound)].buffer.frames();
    v.position += static_cast<double>(frames) / rate_;
    if (v.loop && length > 0) v.position = std::fmod(v.position, static_cast<double>(length) / rate_);
}

bool Mixer::ended(const Voice& v) const {
    const std::size_t length = sounds_[static_cast<std::size_t>(v.sound)].buffer.frames();
    return !v.loop ? std::llround(v.position * rate_) >= static_cast<long long>(length) : length == 0;
}

}  // namespace qm
