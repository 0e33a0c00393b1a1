#include "runner/sound_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <system_error>
#include <stdexcept>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace qm {

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what) {
    throw std::runtime_error("sound file " + name + ": " + what);
}

std::uint32_t le32(const unsigned char* p) {
    // The top byte is widened to unsigned before the shift, since a set high bit would otherwise
    // land in the sign bit of an int.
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

// The upper limit also keeps the rate well inside an int, which resample takes.
void check_rate(const std::string& name, std::uint32_t rate) {
    if (rate < kMinFileRate || rate > kMaxFileRate)
        fail(name, "has an unusable sample rate (" + std::to_string(rate) + " Hz)");
}

// A sound decoded into memory lasts at most ten minutes (110 MB at 48000 Hz in stereo): the
// game's longest decoded one lasts seconds, and its music streams. A header claiming more is
// refused before room is made for the samples.
constexpr std::uint64_t kMostDecodedSeconds = 600;

void check_length(const std::string& name, const WavLayout& layout) {
    if (layout.frames() > kMostDecodedSeconds * layout.rate)
        fail(name, "lasts longer than the " + std::to_string(kMostDecodedSeconds) + " s a sound may last (" +
                       std::to_string(layout.frames()) + " frames at " + std::to_string(layout.rate) + " Hz)");
}

// One sample of the data chunk as 16 bits: 8-bit samples are unsigned round 128, wider ones keep
// their top 16 bits.
std::int16_t read_sample(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        // Copied bytewise because a sample may lie at an address not aligned for a float. The
        // header parser lets floats through at 32 bits only, so four bytes are there.
        std::memcpy(&f, p, 4);
        return pcm16_of(f);
    }
    switch (bits) {
        // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        case 8: return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 16: return static_cast<std::int16_t>(le16(p));
        case 24: return static_cast<std::int16_t>(p[1] | (p[2] << 8));
        // 32-bit integers end up here, as the header parser admits no other width.
        default: return static_cast<std::int16_t>(p[2] | (p[3] << 8));
    }
}

// The frames of a data chunk as the mixer keeps them: one channel stays one, two or more give
// the first two.
void convert_frames(const unsigned char* data, std::size_t frames, const WavLayout& layout, std::int16_t* out) {
    const std::size_t bytesPerSample = layout.bits / 8u;
    const std::size_t kept = static_cast<std::size_t>(layout.keptChannels());
    // The stride spans all the file's channels, even those dropped: with six 16-bit channels a
    // frame starts every 12 bytes and just its first 4 are read.
    const std::size_t frameBytes = bytesPerSample * layout.channels;
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < kept; ++c)
            out[i * kept + c] = read_sample(data + i * frameBytes + c * bytesPerSample, layout.bits, layout.isFloat);
}

std::vector<unsigned char> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) fail(file.string(), "cannot be opened");
    // A folder opens too, and then claims an endless size.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) fail(file.string(), "is not a file");
    // The file was opened at its end, so the position is its size; the seek then goes back for the
    // read.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        fail(file.string(), "cannot be read");
    return bytes;
}

// Linear resampling of interleaved frames.
std::vector<std::int16_t> resample(const std::vector<std::int16_t>& in, int channelCount, int fromRate, int toRate) {
    // The empty case must leave here, because inFrames - 1 below would wrap round.
    if (fromRate == toRate || in.empty()) return in;
    const auto channels = static_cast<std::size_t>(channelCount);
    const std::size_t inFrames = in.size() / channels;
    // 1000 frames from 22050 to 48000 Hz give 2176.87, rounded to 2177. The last one reads from
    // position 2176 * 0.459375 = 999.6, between frame 999 and a frame 1000 that does not exist, so
    // both indices are held to the last frame.
    const auto outFrames = static_cast<std::size_t>(
        std::llround(static_cast<double>(inFrames) * toRate / fromRate));
    std::vector<std::int16_t> out(outFrames * channels);
    const double step = static_cast<double>(fromRate) / toRate;
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Worked out afresh from i, so rounding errors do not add up over a long sound.
        const double src = static_cast<double>(i) * step;
        const auto j = static_cast<std::size_t>(src);
        const double t = src - static_cast<double>(j);
        const std::size_t k = std::min(j + 1, inFrames - 1);
        const std::size_t j0 = std::min(j, inFrames - 1);
        // The result lies between two 16-bit values, so it needs no clamping.
        for (std::size_t c = 0; c < channels; ++c)
            out[channels * i + c] = static_cast<std::int16_t>(
                std::lrint(in[channels * j0 + c] * (1 - t) + in[channels * k + c] * t));
    }
    return out;
}

