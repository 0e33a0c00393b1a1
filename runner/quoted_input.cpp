/*
 * Builds the quoted text byte by byte, each shown as itself or as an escape, up to the character
 * limit.
 */
#include "runner/quoted_input.h"

namespace qm {

namespace {

constexpr std::string_view kLeftOut = "…";

// How one byte is shown.
std::string shown(unsigned char byte) {
    if (byte == '\\' || byte == '"') return {'\\', static_cast<char>(byte)};
    if (byte >= 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
    constexpr char kHex[] = "0123456789abcdef";
    return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace

std::string quoted_input(std::string_view bytes) {
    std::string text = "\"";
    std::size_t chars = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::string one = shown(static_cast<unsigned char>(bytes[i]));
        // An escape goes in whole or not at all: with 58 characters used, a four-character \x1b
        // would make 62, so the loop stops there.
        if (chars + one.size() > kQuotedInputChars) {
            text += kLeftOut;
            break;
        }
        text += one;
        chars += one.size();
    }
    return text + "\"";
}

}  // namespace qm
