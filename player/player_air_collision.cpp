#include "player/player.h"

namespace qm {

// Stand-in until this family of steps lands.
void Player::PlayerAirLevelCollision() {}

}  // namespace qm
