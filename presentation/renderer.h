// The Renderer: the world and overlay surfaces and the animation switch.
// Stand-in until the presentation is built: it holds the surface ids and the switch.
#pragma once

#include <map>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

// The key of the shared animation clock in AnimationTime; a sprite's own clock has its index.
inline constexpr int SharedClockKey = -1;

class Renderer : public Instance {
public:
    static constexpr int kObject = obj::Renderer;
    Renderer() : Instance(kObject) {}

    int SurfaceLow = -1, SurfaceHigh = -1;
    bool UpdateAnimations = false;
    std::map<int, Real> AnimationTime{{SharedClockKey, 0}};
};

}  // namespace qm
