#include "runner/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <system_error>

#include "runner/quoted_input.h"
#include "runner/runner.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Reads errno, so call it straight after the failed call, before another library call can
// overwrite the value.
std::string system_error_text() { return std::strerror(errno); }

constexpr int kTemporaryNameAttempts = 16;
constexpr std::size_t kTemporaryTagLetters = 10;

// The process number and letters from the system's random source: two games, a game forked
// from another, or one started in the same instant pick names of their own.
std::string random_tag() {
    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Should the source fail, the letters stay all "a": the process number still parts two games,
    // and a name in use is passed by.
    unsigned char bytes[kTemporaryTagLetters] = {};
    [[maybe_unused]] const ssize_t got = ::getrandom(bytes, sizeof bytes, 0);
    std::string tag = std::to_string(::getpid()) + "-";
    for (const unsigned char b : bytes) tag += kAlphabet[b % kAlphabet.size()];
    return tag;
}

// A file written in full to a temporary file of its own beside the target and then renamed over
// it, so the target holds either its old bytes or all of the new ones, also while another game
// writes the same file: each write has its own temporary file, and the last rename wins.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // An object destroyed before a successful commit removes its temporary file; after one, both
    // members are already reset and this does nothing.
    ~AtomicFile() { abandon(); }

    // Makes the folder and the temporary file; false (with a debug line) when either fails.
    bool begin(const fs::path& target) {
        target_ = target;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) return fail("cannot create the folder " + target.parent_path().string() + ": " + ec.message());
        const fs::file_status st = fs::status(target, ec);
        if (fs::exists(st) && !fs::is_regular_file(st)) return fail("it exists and is not a file");
        return create_temporary();
    }

    // Writes the bytes, makes them durable and puts them in place of the target.
    bool commit(std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
        // interrupted by a signal is simply repeated.
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail("write failed: " + system_error_text());
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // Must come before the rename: otherwise a power cut could leave the new name in place
        // with its contents not yet on disk.
        if (::fsync(fd_) != 0) return fail("fsync failed: " + system_error_text());
        const int fd = fd_;
        // Cleared before close, so that a failing close does not lead fail() and abandon() to
        // close the same descriptor again, by then perhaps reused for another file.
        fd_ = -1;
        if (::close(fd) != 0) return fail("close failed: " + system_error_text());
        if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail("rename failed: " + system_error_text());
        // The temporary name no longer exists after the rename; an empty path tells abandon()
        // there is nothing to unlink.
        temp_.clear();
        sync_folder();
        return true;
    }

    // Drops the temporary file; the target stays as it was.
    void abandon() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
    }

private:
    // "<target>.<random>.tmp", created only when no file of that name exists: a stale temporary
    // file, another game's, or a link planted at the name is never opened, so nothing written
    // here can reach another file.
    bool create_temporary() {
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            fs::path temp = target_;
            temp += "." + random_tag() + ".tmp";
            fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd_ >= 0) {
                temp_ = std::move(temp);
                return true;
            }
            if (errno != EEXIST) return fail("cannot create " + temp.string() + ": " + system_error_text());
        }
        return fail("no free name for a temporary file beside it");
    }

    bool fail(const std::string& why) {
        show_debug_message("Could not write the file " + target_.string() + ": " + why);
        abandon();
        return false;
    }
    // So the rename itself survives a power cut; failing here loses nothing already in place.
    void sync_folder() const {
        const int dir = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        ::fsync(dir);
        ::close(dir);
    }

    fs::path target_, temp_;
    int fd_ = -1;
};

struct OpenFile {
    int mode = kFileReadMode;
    std::string bytes;
    // Next byte to read or write. It starts at 0, moves by one and never passes bytes.size().
    std::size_t pos = 0;
    std::unique_ptr<AtomicFile> out;  // write handles only
};

struct FileSystem {
    fs::path dataDir, saveDir;
    // Ordered by number, which lowest_free_handle relies on.
    std::map<int, OpenFile> handles;
};

FileSystem& files() {
    static FileSystem state;
    return state;
}

