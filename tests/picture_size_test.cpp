// A PNG's size is read from its header and bounded before its pixels are made room for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runner/game_data.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

// A PNG's signature and its IHDR chunk for a w x h picture of 8-bit RGBA, and no pixels: all a
// reader needs to learn the size it claims.
std::string png_header(std::uint32_t w, std::uint32_t h) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    const auto word = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift & 0xFF);
    };
    word(13);
    bytes += "IHDR";
    word(w);
    word(h);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, not interlaced
    word(0);  // the CRC
    return bytes;
}

TEST(PictureSize, AHeaderClaimingMorePixelsThanAPictureMayHaveIsRefusedNamingTheFile) {
    const struct {
        std::uint32_t w, h;
        const char* reason;
    } cases[] = {
        {16384, 16384, "is 16384 x 16384 px, more than the 16777216 px a picture may have"},
        // 4097 x 4096 = 16781312, over 2^24 = 16777216.
        {4097, 4096, "is 4097 x 4096 px, more than the 16777216 px"},
        // 4096 x 4096 is allowed: the size passes, and the missing pixels are what is refused.
        {4096, 4096, "cannot be read as a PNG picture"},
    };
    testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const auto file = folder / "picture.png";
        testing::write_file(file, png_header(c.w, c.h));
        try {
            load_png(file);
            ADD_FAILURE() << "the picture was read";
        } catch (const DataError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

// A chunk claiming 2^30 bytes in a file of 41: refused before the decoder makes room for it.
TEST(PictureSize, AChunkLongerThanTheFileIsRefusedNamingTheFile) {
    testing::TempFolder folder;
    const auto file = folder / "picture.png";
    // The header is bytes 0 .. 32 (8 of signature, 25 of IHDR); the next chunk starts at byte 33.
    testing::write_file(file, png_header(16, 16) + std::string("\x40\0\0\0IDAT\x78\x5e", 10));
    try {
        load_png(file);
        ADD_FAILURE() << "the picture was read";
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()), file.string() + ": has a chunk of 1073741824 bytes at byte 33, beyond the end of the file");
    }
}

// The decoder reads other kinds of picture too: a BMP's first bytes, or text, are not handed to it.
TEST(PictureSize, AFileThatIsNoPngIsRefusedNamingTheFile) {
    testing::TempFolder folder;
    for (const std::string& bytes : {std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0", 14), std::string("\x89PNG")}) {
        const auto file = folder / "picture.png";
        testing::write_file(file, bytes);
        try {
            load_png(file);
            ADD_FAILURE() << "the picture was read";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()), file.string() + ": is not a PNG picture");
        }
    }
}

}  // namespace
}  // namespace qm
