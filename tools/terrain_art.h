// Terrain art: the stage's ground painted over a solid mask, in the stage palette's key colours.
//
// The mask covers a region laid on the 16 px tile grid (its origin on a tile corner), with the
// ground around it modelled far enough that the surface is known near every edge. Each solid
// pixel is painted by how deep it lies under the surface (its distance to the nearest air) and by
// its place in the tile (its tile-local coordinates, which repeat every 16 px): so the surface
// band follows any slope, arc, wall or ceiling, and the material's texture runs on unbroken from
// one tile into the next whatever their shapes.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::terrain {

inline constexpr int kTile = 16;

enum class Material { Earth, Plank, Stone };

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Mask {
    int width = 0, height = 0;
    std::vector<std::uint8_t> solid;  // row by row, top first
    Mask(int w, int h) : width(w), height(h), solid(static_cast<std::size_t>(w * h), 0) {}
    bool at(int x, int y) const { return solid[static_cast<std::size_t>(y * width + x)] != 0; }
    void set(int x, int y, bool s) { solid[static_cast<std::size_t>(y * width + x)] = s ? 1 : 0; }
};

// How deep every solid pixel of a mask lies: worked out once, painted in any material.
struct Survey {
    struct Depth {
        int layer = 0;      // 1 touching air, one more a pixel deeper; 0 deeper than any band
        int layerUnder = 0; // the same counting only air above or level (the top of a platform)
        // The surface's normal (pointing into the air) where the nearest air is: y down.
        double normalX = 0, normalY = -1;
    };
    Mask mask;
    std::vector<Depth> depth;
    explicit Survey(Mask m);
};

// The surveyed pixels painted in `material`, row by row; air stays clear. Pixels deeper than the
// deepest band are the plain texture of the material (a mask with no air at all is texture
// throughout).
std::vector<Rgba> paint(const Survey& survey, Material material);

// The inside of a gap that drops the player out of the room, drawn in front of the backdrop so
// that it reads as a fall and not as more ground: a chasm, its far wall's rim level with the
// ground beside it and falling away into the dark, or a bog hole brimming with peat-black water.
enum class Hollow { Chasm, Bog };
// The tile rows of a hollow's picture from its top down; every row below the last is the last.
inline constexpr int kHollowRows = 3;
// The tile `row` rows down a hollow, kTile x kTile pixels row by row, every one opaque.
std::vector<Rgba> hollow(Hollow kind, int row);

}  // namespace qm::terrain
