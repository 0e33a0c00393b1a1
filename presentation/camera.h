// The Camera: the view that follows its target within the stage boundaries.
// Stand-in until the presentation is built: it centres the view on the player inside the room.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Camera : public Instance {
public:
    static constexpr int kObject = obj::Camera;
    Camera() : Instance(kObject) {}
    void create() override;
    void endStep() override;

    Real ViewX = 0, ViewY = 0;
    Real PosX = 0, PosY = 0;
    bool Enabled = true;
    Real Target = obj::Player;
};

}  // namespace qm
