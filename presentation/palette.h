// The Palette: colour cycling and the screen fade.
// Stand-in until the presentation is built: the fade is always clear.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Palette : public Instance {
public:
    static constexpr int kObject = obj::Palette;
    static constexpr int FadeRange = 756;
    Palette() : Instance(kObject) {}

    Real FadeValue = FadeRange;
};

}  // namespace qm
