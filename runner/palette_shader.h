// The PaletteShader as the drawing code runs it: per drawn texel, the palette lookup by colour
// slot and row; while the strip mode is on, the parallax shift of background strips.
//
// Palette texture layout: one texel row per colour slot and one texel column per row (version);
// column 0 holds the slot's key colour. For slot s at row r the shader reads the texel at
// u = "u_UVs".x + r * "u_texSize".x, v = "u_UVs".y + s * "u_texSize".y; a slot whose v is not above
// the image's bottom v ("u_UVs".z) is not in the palette. A texel whose red, green and blue are a
// slot's key is drawn in the slot's colour with its own alpha; any other texel, and a slot whose
// row falls outside the texture, is drawn as it is. Screen rows whose centre lies above
// "u_bound" use the primary palette ("Fst"), the others the secondary ("Snd"); a palette whose
// sampler has no texture leaves the colours as they are.
//
// Strip mode ("u_parallaxActive" 1): each target row of a strip shows its own texels shifted by
// the row's horizontal offset and wrapped at "u_width" on a page "u_mapSize" texels wide. The
// offset is "u_offset".x times the row's factor; the factor is 1, or on a line-parallax strip
// ("u_ilHeight" above 0) the group's factor over the strip's: group k = floor(row in the strip
// / "u_ilHeight") has 1 + k * "u_ilStep" when the factor rises down the strip ("u_height" 0), and
// 1 - (N - 1 - k) * "u_ilStep" with N = round("u_height" / "u_ilHeight") groups when it falls.
// The row in the strip is (room y - "u_pos".y) / "u_scaleY". The shift is less "u_offset".y (the
// view's margin), so the first visible column shows the strip's column floor(offset + 0.5).
#pragma once

#include <array>
#include <cstdint>

#include "runner/surface.h"

namespace qm {

inline constexpr int kPaletteSlots = 64;

// What one palette gives the shader: the slots' colours at their rows.
struct PaletteBinding {
    bool bound = false;  // its sampler has a texture
    int keySet = -1;     // the palette's key colours, as a key set
    std::array<Pixel, kPaletteSlots> colour{};  // red, green and blue at the slot's row
    std::array<bool, kPaletteSlots> mapped{};   // the slot has a colour at its row
    std::uint64_t generation = 0;  // new each time the binding is worked out again
};

struct ParallaxParams {
    bool active = false;
    double posX = 0, posY = 0;
    double width = 0, mapSize = 0;
    double offsetX = 0, offsetY = 0;
    double lineHeight = 0, lineStep = 0, scaleY = 1, height = 0;

    // The factor of the strip's offset for the row at room y.
    double rowFactor(double roomY) const;
};

struct PaletteShaderState {
    double bound = 1e9;  // rows above it use the primary palette
    PaletteBinding primary, secondary;
    ParallaxParams parallax;
};

// The shader's values as they stand now. Each part is worked out again only when one of its own
// uniforms changed: a strip's parallax values leave the palettes as they are.
const PaletteShaderState& palette_shader_state();

// The slot of every pixel of a picture under a key set: from the picture's cache, or into
// `scratch` for a picture that keeps none. Null for a key set of no keys.
const std::uint8_t* slot_plane(const Surface& picture, const PictureCache* cache, int keySet,
                               std::vector<std::uint8_t>& scratch);
// A part of a picture (all of it, or one tile of a tile set) as a bound palette shows it, kept
// in the part's cache for the state of the slots it uses.
const Surface& palette_picture(const Surface& picture, const PixelRect& part, const PictureCache& cache,
                               const PaletteBinding& binding);

// The slot whose key colour a pixel has under a key set, or PictureCache::kNoSlot.
std::uint8_t key_slot(int keySet, Pixel p);

}  // namespace qm
