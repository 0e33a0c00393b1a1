#include "player/player.h"

namespace qm {

// Stand-in until the pipeline lands: the player stands at its start.
void Player::create() {
    PosX = x;
    PosY = y - RadiusY - 1;
    sprite_index = IdleSprite;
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
