// The Stage in a running stage room: the missing player, the clock, the boundary easing by its
// side rules, the dead player's restart on its exact frames, the freeze, each way of unloading,
// the re-activation band and the act end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/save_slots.h"
#include "tests/save_folder.h"
#include "tests/stage_world.h"

namespace qm {
namespace {

using testing::StageWorld;
using testing::Token;

// --- set-up and clock ---------------------------------------------------------------------------

TEST(StageSetUp, CreateStartsStoppedWithTheBoundariesRoundTheRoomAndTheMusicPlaying) {
    StageWorld w;
    // Before the stage's first frame: nothing has switched play on yet.
    const Stage& s = w.stage();
    EXPECT_FALSE(s.UpdateObjects);
    EXPECT_EQ(s.TimeEnabled, 0);
    EXPECT_EQ(s.LeftBoundary, 0);
    EXPECT_EQ(s.RightBoundary, StageWorld::kRoomWidth);
    EXPECT_EQ(s.TopBoundary, 0);
    EXPECT_EQ(s.BottomBoundary, 5856);
    EXPECT_EQ(s.TargetRightBoundary, StageWorld::kRoomWidth);
    EXPECT_EQ(s.TargetBottomBoundary, 5856);
    EXPECT_EQ(s.DeathBoundary, 5856);
    EXPECT_EQ(s.OscillateAngle, -2.8125);
    EXPECT_EQ(global.StageRoom, 2);
    EXPECT_GE(w.audio().PrimaryTrack.TrackInstance.value(), kFirstSoundHandle);
}

TEST(StageSetUp, ClockStartsCountingInTheFrameAfterPlayStarts) {
    StageWorld w;
    // Frame 1's end step runs before the first draw GUI begin switches the clock on.
    w.runTo(1);
    EXPECT_EQ(w.stage().Time, 0);
    w.runTo(10);
    EXPECT_EQ(w.stage().Time, 9);
}

TEST(StageSetUp, AStageRoomWithoutAPlayerSaysSoAndEndsTheGame) {
    StageWorld w;
    w.data.rooms[2]->instances.pop_back();  // the player
    w.runner->room_restart();
    w.runner->runFrame();  // the room is rebuilt at the end of this frame, without a player
    const auto& messages = headless_messages(*w.platform);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "NO PLAYER OBJECT FOUND! \nPlease, add a player to the stage in order to play it");
    EXPECT_FALSE(w.runner->runFrame());
    EXPECT_TRUE(w.runner->ended());
}

// Only the stage room has stage properties: a Stage in any other room cannot set its bottom
// boundary, and says which room it is in instead of running on unset properties.
TEST(StageSetUp, AStageInARoomWithoutStagePropertiesNamesTheRoom) {
    StageWorld w;
    w.data.rooms[0]->instances = w.data.rooms[2]->instances;
    w.runner->room_goto(0);
    try {
        w.runner->runFrame();  // room 0 is built at the end of this frame, its Stage created
        FAIL() << "the Stage was created without stage properties";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("room 0 holds a Stage but has no stage properties"), std::string::npos)
            << e.what();
    }
}

TEST(StageSetUp, AnimatedGraphicsSetTheirSpriteSpeedsOnlyWhileAnimationsRun) {
    StageWorld w;
    Sprite water;
    water.index = 3;
    w.data.sprites.resize(5);
    w.data.sprites[3] = water;
    w.data.sprites[4] = water;
    w.data.sprites[4]->speed = 99;  // not in the list: left alone
    w.stage().AnimatedGraphics = std::vector<Real>{3, 8};
    w.runTo(1);  // animations still off in frame 1's end step
    EXPECT_EQ(w.data.sprites[3]->speed, 0);
    w.runTo(2);
    EXPECT_EQ(w.data.sprites[3]->speed, 7.5);  // 60 frames per second / 8 frames an image
    EXPECT_EQ(w.data.sprites[4]->speed, 99);
}

// --- boundary easing ------------------------------------------------------------------------------

struct EaseCase {
    const char* name;
    Real left, right, top, bottom, death;                  // boundaries before the frame
    Real targetLeft, targetRight, targetTop, targetBottom;
    Real viewX, viewY;
    Real wantLeft, wantRight, wantTop, wantBottom, wantDeath;
};

