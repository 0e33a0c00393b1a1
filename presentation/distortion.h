// Wave distortion: the wave filter effect on chosen layers, in up to two bands per slot (the
// foreground slot on room layers, the background slot on the Background's layer). In "Stage"
// mode the bands meet at the stage's water line; in "Screen" mode only the upper band exists.
// No stage of this game sets a slot up: both stay idle and the per-frame step passes them over.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runner/real.h"

namespace qm {

class Renderer;

// A room layer, by name or by id.
using LayerRef = std::variant<std::string, int>;
// [y where the upper band starts, y where the lower band ends]; noone means the screen's edge.
using DistortionRange = std::array<Real, 2>;

// Sets up the foreground slot on the layers (none when fxLayers is not an array). Run as the
// Renderer. A failure is written to the debug output and leaves the slot off.
void distortion_set(Renderer& self, int upperWave, int lowerWave, Real waveSpeed,
                    const std::optional<std::vector<LayerRef>>& fxLayers,
                    const std::optional<DistortionRange>& waveRange);
// Sets up the background slot on the Background's layer.
void distortion_set_bg(Renderer& self, int upperWave, int lowerWave, Real waveSpeed,
                       const std::optional<DistortionRange>& waveRange);
// The per-game distortion hook: this game sets nothing up.
void DistortionSetup();

// The per-frame step (the Renderer's pre-draw): the waves' phases and the bands' bounds.
void distortion_step(Renderer& self);

}  // namespace qm
