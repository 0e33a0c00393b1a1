// The start-up screen: shows the start-up picture for 16 steps, then goes to the first stage.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class StartupScreen : public Instance {
public:
    static constexpr int kObject = obj::StartupScreen;
    static constexpr int kStartupSprite = 43;
    StartupScreen() : Instance(kObject) {}
    void create() override;
    void step() override;

    Real RoomTimer = 0;
};

}  // namespace qm
