/*
 * Wraps a C stdio file so that its first failure sticks: once a reason is stored, writing and
 * seeking refuse, while closing still releases the handle. Callers write and seek, then close and
 * check the result.
 */
#include "runner/output_file.h"

#include <cerrno>
#include <cstring>

namespace qm {

OutputFile::OutputFile(const std::filesystem::path& path) : path_(path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) fail();
}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
}

bool OutputFile::fail() {
    if (error_.empty()) error_ = errno ? std::strerror(errno) : "write failed";
    return false;
}

bool OutputFile::write(std::string_view bytes) {
    if (!ok() || !file_) return false;
    // Cleared so that an older error is not reported as the reason for this one.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return fail();
    return true;
}

bool OutputFile::seek(std::uint64_t offset) {
    if (!ok() || !file_) return false;
    errno = 0;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return fail();
    return true;
}

bool OutputFile::close() {
    if (!file_) return ok();
    std::FILE* file = file_;
    // Let go before closing, so neither a second close nor the destructor closes it again.
    file_ = nullptr;
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    if (!flushed) fail();
    errno = 0;
    if (std::fclose(file) != 0) fail();
    return ok();
}

std::string OutputFile::failure(std::string_view what) const {
    return path_.string() + ": " + std::string(what) + " cannot be written: " + error_;
}

}  // namespace qm