// The name as a path inside a folder, or nullopt (with a debug line) for a name that could reach
// outside the game's folders.
std::optional<fs::path> inside_name(std::string_view name) {
    const fs::path rel{std::string(name)};
    bool ok = !name.empty() && name.find('\0') == std::string_view::npos && !rel.has_root_path();
    for (const fs::path& part : rel) ok = ok && part != "..";
    if (ok) return rel;
    show_debug_message("File name " + quoted_input(name) +
                       " refused: only names inside the game's folders can be opened");
    return std::nullopt;
}

struct Lookup {
    WholeFile::Status status = WholeFile::Missing;
    fs::path path;
};

// The first regular file of that name in the save folder, then the data folder.
Lookup find_for_reading(const fs::path& rel, FileFolders where = FileFolders::SaveThenData) {
    Lookup found;
    for (const fs::path* dir : {&files().saveDir, &files().dataDir}) {
        if (dir->empty()) continue;
        if (where == FileFolders::SaveOnly && dir != &files().saveDir) continue;
        if (where == FileFolders::DataOnly && dir != &files().dataDir) continue;
        const fs::path full = *dir / rel;
        std::error_code ec;
        const fs::file_status st = fs::status(full, ec);
        if (fs::is_regular_file(st)) return {WholeFile::Read, full};
        if (fs::exists(st) && found.status == WholeFile::Missing) found = {WholeFile::Unreadable, full};
    }
    return found;
}

WholeFile read_path(const fs::path& path) {
    auto unreadable = [&](const std::string& why) {
        show_debug_message("Could not read the file " + path.string() + ": " + why);
        return WholeFile{WholeFile::Unreadable, {}};
    };
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return unreadable(ec.message());
    if (size > static_cast<std::uintmax_t>(kMaxFileBytes)) return unreadable("it is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable(system_error_text());
    WholeFile file{WholeFile::Read, std::string(std::istreambuf_iterator<char>(in), {})};
    if (in.bad()) return unreadable("read error");
    return file;
}

// Walks the handles in ascending order and stops at the first gap: with 1, 2 and 4 open it returns
// 3, with none open 1.
int lowest_free_handle() {
    int handle = 1;
    for (const auto& [h, file] : files().handles) {
        if (h != handle) break;
        ++handle;
    }
    return handle;
}

OpenFile* open_file(int handle, const char* service) {
    auto it = files().handles.find(handle);
    if (it != files().handles.end()) return &it->second;
    show_debug_message(std::string(service) + ": file handle " + std::to_string(handle) + " is not open");
    return nullptr;
}

// Drops the fraction, then wraps into 0 to 255: 258.7 gives 2 and -1 gives 255. The reduction is
// done in floating point because converting an out-of-range double to an integer is undefined; NaN
// and infinities give 0.
std::uint8_t low_byte(Real value) {
    const double whole = std::trunc(value.value());
    if (!std::isfinite(whole)) return 0;
    double r = std::fmod(whole, 256.0);
    if (r < 0) r += 256.0;
    return static_cast<std::uint8_t>(r);
}

std::optional<fs::path> save_path(std::string_view name) {
    const std::optional<fs::path> rel = inside_name(name);
    if (!rel) return std::nullopt;
    if (files().saveDir.empty()) {
        show_debug_message("Could not write the file " + quoted_input(name) + ": there is no save folder");
        return std::nullopt;
    }
    return files().saveDir / *rel;
}

}  // namespace

void files_configure(std::filesystem::path dataDir, std::filesystem::path saveDir) {
    // Destroying the handles drops their AtomicFiles uncommitted, so writes not yet closed are
    // lost and their targets stay unchanged.
    files().handles.clear();
    files().dataDir = std::move(dataDir);
    files().saveDir = std::move(saveDir);
}

std::filesystem::path default_save_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored. Without a usable HOME the password database is asked,
    // and if that fails too the empty result makes save_path refuse writes.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "quillmoor";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (home && *home) return fs::path(home) / ".local" / "share" / "quillmoor";
    return {};
}

bool file_exists(std::string_view name) {
    const std::optional<fs::path> rel = inside_name(name);
    return rel && find_for_reading(*rel).status == WholeFile::Read;
}

WholeFile file_read_whole(std::string_view name, FileFolders where) {
    const std::optional<fs::path> rel = inside_name(name);
    if (!rel) return {WholeFile::Unreadable, {}};
    const Lookup found = find_for_reading(*rel, where);
    if (found.status == WholeFile::Read) return read_path(found.path);
    if (found.status == WholeFile::Unreadable)
        show_debug_message("Could not read the file " + found.path.string() + ": it is not a file");
    return {found.status, {}};
}

