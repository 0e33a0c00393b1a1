// The Player: the character the stage is played with. Its instance variables are the whole state
// of the character; its begin step is the physics pipeline, one short step function each, called in
// a fixed order (player.cpp). Each step lives in the file named for its family.
#pragma once

#include <array>
#include <deque>
#include <functional>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

enum FloorMode { Floor = 0, RightWall = 1, Ceiling = 2, LeftWall = 3 };
enum CollisionLayer { LayerA = 0, LayerB = 1 };

enum PlayerAnimation {
    AnimIdle = 0,
    AnimWalk = 1,
    AnimRoll = 2,
    AnimPush = 3,
    AnimCrouch = 4,
    AnimLookUp = 5,
    AnimHurt = 6,
    AnimDeath = 7,
    AnimSkid = 8,
    AnimBalance = 9,
    AnimPose = 10,
};

// The begin step's branch, chosen once a frame from Grounded and Spinning.
enum class MotionState { Airborne, Walking, Rolling };

// [Left, Top, Right, Bottom], whole pixels, both edges inside.
using HitboxRect = std::array<Real, 4>;

class Player : public Instance {
public:
    static constexpr int kObject = obj::Player;
    static constexpr int IdleSprite = 34;
    static constexpr int kHistoryLength = 32;
    // The fall of every airborne frame but a knock-back's.
    static constexpr Real kGravity = 0.21875;

    Player() : Instance(kObject) {}

    void create() override;
    void beginStep() override;
    void endStep() override;
    void draw() override;
    void roomEnd() override;

    MotionState motionState() const;

    // --- position and motion -------------------------------------------------------------------
    Real PosX = 0, PosY = 0;
    Real Xsp = 0, Ysp = 0, Gsp = 0;
    Real Angle = 0;
    Real SlopeGravity = 0;
    Real Grv = kGravity;

    // --- PhysicsConstants, written by PlayerPhysicsHandle ----------------------------------------
    Real Acc = 0, Dec = 0, Frc = 0, RollDec = 0, RollFrc = 0, AirAcc = 0, TopAcc = 0;
    Real JumpMin = 0, Jump = 0;

    // --- collision box ---------------------------------------------------------------------------
    Real DefaultRadiusX = 9, DefaultRadiusY = 19;
    Real SmallRadiusX = 7, SmallRadiusY = 14;
    Real RadiusX = 9, RadiusY = 19;

    // --- flags -----------------------------------------------------------------------------------
    bool Grounded = false, Spinning = false, Jumping = false, Pushing = false;
    Real OnObject = 0;  // false, or the id of the solid object the player stands on
    bool AirLock = false, IsFalling = false, Hurt = false, Death = false;
    bool ForcedRoll = false, StickToConvex = false, Drown = false;
    bool AllowCollision = true, AllowMovement = true;

    // --- counters --------------------------------------------------------------------------------
    Real GroundLock = 0;
    Real InvincibilityFrames = 0;

    // --- presentation ----------------------------------------------------------------------------
    Real Facing = 1;
    Real Animation = AnimIdle;
    Real VisualAngle = 0;

    // --- collision interface ---------------------------------------------------------------------
    Real Layer = LayerA;
    std::array<Real, 2> CollisionMode{Floor, 0};  // [FloorMode, JustLanded]
    // [BodyBox, WideBox]; empty until the first PlayerHitboxUpdate.
    std::vector<HitboxRect> HitboxData;

    // --- PositionHistory: entry 0 the newest; emptied by PlayerEnd, then no longer written ---------
    std::deque<Real> RecordedPosX, RecordedPosY;

    // Bound afresh by PlayerBalance each time it runs its test.
    std::function<void()> PlayerBalanceLeft, PlayerBalanceRight;

    // --- the pipeline's steps ----------------------------------------------------------------------
    // Start-up, gate, constants, position (player.cpp).
    void PlayerStartup();
    bool PlayerProcess();
    void PlayerPhysicsHandle();
    void PlayerPosition();
    void PlayerEnd();
    // The last four steps of both ground branches.
    void groundTail();

    // Ground movement and slopes (player_movement_ground.cpp).
    void PlayerSlopeResist();
    void PlayerMovementGround();
    void PlayerSlopeRepel();

    // Rolling (player_roll.cpp).
    void PlayerRollStart();
    void PlayerSlopeResistRoll();
    void PlayerMovementRoll();

    // Jumping, air movement and landing (player_jump.cpp).
    bool PlayerJumpStart();
    void PlayerJump();
    void PlayerMovementAir();
    void PlayerResetOnFloor();

    // Level bounds (player_level_bound.cpp).
    void PlayerLevelBound();

    // Ground floor collision (player_floor_collision.cpp).
    void PlayerGroundFloorCollision();

    // Ground wall collision and balancing (player_wall_collision.cpp, player_balance.cpp).
    void PlayerGroundWallCollision();
    void PlayerBalance();

    // Air collision and landing (player_air_collision.cpp).
    void PlayerAirLevelCollision();

    // Hitbox and rotation (player_hitbox.cpp).
    void PlayerHitboxUpdate();
    void PlayerRotation();

    // Animation and display (player_display.cpp).
    void PlayerAnimate();
    void player_animation_dashel();
    void player_animation_end();
    void PlayerDisplay();
    // The skid countdown of player_animation_dashel: one value for the whole run, kept across
    // room restarts.
    static inline Real AnimSkidTime = 0;
};

// The floor side an angle lies in by the angle bands (a ground step, and a landing that grips the
// tiles); an angle in a gap between the bands keeps `current`.
int floor_mode_for_angle(Real angle, int current);

class Input;
// The Input's flags this frame: all clear in a room without an Input.
const Input& player_input();

// Hurts or kills the player: the one way in for every hurt and kill.
void player_damage(Real isFlame, Real isThunder, Real instantKill);

}  // namespace qm
