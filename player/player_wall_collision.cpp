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
enum Quadrant { QuadrantFloor, QuadrantRightWall, QuadrantCeiling, QuadrantLeftWall, QuadrantNone };

// On these slopes and surfaces the player runs over walls, not into them.
bool wall_check_skipped(Real angle) {
    if (angle < 91.41 || angle > 270) return false;
    return !(global.WexorWallCollision && mod(angle, kRightAngle) == 0);
}

// The angles just short of 45 and just past 315 lie in no quadrant: no probe is made there.
Quadrant quadrant_of(Real angle) {
    if (angle <= 43.59 || angle >= 316.41) return QuadrantFloor;
    if (angle >= 45 && angle <= 135) return QuadrantRightWall;
    if (angle >= 136.41 && angle <= 223.59) return QuadrantCeiling;
    if (angle >= 225 && angle <= 315) return QuadrantLeftWall;
    return QuadrantNone;
}

// Columns of both tables: the ground speed's sign.
enum Side { Behind = 0, Ahead = 1 };  // Gsp < 0, Gsp > 0

// The probe, by quadrant and side: a horizontal or a vertical sensor, its point as steps of the
// reach w from (px, py) (the flat drop is added in quadrant 0 only), and the way it looks. A hit
// cuts the speed along the way the probe looked, so that the move ends flush with what it found.
struct WallProbe {
    bool vertical;
    int stepsX, stepsY;
    bool toPositive;
};
constexpr WallProbe kWallProbes[4][2] = {
    //          Gsp < 0                        Gsp > 0
    /* 0 */ {{false, -1, 0, false}, {false, +1, 0, true}},  // tile_find_h(px -+ w, py + drop), -x / +x
    /* 1 */ {{true, 0, +1, true}, {true, 0, -1, false}},    // tile_find_v(px, py +- w), +y / -y
    /* 2 */ {{false, +1, 0, true}, {false, -1, 0, false}},  // tile_find_h(px +- w, py), +x / -x
    /* 3 */ {{true, 0, -1, false}, {true, 0, +1, true}},    // tile_find_v(px, py -+ w), -y / +y
};

// What a hit does on each floor side: on floors and ceilings the player stops and pushes (facing
// the wall, standing); on walls it leaves the wall where it ends.
constexpr bool kStopPushes[4] = {/* Floor */ true, /* RightWall */ false, /* Ceiling */ true, /* LeftWall */ false};

SensorResult probe_ahead(const WallProbe& probe, Real px, Real py, Real w, Real drop, Real layer) {
    const Real x = px + probe.stepsX * w, y = py + probe.stepsY * w + drop;
    return probe.vertical ? tile_find_v(x, y, probe.toPositive, layer) : tile_find_h(x, y, probe.toPositive, layer);
}

// Run along a wall up into the ceiling at its top, the player stops there as it does against a
// wall on the floor; kept, the ground speed would gather the slope factor while the player stands
// still. Run down into the floor at its foot, the floor is its ground from now on and it runs on
// along it at the speed it came with, as down a curve: held to the wall, its ground speed would
// gather while it stood still and at last carry it through the floor, and let go, the upright box
// would already be ten pixels inside the floor, too deep for a landing.
void leave_wall_at_its_end(Player& p, const SensorResult& hit, bool floorBelow) {
    if (!floorBelow) {
        p.Gsp = 0;
        return;
    }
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
    if (Gsp == 0 || quadrant == QuadrantNone) return;

    const Side side = Gsp < 0 ? Behind : Ahead;
    const WallProbe& probe = kWallProbes[quadrant][side];
    const SensorResult hit = probe_ahead(probe, px, py, w, quadrant == QuadrantFloor ? drop : Real(0), Layer);
    const Real d = hit.distance;
    const int mode = to_int(CollisionMode[0]);
    if (d >= 0 || mode < Floor || mode > LeftWall) return;

    // Cut along the probe's own axis: at 45 and 315 the probe looks up or down while the floor side
    // may still be Floor, and a vertical distance taken off Xsp would leave the fall into the slope
    // ahead uncut.
    Real& speed = probe.vertical ? Ysp : Xsp;
    speed += probe.toPositive ? d : -d;
    if (kStopPushes[mode]) {
        Gsp = 0;
        const Real towardsTheWall = side == Ahead ? 1 : -1;
        if (Facing == towardsTheWall && !Spinning) Pushing = true;
    } else {
        leave_wall_at_its_end(*this, hit, probe.vertical && probe.toPositive);
    }
}

}  // namespace qm
