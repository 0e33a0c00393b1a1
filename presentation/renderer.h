// The Renderer: the world and overlay surfaces and the animation switch.
// Stand-in until the presentation is built: it holds the surface ids and the switch.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Renderer : public Instance {
public:
    static constexpr int kObject = obj::Renderer;
    Renderer() : Instance(kObject) {}

    int SurfaceLow = -1, SurfaceHigh = -1;
    bool UpdateAnimations = false;
};

}  // namespace qm
