// The boss arena trigger (_123456789_123456789__), at the arena's centre: when the player first
// enters its screen-sized box it fades the stage music out, locks the stage boundaries round the
// arena and takes the camera, which wakes the boss.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class BossArenaTrigger : public Instance {
public:
    static constexpr int kObject = obj::BossArenaTrigger;
    BossArenaTrigger() : Instance(kObject) {}

    void create() override;
    void step() override;
};

}  // namespace qm
