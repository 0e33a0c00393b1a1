#include "runner/audio_device_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace qm {

namespace {
// Frames of slack kept queued ahead of the device: enough to ride out a late frame, small
// enough that an effect is heard with its action.
constexpr std::size_t kLeadFrames = 3;
// Beyond this the game runs ahead of the device (a fast clock): a frame is dropped to catch up.
constexpr std::size_t kMaxQueuedFrames = 8;
}  // namespace

AudioDeviceSdl::AudioDeviceSdl(int rate, int channels) : channels_(channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "No sound device (%s): the game plays on without sound\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 512;
    want.callback = nullptr;  // queued: the game thread pushes each frame
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "No sound device (%s): the game plays on without sound\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

AudioDeviceSdl::~AudioDeviceSdl() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDeviceSdl::queue(std::span<const float> samples) {
    if (device_ == 0 || samples.empty()) return;
    const std::size_t frameBytes = samples.size_bytes();
    const std::size_t queued = SDL_GetQueuedAudioSize(device_);
    if (!primed_ || queued == 0) {
        // Start (or restart after an underrun) with some silence ahead of the music.
        const std::vector<float> silence(samples.size() * kLeadFrames, 0.0f);
        SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
        primed_ = true;
    } else if (queued > frameBytes * kMaxQueuedFrames) {
        return;
    }
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(frameBytes));
}

}  // namespace qm
