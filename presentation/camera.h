// The Camera: which part of the room is shown. Its end step runs after the Player's and the
// Stage's: it follows its target through a horizontal dead zone and a vertical focus line or
// window, each with a per-frame cap, adds the speed lead, the look offset and the shake, keeps
// the view inside the stage boundaries and moves view 0 there. ViewX and ViewY, the top-left
// corner of the visible area, are what everything else reads to know where the screen is.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Player;

class Camera : public Instance {
public:
    static constexpr int kObject = obj::Camera;

    static constexpr Real SlowShiftY = 6;     // vertical cap for a grounded player below FastScrollGsp
    static constexpr Real FastScrollGsp = 8;  // abs(Gsp) from which the grounded cap is MaxShiftY
    static constexpr Real LeadLimit = 64;     // largest abs(ExtendedOffset)
    static constexpr Real LeadStep = 2;       // floor(LeadLimit / 32)
    static constexpr Real LeadMinGsp = 6;     // abs(Gsp) from which the lead grows
    static constexpr Real LookDownLimit = 88;
    static constexpr Real LookUpLimit = -104;
    static constexpr Real LookStep = 2;

    Camera() : Instance(kObject) {}
    void create() override;
    void endStep() override;

    // End step, in this order.
    bool CameraFollowing() const;  // Enabled and the target there
    void CameraTarget();
    void CameraScrollX();
    void CameraScrollY();
    void CameraApply();
    void CameraShake();
    void CameraPlayerExtras();
    void CameraView();

    Real Target = obj::Player;  // the Player object, or an instance id
    bool Enabled = true;
    Real MaxShiftX = 16, MaxShiftY = 16;
    Real TargetX = 0, TargetY = 0;
    Real PosX = 0, PosY = 0;
    Real ViewX = 0, ViewY = 0;
    Real ShiftX = 0, ShiftY = 0;
    Real ScrollDelay = 0;
    Real OverviewDelay = 0;
    Real ExtendedOffset = 0;
    Real OverviewOffset = 0;
    Real ShakeTime = 0;
    Real ShakeX = 0, ShakeY = 0;

private:
    bool targetIsPlayer() const { return Target == obj::Player; }
    void speedLead(const Player& player);
    void lookOffset(const Player& player);
};

}  // namespace qm
