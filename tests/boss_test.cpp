// The boss: idle until the arena takes the camera, the 600-frame wait, its hit rules, its state
// changes, its death and the ending's timeline on the frames they fall on. The boss stands at
// (160, 100) in view, with no terrain under it (its floor probe never finds ground); the Player's
// state is set by each test.
#include <gtest/gtest.h>

#include <string>

#include "level/boss.h"
#include "level_world.h"
#include "presentation/sprite_animation.h"

namespace qm {
namespace {

using testing::LevelWorld;

constexpr int kDeathImages = 8;

class BossTest : public ::testing::Test, public LevelWorld {
protected:
    void SetUp() override {
        objects.add<Boss>("i_dont_want_to_talk");
        objects.add<testing::StillStage>("Stage");
        objects.add<testing::StillAudio>("Audio");
        objects.add<testing::StillInput>("Input");
        objects.add<testing::StillInterface>("Interface");
        objects.add<testing::StillPalette>("Palette");
        const auto sprite = [&](int index, int images) {
            if (data.sprites.size() <= static_cast<std::size_t>(index)) data.sprites.resize(static_cast<std::size_t>(index) + 1);
            Sprite s;
            s.index = index;
            s.width = 48;
            s.height = 44;
            s.frames.assign(static_cast<std::size_t>(images), Surface(48, 44));
            data.sprites[static_cast<std::size_t>(index)] = std::move(s);
        };
        sprite(Boss::BossDeathSprite, kDeathImages);
        sprite(Boss::BossBorderSprite, 2);
        sprite(Boss::BossWalkSprite, 4);
        sprite(Boss::BossHurtSprite, 2);
        sprite(Boss::BossJumpSprite, 3);
        begin();
        stage = &static_cast<Stage&>(instanceAt(obj::Stage, 0, 0));
        stage->LeftBoundary = 0;
        stage->RightBoundary = 320;
        input = &static_cast<Input&>(instanceAt(obj::Input, 0, 0));
        ui = &static_cast<Interface&>(instanceAt(obj::Interface, 0, 0));
        instanceAt(obj::Audio, 0, 0);
        instanceAt(obj::Palette, 0, 0);
        boss = &static_cast<Boss&>(instanceAt(obj::Boss, 160, 100));
        thePlayer->HitboxData = {HitboxRect{0, 0, 0, 0}, HitboxRect{0, 0, 0, 0}};
        putPlayer(300, 100, 0, 0, true);
    }
    void arenaTaken() { camera->Target = 123456; }
    // The boss's events as the runner sends them (the animation scripts ask which is running).
    void step() { runner->event_perform(*boss, EventType::Step); }
    void draw() { runner->event_perform(*boss, EventType::Draw); }
    // One frame as the runner orders it: the Renderer's animation, the boss's step, its draw.
    void frame() {
        animation_step(*boss);
        step();
        draw();
    }
    // The fight under way: the wait is over.
    void fighting() {
        arenaTaken();
        boss->Delay = 0;
    }
    void touchingBody() { thePlayer->HitboxData[0] = {150, 90, 170, 110}; }

