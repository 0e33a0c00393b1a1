// The Interface: play starts in the stage's first frame, and the game-over words slide in from
// the sides into the world surface, so they fade with the scene.
#include <gtest/gtest.h>

#include <vector>

#include "presentation/interface.h"
#include "tests/presentation_world.h"

namespace qm::testing {
namespace {

constexpr int kFirstColour = rgb(250, 10, 10), kSecondColour = rgb(10, 250, 10);

class InterfaceTest : public ::testing::Test {
protected:
    InterfaceTest() {
        world.add_sprite(GameOverFirstWord, {Surface(1, 1, opaque(kFirstColour))});
        world.add_sprite(GameOverSecondWord, {Surface(1, 1, opaque(kSecondColour))});
    }
    PresentationWorld world{{.stage = true, .interface = true, .palette = true}};
};

TEST_F(InterfaceTest, PlayStartsInTheFirstFrameWhileTheScreenIsStillAlmostFaded) {
    world.start();
    EXPECT_FALSE(world.renderer().UpdateAnimations);
    EXPECT_FALSE(world.stage().UpdateObjects);
    world.run(1);
    EXPECT_TRUE(world.renderer().UpdateAnimations);
    EXPECT_TRUE(world.stage().UpdateObjects);
    EXPECT_EQ(world.stage().TimeEnabled, 1);
    EXPECT_EQ(world.interface().CardValue[1], CardShown);
    EXPECT_EQ(world.palette().FadeValue, 36);
}

// At width 320 with the margin 8: the centre of the visible area is world x 168, so the words
// stop at 128 and 208. From 8 and 328 they move 16 a frame: 24, 40, ..., 120, then 128; 312,
// 296, ..., 216, then 208; both at y 112.
TEST_F(InterfaceTest, TheGameOverWordsSlideInSixteenAFrameAndStopFortyFromTheCentre) {
    world.start();
    world.runTo(30);  // the fade-in is over
    world.interface().ShowGameOver = true;
    std::vector<Real> first, second;
    for (int i = 0; i < 9; ++i) {
        world.run(1);
        first.push_back(world.interface().GameOverValue[0]);
        second.push_back(world.interface().GameOverValue[1]);
    }
    EXPECT_EQ(first, (std::vector<Real>{24, 40, 56, 72, 88, 104, 120, 128, 128}));
    EXPECT_EQ(second, (std::vector<Real>{312, 296, 280, 264, 248, 232, 216, 208, 208}));
    // World x 128 is picture column 120, x 208 column 200.
    EXPECT_EQ(world.picture().at(120, 112), opaque(kFirstColour));
    EXPECT_EQ(world.picture().at(200, 112), opaque(kSecondColour));
}

TEST_F(InterfaceTest, TheWordsComeWithARestartAndFadeWithTheScene) {
    world.start();
    world.runTo(30);
    world.stage().RestartEvent = 1;
    fade_perform(FadeModeOut, 0, 0);
    world.run(1);
    EXPECT_EQ(world.interface().GameOverValue[0], 24);
    EXPECT_EQ(world.picture().at(16, 112), opaque(0));
}

TEST_F(InterfaceTest, AtWidth640TheWordsMoveThirtyTwoAFrame) {
    world.start();
    global.Width = 640;
    world.interface().create();  // the words start from the new width's edges: 8 and 648
    world.interface().ShowGameOver = true;
    world.run(1);
    EXPECT_EQ(world.interface().GameOverValue[0], 40);
    EXPECT_EQ(world.interface().GameOverValue[1], 616);
}

}  // namespace
}  // namespace qm::testing
