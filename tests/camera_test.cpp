// The Camera's end step in a stage room: the dead zone and the vertical rules with their caps,
// the scroll delay, the speed lead, the look offsets and their delay, the shake, the clamps to
// the stage boundaries, following another target, and holding still when switched off.
//
// At 320 x 224: the dead zone is TargetX 144 .. 160, the focus line TargetY 96, the window
// TargetY 64 .. 128; both caps 16, a slow grounded player's vertical cap 6.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/stage_world.h"

namespace qm {
namespace {

using testing::StageWorld;

// A stage room after its first frame, with the camera's corner at (1000, 3000) and the player on
// the ground where the test puts it relative to that corner.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.runTo(1);
        camera().PosX = 1000;
        camera().PosY = 3000;
        place(150, 96);
    }
    Camera& camera() { return w.camera(); }
    Player& player() { return w.player(); }
    // The player at this TargetX, TargetY from the camera's corner as it is now.
    void place(Real targetX, Real targetY) {
        player().PosX = camera().PosX + targetX;
        player().PosY = camera().PosY + targetY;
    }
    // The camera's end step, as many times, the player kept where it is on the screen.
    void follow(int frames, Real targetX = 150, Real targetY = 96) {
        for (int i = 0; i < frames; ++i) {
            place(targetX, targetY);
            camera().endStep();
        }
    }

    StageWorld w;
};

// --- following ---------------------------------------------------------------------------------------

struct ShiftXCase {
    const char* name;
    Real targetX;  // the player's x from the corner; the camera floors it
    Real wantShift;
};
void PrintTo(const ShiftXCase& c, std::ostream* os) { *os << c.name; }

// Left of 144: TargetX - 144 down to -16; right of 160: TargetX - 160 up to 16; between: 0.
const ShiftXCase kShiftXCases[] = {
    {"FarLeftIsCapped", 100, -16},     {"LeftOfTheZone", 140, -4},  {"AtTheLeftEdge", 144, 0},
    {"InsideTheZone", 150, 0},         {"AtTheRightEdge", 160, 0},  {"RightOfTheZoneFloored", 165.7, 5},
    {"FarRightIsCapped", 200, 16},
};

class CameraShiftX : public CameraTest, public ::testing::WithParamInterface<ShiftXCase> {};

TEST_P(CameraShiftX, OneFrame) {
    const ShiftXCase& c = GetParam();
    place(c.targetX, 96);
    camera().endStep();
    EXPECT_EQ(camera().ShiftX, c.wantShift);
    EXPECT_EQ(camera().PosX, 1000 + c.wantShift);
    EXPECT_EQ(camera().ViewX, 1000 + c.wantShift);
}

INSTANTIATE_TEST_SUITE_P(DeadZone, CameraShiftX, ::testing::ValuesIn(kShiftXCases),
                         [](const ::testing::TestParamInfo<ShiftXCase>& info) { return std::string(info.param.name); });

struct ShiftYCase {
    const char* name;
    Real targetY;
    bool grounded;
    Real gsp;
    bool spinning;
    Real wantShift;
};
void PrintTo(const ShiftYCase& c, std::ostream* os) { *os << c.name; }

// Grounded: TargetY - 96 within +-6, or +-16 from abs(Gsp) 8 (tolerant); no dead zone. Otherwise
// the window: TargetY - 64 up to -16 above it, TargetY - 128 up to 16 below. Rolling (RadiusY 14
// of 19) takes 5 off TargetY.
const ShiftYCase kShiftYCases[] = {
    {"GroundedSlowIsCappedAtSix", 136, true, 7.5, false, 6},
    {"GroundedAtEightIsCappedAtSixteen", 136, true, 8, false, 16},
    {"GroundedLeftwardCountsByItsSize", 136, true, -8, false, 16},
    {"GroundedWithinToleranceOfEight", 136, true, 7.999995, false, 16},
    {"GroundedAbovePullsUp", 90, true, 0, false, -6},
    {"GroundedHasNoDeadZone", 100, true, 0, false, 4},
    {"GroundedOnTheFocusLine", 96, true, 0, false, 0},
    {"AirborneInsideTheWindowHolds", 100, false, 0, false, 0},
    {"AirborneAboveTheWindow", 50, false, 0, false, -14},
    {"AirborneFarAboveIsCapped", 20, false, 0, false, -16},
    {"AirborneBelowTheWindow", 140, false, 0, false, 12},
    {"AirborneFarBelowIsCapped", 200, false, 20, false, 16},
    {"RollingSitsHigherByTheRadiusDifference", 101, true, 0, true, 0},
    {"NotRollingTheSamePlace", 101, true, 0, false, 5},
};

