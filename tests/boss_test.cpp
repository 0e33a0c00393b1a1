// The boss: idle until the arena takes the camera, the 600-frame wait, its hit rules, its state
// changes, its death and the ending's timeline on the frames they fall on. The boss stands at
// (160, 100) in view, with no terrain under it (its floor probe never finds ground); the Player's
// state is set by each test.
#include <gtest/gtest.h>

#include <string>

#include "level/boss.h"
#include "level_world.h"
#include "audio/sound_assets.h"
#include "presentation/renderer.h"
#include "presentation/sprite_animation.h"
#include "tile_tables.h"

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
    // The ending under way with the first character, `countdown` frames left, the hitbox gone.
    void inTheEnding(Real countdown) {
        fighting();
        boss->State = BossAfter;
        boss->CutsceneDelay = countdown;
        boss->Obj_HitX = boss->Obj_HitY = 0;
        global.Character = Dashel;
    }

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

// With no death sprite in the game data there are no images to play: image 0 until Ysp passes 3 at
// step 46 as with them, then the first turn of the image timer, at step 50, wraps to the loop
// image -1, which is the last one (no images less one): the ending starts then, not at step 74.
// The boss says once what is missing.
TEST_F(BossTest, WithoutItsDeathSpriteTheEndingStartsWhereTheImagesWouldAndItSaysWhatIsMissing) {
    data.sprites[Boss::BossDeathSprite].reset();
    fighting();
    boss->Hp = 1;
    boss->State = BossBorder;
    touchingBody();
    thePlayer->Spinning = true;
    ::testing::internal::CaptureStderr();
    step();  // the sixth hit
    int n = 0;
    while (boss->State == BossDeath && n < 200) {
        frame();
        ++n;
    }
    for (int more = 0; more < 100; ++more) frame();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(n, 50);
    EXPECT_EQ(boss->State, BossAfter);
    EXPECT_EQ(said, "manifest.json: no sprite 1 (BossDeathSprite): the beaten boss is not seen dying and its ending "
                    "starts early\n");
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


// --- following, the speed limit and the borders ---------------------------------------------------

struct FollowCase {
    const char* name;
    Real playerX, xsp;
    Real xspAfter, scaleAfter, walkTiming;
};

// The boss stands with x = 160 (the whole pixel of the last step) and PosX 160.9; the dead zone
// compares x with the player's exact PosX: it presses left while 160 > PosX + 6, right while
// 160 < PosX - 6, both within 0.00001. A press against the way it moves first brakes by 0.5, then
// adds 0.04; the speed is held to -4 .. 4 at the step's end. The walk timing is
// floor(max(1, 9 - |Xsp|)) of the speed before the press:
//   153.9: 160 > 159.9, left: 0 - 0.04 = -0.04, facing -1, timing 9
//   154: 160 > 160 is false, 160 < 148 is false: unchanged, timing 9
//   153.999995: 159.999995 is within 0.00001 of 160: unchanged
//   166.5: 160 < 160.5, right (PosX 160.9 would not be): 0.04, facing 1
//   166: 160 < 160 is false: unchanged
//   far left at Xsp 2: 2 - 0.5 - 0.04 = 1.46, timing floor(9 - 2) = 7
//   far right at Xsp -2.5: -2.5 + 0.5 + 0.04 = -1.96, timing floor(6.5) = 6
//   far right at Xsp 3.98: 4.02, held to 4; timing floor(5.02) = 5
//   far left at Xsp -3.99: -4.03, held to -4; timing floor(5.01) = 5
const FollowCase kFollows[] = {
    {"JustBeyondTheLeftEdgeOfTheDeadZonePressesLeft", 153.9, 0, -0.04, -1, 9},
    {"OnTheLeftEdgeOfTheDeadZoneStays", 154, 0, 0, -1, 9},
    {"WithinTheToleranceOfTheLeftEdgeStays", 153.999995, 0, 0, -1, 9},
    {"BeyondTheRightEdgeFromTheWholePixelPressesRight", 166.5, 0, 0.04, 1, 9},
    {"OnTheRightEdgeOfTheDeadZoneStays", 166, 0, 0, -1, 9},
    {"TurningLeftBrakesFirst", 0, 2, 1.46, -1, 7},
    {"TurningRightBrakesFirst", 300, -2.5, -1.96, 1, 6},
    {"TheSpeedIsHeldAtFourToTheRight", 300, 3.98, 4, 1, 5},
    {"TheSpeedIsHeldAtFourToTheLeft", 0, -3.99, -4, -1, 5},
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class BossFollowing : public BossTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(BossFollowing, PressesTowardThePlayerOutsideTheDeadZone) {
    const FollowCase& c = GetParam();
    fighting();
    boss->PosX = 160.9 - c.xsp;  // 160.9 after this step's move
    boss->Xsp = c.xsp;
    putPlayer(c.playerX, 100, 0, 0, true);
    step();
    EXPECT_EQ(boss->Xsp, c.xspAfter);
    EXPECT_EQ(boss->image_xscale, c.scaleAfter);
    EXPECT_EQ(std::get<Real>(boss->Obj_AnimDuration), c.walkTiming);
    EXPECT_EQ(boss->State, BossFollow);
}

INSTANTIATE_TEST_SUITE_P(Cases, BossFollowing, ::testing::ValuesIn(kFollows),
                         [](const auto& info) { return std::string(info.param.name); });

// The right border, RightBoundary 320: the stop comes when floor(PosX + Xsp) > 320 - 16 = 304,
// after this step's move and press (Xsp 0.5 + 0.04 = 0.54 toward a player far right):
//   PosX 303.5 -> 304.0, floor(304.54) = 304: not beyond, moves on
//   PosX 304 -> 304.5, floor(305.04) = 305: stopped at 304 with Xsp 0
// A following boss (Hp 6) keeps its walk sprite; one at bay (Hp 1, pressing right) shows the
// border sprite.
TEST_F(BossTest, TheRightBorderStopsItBeyondRightBoundaryLessSixteen) {
    struct Row {
        Real posX, hp;
        int state;
        Real posXAfter, xspAfter;
        int sprite;
    };
    for (const Row& r : {Row{303.5, 6, BossFollow, 304.0, 0.54, Boss::BossWalkSprite},
                         Row{304, 6, BossFollow, 304, 0, Boss::BossWalkSprite},
                         Row{304, 1, BossBorder, 304, 0, Boss::BossBorderSprite}}) {
        fighting();
        boss->Hp = r.hp;
        boss->State = r.state;
        boss->PosX = r.posX;
        boss->x = 200;
        boss->Xsp = 0.5;
        boss->sprite_index = Boss::BossWalkSprite;
        putPlayer(600, 100, 0, 0, true);
        step();
        EXPECT_EQ(boss->PosX, r.posXAfter) << "PosX " << r.posX.value() << " Hp " << r.hp.value();
        EXPECT_EQ(boss->Xsp, r.xspAfter) << "PosX " << r.posX.value() << " Hp " << r.hp.value();
        EXPECT_EQ(boss->sprite_index, r.sprite) << "PosX " << r.posX.value() << " Hp " << r.hp.value();
        EXPECT_EQ(boss->x, floor(r.posXAfter));
    }
}

// --- the music ------------------------------------------------------------------------------------

// The boss music starts on the 600th active step (Delay 0), not before; the sixth hit fades the
// primary slot out over half a second. Loop points registered for BossMusic show that it was the
// one played into the primary slot.
TEST_F(BossTest, TheMusicStartsOnTheSixHundredthStepAndTheLastHitFadesItOut) {
    Audio& audio = the<Audio>();
    const LoopPoints bossLoop{1, 2};
    audio.TrackLoopData[sounds::BossMusic] = bossLoop;
    arenaTaken();
    for (int f = 1; f <= 599; ++f) step();
    EXPECT_TRUE(audio.PrimaryTrack.TrackLoop.empty());
    step();
    EXPECT_EQ(audio.PrimaryTrack.TrackLoop, bossLoop);
    EXPECT_EQ(audio.PrimaryTrack.TrackCommand, BgmPlaying);

    boss->Hp = 1;
    boss->State = BossBorder;
    touchingBody();
    thePlayer->Jumping = true;
    step();
    ASSERT_EQ(boss->State, BossDeath);
    EXPECT_EQ(audio.PrimaryTrack.TrackCommand, BgmStop);
    EXPECT_EQ(audio.PrimaryTrack.TrackFadeTime, 0.5);
}

// --- after the death ------------------------------------------------------------------------------

// The ending keeps adding the speeds to the position and has no gravity: a boss handed over while
// still falling at 3.5 px a frame (and drifting 0.25) goes on so: 3 steps from (160, 100) bring it
// to (160.75, 110.5), x 160 and y 110, at the same speeds.
TEST_F(BossTest, TheEndingMovesTheBossOnAtItsSpeedWithoutGravity) {
    inTheEnding(10800);
    boss->Xsp = 0.25;
    boss->Ysp = 3.5;
    for (int f = 0; f < 3; ++f) step();
    EXPECT_EQ(boss->PosX, 160.75);
    EXPECT_EQ(boss->PosY, 110.5);
    EXPECT_EQ(boss->Ysp, 3.5);
    EXPECT_EQ(boss->Xsp, 0.25);
    EXPECT_EQ(boss->x, 160);
    EXPECT_EQ(boss->y, 110);
}

// A palette that is loaded (its colour changes are kept) and a Renderer whose animations run, so
// the ending's recolourings can be read back from the primary palette's rows.
class StillRenderer : public Renderer {
public:
    void create() override { UpdateAnimations = true; }
    void beginStep() override {}
    void preDraw() override {}
    void draw() override {}
    void drawGui() override {}
    void drawGuiEnd() override {}
    void roomEnd() override {}
};

class BossEndingColours : public BossTest {
protected:
    void SetUp() override {
        objects.add<StillRenderer>("Renderer");
        BossTest::SetUp();
        instanceAt(obj::Renderer, 0, 0);
        Palette& palette = the<Palette>();
        palette.ColourSet[PalettePrimary] = PaletteRecord{};
        palette.Duration.assign(2, std::vector<Real>(kColourSlots, Real(noone)));
        palette.SwapTime = palette.Duration;
        palette.IndexType1.fill(1);
    }
};

// The first recolouring (entry 54, at the end of the first countdown) takes row 5; of the 38 of
// the second countdown and the six after the words, entries above 50 (53, 52, 51) take row 5 and
// entries 50 down to 10 row 2. Entries 55 to 63 and 0 to 9 keep row 1.
TEST_F(BossEndingColours, EachEntryTakesItsRow) {
    inTheEnding(10800);
    for (int n = 0; n < 18100; ++n) step();
    ASSERT_EQ(boss->Index, 9);
    const Palette& palette = the<Palette>();
    for (int slot = 0; slot < kColourSlots; ++slot) {
        const Real row = slot >= 55 || slot <= 9 ? 1 : slot >= 51 ? 5 : 2;
        EXPECT_EQ(palette.IndexType1[static_cast<std::size_t>(slot)], row) << "entry " << slot;
    }
}

// While animations are stopped (the restart's fade) the palette refuses a recolouring, but the
// ending still counts the entry as done: at the end of the first countdown entry 54 keeps row 1 and
// Index goes on to 53.
TEST_F(BossEndingColours, ARecolouringRefusedWhileAnimationsStopIsStillCounted) {
    inTheEnding(1);
    the<Renderer>().UpdateAnimations = false;
    step();
    EXPECT_EQ(boss->Index, 53);
    EXPECT_EQ(boss->CutsceneDelay, 7200);
    EXPECT_EQ(the<Palette>().IndexType1[54], 1);
}

// --- the floor probe ------------------------------------------------------------------------------

// The boss over full tiles from y 128 down. Its probe is tile_find_v(PosX, PosY + 19.5) looking
// down as another object: the point moves one pixel left and up, to floor(PosY + 19.5) - 1. At
// PosY 110 that is row 128, inside the top full tile: distance = 128 + 15 - 16 - 128 = -1. At
// PosY 108 it is 126, in the empty tile above: the full tile below gives 128 + 15 - 16 - 126 = 1.
class BossOverGround : public BossTest {
protected:
    void SetUp() override {
        constexpr int kColumns = 4096 / 16, kRows = 1024 / 16, kFirstGroundRow = 128 / 16;
        RoomData& rd = room(0, 4096, 1024);
        TileLayer layer;
        layer.name = "CollisionLayerA";
        layer.visible = false;
        layer.map.columns = kColumns;
        layer.map.rows = kRows;
        for (int row = 0; row < kRows; ++row)
            for (int c = 0; c < kColumns; ++c) layer.map.cells.push_back(row >= kFirstGroundRow ? make_tile(1, false, false) : 0);
        rd.tileLayers.push_back(layer);
        BossTest::SetUp();
        global.TileData = TileDataSet{"Fixture", 1};
        global.TileLayers = TileLayerSet{};
        global.TileLayers->tilemap = {runner->layer_tilemap_get_id("CollisionLayerA"), -1};
        global.TileAngle = {0, 360};
        global.TileHeights = {testing::filled(0), testing::filled(16)};
        global.TileWidths = {testing::filled(0), testing::filled(16)};
        putPlayer(160, 100, 0, 0, true);  // under the boss: no press, no jump
    }
};

// A jump lands on the step whose probe is inside the ground: Ysp 0 and PosY moved by the distance
// (110 - 1 = 109), back to following with more than two hits left, to bay with two or fewer. One
// step earlier (PosY 108, distance 1) it falls on with Ysp 2 + 0.21875.
TEST_F(BossOverGround, AJumpLandsWhereTheProbeIsInsideTheGround) {
    struct Row {
        Real posY, hp;
        Real posYAfter, yspAfter;
        int stateAfter;
    };
    for (const Row& r : {Row{106, 6, 108, 2.21875, BossJump}, Row{108, 6, 109, 0, BossFollow},
                         Row{108, 3, 109, 0, BossFollow}, Row{108, 2, 109, 0, BossBorder}}) {
        fighting();
        boss->State = BossJump;
        boss->Hp = r.hp;
        boss->PosY = r.posY;
        boss->Ysp = 2;
        step();
        EXPECT_EQ(boss->PosY, r.posYAfter) << "PosY " << r.posY.value() << " Hp " << r.hp.value();
        EXPECT_EQ(boss->Ysp, r.yspAfter) << "PosY " << r.posY.value() << " Hp " << r.hp.value();
        EXPECT_EQ(boss->State, r.stateAfter) << "PosY " << r.posY.value() << " Hp " << r.hp.value();
    }
}

// Dying, the landing only stops the fall: Ysp 0, PosY left at 110 inside the ground, and the death
// images start at 4 frames each.
TEST_F(BossOverGround, TheDyingBossStopsOnTheGroundWithoutBeingLiftedOut) {
    fighting();
    boss->State = BossDeath;
    boss->Hp = 0;
    boss->PosY = 108;
    boss->Ysp = 2;
    step();
    EXPECT_EQ(boss->PosY, 110);
    EXPECT_EQ(boss->Ysp, 0);
    EXPECT_EQ(boss->sprite_index, Boss::BossDeathSprite);
    EXPECT_EQ(std::get<Real>(boss->Obj_AnimDuration), 4);
    EXPECT_EQ(boss->State, BossDeath);
}

}  // namespace
}  // namespace qm
