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

struct FadeTable {
    bool identity = true;  // the level leaves every colour as it is
    std::array<std::array<std::uint8_t, 256>, 3> channel{};  // red, green, blue

    Pixel apply(Pixel p) const {
        return (p & 0xFF000000u) | channel[0][p & 0xFFu] | (static_cast<Pixel>(channel[1][(p >> 8) & 0xFFu]) << 8) |
               (static_cast<Pixel>(channel[2][(p >> 16) & 0xFFu]) << 16);
    }
};

// The table for a level and selector.
FadeTable fade_table(double step, int selector);
// The table for the shader's values as they stand now.
const FadeTable& fade_shader_table();

}  // namespace qm