// Room 4096 x 5856, view 320 x 224, 2 px a frame. By hand from the side rules:
// - right shrinking, view right edge 3000 >= 2900: 3000 - 2, then no lower than 2900 -> 2998;
//   edge 2800 < 2900 -> 2900 at once;
// - left shrinking to 1000: view 1200 >= 1000 -> 1000; view 900 >= 0 -> 900 + 2 = 902; view -10
//   is outside (-10 < 0) -> 0 + 2 = 2;
// - top shrinking to 500: view 600 -> 500; view 300 > 0 -> 302; view 0 is not above 0 -> 2;
// - bottom growing 5000 -> 5500: 5002, the death line at 5500 at once;
// - bottom shrinking to 5000: view bottom 5200 -> 5198, death line with it; view bottom 4900
//   -> 5000;
// - growing left, top, right: 2 a frame toward the target;
// - beyond the room: left -2 -> 0, right 4098 -> 4096, bottom 5858 -> 5856 and the death line
//   6000 -> 5856;
// - a target within 0.00001 is reached: nothing moves.
const EaseCase kEaseCases[] = {
    {"NothingMovesAtTheTargets", 0, 4096, 0, 5856, 5856, 0, 4096, 0, 5856, 1000, 4000, 0, 4096, 0, 5856, 5856},
    {"RightShrinksFromTheViewEdge", 0, 4096, 0, 5856, 5856, 0, 2900, 0, 5856, 2680, 4000, 0, 2998, 0, 5856, 5856},
    {"RightJumpsWhenTheViewIsInside", 0, 4096, 0, 5856, 5856, 0, 2900, 0, 5856, 2480, 4000, 0, 2900, 0, 5856, 5856},
    {"LeftJumpsWhenTheViewIsBeyond", 0, 4096, 0, 5856, 5856, 1000, 4096, 0, 5856, 1200, 4000, 1000, 4096, 0, 5856, 5856},
    {"LeftMovesOutToTheViewEdge", 0, 4096, 0, 5856, 5856, 1000, 4096, 0, 5856, 900, 4000, 902, 4096, 0, 5856, 5856},
    {"LeftIgnoresAViewEdgeOutside", 0, 4096, 0, 5856, 5856, 1000, 4096, 0, 5856, -10, 4000, 2, 4096, 0, 5856, 5856},
    {"TopJumpsWhenTheViewIsBelow", 0, 4096, 0, 5856, 5856, 0, 4096, 500, 5856, 1000, 600, 0, 4096, 500, 5856, 5856},
    {"TopMovesDownToTheViewEdge", 0, 4096, 0, 5856, 5856, 0, 4096, 500, 5856, 1000, 300, 0, 4096, 302, 5856, 5856},
    {"TopNeedsTheViewStrictlyInside", 0, 4096, 0, 5856, 5856, 0, 4096, 500, 5856, 1000, 0, 0, 4096, 2, 5856, 5856},
    {"BottomGrowsAndTheDeathLineJumps", 0, 4096, 0, 5000, 5000, 0, 4096, 0, 5500, 1000, 4000, 0, 4096, 0, 5002, 5500},
    {"BottomShrinksFromTheViewEdge", 0, 4096, 0, 5856, 5856, 0, 4096, 0, 5000, 1000, 4976, 0, 4096, 0, 5198, 5198},
    {"BottomJumpsWhenTheViewIsAbove", 0, 4096, 0, 5856, 5856, 0, 4096, 0, 5000, 1000, 4676, 0, 4096, 0, 5000, 5000},
    {"GrowingSidesStepTwo", 1000, 2900, 500, 5856, 5856, 0, 4096, 0, 5856, 1000, 600, 998, 2902, 498, 5856, 5856},
    {"TargetsBeyondTheRoomStopAtIt", 0, 4096, 0, 5856, 5856, -50, 5000, 0, 6000, 1000, 4000, 0, 4096, 0, 5856, 5856},
    {"ATargetWithinTheToleranceIsReached", 0, 4096, 0, 5856, 5856, 0.000005, 4096.000005, 0, 5856, 1000, 4000, 0, 4096, 0, 5856, 5856},
};

