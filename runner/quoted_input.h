// Bytes that came from a file (a word of an input script, a name in the data), made safe to repeat
// in a message: a damaged or hostile file must not reach the terminal with escape codes, cut a
// message short with a NUL, or turn one message into megabytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// At most this many characters of the input are shown between the quotes.
inline constexpr std::size_t kQuotedInputChars = 60;

// The bytes in double quotes: printable ASCII as it is, a backslash or a double quote behind a
// backslash, every other byte as \xNN (an escape counts its four characters). What does not fit
// in kQuotedInputChars is left out and marked with "…" before the closing quote.
std::string quoted_input(std::string_view bytes);

}  // namespace qm
