// The sinking platform, the wall blocks with the stage room's overrides, and the boss arena
// trigger, each running in a small room with a Player whose state the test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/object_table.h"
#include "level/boss_arena_trigger.h"
#include "level/sinking_platform.h"
#include "level/wall_block.h"
#include "level_world.h"

namespace qm {
namespace {

using testing::LevelWorld;

// --- the sinking platform -----------------------------------------------------------------------

class SinkingPlatformTest : public ::testing::Test, public LevelWorld {
protected:
    void SetUp() override {
        objects.add<SinkingPlatform>("im_exhausted_as_it_is");
        begin();
    }
    SinkingPlatform& platformAt(Real x, Real y) {
        return static_cast<SinkingPlatform&>(instanceAt(obj::SinkingPlatform, x, y));
    }
    // The platform's y after each of `frames` frames.
    std::vector<int> run(const SinkingPlatform& p, int frames) {
        std::vector<int> ys;
        for (int f = 0; f < frames; ++f) {
            runner->runFrame();
            ys.push_back(to_int(p.y));
        }
        return ys;
    }
};

TEST_F(SinkingPlatformTest, CreateKeepsTheRestPositionAndSetsItsSolidBoxBehindThePlayer) {
    thePlayer->depth = 5;
    const SinkingPlatform& p = platformAt(300, 200);
    EXPECT_EQ(p.OriginX, 300);
    EXPECT_EQ(p.OriginY, 200);
    EXPECT_EQ(p.Weight, 0);
    EXPECT_EQ(p.depth, 15);
    EXPECT_EQ(p.Obj_SolidX, 32);
    EXPECT_EQ(p.Obj_SolidY, 10);
    EXPECT_FALSE(p.Obj_SolidMap.has_value());
    EXPECT_EQ(p.Obj_UnloadType, UnloadDeactivate);
}

// A player falling at px 300, py 175 onto the platform at (300, 200) lands in frame 1 (PosY 170).
// The flag of frame n sinks it in frame n + 1, by 0.25 a frame: Weight 0, .25, .5, ... 4 in frames
// 1 .. 17, and y = round(200 + Weight) with halves to even: 200, 200, 200 (200.5), 201, 201, 201,
// 202 (201.5), 202, 202, 202, 202 (202.5), 203, 203, 203, 204 (203.5), 204, 204, then held at 4.
// The rider stands at y - 30. The player then leaves; the flag of its last standing frame still
// sinks it (held at 4), then it rises: 3.75 (204), 3.5 (204), 3.25 (203), ... 0 in 16 frames.
TEST_F(SinkingPlatformTest, SinksUnderTheRiderOneFrameLateAndRisesWhenLeft) {
    const SinkingPlatform& p = platformAt(300, 200);
    putPlayer(300, 175, 0, 1, false);
    const std::vector<int> sinking = run(p, 18);
    EXPECT_EQ(sinking, (std::vector<int>{200, 200, 200, 201, 201, 201, 202, 202, 202, 202, 202, 203, 203, 203, 204,
                                         204, 204, 204}));
    EXPECT_EQ(p.Weight, 4);
    EXPECT_EQ(thePlayer->PosY, 174);
    EXPECT_EQ(thePlayer->OnObject, Real(static_cast<double>(p.id)));

    thePlayer->OnObject = 0;
    putPlayer(600, 100, 0, 0, true);
    const std::vector<int> rising = run(p, 18);
    EXPECT_EQ(rising, (std::vector<int>{204, 204, 204, 203, 203, 203, 202, 202, 202, 202, 202, 201, 201, 201, 200,
                                        200, 200, 200}));
    EXPECT_EQ(p.Weight, 0);
    EXPECT_EQ(p.x, 300);
}

// With an odd rest y both Weight 0.5 (201.5) and 1.5 (202.5) round to the even 202 = y + 1.
TEST_F(SinkingPlatformTest, AnOddRestHeightMovesInUnevenSteps) {
    const SinkingPlatform& p = platformAt(300, 201);
    putPlayer(300, 176, 0, 1, false);
    const std::vector<int> ys = run(p, 8);  // Weight 0, .25, .5, .75, 1, 1.25, 1.5, 1.75
    EXPECT_EQ(ys, (std::vector<int>{201, 201, 202, 202, 202, 202, 202, 203}));
}

// --- the wall blocks ----------------------------------------------------------------------------

struct WallRow {
    int override;  // -1: none
    int image;
    bool solid;
};

// The stage room's overrides and what each leaves; a block without one keeps "Edge" (image 1) and
// is solid.
const WallRow kWallRows[] = {
    {-1, 1, true}, {0, 1, false}, {1, 1, true},  {2, 2, true},   {3, 2, true},   {4, 4, false}, {5, 3, true},
    {6, 3, true},  {7, 3, true},  {8, 3, true},  {9, 1, false},  {10, 3, false}, {11, 3, false}, {12, 3, false},
    {13, 4, false}, {14, 4, false}, {15, 3, true}, {16, 3, true}, {17, 3, true}, {18, 3, true},
};

class WallBlockTest : public ::testing::Test, public LevelWorld {
protected:
    void SetUp() override { objects.add<WallBlock>("yeah_speaking_of_how_far_is_it"); }
    void placeBlock(Real x, int creationCode) { place(0, obj::WallBlock, x, 200, 0, creationCode); }
    void beginWithOverrides() {
        make();
        install_creation_code(*runner);
        room(0, 4096, 1024);
        runner->startGame();
        thePlayer = &static_cast<Player&>(runner->instance_create_depth(0, 0, 0, obj::Player));
        camera = &static_cast<Camera&>(runner->instance_create_depth(0, 0, 0, obj::Camera));
        instance_initialise(*thePlayer);
    }
    std::vector<WallBlock*> blocks() {
        std::vector<WallBlock*> out;
        runner->with(obj::WallBlock, [&](Instance& i) { out.push_back(&static_cast<WallBlock&>(i)); });
        return out;
    }
};

TEST_F(WallBlockTest, EachOverrideOfTheStageRoomSetsItsBlocksLookAndSolidity) {
    for (std::size_t i = 0; i < std::size(kWallRows); ++i) placeBlock(Real(16.0 * static_cast<double>(i)), kWallRows[i].override);
    beginWithOverrides();
    const std::vector<WallBlock*> placed = blocks();
    ASSERT_EQ(placed.size(), std::size(kWallRows));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const std::string which = "override " + std::to_string(kWallRows[i].override);
        EXPECT_EQ(placed[i]->image_index, kWallRows[i].image) << which;
        EXPECT_EQ(placed[i]->IsSolid, kWallRows[i].solid) << which;
        EXPECT_EQ(placed[i]->Obj_SolidX, 8) << which;
        EXPECT_EQ(placed[i]->Obj_SolidY, 32) << which;
        EXPECT_EQ(placed[i]->Obj_UnloadType, UnloadDeactivate) << which;
    }
}

// A text that differs from the four looks in any character matches none and leaves the image as
// it was before the create event.
TEST_F(WallBlockTest, ALookNamedInAnotherLetterCaseOrWithASpaceLeavesTheImage) {
    const std::vector<std::string> texts{"normal", "DARK", "Bright ", "Edg", ""};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int code = 100 + static_cast<int>(i);
        placeBlock(Real(20.0 * static_cast<double>(i)), code);
    }
    make();
    for (std::size_t i = 0; i < texts.size(); ++i)
        runner->setCreationCode(100 + static_cast<int>(i), [text = texts[i]](Instance& self) {
            self.image_index = 7;
            static_cast<WallBlock&>(self).WallType = text;
        });
    room(0, 4096, 1024);
    runner->startGame();
    for (WallBlock* b : blocks()) EXPECT_EQ(b->image_index, 7) << '"' << b->WallType << '"';
}

