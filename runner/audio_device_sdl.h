// The sound device of a window run: each frame's mixed samples are queued to SDL's audio device.
// Without a device the game plays on silently; the reason is written once to stderr.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qm {

class AudioDeviceSdl {
public:
    AudioDeviceSdl(int rate, int channels);
    ~AudioDeviceSdl();
    AudioDeviceSdl(const AudioDeviceSdl&) = delete;
    AudioDeviceSdl& operator=(const AudioDeviceSdl&) = delete;

    bool isOpen() const { return device_ != 0; }
    // Queues one frame of interleaved float samples.
    void queue(std::span<const float> samples);

private:
    bool openDevice(int rate, int channels, std::string& failure);

    std::uint32_t device_ = 0;
    bool primed_ = false;
};

}  // namespace qm
