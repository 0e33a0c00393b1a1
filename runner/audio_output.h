// The game's audio for one run: the mixer with the game's sounds, the sound device of a window run
// and the --audio-out file. The program creates one at start and calls frame() after every frame.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "runner/audio_mixer.h"

namespace qm {

class GameData;
class AudioDeviceSdl;
class WavWriter;

class AudioOutput {
public:
    // Loads the sounds and makes this mixer the one the game's scripts use. Throws OutputError
    // naming the file when the file cannot be written.
    AudioOutput(const GameData& data, bool useDevice, const std::optional<std::filesystem::path>& wavFile);
    ~AudioOutput();  // closes the file and the device; the scripts fall back to a silent mixer
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Mixes one game frame at `fps` and sends it to the device and the file. Throws OutputError
    // once the file cannot take it.
    void frame(double fps);
    // Completes and closes the file; throws OutputError when it did not reach the disk whole.
    void finish();
    Mixer& mixer() { return mixer_; }

private:
    Mixer mixer_;
    std::unique_ptr<AudioDeviceSdl> device_;
    std::unique_ptr<WavWriter> wav_;
};

}  // namespace qm
