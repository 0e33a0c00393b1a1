#include "player/player.h"

namespace qm {

// Stand-in until this family of steps lands.
void Player::PlayerRollStart() {}
void Player::PlayerSlopeResistRoll() {}
void Player::PlayerMovementRoll() {}

}  // namespace qm
