/*
 * Writes a WAV file whose length is unknown until the end: the header goes out first with a data
 * size of 0, blocks of samples follow and are counted, and closing writes the header again with
 * the real sizes.
 */
#include "runner/wav_writer.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
void put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int rate, int channels)
    : out_(file, std::ios::binary | std::ios::trunc), rate_(rate), channels_(channels) {
    if (out_) writeHeader();
}

WavWriter::~WavWriter() { close(); }

// Writes at the current position, so close seeks to the start first. Its length must stay 44
// bytes, or the second pass would overwrite samples.
void WavWriter::writeHeader() {
    const auto blockAlign = static_cast<std::uint16_t>(channels_ * 2);
    out_.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    put32(out_, 36 + dataBytes_);
    out_.write("WAVEfmt ", 8);
    put32(out_, 16);
    put16(out_, 1);  // PCM
    put16(out_, static_cast<std::uint16_t>(channels_));
    put32(out_, static_cast<std::uint32_t>(rate_));
    put32(out_, static_cast<std::uint32_t>(rate_) * blockAlign);
    put16(out_, blockAlign);
    put16(out_, 16);
    out_.write("data", 4);
    put32(out_, dataBytes_);
}

void WavWriter::write(std::span<const float> samples) {
    if (!out_) return;
    bytes_.resize(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        // Scaled by 32767 so that both 1 and -1 fit.
        const auto v = static_cast<std::int16_t>(std::lrint(s * 32767.0f));
        bytes_[2 * i] = static_cast<char>(v & 0xFF);
        bytes_[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    out_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    dataBytes_ += static_cast<std::uint32_t>(bytes_.size());
}

void WavWriter::close() {
    // Lets the destructor follow an explicit close without effect.
    if (!out_.is_open()) return;
    out_.seekp(0);
    writeHeader();
    out_.close();
}

}  // namespace qm
