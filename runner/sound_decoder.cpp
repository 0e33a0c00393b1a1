#include "runner/sound_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace qm {

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what) {
    throw std::runtime_error("sound file " + name + ": " + what);
}

std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Sample rates a sound file may have. Outside them the header is damaged, and resampling would
// ask for an absurd buffer (a rate of 1 Hz grows the sound 48000 times).
constexpr std::uint32_t kMinFileRate = 1000;
constexpr std::uint32_t kMaxFileRate = 768000;

void check_rate(const std::string& name, std::uint32_t rate) {
    if (rate < kMinFileRate || rate > kMaxFileRate)
        fail(name, "has an unusable sample rate (" + std::to_string(rate) + " Hz)");
}

// One sample of the data chunk as a float in [-1, 1].
float read_sample(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    switch (bits) {
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 24: {
            std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v / 8388608.0);
        }
        default: return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

// Mono becomes two equal channels; more than two keep the first two.
std::vector<float> to_stereo(const std::vector<float>& in, int channels) {
    if (channels == 2) return in;
    const std::size_t frames = in.size() / static_cast<std::size_t>(channels);
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const float l = in[i * static_cast<std::size_t>(channels)];
        const float r = channels == 1 ? l : in[i * static_cast<std::size_t>(channels) + 1];
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    return out;
}

std::vector<unsigned char> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) fail(file.string(), "cannot be opened");
    // A folder opens too, and then claims an endless size.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) fail(file.string(), "is not a file");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        fail(file.string(), "cannot be read");
    return bytes;
}

SoundBuffer decode_vorbis(const std::vector<unsigned char>& bytes, int rate, const std::string& name) {
    int channels = 0, fileRate = 0;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels,
                                                &fileRate, &pcm);
    if (frames < 0 || !pcm || channels < 1 || fileRate <= 0) {
        std::free(pcm);
        fail(name, "is not a readable Ogg Vorbis stream");
    }
    std::vector<float> interleaved(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < interleaved.size(); ++i) interleaved[i] = pcm[i] / 32768.0f;
    std::free(pcm);
    check_rate(name, static_cast<std::uint32_t>(fileRate));
    return SoundBuffer{resample_stereo(to_stereo(interleaved, channels), fileRate, rate)};
}

}  // namespace

SoundBuffer decode_wav(const std::vector<unsigned char>& bytes, int rate, const std::string& name) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        fail(name, "is not a RIFF WAVE file");

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t fileRate = 0;
    bool haveFormat = false;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t avail = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > avail) fail(name, "has a damaged format chunk");
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            fileRate = le32(chunk + 12);
            bits = le16(chunk + 22);
            if (format == kFormatExtensible && size >= 26) format = le16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min(size, avail);  // a truncated file keeps what it has
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (!haveFormat) fail(name, "has no format chunk");
    if (!data) fail(name, "has no data chunk");
    const bool isFloat = format == kFormatFloat;
    if (!(format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
        !(isFloat && bits == 32))
        fail(name, "uses an unsupported sample format (format " + std::to_string(format) + ", " +
                       std::to_string(bits) + " bits)");
    if (channels < 1 || fileRate == 0) fail(name, "has no channels or no sample rate");
    check_rate(name, fileRate);

    const std::size_t bytesPerSample = bits / 8u;
    const std::size_t count = dataSize / bytesPerSample / channels * channels;
    std::vector<float> interleaved(count);
    if (bits == 16 && !isFloat) {  // the common case, kept tight: the tunes are long
        for (std::size_t i = 0; i < count; ++i) interleaved[i] = static_cast<std::int16_t>(le16(data + 2 * i)) / 32768.0f;
    } else {
        for (std::size_t i = 0; i < count; ++i) interleaved[i] = read_sample(data + i * bytesPerSample, bits, isFloat);
    }
    return SoundBuffer{resample_stereo(to_stereo(interleaved, channels), static_cast<int>(fileRate), rate)};
}

SoundBuffer decode_sound_file(const std::filesystem::path& file, int rate) {
    const std::vector<unsigned char> bytes = read_file(file);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return decode_vorbis(bytes, rate, file.string());
    return decode_wav(bytes, rate, file.string());
}

std::vector<float> resample_stereo(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty()) return in;
    const std::size_t inFrames = in.size() / 2;
    const auto outFrames = static_cast<std::size_t>(
        std::llround(static_cast<double>(inFrames) * toRate / fromRate));
    std::vector<float> out(outFrames * 2);
    const double step = static_cast<double>(fromRate) / toRate;
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double src = static_cast<double>(i) * step;
        const auto j = static_cast<std::size_t>(src);
        const double t = src - static_cast<double>(j);
        const std::size_t k = std::min(j + 1, inFrames - 1);
        const std::size_t j0 = std::min(j, inFrames - 1);
        for (std::size_t c = 0; c < 2; ++c)
            out[2 * i + c] = static_cast<float>(in[2 * j0 + c] * (1 - t) + in[2 * k + c] * t);
    }
    return out;
}

}  // namespace qm