PcmSound decode_vorbis(const std::vector<unsigned char>& bytes, int rate, const std::string& name) {
    int channels = 0, fileRate = 0;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels,
                                                &fileRate, &pcm);
    if (frames < 0 || !pcm || channels < 1 || fileRate <= 0) {
        // The decoder hands over a malloc'd buffer, which must be freed before fail throws;
        // freeing null does nothing.
        std::free(pcm);
        fail(name, "is not a readable Ogg Vorbis stream");
    }
    const std::size_t kept = channels == 1 ? 1 : 2;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kept);
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i)
        for (std::size_t c = 0; c < kept; ++c) samples[i * kept + c] = pcm[i * static_cast<std::size_t>(channels) + c];
    std::free(pcm);
    // Checked after the buffer is freed, since it may throw, and before resample sizes its output
    // by the rate.
    check_rate(name, static_cast<std::uint32_t>(fileRate));
    return PcmSound{resample(samples, static_cast<int>(kept), fileRate, rate), static_cast<int>(kept)};
}

// Reads the header of a WAV file from its first `have` bytes; `fileSize` is the whole file's.
WavLayout parse_wav_layout(const unsigned char* bytes, std::size_t have, std::uint64_t fileSize, const std::string& name) {
    if (have < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        fail(name, "is not a RIFF WAVE file");

    WavLayout layout;
    std::uint16_t format = 0;
    bool haveFormat = false, haveData = false;
    std::size_t at = 12;
    // Walks the chunks, each an 8-byte header and its body. The condition also keeps the
    // subtraction for avail from wrapping, as `have` is no more than fileSize.
    while (at + 8 <= have) {
        const unsigned char* chunk = bytes + at;
        const std::size_t size = le32(chunk + 4);
        const std::uint64_t avail = fileSize - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The format chunk must lie wholly within the bytes at hand, as its fields are read
            // right away. The data chunk needs just its header here.
            if (size < 16 || size > avail || at + 8 + size > have) fail(name, "has a damaged format chunk");
            format = le16(chunk + 8);
            layout.channels = le16(chunk + 10);
            layout.rate = le32(chunk + 12);
            layout.bits = le16(chunk + 22);
            // The extensible format keeps the real format code in the first two bytes of its
            // subformat, 24 bytes into the body, so the body must have at least 26.
            if (format == kFormatExtensible && size >= 26) format = le16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            layout.dataOffset = at + 8;
            layout.dataBytes = std::min<std::uint64_t>(size, avail);  // a truncated file keeps what it has
            haveData = true;
            // The walk ends at the first data chunk, so a format chunk counts only when it comes
            // before.
            break;
        }
        // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat) fail(name, "has no format chunk");
    if (!haveData) fail(name, "has no data chunk");
    layout.isFloat = format == kFormatFloat;
    const std::uint16_t bits = layout.bits;
    // WavLayout::frames() divides by the bytes per sample and by the channel count, so neither may
    // be zero in a layout that leaves here.
    if (!(format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
        !(layout.isFloat && bits == 32))
        fail(name, "uses an unsupported sample format (format " + std::to_string(format) + ", " +
                       std::to_string(bits) + " bits)");
    if (layout.channels < 1 || layout.rate == 0) fail(name, "has no channels or no sample rate");
    check_rate(name, layout.rate);
    return layout;
}

// How much of a file's start its header is looked for in.
constexpr std::size_t kHeaderBytes = 64 * 1024;

}  // namespace

std::int16_t pcm16_of(float sample) {
    // Not a number has no defined integer value, so it is caught before lrint.
    if (std::isnan(sample)) return 0;
    // 0.5 becomes 16384 and -1 becomes -32768, but 1 would be 32768, one too many, and is clipped
    // to 32767.
    return static_cast<std::int16_t>(std::clamp(std::lrint(sample * 32768.0f), -32768L, 32767L));
}

PcmSound decode_wav_pcm(const std::vector<unsigned char>& bytes, int rate, const std::string& name) {
    const WavLayout layout = parse_wav_layout(bytes.data(), bytes.size(), bytes.size(), name);
    check_length(name, layout);
    PcmSound sound{std::vector<std::int16_t>(layout.frames() * static_cast<std::size_t>(layout.keptChannels())),
                   layout.keptChannels()};
    convert_frames(bytes.data() + layout.dataOffset, layout.frames(), layout, sound.samples.data());
    sound.samples = resample(sound.samples, sound.channels, static_cast<int>(layout.rate), rate);
    return sound;
}

PcmSound decode_sound_pcm(const std::filesystem::path& file, int rate) {
    const std::vector<unsigned char> bytes = read_file(file);
    // The content decides, not the extension; whatever is not Ogg goes to the WAV parser, which
    // rejects what it does not know.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return decode_vorbis(bytes, rate, file.string());
    return decode_wav_pcm(bytes, rate, file.string());
}

SoundBuffer to_stereo_float(const PcmSound& sound) {
    const std::size_t frames = sound.frames();
    const auto channels = static_cast<std::size_t>(sound.channels);
    SoundBuffer out{std::vector<float>(frames * 2)};
    for (std::size_t i = 0; i < frames; ++i) {
        out.samples[2 * i] = sound.samples[i * channels] / 32768.0f;
        // With one channel this is the same sample as the left; with two it is the second.
        out.samples[2 * i + 1] = sound.samples[i * channels + channels - 1] / 32768.0f;
    }
    return out;
}

SoundBuffer decode_wav(const std::vector<unsigned char>& bytes, int rate, const std::string& name) {
    return to_stereo_float(decode_wav_pcm(bytes, rate, name));
}

SoundBuffer decode_sound_file(const std::filesystem::path& file, int rate) {
    return to_stereo_float(decode_sound_pcm(file, rate));
}

bool read_wav_layout(const std::filesystem::path& file, WavLayout& layout, std::string& failure) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in || !std::filesystem::is_regular_file(file, error)) {
        failure = "sound file " + file.string() + ": cannot be opened";
        return false;
    }
    std::vector<unsigned char> head(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kHeaderBytes)));
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    try {
        // Gets the bytes really read as well as the full file size, so the data may reach far
        // beyond the head. `layout` stays untouched when the parser throws.
        layout = parse_wav_layout(head.data(), static_cast<std::size_t>(in.gcount()), size, file.string());
    } catch (const std::runtime_error& e) {
        failure = e.what();
        return false;
    }
    return true;
}

