// Ground wall collision: stops the grounded player at walls. Before the move it probes one step
// ahead, beside the body, in the direction of the ground speed; a probe point inside the ground
// cuts the speed so that the move ends flush with the wall.
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "player/player.h"

namespace qm {

namespace {

// On flat ground stored as 360 the probe drops this far, below the lip of a step.
constexpr Real kFlatDrop = 8;
constexpr Real kFlatAngle = 360;
// The probe reaches one pixel past the standing half width, in either shape.
constexpr Real kReachBeyondBody = 1;
constexpr Real kRightAngle = 90;

// Which way round the probe sits, from the angle (not the floor side).
enum class Quadrant { Floor, RightWall, Ceiling, LeftWall, None };

// On these slopes and surfaces the player runs over walls, not into them.
bool wall_check_skipped(Real angle) {
    if (angle < 91.41 || angle > 270) return false;
    return !(global.WexorWallCollision && mod(angle, kRightAngle) == 0);
}

// The angles just short of 45 and just past 315 lie in no quadrant: no probe is made there.
Quadrant quadrant_of(Real angle) {
    if (angle <= 43.59 || angle >= 316.41) return Quadrant::Floor;
    if (angle >= 45 && angle <= 135) return Quadrant::RightWall;
    if (angle >= 136.41 && angle <= 223.59) return Quadrant::Ceiling;
    if (angle >= 225 && angle <= 315) return Quadrant::LeftWall;
    return Quadrant::None;
}

// One step ahead of (px, py), beside the body on the side the player moves to (side -1: the
// left-hand side of the motion, 1: the right-hand side).
SensorResult probe_ahead(Quadrant quadrant, Real side, Real px, Real py, Real w, Real drop, Real layer) {
    const bool ahead = side > 0;
    switch (quadrant) {
        case Quadrant::Floor: return tile_find_h(px + side * w, py + drop, ahead, layer);
        case Quadrant::RightWall: return tile_find_v(px, py - side * w, !ahead, layer);
        case Quadrant::Ceiling: return tile_find_h(px - side * w, py, !ahead, layer);
        case Quadrant::LeftWall: return tile_find_v(px, py + side * w, ahead, layer);
        case Quadrant::None: break;
    }
    return SensorMiss;
}

// Run along a wall into the floor at its foot or the ceiling at its top, the player stops there as
// it does against a wall on the floor; kept, the ground speed would gather the slope factor while
// the player stands still and at last carry it through the floor. At the foot the floor is its
// ground from now on: let go of the wall there, the upright box would already be ten pixels inside
// the floor, too deep for a landing.
void stop_at_wall_end(Player& p, const SensorResult& hit, bool floorBelow) {
    p.Gsp = 0;
    if (!floorBelow) return;
    p.CollisionMode[0] = Floor;
    p.Angle = hit.angle;
}

}  // namespace

void Player::PlayerGroundWallCollision() {
    if (!AllowCollision || wall_check_skipped(Angle)) return;
    const Real drop = Angle == kFlatAngle ? kFlatDrop : 0;
    const Real w = DefaultRadiusX + kReachBeyondBody;
    const Real px = PosX + Xsp, py = PosY + Ysp;
    const Quadrant quadrant = quadrant_of(Angle);
    if (Gsp == 0 || quadrant == Quadrant::None) return;

    const Real side = Gsp < 0 ? -1 : 1;
    const SensorResult hit = probe_ahead(quadrant, side, px, py, w, drop, Layer);
    const Real d = hit.distance;
    if (d >= 0) return;

    // On floors and ceilings the move is cut along x and the player pushes; on walls the vertical
    // speed is cut.
    const auto stopAndPush = [&] {
        Gsp = 0;
        if (Facing == side && !Spinning) Pushing = true;
    };
    switch (to_int(CollisionMode[0])) {
        case Floor:
            Xsp += side * d;
            stopAndPush();
            break;
        case RightWall:
            Ysp -= side * d;
            stop_at_wall_end(*this, hit, quadrant == Quadrant::RightWall && side < 0);
            break;
        case Ceiling:
            Xsp -= side * d;
            stopAndPush();
            break;
        case LeftWall:
            Ysp += side * d;
            stop_at_wall_end(*this, hit, quadrant == Quadrant::LeftWall && side > 0);
            break;
    }
}

}  // namespace qm
