// The player's animation tables and its drawing: the sprite and timing each Animation chooses for
// both characters at their speed thresholds, the skid countdown, and where and how the sprite is
// drawn (whole pixels, the mirrored pixel, the rolling ball's facing, the invincibility blink).
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "framework/globals.h"
#include "framework/input.h"
#include "player/player.h"
#include "probe_game.h"

namespace qm {
namespace {

// A player whose end step is only its animation table, and an Input that only holds its flags.
class TablePlayer : public Player {
public:
    void create() override {}
    void beginStep() override {}
    void endStep() override { PlayerAnimate(); }
};
class HeldInput : public Input {
public:
    void create() override {}
    void beginStep() override {}
};

constexpr int kPoseImages = 4;

// Sprite indices by role, as the tables use them.
namespace spr {
enum : int {
    Idle = 34, Walk = 42, Run = 40, Roll = 39, FastRoll = 23, Push = 38, Crouch = 31, LookUp = 36, Hurt = 33,
    Death = 32, Skid = 41, Balance = 30, Pose = 12,
    BasicIdle = 14, BasicWalk = 7, BasicRoll = 11, BasicPush = 4, BasicPose = 20,
};
}  // namespace spr

class PlayerAnimationTest : public ::testing::Test, public testing::ProbeWorld {
protected:
    void SetUp() override {
        objects.add(ObjectDef{obj::Player, "Player", [] { return std::make_unique<TablePlayer>(); }});
        objects.add(ObjectDef{obj::Input, "Input", [] { return std::make_unique<HeldInput>(); }});
        for (int s : {spr::Idle, spr::Walk, spr::Run, spr::Roll, spr::FastRoll, spr::Push, spr::Crouch, spr::LookUp,
                      spr::Hurt, spr::Death, spr::Skid, spr::Balance, spr::BasicIdle, spr::BasicWalk, spr::BasicRoll,
                      spr::BasicPush})
            addSprite(s, 2);
        addSprite(spr::Pose, kPoseImages);
        addSprite(spr::BasicPose, kPoseImages);
        place(0, obj::Input, 0);
        place(0, obj::Player, 0);
        start();
        Player::AnimSkidTime = 0;
    }

    void addSprite(int index, int images) {
        if (data.sprites.size() <= static_cast<std::size_t>(index)) data.sprites.resize(static_cast<std::size_t>(index) + 1);
        Sprite s;
        s.index = index;
        s.width = 3;
        s.height = 1;
        s.xorigin = 1;
        // Three columns A B C, each its own colour in each image.
        for (int i = 0; i < images; ++i) {
            Surface img(3, 1);
            for (int u = 0; u < 3; ++u) img.at(u, 0) = make_pixel(0x010000 * (u + 1) + 0x000100 * (i + 1) + index);
            s.frames.push_back(std::move(img));
        }
        data.sprites[static_cast<std::size_t>(index)] = std::move(s);
    }

