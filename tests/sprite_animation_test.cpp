// Scripted sprite animation as the Renderer's begin step runs it: the images an instance shows
// frame by frame after animation_play, animation_set and animation_reset, the clocks, and what
// stops while animations are off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/instance_services.h"
#include "presentation/sprite_animation.h"
#include "runner/draw.h"
#include "tests/presentation_world.h"

namespace qm::testing {
namespace {

constexpr int kThree = 40, kOther = 41, kFour = 42;

class SpriteAnimationTest : public ::testing::Test {
protected:
    SpriteAnimationTest() {
        world.add_sprite(kThree, {Surface(1, 1), Surface(1, 1), Surface(1, 1)});
        world.add_sprite(kOther, {Surface(1, 1)});
        world.add_sprite(kFour, {Surface(1, 1), Surface(1, 1), Surface(1, 1), Surface(1, 1)});
        world.start();
        world.run(1);  // animations run from the first GUI begin on
        actor = &world.painter(0);
        actor->sprite_index = kOther;
    }
    ~SpriteAnimationTest() override { Painter::onCreate = nullptr; }

    // Runs `script` in the actor's end step of the next frame, then records the image shown in
    // that frame and the `frames` - 1 after it, one digit a frame.
    std::string shown(int frames, const std::function<void(Painter&)>& script) {
        actor->onEndStep = [&](Painter& p) {
            script(p);
            p.onEndStep = nullptr;
        };
        std::string out;
        for (int i = 0; i < frames; ++i) {
            world.run(1);
            out += std::to_string(to_int(actor->image_index));
        }
        return out;
    }

