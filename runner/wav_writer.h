// Writes the mixer's output to a 16-bit PCM WAV file, block by block, so a headless run can be
// heard and measured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "runner/output_file.h"

namespace qm {

class WavWriter {
public:
    // Opens (truncating) the file; ok() tells whether that and every write since worked.
    WavWriter(const std::filesystem::path& file, int rate, int channels);
    ~WavWriter();  // completes the header
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool ok() const { return out_.ok(); }
    // Interleaved float samples in [-1, 1]. False once anything could not be written.
    bool write(std::span<const float> samples);
    // Completes the header with the length written and closes the file: true when the whole file,
    // header and samples, reached it.
    bool close();
    // The file with what went wrong, for an OutputError.
    std::string failure() const { return out_.failure("the audio file"); }

private:
    bool writeHeader();

    OutputFile out_;
    int rate_, channels_;
    std::uint32_t dataBytes_ = 0;
    bool closed_ = false;
    std::vector<char> bytes_;  // one block's samples as written; kept so a frame allocates nothing
};

}  // namespace qm
