// The sinking platform (im_exhausted_as_it_is): stood on from above, passed through from the
// sides and from below; it sinks up to 4 px under the player and rises back when left.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class SinkingPlatform : public Instance {
public:
    static constexpr int kObject = obj::SinkingPlatform;
    static constexpr int PlatformSprite = 60;
    SinkingPlatform() : Instance(kObject) { sprite_index = PlatformSprite; }

    void create() override;
    void step() override;

    Real OriginX = 0, OriginY = 0;
    Real Weight = 0;  // how far it has sunk, 0 to 4 px
};

}  // namespace qm