void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }

class BoundaryEasing : public ::testing::TestWithParam<EaseCase> {};

TEST_P(BoundaryEasing, OneFrame) {
    const EaseCase& c = GetParam();
    StageWorld w;
    w.runTo(1);
    Stage& s = w.stage();
    s.LeftBoundary = c.left;
    s.RightBoundary = c.right;
    s.TopBoundary = c.top;
    s.BottomBoundary = c.bottom;
    s.DeathBoundary = c.death;
    s.TargetLeftBoundary = c.targetLeft;
    s.TargetRightBoundary = c.targetRight;
    s.TargetTopBoundary = c.targetTop;
    s.TargetBottomBoundary = c.targetBottom;
    w.camera().ViewX = c.viewX;
    w.camera().ViewY = c.viewY;
    s.StageBoundaries();
    EXPECT_EQ(s.LeftBoundary, c.wantLeft);
    EXPECT_EQ(s.RightBoundary, c.wantRight);
    EXPECT_EQ(s.TopBoundary, c.wantTop);
    EXPECT_EQ(s.BottomBoundary, c.wantBottom);
    EXPECT_EQ(s.DeathBoundary, c.wantDeath);
}

INSTANTIATE_TEST_SUITE_P(Sides, BoundaryEasing, ::testing::ValuesIn(kEaseCases),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.name); });

TEST(BoundaryEasingInPlay, TheRightEdgeAndTheViewCloseInTogetherTwoPixelsAFrame) {
    // The player at x 2840 puts the view's right edge at 2840 - 160 + 320 = 3000. A target of
    // 2900: 2998 in the first frame; the view, clamped to it, follows 2 px a frame, so 50
    // frames take the edge to 2900 and the view to 2580.
    StageWorld w(2840, 5000);
    w.runTo(1);
    w.stage().TargetRightBoundary = 2900;
    w.run(1);
    EXPECT_EQ(w.stage().RightBoundary, 2998);
    EXPECT_EQ(w.camera().ViewX, 2678);
    w.run(48);
    EXPECT_EQ(w.stage().RightBoundary, 2902);
    w.run(1);
    EXPECT_EQ(w.stage().RightBoundary, 2900);
    EXPECT_EQ(w.camera().ViewX, 2580);
    w.run(5);
    EXPECT_EQ(w.stage().RightBoundary, 2900);
}

TEST(BoundaryEasingInPlay, NothingMovesBeforePlayStartsOrWhileThePlayerIsDead) {
    StageWorld w;
    w.stage().TargetLeftBoundary = 500;
    w.runTo(1);  // the end step of frame 1 comes before play starts
    EXPECT_EQ(w.stage().LeftBoundary, 0);
    w.player().die();
    w.run(3);
    EXPECT_EQ(w.stage().LeftBoundary, 0);
}

// --- death and restart ----------------------------------------------------------------------------

// One frame's record, taken after its last event.
struct FrameRecord {
    Real posY, viewX, viewY, fade, restartTimer;
    bool death = false, updateAnimations = false;
    Real primaryCommand, secondaryCommand, primaryInstance;
    InstanceId playerId = 0;
};

class DeathRestart : public ::testing::Test {
protected:
    void SetUp() override {
        w.observe = [this](std::int64_t frame) {
            const Player& p = w.player();
            FrameRecord r;
            r.posY = p.PosY;
            r.viewX = w.camera().ViewX;
            r.viewY = w.camera().ViewY;
            r.fade = w.palette().FadeValue;
            r.restartTimer = w.stage().RestartTimer;
            r.death = p.Death;
            r.updateAnimations = the<Renderer>().UpdateAnimations;
            r.primaryCommand = w.audio().PrimaryTrack.TrackCommand;
            r.secondaryCommand = w.audio().SecondaryTrack.TrackCommand;
            r.primaryInstance = w.audio().PrimaryTrack.TrackInstance;
            r.playerId = p.id;
            frames[frame] = r;
        };
    }
    StageWorld w;
    std::map<std::int64_t, FrameRecord> frames;
};

