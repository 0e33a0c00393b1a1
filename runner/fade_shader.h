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
// 0 (all fade colour) to 256 (all picture); in whole numbers so a row of pixels goes at once.
struct FadeTable {
    bool identity = true;                // the level leaves every colour as it is
    bool white = false;                  // the fade colour: white, else black
    std::array<std::uint32_t, 3> weight{256, 256, 256};  // red, green, blue

    Pixel apply(Pixel p) const {
        const Pixel q = white ? ~p : p;  // towards white: fade the distance to white instead
        const Pixel r = ((q & 0xFFu) * weight[0] + 128u) >> 8;
        const Pixel g = (((q >> 8) & 0xFFu) * weight[1] + 128u) >> 8;
        const Pixel b = (((q >> 16) & 0xFFu) * weight[2] + 128u) >> 8;
        const Pixel out = r | (g << 8) | (b << 16);
        return (p & 0xFF000000u) | ((white ? ~out : out) & 0x00FFFFFFu);
    }
    void applyRow(Pixel* __restrict out, const Pixel* __restrict in, int n) const {
        for (int i = 0; i < n; ++i) out[i] = apply(in[i]);
    }
};

// The table for a level and selector.
FadeTable fade_table(double step, int selector);
// The table for the shader's values as they stand now.
const FadeTable& fade_shader_table();

}  // namespace qm
