#include "player/player.h"

namespace qm {

// Stand-in until this family of steps lands.
void Player::PlayerSlopeResist() {}
void Player::PlayerMovementGround() {}
void Player::PlayerSlopeRepel() {}

}  // namespace qm
