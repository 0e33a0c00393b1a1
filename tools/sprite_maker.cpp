// Makes one of the game's pictures from its readable source:
//   sprite_maker SOURCE OUT.png
// SOURCE is a .sprite, .font or .picture file (see sprite_source.h). A fault in the source
// stops the build with the source's file and line.
#include <cstdio>
#include <exception>
#include <vector>

#include <stb_image_write.h>

#include "tools/sprite_source.h"

namespace {

bool write_png(const char* path, const qm::Surface& s) {
    std::vector<unsigned char> bytes;
    bytes.reserve(s.pixels.size() * 4);
    for (qm::Pixel p : s.pixels)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(p >> shift));
    // Flat-coloured pixel art packs smaller unfiltered, and the game decodes it three times faster.
    stbi_write_force_png_filter = 0;
    return stbi_write_png(path, s.width, s.height, 4, bytes.data(), s.width * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sprite_maker SOURCE OUT.png\n");
        return 2;
    }
    try {
        const qm::Surface picture = qm::sprites::make_from_source(argv[1]);
        if (!write_png(argv[2], picture)) {
            std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
