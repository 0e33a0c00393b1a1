#include "player/player.h"

#include "framework/globals.h"
#include "framework/input.h"
#include "framework/stage.h"
#include "presentation/camera.h"
#include "presentation/palette.h"
#include "runner/runner.h"

namespace qm {

namespace {
// The camera starts on the player, a little below the middle of the picture.
constexpr Real kCameraStartLift = 16;
}  // namespace

const Input& player_input() {
    static const Input none;
    const Input* input = find<Input>();
    return input ? *input : none;
}

void Player::create() {
    PlayerStartup();
    PlayerHitboxUpdate();
    PlayerPhysicsHandle();
}

// The physics pipeline. The branch is chosen once: a roll started, ground lost or a landing in this
// frame changes the steps from the next frame on.
void Player::beginStep() {
    if (!PlayerProcess()) return;
    switch (motionState()) {
        case MotionState::Airborne:
            PlayerJump();
            PlayerMovementAir();
            PlayerLevelBound();
            PlayerPosition();
            PlayerAirLevelCollision();
            PlayerResetOnFloor();
            break;
        case MotionState::Walking:
            // A jump ends the frame where it starts: no move, and last frame's boxes stay.
            if (PlayerJumpStart()) return;
            PlayerSlopeResist();
            PlayerMovementGround();
            PlayerBalance();
            PlayerGroundWallCollision();
            PlayerRollStart();
            groundTail();
            break;
        case MotionState::Rolling:
            if (PlayerJumpStart()) return;
            PlayerSlopeResistRoll();
            PlayerMovementRoll();
            PlayerGroundWallCollision();
            groundTail();
            break;
    }
    PlayerHitboxUpdate();
}

void Player::groundTail() {
    PlayerLevelBound();
    PlayerPosition();
    PlayerGroundFloorCollision();
    PlayerSlopeRepel();
}

void Player::endStep() {
    if (!PlayerProcess()) return;
    PlayerPhysicsHandle();
    PlayerAnimate();
    PlayerRotation();
}

void Player::draw() { PlayerDisplay(); }
void Player::roomEnd() { PlayerEnd(); }

MotionState Player::motionState() const {
    if (!Grounded) return MotionState::Airborne;
    return Spinning ? MotionState::Rolling : MotionState::Walking;
}

void Player::PlayerStartup() {
    PosX = PosY = Acc = Dec = Frc = RollFrc = AirAcc = RollDec = Jump = JumpMin = TopAcc = 0;
    Xsp = Ysp = Gsp = SlopeGravity = Angle = GroundLock = InvincibilityFrames = 0;
    AirLock = ForcedRoll = Spinning = Jumping = Pushing = Grounded = false;
    OnObject = 0;
    IsFalling = StickToConvex = Hurt = Death = Drown = false;
    Layer = LayerA;
    VisualAngle = 0;
    Animation = AnimIdle;

    HitboxData.clear();
    AllowCollision = true;
    AllowMovement = true;
    Grv = kGravity;
    CollisionMode = {Floor, 0};
    Facing = 1;
    sprite_index = IdleSprite;

    DefaultRadiusY = 19;
    DefaultRadiusX = 9;
    SmallRadiusY = 14;
    SmallRadiusX = 7;
    RadiusX = DefaultRadiusX;
    RadiusY = DefaultRadiusY;

    // The bottom of the box starts one pixel above the placed position.
    PosX = x;
    PosY = y - RadiusY - 1;

    if (Camera* camera = find<Camera>()) {
        camera->PosX = PosX - global.Width / 2;
        camera->PosY = PosY - global.Height / 2 + kCameraStartLift;
    }

    // The history starts at the placed position, not at the box centre.
    RecordedPosX.assign(kHistoryLength, x);
    RecordedPosY.assign(kHistoryLength, y);
}

bool Player::PlayerProcess() {
    if (const Stage* stage = find<Stage>(); stage && truthy(stage->IsPaused)) return false;
    if (fade_check(FadeQueryActive) && global.FadeCheck) return false;
    return true;
}

void Player::PlayerPhysicsHandle() {
    Acc = 0.046875;
    Dec = 0.5;
    Frc = 0.046875;
    RollDec = 0.125;
    RollFrc = 0.0234375;
    AirAcc = 0.09375;
    TopAcc = 6;
    JumpMin = -4;
    Jump = global.Character == Dashel ? -6.5 : -5;
}

// Gravity comes after the move, so it shows in the next frame's move.
void Player::PlayerPosition() {
    if (!AllowMovement) return;
    PosX += Xsp;
    PosY += Ysp;
    if (!Grounded) Ysp += Grv;
    if (RecordedPosX.empty()) return;  // destroyed by PlayerEnd
    RecordedPosX.pop_back();
    RecordedPosY.pop_back();
    RecordedPosX.push_front(PosX);
    RecordedPosY.push_front(PosY);
}

void Player::PlayerEnd() {
    RecordedPosX.clear();
    RecordedPosY.clear();
}

}  // namespace qm