    Stage* stage = nullptr;
    Input* input = nullptr;
    Interface* ui = nullptr;
    Boss* boss = nullptr;
};

TEST_F(BossTest, CreateSetsItsStateAndAHitboxTheRoomStartKeeps) {
    EXPECT_EQ(boss->image_xscale, -1);
    EXPECT_EQ(boss->State, BossFollow);
    EXPECT_EQ(boss->Hp, 6);
    EXPECT_EQ(boss->Index, 54);
    EXPECT_EQ(boss->Delay, 600);
    EXPECT_EQ(boss->PosX, 160);
    EXPECT_EQ(boss->PosY, 100);
    EXPECT_EQ(boss->Obj_HitX, 14.5);
    EXPECT_EQ(boss->Obj_HitY, 19.5);
    instance_initialise(*boss);  // as the room start does
    EXPECT_EQ(boss->Obj_HitX, 14.5);
    EXPECT_EQ(boss->Obj_HitY, 19.5);
}

TEST_F(BossTest, WhileTheCameraFollowsThePlayerItNeitherMovesNorCountsButIsDrawn) {
    touchingBody();
    for (int f = 0; f < 30; ++f) frame();
    EXPECT_EQ(boss->Delay, 600);
    EXPECT_EQ(boss->PosX, 160);
    EXPECT_FALSE(thePlayer->Hurt);
    EXPECT_EQ(boss->InvincibilityFrames, -30);  // the draw lowers it without a floor
}

// Delay 600 is lowered each active step: the music starts on the 600th (Delay 0) and the boss
// first moves on the 601st, accelerating 0.04 toward the player far to its right. Touching it
// during the wait does nothing.
TEST_F(BossTest, ItWaitsSixHundredFramesThenFights) {
    arenaTaken();
    touchingBody();
    for (int f = 1; f <= 600; ++f) frame();
    EXPECT_EQ(boss->Delay, 0);
    EXPECT_EQ(boss->Xsp, 0);
    EXPECT_FALSE(thePlayer->Hurt);
    thePlayer->HitboxData[0] = {0, 0, 0, 0};
    frame();
    EXPECT_EQ(boss->Xsp, 0.04);
    EXPECT_EQ(boss->image_xscale, 1);
    EXPECT_EQ(boss->sprite_index, Boss::BossWalkSprite);
}

struct HitCase {
    const char* name;
    int state;
    Real ysp, invincibility, hp;
    bool spinning, jumping;
    Real hpAfter;
    int stateAfter;
    bool playerHurt;
};

// Contact is the boss's hitbox (14.5 x 19.5 round (160, 100): 145 .. 174, 80 .. 119) against the
// player's body box (150 .. 170, 90 .. 110). A rolling or jumping player hits a grounded boss that
// is not invincible: Hp down by one, 120 frames of invincibility and the hurt state, or death with
// a -7 bounce at the last hit. A standing player is hurt, except by a boss that is hurt or dying.
const HitCase kHits[] = {
    {"RollingHitsAGroundedBoss", BossFollow, 0, 0, 6, true, false, 5, BossHurt, false},
    {"JumpingHitsAGroundedBoss", BossFollow, 0, 0, 6, false, true, 5, BossHurt, false},
    {"TheLastHitKills", BossBorder, 0, 0, 1, true, false, 0, BossDeath, false},
    {"StandingIsHurt", BossFollow, 0, 0, 6, false, false, 6, BossFollow, true},
    {"StandingIsHurtByAJumpingBoss", BossJump, -2, 0, 6, false, false, 6, BossJump, true},
    {"StandingIsHurtByABossAtBay", BossBorder, 0, 0, 2, false, false, 2, BossBorder, true},
    {"AnInvincibleBossTakesNoHitAndHurtsNoRoller", BossFollow, 0, 50, 6, true, false, 6, BossFollow, false},
    {"AnAirborneBossTakesNoHitAndHurtsNoRoller", BossJump, -2, 0, 6, true, false, 6, BossJump, false},
    {"AHurtBossDoesNotTouch", BossHurt, 0, 100, 5, false, false, 5, BossHurt, false},
    {"ADyingBossDoesNotTouch", BossDeath, -3, 0, 0, false, false, 0, BossDeath, false},
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class BossHit : public BossTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BossHit, FollowsTheHitRules) {
    const HitCase& c = GetParam();
    fighting();
    touchingBody();
    boss->State = c.state;
    boss->Ysp = c.ysp;
    boss->InvincibilityFrames = c.invincibility;
    boss->Hp = c.hp;
    thePlayer->Spinning = c.spinning;
    thePlayer->Jumping = c.jumping;
    step();
    EXPECT_EQ(boss->Hp, c.hpAfter);
    EXPECT_EQ(boss->State, c.stateAfter);
    EXPECT_EQ(thePlayer->Hurt, c.playerHurt);
    if (c.hpAfter != c.hp) {
        EXPECT_EQ(boss->Xsp, 0);
        EXPECT_EQ(boss->InvincibilityFrames, c.hpAfter == 0 ? Real(0) : Real(120));
        if (c.hpAfter == 0) {
            EXPECT_EQ(boss->Ysp, -7);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BossHit, ::testing::ValuesIn(kHits),
                         [](const auto& info) { return std::string(info.param.name); });

// The hurt state ends on the step that sees InvincibilityFrames 80, which the draw lowers by one
// between steps: 40 frames after a hit. Then it follows again, or with 2 hits or fewer left goes
// to bay at the borders: Hp 2 to the left one, Hp 1 to the right one.
TEST_F(BossTest, TheHurtStateEndsFortyFramesAfterTheHitTowardTheBorderForTheLastTwo) {
    struct Row {
        Real hp;
        int after;
        Real scale;  // the way it then presses
    };
    for (const Row& r : {Row{5, BossFollow, 1}, Row{3, BossFollow, 1}, Row{2, BossBorder, -1}, Row{1, BossBorder, 1}}) {
        fighting();
        boss->Hp = r.hp;
        boss->State = BossHurt;
        boss->InvincibilityFrames = 120;
        boss->PosX = 160;
        boss->Xsp = 0;
        int frames = 0;
        while (boss->State == BossHurt && frames < 100) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, 41) << "Hp " << r.hp.value();  // IF 120 at step 1 .. 80 at step 41
        EXPECT_EQ(boss->State, r.after) << "Hp " << r.hp.value();
        frame();
        EXPECT_EQ(boss->image_xscale, r.scale) << "Hp " << r.hp.value();
    }
}

// The border stop: floor(PosX + Xsp) below LeftBoundary + 16 puts the boss at 16 and stops it,
// showing the border sprite only while 0 < Hp <= 2.
TEST_F(BossTest, TheBorderStopsItAndShowsTheBaySpriteOnlyForTheLastTwoHits) {
    for (const Real hp : {Real(3), Real(2)}) {
        fighting();
        boss->Hp = hp;
        boss->State = BossBorder;
        boss->PosX = 18;
        boss->Xsp = -3;
        boss->sprite_index = Boss::BossWalkSprite;
        step();  // PosX 15 after the move: floor(15 - 3.54) < 16
        EXPECT_EQ(boss->PosX, 16);
        EXPECT_EQ(boss->Xsp, 0);
        EXPECT_EQ(boss->sprite_index == Boss::BossBorderSprite, hp <= 2) << "Hp " << hp.value();
    }
}

// It jumps at a player 24 px above its hitbox's top: PosY 100 - 19.5 - 24 = 56.5 or higher,
// unless the player is hurt.
TEST_F(BossTest, ItJumpsAtAPlayerTwentyFourPixelsAboveItsHitbox) {
    struct Row {
        Real playerY;
        bool hurt, jumps;
    };
    for (const Row& r : {Row{56.5, false, true}, Row{56.6, false, false}, Row{40, true, false}}) {
        fighting();
        boss->State = BossFollow;
        boss->Ysp = 0;
        boss->PosY = 100;
        putPlayer(300, r.playerY, 0, 0, false);
        thePlayer->Hurt = r.hurt;
        step();
        EXPECT_EQ(boss->State == BossJump, r.jumps) << r.playerY.value();
        EXPECT_EQ(boss->Ysp, r.jumps ? Real(-5) : Real(0)) << r.playerY.value();
    }
}

// The death bounce: Ysp -7, then +0.21875 a step; image 0 until Ysp passes 3 at step 46, then the
// death images at 4 frames each, image k from step 46 + 4k; the last of 8 (image 7) at step 74
// hands over to the ending with an empty hitbox and a countdown of 10800.
TEST_F(BossTest, DeathPlaysItsImagesThenHandsOverToTheEnding) {
    fighting();
    boss->Hp = 1;
    boss->State = BossBorder;
    touchingBody();
    thePlayer->Spinning = true;
    step();  // the sixth hit
    ASSERT_EQ(boss->State, BossDeath);
    int n = 0;
    while (boss->State == BossDeath && n < 200) {
        frame();
        ++n;
        if (n == 45) {
            EXPECT_EQ(boss->image_index, 0);
        }
        if (n == 50) {
            EXPECT_EQ(boss->image_index, 1);
        }
    }
    EXPECT_EQ(n, 74);
    EXPECT_EQ(boss->State, BossAfter);
    EXPECT_EQ(boss->image_index, kDeathImages - 1);
    EXPECT_EQ(boss->Obj_HitX, 0);
    EXPECT_EQ(boss->Obj_HitY, 0);
    EXPECT_EQ(boss->CutsceneDelay, 10800);
}

// The ending from the step DeathState hands over (counted from 1), the player standing still.
// The first countdown's value before step s is 10801 - s; the second's, from step 10801 on,
// 7200 - (s - 10801). Hence:
//   10681 (120 left): input frozen;  10800 (1 left): entry 54 to row 5, the pose, 7200 more;
//   7104 at step 10897 recolours entry 53, then one entry every 192 steps; 7000 at 11001: idle, the
//   character Basic, input released; entry 32 (at 3072, step 14929) poses and freezes again; the
//   last positive one, 192 at step 17809, recolours entry 17; 1 at step 18000: the game-over
//   words; 0 at 18001: entry 16; then entries 15 to 10 on steps 18002 .. 18007, and nothing more.
struct EndingPoint {
    int step;
    Real index;  // the next entry to recolour
    Real character, animation;
    Real ignoreInput;
    bool gameOver;
};
const EndingPoint kEnding[] = {
    {10680, 54, Dashel, AnimWalk, 0, false}, {10681, 54, Dashel, AnimWalk, 1, false},
    {10799, 54, Dashel, AnimWalk, 1, false}, {10800, 53, Dashel, AnimPose, 1, false},
    {10896, 53, Dashel, AnimPose, 1, false}, {10897, 52, Dashel, AnimPose, 1, false},
    {11000, 52, Dashel, AnimPose, 1, false}, {11001, 52, Basic, AnimIdle, 0, false},
    {14928, 32, Basic, AnimIdle, 0, false},  {14929, 31, Basic, AnimPose, 1, false},
    {17808, 17, Basic, AnimPose, 1, false},  {17809, 16, Basic, AnimPose, 1, false},
    {17999, 16, Basic, AnimPose, 1, false},  {18000, 16, Basic, AnimPose, 1, true},
    {18001, 15, Basic, AnimPose, 1, true},   {18006, 10, Basic, AnimPose, 1, true},
    {18007, 9, Basic, AnimPose, 1, true},    {18100, 9, Basic, AnimPose, 1, true},
};

TEST_F(BossTest, TheEndingRunsOnTheFramesItFixes) {
    fighting();
    boss->State = BossAfter;
    boss->CutsceneDelay = 10800;
    boss->Obj_HitX = boss->Obj_HitY = 0;
    global.Character = Dashel;
    thePlayer->Animation = AnimWalk;
    int n = 0;
    for (const EndingPoint& p : kEnding) {
        while (n < p.step) {
            step();
            ++n;
        }
        EXPECT_EQ(boss->Index, p.index) << "step " << n;
        EXPECT_EQ(global.Character, p.character) << "step " << n;
        EXPECT_EQ(thePlayer->Animation, p.animation) << "step " << n;
        EXPECT_EQ(input->IgnoreInput, p.ignoreInput) << "step " << n;
        EXPECT_EQ(ui->ShowGameOver, p.gameOver) << "step " << n;
    }
    EXPECT_EQ(boss->CutsceneDelay, 7200 - (18100 - 10800));
}

// While the player moves when the first countdown runs out, nothing happens and the countdown
// runs on below 0, tested again each step; the pose and the second countdown come on the step the
// player stands still. With the character already Basic the game-over words come at once.
TEST_F(BossTest, TheEndingWaitsForAStillPlayerAndEndsAtOnceForBasic) {
    fighting();
    boss->State = BossAfter;
    boss->CutsceneDelay = 1;
    global.Character = Dashel;
    thePlayer->Xsp = thePlayer->Gsp = 2;
    step();
    step();
    EXPECT_EQ(boss->CutsceneDelay, -1);
    EXPECT_EQ(boss->Index, 54);
    thePlayer->Xsp = thePlayer->Gsp = 0;
    step();
    EXPECT_EQ(boss->CutsceneDelay, 7200);
    EXPECT_EQ(boss->Index, 53);

    boss->CutsceneDelay = 1;
    boss->Index = 54;
    global.Character = Basic;
    step();
    EXPECT_TRUE(ui->ShowGameOver);
    EXPECT_EQ(boss->Index, 54);
}

// The draw blinks a hit boss: alpha toggled on each draw that leaves InvincibilityFrames a
// multiple of 4 above 0.5, and 1 once it runs out.
TEST_F(BossTest, AHitBossBlinksEveryFourFrames) {
    boss->InvincibilityFrames = 120;
    std::string seen;
    for (int f = 0; f < 12; ++f) {
        draw();
        seen += boss->image_alpha > 0.5 ? '1' : '0';
    }
    // IF 119 .. 108: toggles at 116 and 112 and 108.
    EXPECT_EQ(seen, "111000011110");
    boss->InvincibilityFrames = 1;
    draw();
    EXPECT_EQ(boss->image_alpha, 1);
}

}  // namespace
}  // namespace qm
