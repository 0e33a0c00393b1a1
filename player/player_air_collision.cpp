// Air collision: the terrain of the airborne player. The main direction of the motion decides
// which sensors run: walls push the player out and stop it, ceilings stop it (steep ones catch it
// and it runs on along them), floors land it with a ground speed that depends on the slope.
#include "collision/tile_pairs.h"
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "player/player.h"

namespace qm {

namespace {

// The walls are sensed one pixel past the standing half width, in either shape.
constexpr Real kReachBeyondBody = 1;
// Landing from a fall, a foot may have sunk this much deeper than the fall speed.
constexpr Real kLandingAllowance = 8;
// A landing on a steep slope turns at most this much fall speed into ground speed.
constexpr Real kLandingSpeedCap = 15.75;
// The slopes a landing turns more of the fall into ground speed on.
constexpr Real kSteepFrom = 46.41, kSteepTo = 315;
constexpr Real kMediumFrom = 23.91, kMediumTo = 337.5;
// Ceilings the rising player catches on and runs along.
constexpr Real kAttachRightFrom = 91.41, kAttachRightTo = 136.41;
constexpr Real kAttachLeftFrom = 226.41, kAttachLeftTo = 268.59;
constexpr Real kHalfTurn = 180;

// The main direction of the motion: the branch of the air collision.
enum class AirDirection { MoveRight, MoveLeft, MoveDown, MoveUp };

AirDirection direction_of(Real xsp, Real ysp) {
    if (abs(xsp) >= abs(ysp)) return xsp > 0 ? AirDirection::MoveRight : AirDirection::MoveLeft;
    return ysp > 0 ? AirDirection::MoveDown : AirDirection::MoveUp;
}

bool within(Real value, Real from, Real to) { return value >= from && value <= to; }

// Moving along a surface of this angle, a speed into it runs up (below 180) or down the slope.
Real along_surface(Real angle, Real speed) { return angle < kHalfTurn ? -speed : speed; }

// Pushes the player out of a wall on either side and stops it: the left side first, then the
// right from where the left one left it.
void push_out_of_walls(Player& p) {
    const Real w = p.DefaultRadiusX + kReachBeyondBody;
    if (const Real d = tile_find_h(p.PosX - w, p.PosY, false, p.Layer).distance; d < 0) {
        p.PosX -= d;
        p.Xsp = 0;
    }
    if (const Real d = tile_find_h(p.PosX + w, p.PosY, true, p.Layer).distance; d < 0) {
        p.PosX += d;
        p.Xsp = 0;
    }
}

// The nearer of the two head points, the left one on a tie.
SensorResult sense_ceiling(const Player& p) {
    return tile_find_2v(p.PosX - p.RadiusX, p.PosY - p.RadiusY, p.PosX + p.RadiusX, p.PosY - p.RadiusY, false,
                        noone, p.Layer);
}

// Falling: lands on the nearer foot's surface unless both feet have sunk too deep this frame. The
// steeper the slope, the more of the fall becomes ground speed.
void air_moving_down(Player& p) {
    push_out_of_walls(p);
    const SensorResult left = tile_find_v(p.PosX - p.RadiusX, p.PosY + p.RadiusY, true, p.Layer);
    const SensorResult right = tile_find_v(p.PosX + p.RadiusX, p.PosY + p.RadiusY, true, p.Layer);
    const SensorResult& nearer = left.distance <= right.distance ? left : right;
    const Real deepest = -(p.Ysp + kLandingAllowance);
    if (nearer.distance >= 0) return;
    if (left.distance < deepest && right.distance < deepest) return;

    const Real a = nearer.angle;
    if (within(a, kSteepFrom, kSteepTo)) {
        if (p.Ysp > kLandingSpeedCap) p.Ysp = kLandingSpeedCap;
        p.Xsp = 0;
        p.Gsp = along_surface(a, p.Ysp);
    } else if (within(a, kMediumFrom, kMediumTo)) {
        p.Gsp = along_surface(a, p.Ysp / 2);
    } else {
        p.Ysp = 0;
        p.Gsp = p.Xsp;
    }
    p.PosY += nearer.distance;
    p.Angle = a;
    p.Grounded = true;
}

// Rising: a steep ceiling catches the player, which runs on along it; any other stops the rise.
void air_moving_up(Player& p) {
    push_out_of_walls(p);
    const SensorResult ceiling = sense_ceiling(p);
    if (ceiling.distance >= 0) return;
    if (within(ceiling.angle, kAttachRightFrom, kAttachRightTo) || within(ceiling.angle, kAttachLeftFrom, kAttachLeftTo)) {
        p.Angle = ceiling.angle;
        p.Gsp = along_surface(ceiling.angle, p.Ysp);
        p.Grounded = true;
    } else {
        p.Ysp = 0;
    }
    p.PosY -= ceiling.distance;
}

// Moving mostly sideways: the first of wall ahead, ceiling and (while falling) floor that is hit
// ends the check. A wall turns the fall into ground speed; a floor takes the speed as it is.
void air_moving_sideways(Player& p, bool toRight) {
    const Real w = p.DefaultRadiusX + kReachBeyondBody;
    const Real side = toRight ? 1 : -1;
    if (const Real d = tile_find_h(p.PosX + side * w, p.PosY, toRight, p.Layer).distance; d < 0) {
        p.PosX += side * d;
        p.Gsp = p.Ysp;
        p.Xsp = 0;
        return;
    }
    if (const Real d = sense_ceiling(p).distance; d < 0) {
        if (p.Ysp < 0) p.Ysp = 0;
        p.PosY -= d;
        return;
    }
    if (p.Ysp <= 0) return;
    const SensorResult floor = tile_find_2v(p.PosX - p.RadiusX, p.PosY + p.RadiusY, p.PosX + p.RadiusX,
                                            p.PosY + p.RadiusY, true, noone, p.Layer);
    if (floor.distance >= 0) return;
    p.PosY += floor.distance;
    p.Angle = floor.angle;
    p.Gsp = p.Xsp;
    p.Ysp = 0;
    p.Grounded = true;
}

}  // namespace

void Player::PlayerAirLevelCollision() {
    if (!AllowCollision) return;
    switch (direction_of(Xsp, Ysp)) {
        case AirDirection::MoveDown: air_moving_down(*this); break;
        case AirDirection::MoveUp: air_moving_up(*this); break;
        case AirDirection::MoveLeft: air_moving_sideways(*this, false); break;
        case AirDirection::MoveRight: air_moving_sideways(*this, true); break;
    }
    if (global.BetterPlayerTileGrip && Grounded) {
        CollisionMode[0] = floor_mode_for_angle(Angle, to_int(CollisionMode[0]));
        CollisionMode[1] = 1;
    }
}

}  // namespace qm
