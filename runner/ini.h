// INI text files as the game's settings use them: one file open at a time, numbers by section
// and key.
//
// Reading is forgiving, since the file is the user's to edit:
// - "[Name]" starts a section (text after the "]" is ignored); "Key=Value" lines belong to the
//   section above them, and keys above the first section to the unnamed section "". Spaces and
//   tabs round names and values are dropped; section and key names match exactly, case included.
// - A line starting with ";" or "#", or any other line (binary garbage, no "="), is kept as it was
//   and otherwise ignored. CRLF line ends, a missing last line end and a UTF-8 byte-order mark are
//   all accepted.
// - A key given twice (also in a repeated section) reads as its first occurrence, and writing
//   changes that one.
// - A value reads as the decimal number at its start ("2 ; big" reads 2); text that does not
//   start with one reads 0, and so do "inf", "nan" and numbers too large for a double.
// Writing keeps every other line of the file as it was; a new key goes after the last key of its
// section, a new section at the end.
#pragma once

#include <string_view>

#include "runner/real.h"

namespace qm {

// Opens the file (closing the one open before). A file that does not exist reads as empty.
void ini_open(std::string_view name);
// The key's number, or `fallback` when the section or the key is missing.
Real ini_read_real(std::string_view section, std::string_view key, Real fallback);
// Sets the key to the number written with six digits after the point ("1.000000").
void ini_write_real(std::string_view section, std::string_view key, Real value);
// Closes the file; when something was written, the file is written (created when missing) in one
// piece, so a crash leaves either the old file or the new one. A file that existed but could not
// be read is never written over.
void ini_close();

}  // namespace qm