class CameraShiftY : public CameraTest, public ::testing::WithParamInterface<ShiftYCase> {};

TEST_P(CameraShiftY, OneFrame) {
    const ShiftYCase& c = GetParam();
    Player& p = player();
    p.Grounded = c.grounded;
    p.Gsp = c.gsp;
    p.Spinning = c.spinning;
    p.RadiusY = c.spinning ? p.SmallRadiusY : p.DefaultRadiusY;
    place(150, c.targetY);
    camera().endStep();
    EXPECT_EQ(camera().ShiftY, c.wantShift);
    EXPECT_EQ(camera().PosY, 3000 + c.wantShift);
}

INSTANTIATE_TEST_SUITE_P(FocusLineAndWindow, CameraShiftY, ::testing::ValuesIn(kShiftYCases),
                         [](const ::testing::TestParamInfo<ShiftYCase>& info) { return std::string(info.param.name); });

TEST_F(CameraTest, AScrollDelayHoldsOnlyTheHorizontalFollowing) {
    camera().ScrollDelay = 2;
    follow(1, 200, 136);
    EXPECT_EQ(camera().ScrollDelay, 1);
    EXPECT_EQ(camera().PosX, 1000);
    EXPECT_EQ(camera().PosY, 3006);
    follow(1, 200, 136);
    EXPECT_EQ(camera().ScrollDelay, 0);
    EXPECT_EQ(camera().PosX, 1000);
    follow(1, 200, 136);
    EXPECT_EQ(camera().PosX, 1016);
}

TEST_F(CameraTest, AnotherInstanceIsFollowedByItsPositionThroughTheWindowWithoutThePlayersExtras) {
    // The target compared by value: the player's own instance id is "another instance", followed
    // by its built-in x and y, the window rule for y and no look offset however it crouches.
    Player& p = player();
    p.x = 1000 + 200;
    p.y = 3000 + 100;
    p.Animation = AnimCrouch;
    camera().Target = Real(static_cast<double>(p.id));
    camera().endStep();
    EXPECT_EQ(camera().TargetX, 200);
    EXPECT_EQ(camera().TargetY, 100);
    EXPECT_EQ(camera().ShiftX, 16);
    EXPECT_EQ(camera().ShiftY, 0);  // grounded, but not followed as the player: inside the window
    EXPECT_EQ(camera().OverviewOffset, 0);
}

TEST_F(CameraTest, LookOffsetAndLeadHeldAtTheSwitchToAnotherTargetStayApplied) {
    global.BrindoCamera = true;
    camera().ExtendedOffset = 10;
    camera().OverviewOffset = -20;
    Instance& spot = w.token(1000 + 150, 3000 + 96);
    camera().Target = Real(static_cast<double>(spot.id));
    camera().endStep();
    EXPECT_EQ(camera().ViewX, 1000 + 10);
    EXPECT_EQ(camera().ViewY, 3000 - 20);
}

TEST_F(CameraTest, AMissingTargetOrASwitchedOffCameraHolds) {
    // After the player's death the view stays even though the player falls out of it; the view
    // is still clamped: a boundary moving in pushes it.
    camera().Enabled = false;
    follow(3, 400, 400);
    EXPECT_EQ(camera().PosX, 1000);
    EXPECT_EQ(camera().PosY, 3000);
    w.stage().RightBoundary = 1300;
    camera().endStep();
    EXPECT_EQ(camera().PosX, 1000);
    EXPECT_EQ(camera().ViewX, 980);
    camera().Enabled = true;
    camera().Target = 999999;  // no such instance
    follow(2, 400, 400);
    EXPECT_EQ(camera().PosX, 1000);
    EXPECT_EQ(camera().PosY, 3000);
}

// --- the speed lead -------------------------------------------------------------------------------------

