// Ground floor collision: keeps the grounded player on the terrain. It decides on which side of
// the player the floor lies, senses the surface under the feet in that orientation, lets the
// player fall off when the surface has dropped away, and otherwise puts it on the surface and takes
// over its angle. This is what carries the player up walls, over ceilings and round loops.
#include "collision/tile_pairs.h"
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "player/player.h"
#include "presentation/sprite_animation.h"

namespace qm {

namespace {

// The grip probes sit this far in from the ends of the body along the surface.
constexpr Real kGripInset = 2;
// A surface ahead is gripped when it turns towards the player by less than this.
constexpr Real kGripAngle = 45;
// Farther than this below the feet, the floor has gone.
constexpr Real kLeaveTolerance = 14;
// With the speed-dependent tolerance, the floor may drop this much more than the speed.
constexpr Real kLeaveMargin = 4;
// Deeper than this inside the ground, the surface is not taken.
constexpr Real kSnapDepth = -14;
constexpr Real kFullTurn = 360;
constexpr Real kHalfTurn = 180;

// A difference of two angles as the turn between them the short way round, -180 .. 180: a surface
// at 337.5 seen from a slope at 45 turns 67.5 degrees, not -292.5. Across the 0/360 seam the plain
// difference would grip any surface, and a player rolling into a valley would be switched onto a
// wall it is not on.
Real shortest_turn(Real difference) {
    while (difference > kHalfTurn) difference -= kFullTurn;
    while (difference < -kHalfTurn) difference += kFullTurn;
    return difference;
}

// What the feet found, and the speed across the floor that decides how far it may drop away.
struct FloorContact {
    SensorResult hit;
    Real speed;
};

// Probes just ahead of and just behind the body, on the floor side: ground found there that turns
// less than 45 degrees against the current surface becomes the new floor side. Both probes see the
// terrain as the old side does; when both grip, the one behind wins. The first floor call after a
// landing keeps the side the landing chose.
void floor_mode_by_tile_grip(Player& p) {
    if (truthy(p.CollisionMode[1])) {
        p.CollisionMode[1] = 0;
        return;
    }
    const Real RX = p.RadiusX, RY = p.RadiusY;
    const auto grips = [](const SensorResult& probe, Real turn) {
        return probe.distance < 0 && shortest_turn(turn) < kGripAngle;
    };
    const int mode = to_int(p.CollisionMode[0]);
    int next = mode;
    switch (mode) {
        case Floor: {
            const SensorResult a = tile_find_h(p.PosX + RY - kGripInset, p.PosY + RX, true, p.Layer);
            const SensorResult b = tile_find_h(p.PosX - RY + kGripInset, p.PosY + RX, false, p.Layer);
            if (grips(a, a.angle - mod(p.Angle, kFullTurn))) next = RightWall;
            if (grips(b, p.Angle - b.angle)) next = LeftWall;
            break;
        }
        case RightWall: {
            const SensorResult a = tile_find_v(p.PosX + RX, p.PosY + RY - kGripInset, true, p.Layer);
            const SensorResult b = tile_find_v(p.PosX + RX, p.PosY - RY + kGripInset, false, p.Layer);
            if (grips(a, p.Angle - mod(a.angle, kFullTurn))) next = Floor;
            if (grips(b, b.angle - p.Angle)) next = Ceiling;
            break;
        }
        case Ceiling: {
            const SensorResult a = tile_find_h(p.PosX + RY - kGripInset, p.PosY - RX, true, p.Layer);
            const SensorResult b = tile_find_h(p.PosX - RY + kGripInset, p.PosY - RX, false, p.Layer);
            if (grips(a, p.Angle - a.angle)) next = RightWall;
            if (grips(b, b.angle - p.Angle)) next = LeftWall;
            break;
        }
        case LeftWall: {
            const SensorResult a = tile_find_v(p.PosX - RX, p.PosY + RY - kGripInset, true, p.Layer);
            const SensorResult b = tile_find_v(p.PosX - RX, p.PosY - RY + kGripInset, false, p.Layer);
            if (grips(a, a.angle - p.Angle)) next = Floor;
            if (grips(b, p.Angle - b.angle)) next = Ceiling;
            break;
        }
        default: break;
    }
    p.CollisionMode[0] = next;
}

// The two feet, in the player's own turned frame the left one first, and the way they look
// towards the floor side.
struct Feet {
    Real x1, y1, x2, y2;
    bool vertical, toPositive;
};

Feet feet_of(const Player& p, int mode) {
    const Real RX = p.RadiusX, RY = p.RadiusY;
    switch (mode) {
        case RightWall: return {p.PosX + RY, p.PosY + RX, p.PosX + RY, p.PosY - RX, false, true};
        case Ceiling: return {p.PosX + RX, p.PosY - RY, p.PosX - RX, p.PosY - RY, true, false};
        case LeftWall: return {p.PosX - RY, p.PosY - RX, p.PosX - RY, p.PosY + RX, false, false};
        default: return {p.PosX - RX, p.PosY + RY, p.PosX + RX, p.PosY + RY, true, true};
    }
}

// The nearer surface the feet found (the left foot's on a tie). When it lies too deep inside the
// ground to be taken and the other foot found one that can be, that one is the floor: running up
// a tight curve into a steep face, the foot over the face reads it far inside while the other
// stands on the curve, and taking neither the player would keep the curve's last angle and run on
// into the rock. The speed across the floor decides how far the floor may drop away.
FloorContact sense_floor(const Player& p, int mode) {
    const Feet f = feet_of(p, mode);
    const auto find = [&](Real x1, Real y1, Real x2, Real y2) {
        return f.vertical ? tile_find_2v(x1, y1, x2, y2, f.toPositive, p.Angle, p.Layer)
                          : tile_find_2h(x1, y1, x2, y2, f.toPositive, p.Angle, p.Layer);
    };
    const Real speed = mode == RightWall || mode == LeftWall ? p.Ysp : p.Xsp;
    const SensorResult both = find(f.x1, f.y1, f.x2, f.y2);
    if (both.distance >= kSnapDepth) return {both, speed};
    for (const SensorResult& one : {find(f.x1, f.y1, f.x1, f.y1), find(f.x2, f.y2, f.x2, f.y2)})
        if (one.distance >= kSnapDepth) return {one, speed};
    return {both, speed};
}

}  // namespace

// The floor side by the angle bands; the gaps between the bands keep the current side.
int floor_mode_for_angle(Real angle, int current) {
    if (angle <= 45 || angle >= 315) return Floor;
    if (angle >= 46.41 && angle <= 133.59) return RightWall;
    if (angle >= 135 && angle <= 225) return Ceiling;
    if (angle >= 226.41 && angle <= 313.59) return LeftWall;
    return current;
}

void Player::PlayerGroundFloorCollision() {
    if (!AllowCollision || truthy(OnObject)) return;
    if (global.BetterPlayerTileGrip) floor_mode_by_tile_grip(*this);
    else CollisionMode[0] = floor_mode_for_angle(Angle, to_int(CollisionMode[0]));

    const int mode = to_int(CollisionMode[0]);
    if (mode < Floor || mode > LeftWall) return;
    const FloorContact contact = sense_floor(*this, mode);

    if (!StickToConvex) {
        const Real tolerance = global.PennikFloorCollision
                                   ? min(abs(floor(contact.speed)) + kLeaveMargin, kLeaveTolerance)
                                   : kLeaveTolerance;
        if (contact.hit.distance > tolerance) {
            if (Animation == AnimWalk) animation_reset(*this, 0);
            Pushing = false;
            Grounded = false;
            return;
        }
    }

    if (contact.hit.distance >= kSnapDepth) {
        switch (mode) {
            case Floor: PosY += contact.hit.distance; break;
            case RightWall: PosX += contact.hit.distance; break;
            case Ceiling: PosY -= contact.hit.distance; break;
            case LeftWall: PosX -= contact.hit.distance; break;
        }
        Angle = contact.hit.angle;
    }
}

}  // namespace qm
