// Walking and running: the slope factor, the held directions, friction, the speeds along the
// surface and the release from slopes too steep for the speed.
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "collision/tile_pairs.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "player/angle_bands.h"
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

// Near-flat ground, where a player skids and shows its poses at rest (316.41, not 315).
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

// The held direction: reversing brakes hard and snaps through 0, pressing along the motion
// accelerates up to TopAcc; pressing against a fast run on near-flat ground starts a skid. `dir`
// is -1 for Left, 1 for Right: Gsp * dir is the speed along the held direction.
void ground_control(Player& p, const Input& in) {
    const int dir = in.Left ? -1 : in.Right ? 1 : 0;
    if (dir != 0) {
        if (p.Gsp * dir < 0) {
            p.Gsp += dir * p.Dec;
            if (p.Gsp * dir >= 0) p.Gsp = dir * kReverseSnap;
        } else {
            if (p.Facing != dir) {
                p.Facing = dir;
                p.Pushing = false;
                animation_reset(p, 0);
            }
            if (global.GroundSpeedcap || p.Gsp * dir < p.TopAcc) p.Gsp = dir * min(p.Gsp * dir + p.Acc, p.TopAcc);
        }
    }
    if (on_floor(p.Angle) && p.Animation != AnimSkid && global.Character == Dashel &&
        ((in.Left && p.Gsp >= kSkidSpeed) || (in.Right && p.Gsp <= -kSkidSpeed))) {
        p.Animation = AnimSkid;
        audio_sfx_play(sounds::SkidSound, false);
    }
}

// Friction also while the controls are locked, but only with both directions released.
void ground_friction(Player& p, const Input& in) {
    if (in.Left || in.Right) return;
    p.Gsp = p.Gsp > 0 ? max(p.Gsp - p.Frc, 0) : min(p.Gsp + p.Frc, 0);
    p.Pushing = false;
}

// The ground speed along the surface, as screen speeds.
void ground_speeds(Player& p) {
    p.Xsp = p.Gsp * dcos(p.Angle);
    p.Ysp = -p.Gsp * dsin(p.Angle);
}

void ground_animation(Player& p, const Input& in) {
    // Past the wall (stepped up on it, or the block gone) the player runs on: it no longer pushes.
    if (abs(p.Gsp) >= kPushCreepSpeed) p.Pushing = false;
    if (p.Pushing) {
        p.Animation = AnimPush;
    } else if (p.Gsp == 0) {
        // On steeper ground a player at rest keeps its animation.
        if (on_floor(p.Angle)) {
            if (global.Character == Dashel && in.Up) p.Animation = AnimLookUp;
            else if (global.Character == Dashel && in.Down) p.Animation = AnimCrouch;
            else if (p.Animation != AnimPose) p.Animation = AnimIdle;
        }
    } else {
        if (p.Animation != AnimSkid) p.Animation = AnimWalk;
        else if ((p.Gsp > 0 && in.Right) || (p.Gsp < 0 && in.Left)) p.Animation = AnimWalk;
    }
}

}  // namespace

void Player::PlayerSlopeResist() {
    if (kCeilingBand.holds(Angle)) return;
    SlopeGravity = kSlopeFactor * dsin(Angle);
    if (Gsp != 0) {
        Gsp -= SlopeGravity;
    } else if (global.TamzelSlopePhysics && abs(SlopeGravity) > kRestSlideFactor) {
        Gsp -= SlopeGravity;  // a player at rest starts to slide
    }
}

void Player::PlayerMovementGround() {
    const Input& in = player_input();
    if (!(GroundLock > 0.5)) ground_control(*this, in);
    ground_friction(*this, in);
    ground_speeds(*this);
    ground_animation(*this, in);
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
        if (kDropOffBand.holds(Angle)) {
            Grounded = false;
            GroundLock = kGroundLockFrames;
            Gsp = 0;
            turn_upright_off_the_wall(*this);
        }
        return;
    }
    if (!kTamzelSlipBand.holds(Angle)) return;
    if (kTamzelDropOffBand.holds(Angle)) {
        Grounded = false;
        turn_upright_off_the_wall(*this);
    } else {
        Gsp += Angle > 180 ? kTamzelSlipPush : -kTamzelSlipPush;  // downhill
    }
    GroundLock = kGroundLockFrames;
}

}  // namespace qm
