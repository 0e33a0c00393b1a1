#include "player/player.h"

namespace qm {

// Stand-in until this family of steps lands.
bool Player::PlayerJumpStart() { return false; }
void Player::PlayerJump() {}
void Player::PlayerMovementAir() {}
void Player::PlayerResetOnFloor() {}

}  // namespace qm