TEST_F(DeathRestart, FadeOutSixtyFramesPastTheThresholdThenTheRoomRestartsWhenFullyFaded) {
    // The player dies at y 5000 in frame 10; the view stands at y 5000 - 96 = 4904, so the
    // threshold is 4904 + 224 + 32 = 5160. P = the first frame whose end step finds
    // floor(PosY) >= 5160. RestartTimer is 1 in P and 60 in P + 59: the fade-out starts in that
    // end step and both music slots are told to stop. Draw of P + 59: 720; 36 less each frame, 0
    // in the draw of P + 79; FadeFlag 2 from the draw of P + 80, seen by the end step of P + 81,
    // which restarts the room: P + 82 is the new room's first frame.
    w.runTo(9);
    const InstanceId firstPlayer = w.player().id;
    const Real firstMusic = w.audio().PrimaryTrack.TrackInstance;
    w.player().die();
    w.runTo(200);

    std::int64_t p = 0;
    for (const auto& [frame, r] : frames)
        if (r.death && r.posY >= 5160 && p == 0) p = frame;
    ASSERT_GT(p, 10);
    // The fall: after n frames y = 5000 - 7 n + 0.21875 n (n - 1) / 2: n = 82 gives 5152.47,
    // n = 83 gives 5163.41, so P = 9 + 83.
    EXPECT_EQ(p, 92);

    for (std::int64_t f = 10; f < p + 82; ++f) {
        EXPECT_EQ(frames[f].viewX, frames[9].viewX) << f;
        EXPECT_EQ(frames[f].viewY, 4904) << f;
        EXPECT_TRUE(frames[f].death) << f;
    }
    EXPECT_EQ(frames[p - 1].restartTimer, 0);
    EXPECT_EQ(frames[p].restartTimer, 1);
    EXPECT_EQ(frames[p + 58].fade, 756);
    EXPECT_TRUE(frames[p + 58].updateAnimations);
    EXPECT_EQ(frames[p + 58].primaryCommand, BgmPlaying);
    EXPECT_EQ(frames[p + 59].restartTimer, 60);
    EXPECT_EQ(frames[p + 59].fade, 720);
    EXPECT_FALSE(frames[p + 59].updateAnimations);
    EXPECT_EQ(frames[p + 59].primaryCommand, BgmStop);
    EXPECT_EQ(frames[p + 59].secondaryCommand, BgmStop);
    EXPECT_EQ(frames[p + 78].fade, 36);
    EXPECT_EQ(frames[p + 79].fade, 0);
    EXPECT_EQ(frames[p + 81].fade, 0);
    EXPECT_EQ(frames[p + 81].playerId, firstPlayer);

    // The room comes back whole: a new player at its start, alive, a fresh stage, the music
    // started again and the screen clear (this world has no fade-in).
    const FrameRecord& back = frames[p + 82];
    EXPECT_NE(back.playerId, firstPlayer);
    EXPECT_FALSE(back.death);
    EXPECT_EQ(back.restartTimer, 0);
    EXPECT_EQ(back.viewY, 4904);
    EXPECT_EQ(back.fade, 756);
    EXPECT_EQ(back.primaryCommand, BgmPlaying);
    EXPECT_GE(back.primaryInstance.value(), kFirstSoundHandle);
    EXPECT_NE(back.primaryInstance, firstMusic);
}

TEST_F(DeathRestart, TheDeadPlayerStopsTheClockTheWorldAndTheCamera) {
    w.runTo(9);
    const Real time = w.stage().Time;
    w.player().die();
    w.camera().Enabled = true;  // the stage switches it off too
    w.run(1);
    EXPECT_FALSE(w.stage().UpdateObjects);
    EXPECT_EQ(w.stage().TimeEnabled, 0);
    EXPECT_FALSE(w.camera().Enabled);
    // The clock block runs before the death block: it counts the frame of the death once more.
    EXPECT_EQ(w.stage().Time, time + 1);
    w.run(5);
    EXPECT_EQ(w.stage().Time, time + 1);
}

TEST_F(DeathRestart, ADeadPlayerWhoNeverFallsPastTheThresholdNeverRestarts) {
    w.runTo(9);
    w.player().die();
    w.player().Ysp = 0;
    w.player().Grv = 0;
    w.run(300);
    EXPECT_EQ(w.stage().RestartTimer, 0);
    EXPECT_EQ(w.player().id, frames[9].playerId);
    EXPECT_EQ(w.palette().FadeValue, 756);
}

