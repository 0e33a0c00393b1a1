// The Stage: the stage flow controller of a stage room. Stand-in for now: its set-up, the clock
// and the missing-player check; death, restart, freezing, boundary easing and unloading come
// with the stage flow.
#pragma once

#include <string>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Stage : public Instance {
public:
    static constexpr int kObject = obj::Stage;
    Stage() : Instance(kObject) {}
    void create() override;
    void roomStart() override;
    void endStep() override;

    // Per-room properties (StageSetup).
    std::string ZoneName;
    Real ActID = 0, WaterLevel = 0;
    bool WaterEnabled = false;
    int StageMusic = noone;
    Real AnimalSet = noone;
    Real NextStage = noone;
    bool SaveProgress = false, IsFinalStage = false;

    Real LeftBoundary = 0, RightBoundary = 0, TopBoundary = 0, BottomBoundary = 0;
    Real TargetLeftBoundary = 0, TargetRightBoundary = 0, TargetTopBoundary = 0, TargetBottomBoundary = 0;
    Real DeathBoundary = 0;
    Real Time = 0, TimeEnabled = 0;
    bool UpdateObjects = false;
    Real RestartTimer = 0, RestartEvent = 0, IsFinished = 0, IsPaused = 0;
    Real OscillateAngle = 0;
};

// The per-room stage properties of the calling Stage.
void StageSetup(Stage& self);

}  // namespace qm
