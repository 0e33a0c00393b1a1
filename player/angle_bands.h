// The bands of surface angle the player's steps test. Each bound is where the game has it: the
// bands are not symmetric about the quarters, and the bounds are the literal numbers, not the
// nearest tile angles (46.41, not 46.40625).
#pragma once

#include "runner/real.h"

namespace qm {

// Both bounds included.
struct AngleBand {
    Real from, to;
    constexpr bool holds(Real angle) const { return angle >= from && angle <= to; }
};

// Ceiling angles: no slope factor there, walking or rolling.
inline constexpr AngleBand kCeilingBand{136.41, 225};
// Too steep to stand on below the slip speed: the classic release.
inline constexpr AngleBand kDropOffBand{46.41, 315};
// The alternative slope rule: slid down within the first band, dropped off within the second.
inline constexpr AngleBand kTamzelSlipBand{35.16, 326.25};
inline constexpr AngleBand kTamzelDropOffBand{68.91, 292.5};
// Steep enough for the drawing to take the surface's angle: smooth turns aim at it, and a landing
// copies it.
inline constexpr AngleBand kSmoothTurnBand{35.16, 324.84};

}  // namespace qm
