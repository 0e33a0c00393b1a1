// The file services the game's scripts call: binary files by handle, and the folders behind them.
//
// Two folders: the read-only data folder that ships with the game, and the user's save folder.
// The game names files by constant relative names ("config.ini", "saveslot1.bin",
// "tiledata/anglemapOrvak.bin"). A name is looked up for reading in the save folder first, then in
// the data folder; it is written to the save folder only (created when missing). Absolute names
// and names with a ".." component are refused: they count as files that cannot be opened.
//
// Writing never damages a file: the bytes of a file opened for writing are kept in memory and
// written at close to a temporary file of that write's own, "<name>.<process>-<random>.tmp" in the
// same folder, made durable and then renamed over the file. A crash before the rename leaves the
// old file as it was (and at worst a stale temporary file); two games writing one file leave it
// whole, as the one that renamed last wrote it. A write handle that is never closed writes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runner/real.h"

namespace qm {

// Sets the two folders; called once at start-up. Closes every open handle without writing.
// Until it is called no file exists and nothing can be written.
void files_configure(std::filesystem::path dataDir, std::filesystem::path saveDir);

// The save folder when none is given: $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor
// (the home folder from $HOME, else from the user database). Empty when neither is known.
std::filesystem::path default_save_dir();

inline constexpr int kFileReadMode = 0;
inline constexpr int kFileWriteMode = 1;
inline constexpr int kNoFile = -1;

// True when the name is a regular file in the save folder or the data folder.
bool file_exists(std::string_view name);

// Opens a binary file: mode 0 reads (save folder first, then data folder), mode 1 writes to the
// save folder (starting at the file's first byte over what it held before). Returns a handle, the
// lowest free number from 1 up (never 0), or -1 when the file cannot be opened.
int file_bin_open(std::string_view name, int mode);
// Empties the file and goes back to its start.
void file_bin_rewrite(int handle);
// Writes the low 8 bits of the value with its fraction cut off toward zero (-1 writes 255, 256
// writes 0); a value that is not finite writes 0.
void file_bin_write_byte(int handle, Real value);
// The next byte, 0 .. 255. A read beyond the end of the file gives 0 and stays at the end.
int file_bin_read_byte(int handle);
// The file's length in bytes (what has been written so far, for a write handle).
std::int64_t file_bin_size(int handle);
// Closes the handle; a write handle writes its file now (see above). A file that cannot be written
// is left as it was, with a line on the debug output.
void file_bin_close(int handle);

// --- for the runner's other file formats (ini) ------------------------------------------------

// The whole file by name, looked up as for reading. Unreadable: it exists but cannot be read
// (a folder, a read error, larger than kMaxFileBytes, or a refused name), with a line on the debug
// output.
struct WholeFile {
    enum Status { Read, Missing, Unreadable };
    Status status = Missing;
    std::string bytes;
};
inline constexpr std::int64_t kMaxFileBytes = 64 * 1024 * 1024;
// Where a name is looked up for reading: the save folder, then the data folder (what the game's
// scripts get), or only one of them (for a file whose save folder copy must be checked first).
enum class FileFolders { SaveThenData, SaveOnly, DataOnly };
WholeFile file_read_whole(std::string_view name, FileFolders where = FileFolders::SaveThenData);
// Writes the whole file into the save folder through the temporary file and rename. False, with a
// line on the debug output, when it cannot be written; the old file then stays as it was.
bool file_write_whole(std::string_view name, std::string_view bytes);

// --- for the files the game data names -----------------------------------------------------------

// A file named inside the game data (a manifest's sprite, sound or room, a map's tile set, a tile
// set's picture): `name` is relative to `from`, the folder of the data file that names it. It
// follows the rule of the names the game opens: it stays inside the data folder `dataDir` (taken
// lexically, and opened as taken, so a ".." cannot climb out through a link) and it is a regular
// file, so a FIFO or a device never stalls the start-up. Absolute names are refused. With no data
// folder (empty `dataDir`) only the name's form and the file's kind are checked.
struct DataFile {
    enum Status { Usable, Missing, Refused };
    Status status = Refused;
    std::filesystem::path path;  // the file, lexically normal; set unless Refused
    std::string why;             // for Missing and Refused: words that follow the name
};
DataFile data_file(const std::filesystem::path& dataDir, const std::filesystem::path& from, std::string_view name);

}  // namespace qm
