// Walking and running: the slope factor, the held directions, friction, the speeds along the
// surface and the release from slopes too steep for the speed.
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "collision/tile_pairs.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "player/player.h"
#include "presentation/sprite_animation.h"

namespace qm {

namespace {
constexpr Real kSlopeFactor = 0.125;
// At rest the alternative slope rule only slides on slopes steeper than this factor.
constexpr Real kRestSlideFactor = 0.05078125;
constexpr Real kReverseSnap = 0.5;
constexpr Real kSkidSpeed = 4;
constexpr Real kSlipSpeed = 2.5;
constexpr Real kTamzelSlipPush = 0.5;
constexpr Real kGroundLockFrames = 30;
// A pushing player is stopped at every touch and creeps less than a pixel before the next: moving a
// pixel a frame or more, nothing holds it back.
constexpr Real kPushCreepSpeed = 1;

// The bands are not symmetric on purpose: each bound is where the game has it.
bool in_band(Real angle, Real from, Real to) { return angle >= from && angle <= to; }
bool on_ceiling(Real angle) { return in_band(angle, 136.41, 225); }
bool on_floor(Real angle) { return angle <= 45 || angle >= 316.41; }

// A player letting go of a wall turns upright: near the wall's foot that puts its feet into the
// floor below, deeper than a landing reaches, and it would fall into the rock. It is lifted out
// onto the floor's surface, and lands there.
void turn_upright_off_the_wall(Player& p) {
    const int mode = to_int(p.CollisionMode[0]);
    if (mode != RightWall && mode != LeftWall) return;
    const Real RX = p.RadiusX, feet = p.PosY + p.RadiusY;
    const Real d = tile_find_2v(p.PosX - RX, feet, p.PosX + RX, feet, true, noone, p.Layer).distance;
    if (d < 0) p.PosY += d;
}
}  // namespace

void Player::PlayerSlopeResist() {
    if (on_ceiling(Angle)) return;
    SlopeGravity = kSlopeFactor * dsin(Angle);
    if (Gsp != 0) {
        Gsp -= SlopeGravity;
    } else if (global.TamzelSlopePhysics && abs(SlopeGravity) > kRestSlideFactor) {
        Gsp -= SlopeGravity;  // a player at rest starts to slide
    }
}

void Player::PlayerMovementGround() {
    const Input& in = player_input();
    if (!(GroundLock > 0.5)) {
        if (in.Left) {
            if (Gsp > 0) {
                Gsp -= Dec;
                if (Gsp <= 0) Gsp = -kReverseSnap;
            } else {
                if (Facing != -1) {
                    Facing = -1;
                    Pushing = false;
                    animation_reset(*this, 0);
                }
                if (global.GroundSpeedcap || Gsp > -TopAcc) Gsp = max(Gsp - Acc, -TopAcc);
            }
        } else if (in.Right) {
            if (Gsp < 0) {
                Gsp += Dec;
                if (Gsp >= 0) Gsp = kReverseSnap;
            } else {
                if (Facing != 1) {
                    Facing = 1;
                    Pushing = false;
                    animation_reset(*this, 0);
                }
                if (global.GroundSpeedcap || Gsp < TopAcc) Gsp = min(Gsp + Acc, TopAcc);
            }
        }
        if (on_floor(Angle) && Animation != AnimSkid && global.Character == Dashel &&
            ((in.Left && Gsp >= kSkidSpeed) || (in.Right && Gsp <= -kSkidSpeed))) {
            Animation = AnimSkid;
            audio_sfx_play(sounds::SkidSound, false);
        }
    }

    // Friction also while the controls are locked, but only with both directions released.
    if (!in.Left && !in.Right) {
        Gsp = Gsp > 0 ? max(Gsp - Frc, 0) : min(Gsp + Frc, 0);
        Pushing = false;
    }

    Xsp = Gsp * dcos(Angle);
    Ysp = -Gsp * dsin(Angle);

    // Past the wall (stepped up on it, or the block gone) the player runs on: it no longer pushes.
    if (abs(Gsp) >= kPushCreepSpeed) Pushing = false;
    if (Pushing) {
        Animation = AnimPush;
    } else if (Gsp == 0) {
        // On steeper ground a player at rest keeps its animation.
        if (on_floor(Angle)) {
            if (global.Character == Dashel && in.Up) Animation = AnimLookUp;
            else if (global.Character == Dashel && in.Down) Animation = AnimCrouch;
            else if (Animation != AnimPose) Animation = AnimIdle;
        }
    } else {
        if (Animation != AnimSkid) Animation = AnimWalk;
        else if ((Gsp > 0 && in.Right) || (Gsp < 0 && in.Left)) Animation = AnimWalk;
    }
}

void Player::PlayerSlopeRepel() {
    if (StickToConvex) return;
    if (GroundLock > 0.5) {
        GroundLock -= 1;
        return;
    }
    if (abs(Gsp) >= kSlipSpeed) return;
    if (!global.TamzelSlopePhysics) {
        // Off the surface along it: Xsp and Ysp keep this frame's values.
        if (in_band(Angle, 46.41, 315)) {
            Grounded = false;
            GroundLock = kGroundLockFrames;
            Gsp = 0;
            turn_upright_off_the_wall(*this);
        }
        return;
    }
    if (!in_band(Angle, 35.16, 326.25)) return;
    if (in_band(Angle, 68.91, 292.5)) {
        Grounded = false;
        turn_upright_off_the_wall(*this);
    } else {
        Gsp += Angle > 180 ? kTamzelSlipPush : -kTamzelSlipPush;  // downhill
    }
    GroundLock = kGroundLockFrames;
}

}  // namespace qm
