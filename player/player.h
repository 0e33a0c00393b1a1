// The Player: the character the stage is played with.
// Stand-in until the player is built: it holds the player's shared state and stands still.
#pragma once

#include <array>
#include <vector>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

enum FloorMode { Floor = 0, RightWall = 1, Ceiling = 2, LeftWall = 3 };
enum CollisionLayer { LayerA = 0, LayerB = 1 };

class Player : public Instance {
public:
    static constexpr int kObject = obj::Player;
    static constexpr int IdleSprite = 34;
    Player() : Instance(kObject) {}
    void create() override;

    Real PosX = 0, PosY = 0;
    Real Xsp = 0, Ysp = 0, Gsp = 0;
    Real Angle = 0;
    Real DefaultRadiusX = 9, DefaultRadiusY = 19;
    Real SmallRadiusX = 7, SmallRadiusY = 14;
    Real RadiusX = 9, RadiusY = 19;
    bool Grounded = false, Spinning = false, Jumping = false, Pushing = false;
    Real OnObject = 0;  // false, or the id of the solid the player stands on
    bool Hurt = false, Death = false;
    bool AllowCollision = true;
    Real Facing = 1;
    Real Animation = 0;
    Real Layer = LayerA;
    std::array<Real, 2> CollisionMode{Floor, 0};  // [FloorMode, JustLanded]
};

}  // namespace qm