struct ThresholdCase {
    const char* name;
    bool fromView;  // TamzelDeathRestart
    Real playerY;
    Real wantTimer;
};

// The view stands at y 1000 (the player died at 1096): from the view, 1000 + 224 + 32 = 1256;
// from the boundary, 5856 + 32 = 5888. The test floors the player's y.
const ThresholdCase kThresholdCases[] = {
    {"ViewEdgeJustAbove", true, 1255.9, 0},
    {"ViewEdgeReached", true, 1256, 1},
    {"BoundaryIgnoresTheView", false, 1300, 0},
    {"BoundaryJustAbove", false, 5887.99, 0},
    {"BoundaryReached", false, 5888, 1},
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class RestartThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(RestartThreshold, CountsFromTheFirstFramePast) {
    const ThresholdCase& c = GetParam();
    StageWorld w(1000, 1096);
    global.TamzelDeathRestart = c.fromView;
    w.runTo(2);
    ASSERT_EQ(w.camera().ViewY, 1000);
    w.player().die();
    w.player().Grv = 0;
    w.player().Ysp = 0;
    w.player().PosY = c.playerY;
    w.run(1);
    EXPECT_EQ(w.stage().RestartTimer, c.wantTimer);
}

INSTANTIATE_TEST_SUITE_P(Edges, RestartThreshold, ::testing::ValuesIn(kThresholdCases),
                         [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

// --- freeze -----------------------------------------------------------------------------------------

TEST(Freeze, FrozenObjectsInTheBandAreDrawnButDoNotStepThoseOutsideSleep) {
    // The view at x 840: the band runs from 640 to 1408.
    StageWorld w;
    w.runTo(1);
    Token& near = w.token(1000, 5000);
    Token& far = w.token(3000, 5000);
    w.run(2);
    EXPECT_EQ(near.steps, 2);
    EXPECT_EQ(far.steps, 2);
    w.player().die();
    w.run(1);  // this frame's draw GUI end freezes the world
    const int nearSteps = near.steps, nearBegin = near.beginSteps, nearDraws = near.draws;
    const int farDraws = far.draws, farSteps = far.steps;
    const Real playerY = w.player().PosY;
    w.run(5);
    EXPECT_EQ(near.steps, nearSteps);
    EXPECT_EQ(near.beginSteps, nearBegin);
    EXPECT_EQ(near.draws, nearDraws + 5);
    EXPECT_EQ(far.steps, farSteps);
    EXPECT_EQ(far.draws, farDraws);
    EXPECT_FALSE(far.active());
    // The player and the controllers go on.
    EXPECT_NE(w.player().PosY, playerY);
    EXPECT_TRUE(w.camera().active());
    EXPECT_TRUE(w.palette().active());
    EXPECT_TRUE(the<Renderer>().active());
    EXPECT_TRUE(w.audio().active());
}

TEST(Freeze, NothingIsFrozenWhilePlayRuns) {
    StageWorld w;
    w.runTo(1);
    Token& far = w.token(3000, 5000);  // UnloadNever: stays active far from the view
    w.run(5);
    EXPECT_TRUE(far.active());
    EXPECT_EQ(far.steps, 5);
}

// --- unloading ----------------------------------------------------------------------------------------

struct UnloadCase {
    const char* name;
    int unload;
    Real spawnX, spawnY;  // where it is created
    Real x, y;            // where it is moved before the frame
    bool wantExists, wantActive;
    Real wantX, wantY;
    int wantCreates;
};

// The view at x 840: chunk 768, band 640 .. 1408, ends included; boundaries 0 .. 5856.
const UnloadCase kUnloadCases[] = {
    {"DestroyInsideStays", UnloadDestroy, 1000, 5000, 1000, 5000, true, true, 1000, 5000, 1},
    {"DestroyAtTheLeftEndStays", UnloadDestroy, 1000, 5000, 640, 5000, true, true, 640, 5000, 1},
    {"DestroyAtTheRightEndStays", UnloadDestroy, 1000, 5000, 1408, 5000, true, true, 1408, 5000, 1},
    {"DestroyLeftOfTheBand", UnloadDestroy, 1000, 5000, 639, 5000, false, false, 0, 0, 1},
    {"DestroyRightOfTheBand", UnloadDestroy, 1000, 5000, 1409, 5000, false, false, 0, 0, 1},
    {"DestroyBelowTheBottomBoundary", UnloadDestroy, 1000, 5000, 1000, 5857, false, false, 0, 0, 1},
    {"DestroyAboveTheTopBoundary", UnloadDestroy, 1000, 5000, 1000, -1, false, false, 0, 0, 1},
    {"DestroyOnTheBottomBoundaryStays", UnloadDestroy, 1000, 5000, 1000, 5856, true, true, 1000, 5856, 1},
    {"DestroyOnTheTopBoundaryStays", UnloadDestroy, 1000, 5000, 1000, 0, true, true, 1000, 0, 1},
    {"DeactivateStaysWhileItsSpawnIsInTheBand", UnloadDeactivate, 1000, 5000, 2000, 5000, true, true, 2000, 5000, 1},
    {"DeactivateWhenItAndItsSpawnAreOut", UnloadDeactivate, 2000, 5000, 2000, 5000, true, false, 2000, 5000, 1},
    {"DeactivateStaysInTheBand", UnloadDeactivate, 2000, 5000, 1000, 5000, true, true, 1000, 5000, 1},
    {"RespawnParksOffStageWhileItsSpawnIsInTheBand", UnloadRespawn, 1000, 5000, 2000, 4000, true, true, -128, -128, 2},
    {"RespawnGoesHomeAndSleepsWhenItsSpawnIsOut", UnloadRespawn, 2000, 5000, 2500, 4000, true, false, 2000, 5000, 2},
    {"RespawnStaysInTheBand", UnloadRespawn, 2000, 5000, 1000, 4000, true, true, 1000, 4000, 1},
    {"NeverLeaves", UnloadNever, 1000, 5000, 3000, 5000, true, true, 3000, 5000, 1},
};

void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class Unloading : public ::testing::TestWithParam<UnloadCase> {};

TEST_P(Unloading, OneFrame) {
    const UnloadCase& c = GetParam();
    StageWorld w;
    w.runTo(1);
    ASSERT_EQ(w.camera().ViewX, 840);
    Token& t = w.token(c.spawnX, c.spawnY, c.unload);
    const InstanceId id = t.id;
    t.x = c.x;
    t.y = c.y;
    w.run(1);
    Instance* found = nullptr;
    w.runner->with(Token::kObject, [&](Instance& i) { if (i.id == id) found = &i; });
    bool exists = found != nullptr;
    if (!exists) {
        // Deactivated instances are not visited: wake everything to look.
        w.runner->instance_activate_all();
        w.runner->with(Token::kObject, [&](Instance& i) { if (i.id == id) found = &i; });
        exists = found != nullptr;
        ASSERT_EQ(exists, c.wantExists);
        if (!exists) return;
        EXPECT_FALSE(c.wantActive);
    } else {
        EXPECT_TRUE(c.wantExists);
        EXPECT_TRUE(c.wantActive);
    }
    const Token& got = static_cast<const Token&>(*found);
    EXPECT_EQ(got.x, c.wantX);
    EXPECT_EQ(got.y, c.wantY);
    EXPECT_EQ(got.creates, c.wantCreates);
}

INSTANTIATE_TEST_SUITE_P(Types, Unloading, ::testing::ValuesIn(kUnloadCases),
                         [](const ::testing::TestParamInfo<UnloadCase>& info) { return std::string(info.param.name); });

TEST(UnloadingInPlay, ARespawnedObjectComesBackResetWhenTheBandReachesItsSpawn) {
    StageWorld w;
    w.runTo(1);
    Token& t = w.token(2000, 5000, UnloadRespawn);
    t.image_xscale = -1;  // changed in play; the snapshot keeps 1
    t.image_index = 3;
    t.x = 2500;
    t.Obj_AnimTimer = 5;
    w.run(1);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.x, 2000);
    EXPECT_EQ(t.image_xscale, 1);
    EXPECT_EQ(t.image_index, 0);
    EXPECT_EQ(t.Obj_AnimTimer, 0);
    // The view moves to 1840: the band (1664 .. 2432) holds the spawn point from the next frame.
    w.player().PosX = 2000;
    w.camera().PosX = 1840;
    w.run(2);
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.creates, 2);
}

TEST(UnloadingInPlay, ParkedWhileMinus128IsOutsideTheBandItRunsItsCreateEveryFrame) {
    StageWorld w;
    w.runTo(1);
    Token& t = w.token(1000, 5000, UnloadRespawn);
    t.x = 2000;
    w.run(3);
    EXPECT_EQ(t.x, -128);
    EXPECT_EQ(t.creates, 4);  // the create, then once a frame
}

TEST(ActivationBand, ADeactivatedObjectWakesWhenTheViewComesBack) {
    StageWorld w;
    w.runTo(1);
    Token& t = w.token(2000, 5000, UnloadDeactivate);
    w.run(1);
    EXPECT_FALSE(t.active());
    // The view at 2000 - 160 = 1840 (16 px a frame at most: jump the camera there).
    w.player().PosX = 2000;
    w.camera().PosX = 1840;
    w.run(1);  // the stage's band still uses last frame's view; the camera moves after it
    EXPECT_FALSE(t.active());
    w.run(1);
    EXPECT_TRUE(t.active());
}

// --- act end ------------------------------------------------------------------------------------------

class ActEnd : public testing::SaveFolderTest {
protected:
    void finish(StageWorld& w) {
        w.runTo(1);
        w.stage().IsFinished = 1;
        fade_perform(FadeModeOut, 0, 0);  // fully faded at once
    }
};

TEST_F(ActEnd, SavesOnceAndGoesToTheNextStage) {
    StageWorld w;
    global.ActiveSave = 1;
    global.ZoneID = 3;
    global.SaveData.assign(kSaveSlotCount, std::nullopt);
    global.StarPostData = {1, 2};
    finish(w);
    Stage& s = w.stage();
    s.SaveProgress = true;
    w.run(5);
    // The fade's flag is seen full from the second frame on; the act end then runs every frame,
    // but saves and counts the zone once.
    EXPECT_EQ(global.ZoneID, 4);
    EXPECT_TRUE(s.ProgressSaved);
    EXPECT_TRUE(global.StarPostData.empty());
    ASSERT_TRUE(global.SaveData[1].has_value());
    EXPECT_EQ((*global.SaveData[1])[SlotZone], 4);
    EXPECT_EQ(readFile(saveDir / "saveslot2.bin").size(), 10u);
}

TEST_F(ActEnd, TheFinalStageRecordsTheGameAsFinished) {
    StageWorld w;
    global.ActiveSave = 0;
    global.SaveData.assign(kSaveSlotCount, std::nullopt);
    finish(w);
    w.stage().SaveProgress = true;
    w.stage().IsFinalStage = true;
    w.run(3);
    EXPECT_EQ(global.SaveState, 1);
    EXPECT_EQ(global.ZoneID, 0);
    ASSERT_TRUE(global.SaveData[0].has_value());
    EXPECT_EQ((*global.SaveData[0])[SlotSaveState], 1);
}

TEST_F(ActEnd, WithoutSaveProgressOrAnActiveSaveNothingIsWritten) {
    for (const bool saveProgress : {false, true}) {
        StageWorld w;
        global.ActiveSave = saveProgress ? -1 : 0;
        finish(w);
        w.stage().SaveProgress = saveProgress;
        w.run(3);
        EXPECT_EQ(global.ZoneID, 0) << saveProgress;
        EXPECT_FALSE(std::filesystem::exists(saveDir / "saveslot1.bin")) << saveProgress;
    }
}

TEST_F(ActEnd, ANextStageIsEnteredAtTheEndOfTheFrame) {
    StageWorld w;
    w.data.rooms[0]->instances.clear();
    finish(w);
    w.stage().NextStage = 0;
    w.run(3);
    EXPECT_EQ(w.runner->room(), 0);
}

}  // namespace
}  // namespace qm