bool SoundStream::Window::covers(std::size_t at, std::size_t count) const {
    // Both ranges are half open, so a request may end exactly where the window does.
    return at >= start && at + count <= start + frames;
}

SoundStream::SoundStream(const std::filesystem::path& file, const WavLayout& layout)
    : in_(file, std::ios::binary), layout_(layout) {
    if (!in_) std::fprintf(stderr, "sound file %s: cannot be opened; it plays silent\n", file.string().c_str());
}

SoundStream::~SoundStream() {
    // The thread works on this object's members, so they must outlive it. wait, unlike get, does
    // not rethrow an exception from the read inside a destructor.
    if (reading_.valid()) reading_.wait();
}

// The pointer holds until the next call, which may swap or refill the window. A request across the
// border of two windows fits neither: with 24000-frame windows, 800 frames from 23900 are read
// anew from 23900.
const std::int16_t* SoundStream::frames(std::size_t at, std::size_t count) {
    if (!current_.covers(at, count)) {
        // Must come before next_ is looked at, since the thread writes it. get also empties the
        // future, so a finished read is not collected twice.
        if (reading_.valid()) reading_.get();
        if (next_.covers(at, count)) {
            std::swap(current_, next_);
        } else {
            read(current_, at, count);  // a jump, or the first frames: nothing read ahead for it
        }
        readAhead();
    }
    return current_.samples.data() + (at - current_.start) * static_cast<std::size_t>(layout_.keptChannels());
}

// Decodes the half second after the current window on a thread of its own while that window
// plays. Without a thread to be had, the next window is read when it is needed.
void SoundStream::readAhead() {
    const std::size_t ahead = current_.start + current_.frames;
    // At the end of the data no read starts, and next_ keeps an earlier window that still matches
    // its start, so a jump back may use it.
    if (ahead >= layout_.frames()) return;
    try {
        reading_ = std::async(std::launch::async, [this, ahead] { read(next_, ahead, 0); });
    } catch (const std::system_error&) {
        // An empty window covers no frames, which sends the next miss to the direct read.
        next_.frames = 0;
    }
}

// Reads a window from `at` on: at least `count` frames, and half a second when that is more.
// Only one read runs at a time: the game thread waits for the one ahead before it reads.
void SoundStream::read(Window& w, std::size_t at, std::size_t count) {
    const auto kept = static_cast<std::size_t>(layout_.keptChannels());
    w.start = at;
    w.frames = std::max(count, static_cast<std::size_t>(kWindowSeconds * layout_.rate));
    // Zeroed at full length first, so whatever the file does not fill is silence: with 10000
    // frames left, a window of 24000 ends in 14000 silent ones.
    w.samples.assign(w.frames * kept, 0);
    const std::size_t total = layout_.frames();
    if (at >= total) return;
    const std::size_t frameBytes = layout_.bits / 8u * layout_.channels;
    bytes_.resize(std::min(w.frames, total - at) * frameBytes);
    // A read that met the end of the file leaves error flags set, and the seek would fail with
    // them.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(layout_.dataOffset + at * frameBytes));
    in_.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    // Counts whole frames really read; a file that failed to open gives 0 and the window stays
    // silent.
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)) / frameBytes;
    convert_frames(bytes_.data(), got, layout_, w.samples.data());
}

}  // namespace qm
