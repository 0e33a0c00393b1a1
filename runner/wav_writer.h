// Writes the mixer's output to a 16-bit PCM WAV file, block by block, so a headless run can be
// heard and measured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace qm {

class WavWriter {
public:
    // Opens (truncating) the file; ok() tells whether that worked.
    WavWriter(const std::filesystem::path& file, int rate, int channels);
    ~WavWriter();  // completes the header
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool ok() const { return static_cast<bool>(out_); }
    // Interleaved float samples in [-1, 1].
    void write(std::span<const float> samples);
    void close();

private:
    void writeHeader();

    std::ofstream out_;
    int rate_, channels_;
    std::uint32_t dataBytes_ = 0;
    std::vector<char> bytes_;  // one block's samples as written; kept so a frame allocates nothing
};

}  // namespace qm
