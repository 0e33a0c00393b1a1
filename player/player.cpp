#include "player/player.h"

#include "framework/globals.h"
#include "presentation/camera.h"
#include "runner/runner.h"

namespace qm {

// Stand-in until the pipeline lands: the player stands at its start.
void Player::create() {
    PosX = x;
    PosY = y - RadiusY - 1;
    sprite_index = IdleSprite;
    // The camera starts on the player.
    if (Camera* camera = find<Camera>()) {
        camera->PosX = PosX - global.Width / 2;
        camera->PosY = PosY - global.Height / 2 + 16;
    }
}
void Player::beginStep() {}
void Player::endStep() {}
void Player::draw() { PlayerDisplay(); }
void Player::roomEnd() {}

MotionState Player::motionState() const {
    if (!Grounded) return MotionState::Airborne;
    return Spinning ? MotionState::Rolling : MotionState::Walking;
}

}  // namespace qm
