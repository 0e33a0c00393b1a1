/*
 * Converts float samples to 16-bit PCM behind a 44-byte WAV header that is written twice. The
 * constructor writes it with a data length of 0 to hold its place, write() appends samples and
 * counts their bytes, and close() rewrites it with the total.
 */
#include "runner/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qm {

namespace {
// Low byte first on any host: 0x1234 goes out as 34 12.
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
}  // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int rate, int channels)
    : out_(file), rate_(rate), channels_(channels) {
    if (out_.ok()) writeHeader();
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::writeHeader() {
    const auto blockAlign = static_cast<std::uint16_t>(channels_ * 2);
    std::string header = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put32(header, 36 + dataBytes_);
    header += "WAVEfmt ";
    put32(header, 16);
    put16(header, 1);  // PCM
    put16(header, static_cast<std::uint16_t>(channels_));
    put32(header, static_cast<std::uint32_t>(rate_));
    put32(header, static_cast<std::uint32_t>(rate_) * blockAlign);
    put16(header, blockAlign);
    put16(header, 16);
    header += "data";
    put32(header, dataBytes_);
    return out_.write(header);
}

bool WavWriter::write(std::span<const float> samples) {
    if (!out_.ok()) return false;
    bytes_.resize(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping first keeps the product within 16 bits: 1.5 becomes 32767, -1 becomes -32767.
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        const auto v = static_cast<std::int16_t>(std::lrint(s * 32767.0f));
        bytes_[2 * i] = static_cast<char>(v & 0xFF);
        bytes_[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    dataBytes_ += static_cast<std::uint32_t>(bytes_.size());
    return out_.write({bytes_.data(), bytes_.size()});
}

bool WavWriter::close() {
    // Lets the destructor run after an explicit close() without touching the file again.
    if (!closed_) {
        closed_ = true;
        // Same length as the first header, so the samples behind it stay intact.
        if (out_.ok() && out_.seek(0)) writeHeader();
        out_.close();
    }
    return out_.ok();
}

}  // namespace qm
