#include "runner/audio_device_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qm {

namespace {
// Frames of slack kept queued ahead of the device: enough to ride out a late frame, small
// enough that an effect is heard with its action.
constexpr std::size_t kLeadFrames = 3;
// Beyond this the game runs ahead of the device (a fast clock): a frame is dropped to catch up.
constexpr std::size_t kMaxQueuedFrames = 8;

// While the sound drivers are probed, the system's sound libraries write their own complaints
// about missing cards to stderr; the game says it in one line of its own instead.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__unix__)
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__unix__)
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

void report_no_device(const std::string& why) {
    std::fprintf(stderr, "No sound device (%s): the game plays on without sound\n",
                 why.empty() ? "no reason given" : why.c_str());
}

}  // namespace

AudioDeviceSdl::AudioDeviceSdl(int rate, int channels) {
    std::string failure;
    bool failed = false;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failed = true;
            failure = SDL_GetError();
        } else {
            failed = !openDevice(rate, channels, failure);
        }
    }
    if (failed) report_no_device(failure);
}

bool AudioDeviceSdl::openDevice(int rate, int channels, std::string& failure) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 512;
    want.callback = nullptr;  // queued: the game thread pushes each frame
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        failure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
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
