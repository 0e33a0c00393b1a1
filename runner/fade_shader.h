// The FadeShader as the drawing code runs it: the picture between itself and the fade colour.
//
// "u_step" is the level: 756 leaves the picture as it is, 0 replaces it by the fade colour
// ("u_colour" 2: 252 and 0). The fade colour selector "u_colour": 0 black, 1 white, 2 black in
// one even step; any other selector fades to black. Selectors 0 and 1 fade in three stages of 252
// levels: from the top, red goes first, then green, then blue, so a fade-out darkens through
// deep blue and a fade-in brightens from it. "u_mode", the fade's direction, changes nothing: the
// level alone decides the picture, whichever way it moves.
#pragma once

#include <array>
#include <cstdint>

#include "runner/surface.h"

namespace qm {

// A channel c becomes target + ((c - target) x weight + 128) / 256, rounded down, with the weight
// 0 (all fade colour) to 256 (all picture). A channel times its weight fits 16 bits, so a row
// goes eight channels at a time.
struct FadeTable {
    bool identity = true;                // the level leaves every colour as it is
    bool white = false;                  // the fade colour: white, else black
    // Red, green, blue and alpha; alpha's is always 256 (kept as a value, not a constant, so the
    // row loop treats the four channels alike).
    std::array<std::uint16_t, 4> weight{256, 256, 256, 256};

    Pixel apply(Pixel p) const {
        return fade(p, 0, weight[0]) | fade(p, 8, weight[1]) | fade(p, 16, weight[2]) | (p & 0xFF000000u);
    }
    // A row at once, a byte at a time in 16-bit lanes (alpha by the weight 256, which keeps it).
    void applyRow(Pixel* __restrict out, const Pixel* __restrict in, int n) const;

private:
    // The channel at `shift`, faded, in its place. Towards white the distance to white is faded
    // instead: the channel flipped before and after.
    Pixel fade(Pixel p, int shift, std::uint16_t w) const {
        const Pixel flip = white ? 0xFFu : 0u;
        const Pixel c = ((p >> shift) & 0xFFu) ^ flip;
        return ((((c * w + 128u) >> 8) ^ flip) & 0xFFu) << shift;
    }
};

// The table for a level and selector.
FadeTable fade_table(double step, int selector);
// The table for the shader's values as they stand now.
const FadeTable& fade_shader_table();

}  // namespace qm
