// The boxes the level objects test the player against, and the angle its sprite is drawn at.
#include "framework/globals.h"
#include "player/angle_bands.h"
#include "player/player.h"

namespace qm {

namespace {
constexpr Real kBodyHalfWidth = 8;
constexpr Real kBodyInset = 3;
constexpr Real kCrouchTop = 4, kCrouchBottom = 16;
constexpr Real kWideHalf = 24;

constexpr Real kUprightTurn = 2.8125;
constexpr Real kHalfTurn = 180, kFullTurn = 360;
// Steps of 45 degrees, offset by half a step, on slopes of this band; upright elsewhere.
constexpr Real kStep = 45, kStepOffset = 22.5;
constexpr AngleBand kClassicTurnBand{23.91, 337.5};
// The faster the run, the less the current drawing angle weighs against the surface's: by 1/16 of
// the ground speed, and by 1/32 more within the smooth-turn band.
constexpr Real kWeightPerSpeed = 16, kBandWeightPerSpeed = 32;
}  // namespace

void Player::PlayerHitboxUpdate() {
    HitboxData.resize(2);
    if (Animation == AnimCrouch)
        HitboxData[0] = {floor(PosX - kBodyHalfWidth), floor(PosY - kCrouchTop), floor(PosX + kBodyHalfWidth),
                         floor(PosY + kCrouchBottom)};
    else
        HitboxData[0] = {floor(PosX - kBodyHalfWidth), floor(PosY - RadiusY + kBodyInset),
                         floor(PosX + kBodyHalfWidth), floor(PosY + RadiusY - kBodyInset)};
    HitboxData[1] = {floor(PosX - kWideHalf), floor(PosY - kWideHalf), floor(PosX + kWideHalf),
                     floor(PosY + kWideHalf)};
}

// Only the walk is drawn along the ground; smooth turns weigh the current angle against the
// surface's, turning faster the faster the player runs.
void Player::PlayerRotation() {
    if (Animation != AnimWalk) {
        VisualAngle = kFullTurn;
        return;
    }
    if (!global.SmoothRotation) {
        VisualAngle = kClassicTurnBand.holds(Angle) ? ceil((Angle - kStepOffset) / kStep) * kStep : kFullTurn;
        return;
    }
    if (Grounded) {
        Real target = kFullTurn;
        Real weight = 2 - abs(Gsp) / kWeightPerSpeed;
        if (kSmoothTurnBand.holds(Angle)) {
            target = Angle;
            weight = 2 - (abs(Gsp) / kWeightPerSpeed + abs(Gsp) / kBandWeightPerSpeed);
        }
        VisualAngle = darctan2(dsin(target) + dsin(VisualAngle) * weight, dcos(target) + dcos(VisualAngle) * weight);
        return;
    }
    if (VisualAngle <= 0) VisualAngle += kFullTurn;
    VisualAngle =
        VisualAngle < kHalfTurn ? max(VisualAngle - kUprightTurn, 0) : min(VisualAngle + kUprightTurn, kFullTurn);
}

}  // namespace qm
