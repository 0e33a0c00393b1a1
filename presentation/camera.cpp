#include "presentation/camera.h"

#include "collision/instance_services.h"
#include "framework/framework.h"
#include "framework/globals.h"
#include "framework/stage.h"
#include "player/player.h"
#include "runner/runner.h"

namespace qm {

namespace {

// The dead zone and the windows, from the size of the visible area.
Real scroll_window_x_left() { return global.Width / 2 - 16; }
Real scroll_window_x_right() { return global.Width / 2; }
Real focus_line_y() { return global.Height / 2 - 16; }
Real scroll_window_y_top() { return global.Height / 2 - 48; }
Real scroll_window_y_bottom() { return global.Height / 2 + 16; }

// How far a position beyond a window's edge pulls the view, at most `cap` a frame.
Real window_shift(Real target, Real low, Real high, Real cap) {
    if (target <= low) return clamp(target - low, -cap, 0);
    if (target >= high) return clamp(target - high, 0, cap);
    return 0;
}

}  // namespace

void Camera::create() {
    Target = obj::Player;
    Enabled = true;
    MaxShiftX = 16;
    MaxShiftY = 16;
    TargetX = TargetY = 0;
    PosX = PosY = 0;
    ViewX = ViewY = 0;
    ShiftX = ShiftY = 0;
    ScrollDelay = 0;
    OverviewDelay = 0;
    ExtendedOffset = 0;
    OverviewOffset = 0;
    ShakeTime = 0;
    ShakeX = ShakeY = 0;
    application_set_size(global.Width, global.Height);
}

void Camera::endStep() {
    const bool following = CameraFollowing();
    if (following) {
        CameraTarget();
        CameraScrollX();
        CameraScrollY();
        CameraApply();
    }
    CameraShake();
    if (following && targetIsPlayer()) CameraPlayerExtras();
    CameraView();
}

bool Camera::CameraFollowing() const { return Enabled && rt().instance_exists(Target); }

// Where the target is on a screen whose corner is at PosX, PosY. A rolling player is shorter:
// the view settles by the difference higher, so the ground stays where it was.
void Camera::CameraTarget() {
    if (targetIsPlayer()) {
        const Player& p = the<Player>();
        const Real offset = p.Spinning ? p.DefaultRadiusY - p.RadiusY : Real(0);
        TargetX = floor(p.PosX) - PosX;
        TargetY = floor(p.PosY) - PosY - offset;
    } else {
        const Instance& t = *instance_named(Target);
        TargetX = t.x - PosX;
        TargetY = t.y - PosY;
    }
}

void Camera::CameraScrollX() { ShiftX = window_shift(TargetX, scroll_window_x_left(), scroll_window_x_right(), MaxShiftX); }

// A grounded player is held on the focus line, with no dead zone; anything else moves freely
// inside the vertical window.
void Camera::CameraScrollY() {
    if (targetIsPlayer()) {
        const Player& p = the<Player>();
        if (p.Grounded) {
            const Real cap = abs(p.Gsp) >= FastScrollGsp ? MaxShiftY : SlowShiftY;
            ShiftY = clamp(TargetY - focus_line_y(), -cap, cap);
            return;
        }
    }
    ShiftY = window_shift(TargetY, scroll_window_y_top(), scroll_window_y_bottom(), MaxShiftY);
}

// A scroll delay holds horizontal following only.
void Camera::CameraApply() {
    if (truthy(ScrollDelay)) ScrollDelay -= 1;
    else PosX += ShiftX;
    PosY += ShiftY;
}

// Horizontally a fraction of a pixel, vertically up to a pixel, both growing with the time left.
void Camera::CameraShake() {
    if (!truthy(ShakeTime)) {
        ShakeX = ShakeY = 0;
        return;
    }
    const Real strength = 1 + ShakeTime / 6;
    const Real signX = choose(Real(-1), Real(1));
    ShakeX = irandom_range(8, 15) * signX * strength / 128;
    const Real signY = choose(Real(-1), Real(1));
    ShakeY = irandom_range(128, 255) * signY * strength / 255;
    ShakeTime -= 1;
}

void Camera::CameraPlayerExtras() {
    const Player& p = the<Player>();
    if (global.BrindoCamera) speedLead(p);
    lookOffset(p);
}

// Fast enough, the view leads in the direction of travel; slower, the lead winds back to 0.
void Camera::speedLead(const Player& p) {
    const Real dir = p.Gsp != 0 ? sign(p.Gsp) : p.Facing;
    if (abs(p.Gsp) >= LeadMinGsp) {
        if (!truthy(ScrollDelay) && ExtendedOffset != LeadLimit * dir) ExtendedOffset += LeadStep * dir;
    } else {
        ExtendedOffset -= sign(ExtendedOffset) * LeadStep;
    }
}

// Crouching or looking up moves the view once a delay set by a caller is spent; otherwise the
// offset returns toward 0.
void Camera::lookOffset(const Player& p) {
    const bool down = p.Animation == AnimCrouch;
    const bool up = p.Animation == AnimLookUp;
    if ((down || up) && truthy(OverviewDelay)) OverviewDelay -= 1;
    if ((down || up) && !truthy(OverviewDelay)) {
        if (down && OverviewOffset < LookDownLimit) OverviewOffset += LookStep;
        if (up && OverviewOffset > LookUpLimit) OverviewOffset -= LookStep;
    } else if (OverviewOffset != 0) {
        OverviewOffset -= sign(OverviewOffset) * LookStep;
    }
}

// Inside the stage boundaries (the lower edge wins when the area is smaller than the view), then
// shaken; view 0 has the ScreenBuffer margin on its left.
void Camera::CameraView() {
    if (const Stage* s = find<Stage>()) {
        ViewX = clamp(PosX + ExtendedOffset, s->LeftBoundary, s->RightBoundary - global.Width);
        ViewY = clamp(PosY + OverviewOffset, s->TopBoundary, s->BottomBoundary - global.Height);
    } else {
        ViewX = PosX;
        ViewY = PosY;
    }
    ViewX += ShakeX;
    ViewY += ShakeY;
    Runner& r = rt();
    r.view_camera.x = (ViewX - global.ScreenBuffer).value();
    r.view_camera.y = ViewY.value();
}

}  // namespace qm
