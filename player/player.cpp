#include "player/player.h"

namespace qm {

void Player::create() {
    PosX = x;
    PosY = y - RadiusY - 1;
    sprite_index = IdleSprite;
}

}  // namespace qm
