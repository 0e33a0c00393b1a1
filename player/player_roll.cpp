// Rolling: curling up from a run, the rolling slope factor, braking without acceleration, the
// speed cap and standing up again.
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "player/angle_bands.h"
#include "player/player.h"

namespace qm {

namespace {
constexpr Real kRollStartSpeed = 0.5;
constexpr Real kWexorRollStartSpeed = 1;
constexpr Real kWexorUnrollSpeed = 0.5;
// Small uphill, large downhill (and at rest).
constexpr Real kUphillFactor = 0.078125;
constexpr Real kDownhillFactor = 0.3125;
constexpr Real kReverseSnap = 0.5;
constexpr Real kRollSpeedCap = 16;
constexpr Real kForcedRollSpeed = 2;
}  // namespace

void Player::PlayerRollStart() {
    const Input& in = player_input();
    if (!((ForcedRoll || (!in.Left && !in.Right)) && global.Character == Dashel)) return;
    bool wanted = false;
    if (in.Down) {
        if (global.WexorCrouch) {
            if (abs(Gsp) >= kWexorRollStartSpeed) wanted = true;
            else Animation = AnimCrouch;
        } else {
            wanted = abs(Gsp) >= kRollStartSpeed;
        }
    }
    if (!wanted && !ForcedRoll) return;
    // The bottom of the box stays where it is.
    PosY += DefaultRadiusY - SmallRadiusY;
    RadiusY = SmallRadiusY;
    RadiusX = SmallRadiusX;
    Spinning = true;
    Animation = AnimRoll;
    audio_sfx_play(sounds::RollSound, false);
}

void Player::PlayerSlopeResistRoll() {
    if (kCeilingBand.holds(Angle)) return;
    const Real slope = dsin(Angle);
    // sign(0) is 0, so a ball at rest takes the downhill factor.
    SlopeGravity = (sign(Gsp) != sign(slope) ? kDownhillFactor : kUphillFactor) * slope;
    Gsp -= SlopeGravity;
}

void Player::PlayerMovementRoll() {
    const Input& in = player_input();
    // Holding a direction only brakes; both directions apply when both are held.
    if (!(GroundLock > 0.5)) {
        if (in.Left) {
            if (Gsp > 0) {
                Gsp -= RollDec;
                if (Gsp < 0) Gsp = -kReverseSnap;
            } else {
                Pushing = false;
                Facing = -1;
            }
        }
        if (in.Right) {
            if (Gsp < 0) {
                Gsp += RollDec;
                if (Gsp >= 0) Gsp = kReverseSnap;
            } else {
                Pushing = false;
                Facing = 1;
            }
        }
    }

    if (Gsp > 0) Gsp = max(Gsp - RollFrc, 0);
    else if (Gsp < 0) Gsp = min(Gsp + RollFrc, 0);

    Xsp = Gsp * dcos(Angle);
    Ysp = -Gsp * dsin(Angle);
    if (!global.NoRollSpeedLimit) Xsp = clamp(Xsp, -kRollSpeedCap, kRollSpeedCap);

    if (ForcedRoll) {
        if (Gsp == 0) Gsp = kForcedRollSpeed;
        return;
    }
    if (global.WexorCrouch ? abs(Gsp) < kWexorUnrollSpeed : Gsp == 0) {
        PosY -= DefaultRadiusY - SmallRadiusY;
        RadiusX = DefaultRadiusX;
        RadiusY = DefaultRadiusY;
        Spinning = false;
        Animation = AnimIdle;
    }
}

}  // namespace qm
