// Sound files decoded into the mixer's format: stereo interleaved float samples at the mixer's rate.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qm {

struct SoundBuffer {
    std::vector<float> samples;  // left, right, left, right, ...
    std::size_t frames() const { return samples.size() / 2; }
};

// Decodes a WAV (PCM 8/16/24/32-bit or 32-bit float, mono or stereo) or an Ogg Vorbis file and
// resamples it to `rate`. Throws std::runtime_error with a message naming the file.
SoundBuffer decode_sound_file(const std::filesystem::path& file, int rate);
// Decodes WAV bytes already in memory; `name` is used in error messages.
SoundBuffer decode_wav(const std::vector<unsigned char>& bytes, int rate, const std::string& name);
// Linear resampling of stereo interleaved samples.
std::vector<float> resample_stereo(const std::vector<float>& in, int fromRate, int toRate);

}  // namespace qm
