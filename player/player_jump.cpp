// Jumping off the surface, the air phase (jump cut, turning upright, speed caps, air control,
// drag) and what a landing resets.
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "collision/tile_pairs.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "player/angle_bands.h"
#include "player/player.h"

namespace qm {

namespace {
constexpr Real kCeilingClearance = 6;
constexpr Real kUprightTurn = 2.8125;
// Not 16: a rising player that did not jump is held just below it.
constexpr Real kRiseCap = -15.75;
constexpr Real kLongFallSpeed = 10.5;
constexpr Real kDragBand = -4;
constexpr Real kDragStep = 0.125;
constexpr Real kDragDivisor = 256;
constexpr Real kHalfTurn = 180, kFullTurn = 360;

// Landing on ground this steep (both bounds left out) ends a long fall safely.
bool lands_steep(Real angle) { return angle > 60 && angle < 300; }

// The room above the player, looking away from the surface it stands on; a ceiling walker always
// has room.
Real jump_clearance(const Player& p) {
    switch (to_int(p.CollisionMode[0])) {
        case Floor:
            return tile_find_2v(p.PosX - p.RadiusX, p.PosY - p.RadiusY, p.PosX + p.RadiusX, p.PosY - p.RadiusY,
                                false, noone, p.Layer).distance;
        case RightWall:
            return tile_find_2h(p.PosX - p.RadiusY, p.PosY - p.RadiusX, p.PosX - p.RadiusY, p.PosY + p.RadiusX,
                                false, noone, p.Layer).distance;
        case LeftWall:
            return tile_find_2h(p.PosX + p.RadiusY, p.PosY - p.RadiusX, p.PosX + p.RadiusY, p.PosY + p.RadiusX,
                                true, noone, p.Layer).distance;
        default:
            return SensorReach;
    }
}
}  // namespace

bool Player::PlayerJumpStart() {
    if (!player_input().ABCPress) return false;
    if (jump_clearance(*this) < kCeilingClearance) return false;

    // Along the surface normal, on top of the current speeds.
    Xsp += Jump * dsin(Angle);
    Ysp += Jump * dcos(Angle);
    Pushing = false;
    Grounded = false;
    OnObject = 0;
    StickToConvex = false;
    Jumping = true;
    Animation = AnimRoll;
    RadiusX = DefaultRadiusX;
    RadiusY = DefaultRadiusY;
    if (!Spinning) {
        PosY += DefaultRadiusY - SmallRadiusY;
        RadiusX = SmallRadiusX;
        RadiusY = SmallRadiusY;
        Spinning = true;
    } else {
        // Out of a roll the ball keeps the standing box unless FixRollJump.
        if (!global.RolljumpControl) AirLock = true;
        if (global.FixRollJump) {
            RadiusX = SmallRadiusX;
            RadiusY = SmallRadiusY;
        }
    }
    audio_sfx_play(sounds::JumpSound, false);
    return Jumping;
}

void Player::PlayerJump() {
    if (Jumping && !player_input().ABC && Ysp < JumpMin) Ysp = JumpMin;
}

void Player::PlayerMovementAir() {
    Angle = Angle < kHalfTurn ? max(Angle - kUprightTurn, 0) : min(Angle + kUprightTurn, kFullTurn);
    if (Ysp < kRiseCap && !Jumping) Ysp = kRiseCap;
    if (Ysp >= kLongFallSpeed) IsFalling = true;

    if (!AirLock) {
        const Input& in = player_input();
        // One direction after the other: both apply when both are held.
        if (in.Left) {
            if (Xsp > 0) {
                Xsp -= AirAcc;
            } else if (global.AirSpeedcap || Xsp > -TopAcc) {
                Xsp -= AirAcc;
                if (Xsp <= -TopAcc) Xsp = -TopAcc;
            }
            Facing = -1;
        }
        if (in.Right) {
            if (Xsp < 0) {
                Xsp += AirAcc;
            } else if (global.AirSpeedcap || Xsp < TopAcc) {
                Xsp += AirAcc;
                if (Xsp >= TopAcc) Xsp = TopAcc;
            }
            Facing = 1;
        }
    }

    // floor() of a negative speed takes one step more: the drag is not symmetric.
    if (Ysp < 0 && Ysp > kDragBand && !Hurt) Xsp -= floor(Xsp / kDragStep) / kDragDivisor;
}

void Player::PlayerResetOnFloor() {
    if (!Grounded) return;
    if (lands_steep(Angle)) {
        IsFalling = false;
    } else if (IsFalling) {
        player_damage(false, false, true);
        return;
    }
    if (!truthy(OnObject) && Animation != AnimIdle) Animation = AnimWalk;
    if (Hurt) {
        Hurt = false;
        Gsp = 0;
    }
    Spinning = false;
    Jumping = false;
    AirLock = false;
    Pushing = false;
    if (global.SmoothRotation && kSmoothTurnBand.holds(Angle)) VisualAngle = Angle;
    Grv = kGravity;
    // Back to the standing box with its bottom in place.
    PosY -= DefaultRadiusY - RadiusY;
    RadiusX = DefaultRadiusX;
    RadiusY = DefaultRadiusY;
}

}  // namespace qm