// A solid block pushes a player walking into its side (x - cw = 100 - 19 = 81, plus .5); a block
// with IsSolid false never does; neither takes a player falling onto its top.
TEST_F(WallBlockTest, OnlyASolidBlockStopsThePlayerAndOnlyAtItsSides) {
    placeBlock(100, -1);
    placeBlock(300, 0);
    beginWithOverrides();
    const std::vector<WallBlock*> placed = blocks();
    putPlayer(90.5, 200, 2, 0, true);
    placed[0]->step();
    EXPECT_EQ(thePlayer->PosX, 81.5);
    EXPECT_TRUE(placed[0]->Obj_SolidPush);

    putPlayer(290.5, 200, 2, 0, true);
    placed[1]->step();
    EXPECT_EQ(thePlayer->PosX, 290.5);
    EXPECT_EQ(thePlayer->Xsp, 2);
    EXPECT_FALSE(placed[1]->Obj_SolidTouchL);

    putPlayer(100, 150, 0, 3, false);  // over the solid block's top
    placed[0]->step();
    EXPECT_EQ(thePlayer->PosY, 150);
    EXPECT_FALSE(thePlayer->Grounded);
}

// --- the boss arena trigger -----------------------------------------------------------------------

class ArenaTriggerTest : public ::testing::Test, public LevelWorld {
protected:
    void SetUp() override {
        objects.add<BossArenaTrigger>("_123456789_123456789__");
        objects.add<testing::StillStage>("Stage");
        objects.add<testing::StillAudio>("Audio");
        begin();
        stage = &static_cast<Stage&>(instanceAt(obj::Stage, 0, 0));
        audio = &static_cast<Audio&>(instanceAt(obj::Audio, 0, 0));
        stage->TargetLeftBoundary = 0;
        stage->TargetRightBoundary = 4096;
        stage->TargetTopBoundary = 0;
        stage->TargetBottomBoundary = 1024;
        trigger = &static_cast<BossArenaTrigger&>(instanceAt(obj::BossArenaTrigger, 1000, 500));
    }
    void expectUnlocked() {
        EXPECT_EQ(stage->TargetLeftBoundary, 0);
        EXPECT_EQ(stage->TargetRightBoundary, 4096);
        EXPECT_EQ(camera->Target, obj::Player);
        EXPECT_EQ(audio->PrimaryTrack.TrackCommand, BgmPlaying);
    }
    Stage* stage = nullptr;
    Audio* audio = nullptr;
    BossArenaTrigger* trigger = nullptr;
};

