#include "runner/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "runner/game_data.h"

namespace qm {

namespace {
Mixer* g_mixer = nullptr;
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
        std::erase_if(voices_, [&](const Voice& v) { return v.handle == handleOrSound.value(); });
    } else if (sound(handleOrSound)) {
        const int index = static_cast<int>(handleOrSound.value());
        std::erase_if(voices_, [&](const Voice& v) { return v.sound == index; });
    }
}

void Mixer::stopAll() { voices_.clear(); }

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
        const Sound& s = sounds_[static_cast<std::size_t>(v.sound)];
        const std::size_t length = s.buffer.frames();
        const float gain = static_cast<float>(s.gain * v.gain);
        auto at = static_cast<std::size_t>(std::llround(v.position * rate_));
        std::size_t done = 0;
        while (done < n && length > 0) {
            if (at >= length) {
                if (!v.loop) break;
                at %= length;
            }
            const std::size_t run = std::min(n - done, length - at);
            const float* src = s.buffer.samples.data() + at * kChannels;
            float* dst = mix_.data() + done * kChannels;
            for (std::size_t i = 0; i < run * kChannels; ++i) dst[i] += src[i] * gain;
            done += run;
            at += run;
        }
        // The position moves by the whole frame, also past the end: that is how the end is seen.
        v.position += static_cast<double>(n) / rate_;
        if (v.loop && length > 0) v.position = std::fmod(v.position, static_cast<double>(length) / rate_);
    }
    std::erase_if(voices_, [&](const Voice& v) {
        const std::size_t length = sounds_[static_cast<std::size_t>(v.sound)].buffer.frames();
        return !v.loop ? std::llround(v.position * rate_) >= static_cast<long long>(length) : length == 0;
    });

    for (float& s : mix_) s = std::clamp(s, -1.0f, 1.0f);
    return mix_;
}

}  // namespace qm
