// A file the user asked a run to write (--trace, --audio-out, --screenshot). Every write and the
// close are checked, so a full disk, a device that takes nothing (/dev/full) or a missing folder
// is known: a run never reports success for an output that did not reach the file whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qm {

// An output that cannot be written whole. The message names the file and why.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    // Opens the file for writing, emptying it; ok() tells whether that worked.
    explicit OutputFile(const std::filesystem::path& path);
    ~OutputFile();  // closes without telling: call close() to know
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Each false once anything has failed; the bytes may be held back until a later write or the
    // close, which then fails for them.
    bool write(std::string_view bytes);
    bool seek(std::uint64_t offset);
    // Sends every byte held back and closes the file: true when all that was written reached it.
    bool close();

    bool ok() const { return error_.empty(); }
    // Why the first failure happened ("No space left on device"); empty while all is well.
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

    // "PATH: WHAT cannot be written: WHY", for an OutputError.
    std::string failure(std::string_view what) const;

private:
    bool fail();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::string error_;
};

}  // namespace qm
