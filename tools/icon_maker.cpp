// The desktop icon: a sprite's picture, enlarged by the largest whole factor that fits a square
// of SIZE pixels (so its pixel art stays sharp) and centred on a clear background.
//   icon_maker <sprite.png> <icon.png> <size>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_maker <sprite.png> <icon.png> <size>\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 4);
    if (!px) {
        std::fprintf(stderr, "%s: cannot be read as a PNG picture (%s)\n", argv[1], stbi_failure_reason());
        return 1;
    }
    const int scale = size / (w > h ? w : h);
    if (size < 1 || scale < 1) {
        std::fprintf(stderr, "%s: %d x %d px does not fit an icon of %d px\n", argv[1], w, h, size);
        stbi_image_free(px);
        return 1;
    }
    std::vector<unsigned char> icon(static_cast<std::size_t>(size) * size * 4, 0);
    const int left = (size - w * scale) / 2, top = (size - h * scale) / 2;
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x)
            for (int c = 0; c < 4; ++c)
                icon[(static_cast<std::size_t>(top + y) * size + left + x) * 4 + c] =
                    px[(static_cast<std::size_t>(y / scale) * w + x / scale) * 4 + c];
    stbi_image_free(px);
    if (!stbi_write_png(argv[2], size, size, 4, icon.data(), size * 4)) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