bool file_write_whole(std::string_view name, std::string_view bytes) {
    const std::optional<fs::path> target = save_path(name);
    AtomicFile out;
    // The order matters: commit needs the descriptor that begin opens, and a refused name stops
    // before either runs.
    return target && out.begin(*target) && out.commit(bytes);
}

int file_bin_open(std::string_view name, int mode) {
    OpenFile file;
    file.mode = mode;
    if (mode == kFileReadMode) {
        WholeFile whole = file_read_whole(name);
        if (whole.status != WholeFile::Read) return kNoFile;
        file.bytes = std::move(whole.bytes);
    } else if (mode == kFileWriteMode) {
        const std::optional<fs::path> target = save_path(name);
        if (!target) return kNoFile;
        file.out = std::make_unique<AtomicFile>();
        if (!file.out->begin(*target)) return kNoFile;
        // Writing starts at the first byte over the old contents; file_bin_rewrite empties them.
        std::error_code ec;
        if (fs::is_regular_file(*target, ec)) file.bytes = read_path(*target).bytes;
    } else {
        show_debug_message("file_bin_open " + quoted_input(name) + ": unknown mode " + std::to_string(mode));
        return kNoFile;
    }
    const int handle = lowest_free_handle();
    files().handles.emplace(handle, std::move(file));
    return handle;
}

void file_bin_rewrite(int handle) {
    OpenFile* file = open_file(handle, "file_bin_rewrite");
    if (!file) return;
    file->bytes.clear();
    file->pos = 0;
}

void file_bin_write_byte(int handle, Real value) {
    OpenFile* file = open_file(handle, "file_bin_write_byte");
    if (!file) return;
    if (file->mode != kFileWriteMode) {
        show_debug_message("file_bin_write_byte: file handle " + std::to_string(handle) + " is open for reading");
        return;
    }
    const char byte = static_cast<char>(low_byte(value));
    // Overwrites while inside the old contents, then appends: writing "XY" over "abcd" leaves
    // "XYcd" unless file_bin_rewrite came first.
    if (file->pos < file->bytes.size()) file->bytes[file->pos] = byte;
    else file->bytes.push_back(byte);
    ++file->pos;
}

int file_bin_read_byte(int handle) {
    OpenFile* file = open_file(handle, "file_bin_read_byte");
    // The end of the file and an unknown handle both give 0, the same as a real zero byte;
    // file_bin_size tells a caller where to stop.
    if (!file || file->pos >= file->bytes.size()) return 0;
    return static_cast<unsigned char>(file->bytes[file->pos++]);
}

std::int64_t file_bin_size(int handle) {
    const OpenFile* file = open_file(handle, "file_bin_size");
    return file ? static_cast<std::int64_t>(file->bytes.size()) : 0;
}

void file_bin_close(int handle) {
    OpenFile* file = open_file(handle, "file_bin_close");
    if (!file) return;
    // Bytes written reach the disk here and not earlier. A failed commit has already logged its
    // reason and removed the temporary file, and the handle is released either way.
    if (file->out) file->out->commit(file->bytes);
    files().handles.erase(handle);
}

DataFile data_file(const fs::path& dataDir, const fs::path& from, std::string_view name) {
    const fs::path rel{std::string(name)};
    if (name.empty() || name.find('\0') != std::string_view::npos || rel.has_root_path())
        return {DataFile::Refused, {}, "is not a name inside the data folder"};
    fs::path full = (from / rel).lexically_normal();
    std::error_code ec;
    if (!dataDir.empty()) {
        const fs::path base = fs::absolute(dataDir, ec).lexically_normal();
        full = fs::absolute(full, ec).lexically_normal();
        const fs::path inside = full.lexically_relative(base);
        if (ec || inside.empty() || *inside.begin() == "." || *inside.begin() == "..")
            return {DataFile::Refused, {}, "lies outside the data folder"};
    }
    const fs::file_status st = fs::status(full, ec);
    if (!fs::exists(st)) return {DataFile::Missing, full, "does not exist"};
    if (!fs::is_regular_file(st)) return {DataFile::Refused, {}, "is not a regular file"};
    return {DataFile::Usable, full, {}};
}

}  // namespace qm
