// RGBA pictures the software renderer draws into and sprites are cut from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

// A pixel in the runner's colour order: red in the lowest byte, then green, blue, alpha.
using Pixel = std::uint32_t;

constexpr Pixel make_pixel(int colour, std::uint8_t alpha = 255) {
    return (static_cast<Pixel>(colour) & 0xFFFFFFu) | (static_cast<Pixel>(alpha) << 24);
}
constexpr std::uint8_t pixel_alpha(Pixel p) { return static_cast<std::uint8_t>(p >> 24); }

struct Surface {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;  // row-major, top row first

    Surface() = default;
    Surface(int w, int h, Pixel fill = 0)
        : width(w), height(h),
          pixels(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0), fill) {}

    bool empty() const { return width <= 0 || height <= 0; }
    Pixel at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    Pixel& at(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// A rectangle of a picture's pixels.
struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
};
inline PixelRect whole(const Surface& s) { return {0, 0, s.width, s.height}; }

// How much of a row of pixels shows: none of it (every alpha 0), all of it (every alpha 255), or
// some of it.
enum class RowCover : std::uint8_t { Clear, Opaque, Mixed };

// What the drawing keeps of a picture that never changes (a sprite image, a tile), worked out at
// its first draw: the cover of each row; for the palette shader the palette slot of every pixel,
// one plane per set of palette key colours, and the picture as the palette shows it, one per
// state of the slots it uses (the few latest), so drawing it again is a copy.
struct PictureCache {
    static constexpr std::uint8_t kNoSlot = 0xFF;
    static constexpr std::size_t kMappedKept = 4;
    struct Plane {
        int keySet = -1;
        std::vector<std::uint8_t> slots;  // one a pixel, row-major; kNoSlot for none
        std::uint64_t used = 0;           // bit s: some pixel is in slot s
    };
    struct Mapped {
        int keySet = -1;
        std::array<Pixel, 64> state{};  // the colour of each used slot; 0 for the others
        // The last two bindings it was found for (the primary and secondary palettes may
        // take turns).
        std::array<std::uint64_t, 2> generations{};
        Surface pixels;
    };
    mutable std::vector<RowCover> covers;  // by row; empty until the first draw
    mutable std::vector<Plane> planes;
    // Least recently used first; an entry stays where it is in memory while others come and go.
    mutable std::vector<std::unique_ptr<Mapped>> mapped;

    PictureCache() = default;
    // A copy of the picture works its own out again.
    PictureCache(const PictureCache&) {}
    PictureCache& operator=(const PictureCache&) {
        covers.clear();
        planes.clear();
        mapped.clear();
        return *this;
    }
    PictureCache(PictureCache&&) = default;
    PictureCache& operator=(PictureCache&&) = default;
};

}  // namespace qm