TEST_F(CameraTest, TheLeadGrowsTwoAFrameFromSpeedSixToSixtyFourAndWindsBack) {
    global.BrindoCamera = true;
    Player& p = player();
    p.Gsp = 6;
    follow(31);
    EXPECT_EQ(camera().ExtendedOffset, 62);
    follow(1);
    EXPECT_EQ(camera().ExtendedOffset, 64);  // 32 frames
    EXPECT_EQ(camera().ViewX, camera().PosX + 64);
    follow(5);
    EXPECT_EQ(camera().ExtendedOffset, 64);
    // Reversed: 2 a frame across to the other side, 64 frames to -64.
    p.Gsp = -7;
    follow(1);
    EXPECT_EQ(camera().ExtendedOffset, 62);
    follow(63);
    EXPECT_EQ(camera().ExtendedOffset, -64);
    // Slower than 6 it winds back to 0 and stays.
    p.Gsp = -5.9;
    follow(31);
    EXPECT_EQ(camera().ExtendedOffset, -2);
    follow(4);
    EXPECT_EQ(camera().ExtendedOffset, 0);
}

TEST_F(CameraTest, StandingStillTheLeadDoesNotGrowTowardTheFacing) {
    global.BrindoCamera = true;
    player().Gsp = 0;
    player().Facing = -1;
    follow(10);
    EXPECT_EQ(camera().ExtendedOffset, 0);
}

TEST_F(CameraTest, WithoutTheOptionThereIsNoLead) {
    player().Gsp = 12;
    follow(40);
    EXPECT_EQ(camera().ExtendedOffset, 0);
}

TEST_F(CameraTest, AScrollDelayHoldsTheLeadUntilItRunsOut) {
    // The delay as the horizontal step leaves it: 3 -> 2 and 2 -> 1 hold, 1 -> 0 lets it grow.
    global.BrindoCamera = true;
    player().Gsp = 6;
    camera().ScrollDelay = 3;
    follow(2);
    EXPECT_EQ(camera().ExtendedOffset, 0);
    follow(1);
    EXPECT_EQ(camera().ExtendedOffset, 2);
}

// --- looking up and down ----------------------------------------------------------------------------------

TEST_F(CameraTest, CrouchingLooksDown88In44FramesAndComesBackIn44) {
    player().Animation = AnimCrouch;
    follow(43);
    EXPECT_EQ(camera().OverviewOffset, 86);
    follow(1);
    EXPECT_EQ(camera().OverviewOffset, 88);
    follow(3);
    EXPECT_EQ(camera().OverviewOffset, 88);
    EXPECT_EQ(camera().ViewY, camera().PosY + 88);
    player().Animation = AnimIdle;
    follow(43);
    EXPECT_EQ(camera().OverviewOffset, 2);
    follow(1);
    EXPECT_EQ(camera().OverviewOffset, 0);
}

TEST_F(CameraTest, LookingUpReachesMinus104In52Frames) {
    player().Animation = AnimLookUp;
    follow(51);
    EXPECT_EQ(camera().OverviewOffset, -102);
    follow(1);
    EXPECT_EQ(camera().OverviewOffset, -104);
    follow(2);
    EXPECT_EQ(camera().OverviewOffset, -104);
}

TEST_F(CameraTest, ALookDelayIsSpentOnceAndTheOffsetReturnsMeanwhile) {
    // Delay 3: 3 -> 2 and 2 -> 1 while the offset of 10 walks back; 1 -> 0 in the third frame,
    // which already looks. Never reloaded: looking again later starts at once.
    camera().OverviewOffset = 10;
    camera().OverviewDelay = 3;
    player().Animation = AnimCrouch;
    follow(2);
    EXPECT_EQ(camera().OverviewDelay, 1);
    EXPECT_EQ(camera().OverviewOffset, 6);
    follow(1);
    EXPECT_EQ(camera().OverviewDelay, 0);
    EXPECT_EQ(camera().OverviewOffset, 8);
    player().Animation = AnimIdle;
    follow(4);
    EXPECT_EQ(camera().OverviewOffset, 0);
    player().Animation = AnimLookUp;
    follow(1);
    EXPECT_EQ(camera().OverviewOffset, -2);
}

// --- the view inside the boundaries ------------------------------------------------------------------------

