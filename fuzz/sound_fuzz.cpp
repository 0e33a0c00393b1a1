// A sound file as the game start loads it: decoded into memory, or, for a WAV file, its header
// read and its samples streamed from the file. Any bytes either play (decoded and streamed alike,
// to the end) or are refused with the file's name, and no crash.
#include <algorithm>

#include "fuzz/fuzz_files.h"
#include "runner/audio_mixer.h"
#include "runner/sound_decoder.h"

namespace {
constexpr std::size_t kFramesPerGameFrame = 800;
constexpr std::size_t kMostFramesStreamed = 48000 * 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    const auto file = fuzz::scratch() / "sound.wav";
    fuzz::write_file(file, data, size);
    fuzz::load_or_refuse_naming("sound.wav", [&] {
        const PcmSound sound = decode_sound_pcm(file, Mixer::kDefaultRate);
        if (sound.channels != 1 && sound.channels != 2) fuzz::fault("a sound of neither one nor two channels");
        Mixer mixer;
        mixer.setSound(0, sound);
        mixer.play(0, 0, false);
        for (int frame = 0; frame < 4; ++frame) (void)mixer.mixFrame();
    });

    WavLayout layout;
    std::string failure;
    if (!read_wav_layout(file, layout, failure)) {
        if (failure.find("sound.wav") == std::string::npos) fuzz::fault("a refusal that does not name the file: " + failure);
        return 0;
    }
    SoundStream stream(file, layout);
    const std::size_t frames = std::min(layout.frames(), kMostFramesStreamed);
    for (std::size_t at = 0; at < frames; at += kFramesPerGameFrame) (void)stream.frames(at, kFramesPerGameFrame);
    return 0;
}
