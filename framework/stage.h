// The Stage: the stage flow controller of a stage room. It owns the per-room stage properties,
// the stage clock, the four boundaries of the playable area, the dead player's restart, the
// streaming of objects around the view, the freeze of the world while play is stopped, and the
// act end.
//
// Its end step runs after the Player's and before the Audio's and the Camera's: it sees the
// player's final state of the frame and the view of the previous frame, and the camera then
// follows within the boundaries just eased. Its blocks run in this order every frame: clock,
// animated level graphics, death and restart, boundary easing, unloading, re-activation band,
// act end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

// The values of RestartEvent: the kind of restart, which sets how long the dead player's fall
// lasts past the threshold before the fade-out.
enum RestartEventKind { RestartPlain = 0, RestartGameOver = 1 };

// The objects re-activated at once after a freeze, in this order. The Stage itself never sleeps.
inline constexpr int FreezeExemptObjects[] = {obj::Framework, obj::Input,    obj::Interface,
                                              obj::Camera,    obj::Palette,  obj::Renderer,
                                              obj::Background, obj::Audio,   obj::Player};

class Stage : public Instance {
public:
    static constexpr int kObject = obj::Stage;
    static constexpr Real BoundaryStep = 2;       // pixels a boundary moves per frame
    static constexpr Real RestartMargin = 32;     // how far below the threshold's edge the dead fall
    static constexpr Real RestartFadeDelay = 60;  // counted frames before the fade-out, plain restart
    static constexpr Real RestartGameOverDelay = 660;  // extra frames per RestartEvent step

    Stage() : Instance(kObject) {}
    void create() override;
    void roomStart() override;
    void endStep() override;
    void drawGuiEnd() override;  // the freeze

    // End step blocks, in the order they run.
    void StageClock();
    void StageAnimatedGraphics();
    void StageDeathRestart();
    void StageBoundaries();
    void StageUnload();
    void StageActivateBand();
    void StageActEnd();

    // Per-room properties (StageSetup).
    std::string ZoneName;
    Real ActID = 0, WaterLevel = 0;
    bool WaterEnabled = false;
    int StageMusic = noone;
    // Pairs: a sprite, then the frames each of its images stays on screen. Empty: noone.
    std::optional<std::vector<Real>> AnimatedGraphics;
    Real AnimalSet = noone;
    Real NextStage = noone;
    bool SaveProgress = false, IsFinalStage = false;

    Real LeftBoundary = 0, RightBoundary = 0, TopBoundary = 0, BottomBoundary = 0;
    Real TargetLeftBoundary = 0, TargetRightBoundary = 0, TargetTopBoundary = 0, TargetBottomBoundary = 0;
    Real DeathBoundary = 0;
    Real Time = 0, TimeEnabled = 0;
    bool UpdateObjects = false;
    Real RestartTimer = 0, RestartEvent = RestartPlain, IsFinished = 0, IsPaused = 0;
    Real OscillateAngle = 0;

    // The act end has written the save slot: it saves once, not in every frame it runs.
    bool ProgressSaved = false;

private:
    void clampBoundaries();
    void unload(Instance& inst, Real left, Real right);
};

// The per-room stage properties of the calling Stage.
void StageSetup(Stage& self);

}  // namespace qm