struct ClampCase {
    const char* name;
    Real posX, posY, lead, look;
    Real left, right, top, bottom;
    Real wantX, wantY;
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

// ViewX = clamp(PosX + lead, left, right - 320), ViewY = clamp(PosY + look, top, bottom - 224);
// the upper bound wins when the area is smaller than the view.
const ClampCase kClampCases[] = {
    {"Inside", 1000, 3000, 0, 0, 0, 4096, 0, 5856, 1000, 3000},
    {"LeadAndLookAdd", 1000, 3000, 64, -104, 0, 4096, 0, 5856, 1064, 2896},
    {"LeftAndTopEdges", -50, -10, 0, 0, 0, 4096, 0, 5856, 0, 0},
    {"RightAndBottomEdges", 4000, 5600, 0, 88, 0, 4096, 0, 5856, 3776, 5632},
    {"TheLeadIsClampedToo", 3770, 3000, 64, 0, 0, 4096, 0, 5856, 3776, 3000},
    {"AnAreaNarrowerThanTheViewSitsAtItsRightEdge", 1100, 3000, 0, 0, 1000, 1200, 2900, 3000, 880, 2776},
};

class CameraClamp : public CameraTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(CameraClamp, OneFrame) {
    const ClampCase& c = GetParam();
    Camera& cam = camera();
    Stage& s = w.stage();
    cam.Enabled = false;
    cam.PosX = c.posX;
    cam.PosY = c.posY;
    cam.ExtendedOffset = c.lead;
    cam.OverviewOffset = c.look;
    s.LeftBoundary = c.left;
    s.RightBoundary = c.right;
    s.TopBoundary = c.top;
    s.BottomBoundary = c.bottom;
    cam.endStep();
    EXPECT_EQ(cam.ViewX, c.wantX);
    EXPECT_EQ(cam.ViewY, c.wantY);
    // View 0 has the ScreenBuffer margin on its left.
    EXPECT_DOUBLE_EQ(w.runner->view_camera.x, c.wantX.value() - 8);
    EXPECT_DOUBLE_EQ(w.runner->view_camera.y, c.wantY.value());
}

INSTANTIATE_TEST_SUITE_P(Boundaries, CameraClamp, ::testing::ValuesIn(kClampCases),
                         [](const ::testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST_F(CameraTest, WithoutAStageTheViewIsTheFollowedCornerWithoutLeadOrLook) {
    camera().Enabled = false;
    camera().PosX = -50;
    camera().PosY = 7000;
    camera().ExtendedOffset = 64;
    camera().OverviewOffset = 88;
    w.runner->instance_destroy(w.stage());
    camera().endStep();
    EXPECT_EQ(camera().ViewX, -50);
    EXPECT_EQ(camera().ViewY, 7000);
}

// --- shake ---------------------------------------------------------------------------------------------------

TEST_F(CameraTest, ShakeScalesWithTheTimeLeftAndIsAddedAfterTheClamp) {
    // With t frames left: ShakeX = +-(8 .. 15) (1 + t/6) / 128, ShakeY = +-(128 .. 255) (1 + t/6) / 255;
    // the first of 6 frames has factor 2, the last 1 + 1/6. The view at the left boundary is
    // pushed past it.
    Camera& c = camera();
    c.Enabled = false;
    c.PosX = -50;
    c.ShakeTime = 6;
    for (int t = 6; t >= 1; --t) {
        c.endStep();
        const double factor = 1 + t / 6.0;
        const double x = std::fabs(c.ShakeX.value()) * 128 / factor;
        const double y = std::fabs(c.ShakeY.value()) * 255 / factor;
        EXPECT_NEAR(x, std::round(x), 1e-9) << t;
        EXPECT_GE(std::round(x), 8) << t;
        EXPECT_LE(std::round(x), 15) << t;
        EXPECT_NEAR(y, std::round(y), 1e-9) << t;
        EXPECT_GE(std::round(y), 128) << t;
        EXPECT_LE(std::round(y), 255) << t;
        EXPECT_EQ(c.ShakeTime, t - 1);
        EXPECT_EQ(c.ViewX, c.ShakeX);
    }
    c.endStep();
    EXPECT_EQ(c.ShakeX, 0);
    EXPECT_EQ(c.ShakeY, 0);
    EXPECT_EQ(c.ViewX, 0);
}

}  // namespace
}  // namespace qm
