// The boxes the level objects test the player against, and the angle its sprite is drawn at.
#include "framework/globals.h"
#include "player/player.h"

namespace qm {

namespace {
constexpr Real kBodyHalfWidth = 8;
constexpr Real kBodyInset = 3;
constexpr Real kCrouchTop = 4, kCrouchBottom = 16;
constexpr Real kWideHalf = 24;

constexpr Real kUprightTurn = 2.8125;
constexpr Real kFullTurn = 360;
// Steps of 45 degrees, offset by half a step.
constexpr Real kStep = 45, kStepOffset = 22.5;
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
        VisualAngle = Angle >= 23.91 && Angle <= 337.5 ? ceil((Angle - kStepOffset) / kStep) * kStep : kFullTurn;
        return;
    }
    if (Grounded) {
        Real target = kFullTurn;
        Real weight = 2 - abs(Gsp) / 16;
        if (Angle >= 35.16 && Angle <= 324.84) {
            target = Angle;
            weight = 2 - (abs(Gsp) / 16 + abs(Gsp) / 32);
        }
        VisualAngle = darctan2(dsin(target) + dsin(VisualAngle) * weight, dcos(target) + dcos(VisualAngle) * weight);
        return;
    }
    if (VisualAngle <= 0) VisualAngle += kFullTurn;
    VisualAngle = VisualAngle < 180 ? max(VisualAngle - kUprightTurn, 0) : min(VisualAngle + kUprightTurn, kFullTurn);
}

}  // namespace qm