TEST_F(ArenaTriggerTest, CreateGivesTheScreenSizedTriggerBox) {
    EXPECT_EQ(trigger->Obj_TriggerLeft, -160);
    EXPECT_EQ(trigger->Obj_TriggerRight, 160);
    EXPECT_EQ(trigger->Obj_TriggerTop, -112);
    EXPECT_EQ(trigger->Obj_TriggerBottom, 112);
    EXPECT_EQ(trigger->Obj_UnloadType, UnloadDeactivate);
}

// At the default 320 px width W = max(160, 160) = 160: the arena runs from 840 to 1160 and from
// 500 - 224 = 276 to 724; the music fades over half a second; the camera takes the trigger.
TEST_F(ArenaTriggerTest, ThePlayerEnteringLocksTheArenaOnceAndTakesTheCamera) {
    putPlayer(839.9, 500, 0, 0, true);
    trigger->step();
    expectUnlocked();

    putPlayer(840, 500, 0, 0, true);
    thePlayer->AllowCollision = false;  // the trigger test ignores it
    trigger->step();
    EXPECT_EQ(stage->TargetLeftBoundary, 840);
    EXPECT_EQ(stage->TargetRightBoundary, 1160);
    EXPECT_EQ(stage->TargetTopBoundary, 276);
    EXPECT_EQ(stage->TargetBottomBoundary, 724);
    EXPECT_EQ(camera->Target, Real(static_cast<double>(trigger->id)));
    EXPECT_EQ(audio->PrimaryTrack.TrackCommand, BgmStop);
    EXPECT_EQ(audio->PrimaryTrack.TrackFadeTime, 0.5);

    // Fired: later steps in the box change nothing.
    audio->PrimaryTrack.TrackCommand = BgmPlaying;
    stage->TargetLeftBoundary = 0;
    trigger->step();
    EXPECT_EQ(audio->PrimaryTrack.TrackCommand, BgmPlaying);
    EXPECT_EQ(stage->TargetLeftBoundary, 0);
}

// Wider than 320 px the arena is one screen wide: 400 / 2 = 200 each side.
TEST_F(ArenaTriggerTest, AWiderScreenWidensTheArena) {
    global.Width = 400;
    putPlayer(1000, 500, 0, 0, true);
    trigger->step();
    EXPECT_EQ(stage->TargetLeftBoundary, 800);
    EXPECT_EQ(stage->TargetRightBoundary, 1200);
    EXPECT_EQ(stage->TargetTopBoundary, 276);
}

}  // namespace
}  // namespace qm
