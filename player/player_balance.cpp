// Balancing: the player at rest with one foot over the edge of a ledge, on tiles or on a solid
// object, teeters towards the edge. It runs after the ground movement has chosen its animation, so
// the balance pose replaces it.
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "player/player.h"
#include "runner/runner.h"

namespace qm {

namespace {

// On an object, the player balances this close to either end of its solid box.
constexpr Real kObjectLedgeMargin = 2;
// Ground this near below the centre means the player stands on it, not on the edge.
constexpr Real kTileLedgeDepth = 12;

// Only near-flat ground has ledges to balance on.
bool on_ledge_angle(Real angle) { return !(angle >= 46.41 && angle <= 313.59); }

// The player's pixel column counted from the left end of the object's solid box. An object that is
// no longer there has no ends to balance on.
void balance_on_object(Player& p) {
    const Instance* solid = rt().find_id(to_int64(p.OnObject));
    if (!solid) return;
    const Real column = qm::floor(p.PosX) - solid->x + solid->Obj_SolidX;
    const Real lastColumn = 2 * solid->Obj_SolidX - 1;
    if (column < kObjectLedgeMargin) p.PlayerBalanceLeft();
    else if (column > lastColumn - kObjectLedgeMargin) p.PlayerBalanceRight();
}

}  // namespace

void Player::PlayerBalance() {
    if (Gsp != 0) return;
    PlayerBalanceLeft = [this] {
        Facing = -1;
        Animation = AnimBalance;
    };
    PlayerBalanceRight = [this] {
        Facing = 1;
        Animation = AnimBalance;
    };

    if (truthy(OnObject)) {
        balance_on_object(*this);
        return;
    }
    if (global.WexorCrouch) {
        if (const Input* input = find<Input>(); input && input->Down) return;
    }
    if (!on_ledge_angle(Angle)) return;
    const Real RX = RadiusX, RY = RadiusY;
    if (tile_find_v(PosX, PosY + RY, true, Layer).distance < kTileLedgeDepth) return;

    // A foot has ground when the surface under it has an angle: nothing found, or a surface whose
    // angle works out as 0, is none.
    const bool leftGround = truthy(tile_find_v(PosX - RX, PosY + RY, true, Layer).angle);
    const bool rightGround = truthy(tile_find_v(PosX + RX, PosY + RY, true, Layer).angle);
    if (leftGround == rightGround) return;
    if (!leftGround) PlayerBalanceLeft();
    else PlayerBalanceRight();
}

}  // namespace qm
