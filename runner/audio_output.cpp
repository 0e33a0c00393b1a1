/*
 * Mixes one block per game frame and hands that same block to the optional sound device and the
 * optional WAV file, turning file failures into OutputError.
 */
#include "runner/audio_output.h"

#include "runner/audio_device_sdl.h"
#include "runner/game_data.h"
#include "runner/wav_writer.h"

namespace qm {

AudioOutput::AudioOutput(const GameData& data, bool useDevice,
                         const std::optional<std::filesystem::path>& wavFile) {
    mixer_.loadSounds(data);
    // Before the mixer is handed out: a throw here leaves the scripts' mixer as it was.
    if (wavFile) {
        wav_ = std::make_unique<WavWriter>(*wavFile, mixer_.rate(), Mixer::kChannels);
        if (!wav_->ok()) throw OutputError(wav_->failure());
    }
    set_mixer(&mixer_);
    if (useDevice) device_ = std::make_unique<AudioDeviceSdl>(mixer_.rate(), Mixer::kChannels);
}

// The body runs before mixer_ is destroyed, so the scripts' pointer is cleared while its target
// still exists.
AudioOutput::~AudioOutput() { set_mixer(nullptr); }

void AudioOutput::frame(double fps) {
    const std::span<const float> block = mixer_.mixFrame(fps);
    if (device_) device_->queue(block);
    if (wav_ && !wav_->write(block)) throw OutputError(wav_->failure());
}

void AudioOutput::finish() {
    // Without a WAV file this does nothing.
    if (wav_ && !wav_->close()) throw OutputError(wav_->failure());
}

}  // namespace qm