    Player& player() { return the<Player>(); }
    Input& input() { return the<Input>(); }
    // One end step of the player: its animation table, as the game runs it.
    void endStep() { runner->event_perform(player(), EventType::EndStep); }
    static Real duration(const Player& p) { return std::get<Real>(p.Obj_AnimDuration); }
};

// What one end step chooses: Animation and d = abs(Gsp) give the sprite, the frames an image and
// the loop image. f(n) = floor(max(1, n - d)); pushing takes floor(max(1, 8 - d) x 4).
struct TableCase {
    const char* name;
    Real character;
    PlayerAnimation animation;
    Real gsp;
    int sprite;
    Real frames;  // 0: a fixed image
    Real loop;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class AnimationTableTest : public PlayerAnimationTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(AnimationTableTest, ChoosesTheSpriteAndTiming) {
    const TableCase& c = GetParam();
    global.Character = c.character;
    Player& p = player();
    p.sprite_index = spr::Idle;
    p.Animation = c.animation;
    p.Gsp = c.gsp;
    p.Grounded = true;
    endStep();
    EXPECT_EQ(p.sprite_index, c.sprite);
    EXPECT_EQ(duration(p), c.frames);
    EXPECT_EQ(p.Obj_AnimLoopframe, c.loop);
}

INSTANTIATE_TEST_SUITE_P(
    BothCharacters, AnimationTableTest,
    ::testing::Values(
        TableCase{"Idle", Dashel, AnimIdle, 0, spr::Idle, 0, 0},
        TableCase{"WalkAtRest", Dashel, AnimWalk, 0, spr::Walk, 9, 0},             // f(9) at d 0
        TableCase{"WalkJustBelowRunning", Dashel, AnimWalk, 5.9, spr::Walk, 3, 0}, // floor(3.1)
        TableCase{"RunFrom6", Dashel, AnimWalk, 6, spr::Run, 3, 0},
        TableCase{"RunLeftFast", Dashel, AnimWalk, -8.5, spr::Run, 1, 0},          // floor(max(1, 0.5))
        TableCase{"Roll", Dashel, AnimRoll, 2, spr::Roll, 3, 0},                   // f(5) at d 2
        TableCase{"RollAt4_5", Dashel, AnimRoll, -4.5, spr::Roll, 1, 0},
        TableCase{"FastRoll", Dashel, AnimRoll, 6, spr::FastRoll, 1, 0},
        TableCase{"PushAtRest", Dashel, AnimPush, 0, spr::Push, 32, 0},            // 8 x 4
        TableCase{"PushCreeping", Dashel, AnimPush, 0.3, spr::Push, 30, 0},        // floor(7.7 x 4), not 7 x 4
        TableCase{"Crouch", Dashel, AnimCrouch, 0, spr::Crouch, 0, 0},
        TableCase{"LookUp", Dashel, AnimLookUp, 0, spr::LookUp, 0, 0},
        TableCase{"Hurt", Dashel, AnimHurt, 2, spr::Hurt, 0, 0},
        TableCase{"Death", Dashel, AnimDeath, 0, spr::Death, 0, 0},
        TableCase{"Balance", Dashel, AnimBalance, 0, spr::Balance, 24, 0},
        TableCase{"PoseHoldsItsLast", Dashel, AnimPose, 0, spr::Pose, 5, kPoseImages - 1},
        TableCase{"NoSuchAnimation", Dashel, PlayerAnimation(11), 0, spr::Idle, 0, 0},
        TableCase{"BasicIdle", Basic, AnimIdle, 0, spr::BasicIdle, 0, 0},
        TableCase{"BasicWalksAtAnySpeed", Basic, AnimWalk, 6, spr::BasicWalk, 3, 0},
        TableCase{"BasicRollLoopsFromItsSecond", Basic, AnimRoll, 9, spr::BasicRoll, 4, 1},
        TableCase{"BasicPush", Basic, AnimPush, 0.3, spr::BasicPush, 30, 0},
        TableCase{"BasicPose", Basic, AnimPose, 0, spr::BasicPose, 5, kPoseImages - 1},
        // The second character has none of these: the sprite before stays.
        TableCase{"BasicCrouchKeeps", Basic, AnimCrouch, 0, spr::Idle, 0, 0},
        TableCase{"BasicHurtKeeps", Basic, AnimHurt, 0, spr::Idle, 0, 0},
        TableCase{"BasicSkidKeeps", Basic, AnimSkid, 4, spr::Idle, 0, 0},
        TableCase{"BasicBalanceKeeps", Basic, AnimBalance, 0, spr::Idle, 0, 0},
        TableCase{"OtherCharacterKeeps", 2, AnimWalk, 3, spr::Idle, 0, 0}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerAnimationTest, ANumberBetweenAnimationsChoosesNothing) {
    Player& p = player();
    p.sprite_index = spr::Idle;
    p.Animation = 1.5;
    endStep();
    EXPECT_EQ(p.sprite_index, spr::Idle);
}

TEST_F(PlayerAnimationTest, SkidShowsFifteenEndStepsAfterTheLastPressThenWalks) {
    Player& p = player();
    p.Grounded = true;
    p.Gsp = 5;
    p.Animation = AnimSkid;
    input().Left = true;  // against the motion: re-armed to 16, then 1 off
    endStep();
    EXPECT_EQ(p.sprite_index, spr::Skid);
    EXPECT_EQ(Player::AnimSkidTime, 15);
    EXPECT_EQ(duration(p), 6);
    EXPECT_EQ(p.Obj_AnimLoopframe, 1);

    // Released: 14, 13, ..., 1 keep the skid; at 0 the walk takes over with the skid still shown,
    // and its sprite comes with the next end step.
    input().Left = false;
    for (int step = 1; step <= 14; ++step) {
        endStep();
        ASSERT_EQ(p.Animation, AnimSkid) << step;
        ASSERT_EQ(p.sprite_index, spr::Skid) << step;
    }
    endStep();
    EXPECT_EQ(p.Animation, AnimWalk);
    EXPECT_EQ(p.sprite_index, spr::Skid);
    endStep();
    EXPECT_EQ(p.sprite_index, spr::Walk);
    EXPECT_EQ(duration(p), 4);  // f(9) at d 5
}

TEST_F(PlayerAnimationTest, SkidRearmsOnTheGroundLeftwardAndAnywhereRightward) {
    Player& p = player();
    // Moving right and pressing left re-arms only on the ground.
    p.Grounded = false;
    p.Gsp = 3;
    input().Left = true;
    p.Animation = AnimIdle;
    endStep();
    EXPECT_EQ(Player::AnimSkidTime, 0);
    // Moving left and pressing right re-arms in the air too.
    input().Left = false;
    input().Right = true;
    p.Gsp = -3;
    endStep();
    EXPECT_EQ(Player::AnimSkidTime, 16);
}

class PlayerDisplayTest : public PlayerAnimationTest {
protected:
    // The player's draw event into a fresh 8 x 3 picture of its own.
    Surface display() {
        const int target = runner->surface_create(8, 3);
        runner->surface_set_target(target);
        runner->event_perform(player(), EventType::Draw);
        runner->surface_reset_target();
        Surface out = *runner->surface(target);
        runner->surface_free(target);
        return out;
    }
};

TEST_F(PlayerDisplayTest, DrawnAtWholePixelsAndAMirroredSpriteOnePixelRight) {
    Player& p = player();
    p.sprite_index = spr::Idle;  // three columns A B C, the origin over B
    p.PosX = 4.7;
    p.PosY = 1.9;
    p.VisualAngle = 0;
    p.Facing = 1;
    Surface s = display();
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 1);
    const Pixel a = data.sprite(spr::Idle)->frames[0].at(0, 0);
    // Facing right: A B C over columns 3 4 5 of row 1.
    EXPECT_EQ(s.at(3, 1), a);
    EXPECT_EQ(s.at(6, 1), Pixel(0));

    // Facing left: x = 5, and the mirrored C B A covers columns 3 4 5 again: B stays over 4.
    p.Facing = -1;
    s = display();
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.image_xscale, -1);
    EXPECT_EQ(s.at(5, 1), a);
    EXPECT_EQ(s.at(2, 1), Pixel(0));
    EXPECT_EQ(s.at(6, 1), Pixel(0));
}

TEST_F(PlayerDisplayTest, RollingBallTakesItsFacingOnlyAsAnImageStarts) {
    Player& p = player();
    p.sprite_index = spr::Roll;
    p.Animation = AnimRoll;
    p.Obj_AnimDuration = Real(3);
    p.Obj_AnimTimer = 2;
    p.Facing = -1;
    display();
    EXPECT_EQ(p.image_xscale, 1);
    p.Obj_AnimTimer = 3;
    display();
    EXPECT_EQ(p.image_xscale, -1);
}

TEST_F(PlayerDisplayTest, InvincibilityBlinksEveryFourthFrameOnceLanded) {
    Player& p = player();
    p.sprite_index = spr::Idle;
    p.InvincibilityFrames = 120;
    p.Hurt = true;  // still knocked back: the count waits and the player shows
    p.image_alpha = 0;
    display();
    EXPECT_EQ(p.InvincibilityFrames, 120);
    EXPECT_EQ(p.image_alpha, 1);

    // Landed: 119, 118, ...; the alpha turns over when the count reaches 116, 112, ..., 4 and 0.
    p.Hurt = false;
    std::vector<int> turns;
    for (int frame = 1; frame <= 120; ++frame) {
        const Real before = p.image_alpha;
        const Surface s = display();
        if (p.image_alpha != before) turns.push_back(to_int(p.InvincibilityFrames));
        // Hidden frames draw nothing.
        EXPECT_EQ(s.at(0, 0) != Pixel(0), truthy(p.image_alpha)) << frame;
    }
    std::vector<int> expected;
    for (int count = 116; count >= 0; count -= 4) expected.push_back(count);
    EXPECT_EQ(turns, expected);  // 30 turns
    EXPECT_EQ(p.image_alpha, 1);
    display();
    EXPECT_EQ(p.InvincibilityFrames, 0);
    EXPECT_EQ(p.image_alpha, 1);
}

}  // namespace
}  // namespace qm