    PresentationWorld world{{.stage = false, .interface = true, .palette = true}};
    Painter* actor = nullptr;
};

// Durations and loop images, each image shown for its duration in frames, the call's frame first.
struct PlayCase {
    const char* name;
    AnimDuration duration;
    Real loop;
    const char* images;
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class AnimationPlayTest : public SpriteAnimationTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AnimationPlayTest, EachImageShowsForItsDuration) {
    const PlayCase& c = GetParam();
    const std::string images = c.images;
    EXPECT_EQ(shown(static_cast<int>(images.size()), [&](Painter& p) { animation_play(p, kThree, c.duration, c.loop); }),
              images);
}

// Three images. 4 forward, loop 1: after the last comes image 1. -4 backward, loop 0: before
// image 0 comes 3 - 0 - 1 = 2; loop 1: 3 - 1 - 1 = 1. [8, 2, 2]: the entry of the image shown.
// 2.5: the timer goes 2.5, 1.5, 0.5, and at 0.5 or less the image changes: 2 frames each.
INSTANTIATE_TEST_SUITE_P(
    SpriteAnimation, AnimationPlayTest,
    ::testing::Values(PlayCase{"ForwardLoopingToOne", Real(4), 1, "00001111222211112222"},
                      PlayCase{"BackwardLoopZero", Real(-4), 0, "00002222111100002222"},
                      PlayCase{"BackwardLoopOne", Real(-4), 1, "0000111100001111"},
                      PlayCase{"ADurationPerImage", std::vector<Real>{8, 2, 2}, 0, "000000001122000000001"},
                      PlayCase{"AFractionLastsItsWholeFrames", Real(2.5), 0, "0011220011"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteAnimationTest, PlayingTheShownSpriteAgainGoesOnAndTakesANewTimingFromTheNextImage) {
    int calls = 0;
    actor->onEndStep = [&](Painter& p) {
        animation_play(p, kThree, Real(calls < 3 ? 4 : 2), 0);  // every frame; from the 4th frame 2
        ++calls;
    };
    std::string out;
    for (int i = 0; i < 10; ++i) {
        world.run(1);
        out += std::to_string(to_int(actor->image_index));
    }
    // Image 0 keeps its 4 frames; images 1 and 2 then take 2.
    EXPECT_EQ(out, "0000112200");
}

// After animation_set has switched to the sprite (timer 0, loop image 2), animation_play on it
// goes on from image 2 with a whole 6-frame timer. Had the sprite been playing, animation_set
// leaves its timer running and animation_play keeps what is left: image 0 started with 6 frames
// 4 frames before the call, whose begin step leaves 2, so the set image 1 shows for 2 frames.
TEST_F(SpriteAnimationTest, SetThenPlayGoesOnFromTheSetImage) {
    EXPECT_EQ(shown(8, [](Painter& p) {
                  animation_set(p, kThree, 2);
                  animation_play(p, kThree, Real(6), 0);
              }),
              "22222200");
    EXPECT_EQ(actor->Obj_AnimLoopframe, 0);
    world.run(2);
    EXPECT_EQ(shown(6, [](Painter& p) {
                  animation_set(p, kThree, 1);
                  animation_play(p, kThree, Real(6), 0);
              }),
              "112222");
}

TEST_F(SpriteAnimationTest, SetOnTheShownSpriteStopsItAndKeepsItsLoopImage) {
    shown(1, [](Painter& p) { animation_play(p, kThree, Real(4), 2); });
    shown(1, [](Painter& p) { animation_set(p, kThree, 1); });
    EXPECT_EQ(actor->Obj_AnimLoopframe, 2);
    EXPECT_EQ(std::get<Real>(actor->Obj_AnimDuration), 0);
    world.run(10);
    EXPECT_EQ(actor->image_index, 1);
}

// animation_reset takes the image's signed duration plus one: 5 gives 6 (the begin step makes it
// 5 at once), -5 gives -4, so the image changes at the next begin step.
TEST_F(SpriteAnimationTest, ResetTakesTheSignedDurationPlusOne) {
    shown(1, [](Painter& p) { animation_play(p, kFour, Real(5), 0); });
    animation_reset(*actor, 2);
    EXPECT_EQ(actor->Obj_AnimTimer, 6);
    EXPECT_EQ(actor->image_index, 2);
    shown(1, [](Painter& p) { animation_play(p, kOther, Real(-5), 0); });
    shown(1, [](Painter& p) { animation_play(p, kFour, Real(-5), 0); });
    animation_reset(*actor, 2);
    EXPECT_EQ(actor->Obj_AnimTimer, -4);
    world.run(1);
    EXPECT_EQ(actor->image_index, 1);
    actor->Obj_AnimDuration = std::vector<Real>{1, 1};
    EXPECT_THROW(animation_reset(*actor, 3), RuntimeError);  // no entry for image 3
}

// In a create event the call always starts afresh, also on the sprite the instance already has;
// and writing the duration makes the animation group exist, so initialising keeps it.
TEST_F(SpriteAnimationTest, InACreateEventPlayRestartsAndTheGroupIsMarked) {
    Painter::onCreate = [](Painter& p) {
        p.sprite_index = kThree;
        p.image_index = 2;
        animation_play(p, kThree, Real(7), 1);
    };
    Painter& made = world.painter(0);
    EXPECT_EQ(made.image_index, 0);
    EXPECT_EQ(made.Obj_AnimTimer, 7);
    EXPECT_TRUE(made.hasVariable(ObjVar::AnimDuration));
    instance_initialise(made);
    EXPECT_EQ(std::get<Real>(made.Obj_AnimDuration), 7);
}

// The shared clock counts the frames in which animations ran; a sprite's clock counts its
// unsynchronised draws (0 at the first), twice a frame for a sprite drawn twice; a duration of 0.5
// or less draws nothing. With animations off nothing counts, but a new clock is still made.
TEST_F(SpriteAnimationTest, ClocksCountFramesAndDraws) {
    Renderer& r = world.renderer();
    const Real before = r.AnimationTime.at(SharedClockKey);
    world.run(3);
    EXPECT_EQ(r.AnimationTime.at(SharedClockKey), before + 3);

    std::vector<Real> seen;
    world.painter(0).onDraw = [&](Painter&) {
        draw_anisprite(kFour, 4, false, 0, 0);
        seen.push_back(world.renderer().AnimationTime.at(kFour));
    };
    world.run(3);
    EXPECT_EQ(seen, (std::vector<Real>{0, 1, 2}));
    draw_anisprite(kFour, 4, false, 0, 0);  // a second draw in the frame counts too
    world.run(1);
    EXPECT_EQ(seen.back(), 4);

    r.UpdateAnimations = false;
    const Real shared = r.AnimationTime.at(SharedClockKey);
    draw_anisprite(kThree, 0, false, 0, 0);  // rejected, but its clock is made
    world.run(2);
    EXPECT_EQ(r.AnimationTime.at(SharedClockKey), shared);
    EXPECT_EQ(r.AnimationTime.at(kFour), 4);
    EXPECT_EQ(r.AnimationTime.at(kThree), 0);
}

TEST_F(SpriteAnimationTest, NothingMovesWhileAnimationsAreOff) {
    shown(1, [](Painter& p) { animation_play(p, kThree, Real(1), 0); });
    world.renderer().UpdateAnimations = false;
    const Real image = actor->image_index, timer = actor->Obj_AnimTimer;
    world.run(5);
    EXPECT_EQ(actor->image_index, image);
    EXPECT_EQ(actor->Obj_AnimTimer, timer);
}

}  // namespace
}  // namespace qm::testing
