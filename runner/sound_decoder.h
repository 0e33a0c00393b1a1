// Sound files decoded into the mixer's format: 16-bit samples at the mixer's rate, one channel
// where the file has one, two interleaved where it has more. A long WAV file at the mixer's rate
// need not be decoded at all: its layout says where its samples lie, and a SoundStream reads them
// a window at a time while it plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace qm {

// A sound as the mixer keeps it in memory.
struct PcmSound {
    std::vector<std::int16_t> samples;  // a frame is `channels` samples
    int channels = 1;
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Stereo float samples in [-1, 1]: the decoded sound as one listens to it (tests, analysis).
struct SoundBuffer {
    std::vector<float> samples;  // left, right, left, right, ...
    std::size_t frames() const { return samples.size() / 2; }
};

// Where the samples of a WAV file lie and how they are written.
struct WavLayout {
    std::uint16_t channels = 0, bits = 0;
    bool isFloat = false;
    std::uint32_t rate = 0;
    std::uint64_t dataOffset = 0, dataBytes = 0;  // a truncated file's data ends with the file
    std::size_t frames() const { return static_cast<std::size_t>(dataBytes / (bits / 8u) / channels); }
    // The channels the mixer keeps: one or two.
    int keptChannels() const { return channels == 1 ? 1 : 2; }
};

// Decodes a WAV (PCM 8/16/24/32-bit or 32-bit float, any channels) or an Ogg Vorbis file and
// resamples it to `rate`. Throws std::runtime_error with a message naming the file.
PcmSound decode_sound_pcm(const std::filesystem::path& file, int rate);
// Decodes WAV bytes already in memory; `name` is used in error messages.
PcmSound decode_wav_pcm(const std::vector<unsigned char>& bytes, int rate, const std::string& name);
// The same, as stereo float.
SoundBuffer decode_sound_file(const std::filesystem::path& file, int rate);
SoundBuffer decode_wav(const std::vector<unsigned char>& bytes, int rate, const std::string& name);
SoundBuffer to_stereo_float(const PcmSound& sound);
// Float samples in [-1, 1] as 16-bit (beyond full scale clipped, not a number silent).
std::int16_t pcm16_of(float sample);

// Reads the layout of a WAV file from its header, without its data. Returns false, with the
// reason, for a file that is no WAV file or one whose header is damaged.
bool read_wav_layout(const std::filesystem::path& file, WavLayout& layout, std::string& failure);

// Plays a WAV file from disk: the samples of the frames asked for, from a window of half a
// second, while the next half second is decoded ahead on a thread of its own. What the mixer
// gets never depends on that thread's timing: when it needs frames not yet read, it waits for
// them. A file that can no longer be read plays as silence.
class SoundStream {
public:
    SoundStream(const std::filesystem::path& file, const WavLayout& layout);
    ~SoundStream();  // waits for a read under way
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Frames [at, at + count) as 16-bit samples, `layout.keptChannels()` to a frame; frames at
    // or past the end read as silence.
    const std::int16_t* frames(std::size_t at, std::size_t count);

    static constexpr double kWindowSeconds = 0.5;

private:
    struct Window {
        std::size_t start = 0, frames = 0;
        std::vector<std::int16_t> samples;
        bool covers(std::size_t at, std::size_t count) const;
    };
    void readAhead();
    void read(Window& w, std::size_t at, std::size_t count);

    std::ifstream in_;
    WavLayout layout_;
    Window current_, next_;
    std::vector<unsigned char> bytes_;  // one window's data as the file holds it
    std::future<void> reading_;         // fills next_
};

}  // namespace qm
