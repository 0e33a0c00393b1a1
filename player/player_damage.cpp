#include "player/player.h"

namespace qm {

// Stand-in until this family of steps lands.
void Player::PlayerLevelBound() {}
void player_damage(Real, Real, Real) {}

}  // namespace qm
