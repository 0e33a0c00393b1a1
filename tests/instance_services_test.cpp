// The common object fields: the groups instance_initialise adds, the creation wrapper, the field
// setters, the spawn snapshot and the activation band around the view.
#include <gtest/gtest.h>

#include "collision/instance_services.h"
#include "framework/objects.h"
#include "probe_game.h"

namespace qm {
namespace {

using testing::g_hook;

// One variable name for each field group that instance_initialise adds. The tests take the
// presence of this one name as the presence of its whole group, so a new group is covered here
// once its guard joins the list.
constexpr const char* kGuards[] = {"Obj_AnimDuration", "Obj_SolidX", "Obj_HitX", "Obj_TriggerLeft", "Obj_UnloadType"};

// Several tests lean on the values set up here: the creator's depth 7 is the depth a created
// instance must take over, and the width 320 gives the activation band its 320 + 448 = 768 pixels.
class InstanceServicesTest : public testing::ProbeGame {
protected:
    void SetUp() override {
        addProbes<obj::Framework, obj::Input, obj::Player, obj::Stage, obj::SinkingPlatform>();
        global.Width = 320;
        room(0, 2048, 600);
        place(0, obj::Framework, 0, 0, 7);  // the creator, at depth 7
        start();
    }
    // Dereferences the lookup unchecked, so it relies on the Framework instance that SetUp places.
    Instance& creator() { return *runner->find_first(obj::Framework); }
    // A bare instance that went around instance_initialise.
    Instance& bare() { return runner->instance_create_depth(3, 0, 0, obj::Input); }

    static void expectAnimationDefaults(const Instance& i) {
        EXPECT_EQ(i.Obj_AnimTimer, 0);
        // The duration is a variant, and std::get throws when the other alternative is held, so
        // the type is asserted first. A failed ASSERT leaves just this helper; the calling test
        // goes on.
        ASSERT_TRUE(std::holds_alternative<Real>(i.Obj_AnimDuration));
        EXPECT_EQ(std::get<Real>(i.Obj_AnimDuration), 0);
        EXPECT_EQ(i.Obj_AnimLoopframe, 0);
        EXPECT_EQ(i.image_speed, 0);
    }
    static void expectHitTriggerUnloadDefaults(const Instance& i) {
        EXPECT_EQ(i.Obj_HitX, 0);
        EXPECT_EQ(i.Obj_HitY, 0);
        EXPECT_EQ(i.Obj_TriggerLeft, 0);
        EXPECT_EQ(i.Obj_TriggerRight, 0);
        EXPECT_EQ(i.Obj_TriggerTop, 0);
        EXPECT_EQ(i.Obj_TriggerBottom, 0);
        EXPECT_EQ(i.Obj_UnloadType, 0);
        EXPECT_TRUE(i.Obj_UnloadData.empty());
        // This variable is no part of the defaults: it is absent after instance_initialise and
        // exists once object_set_unload has taken its snapshot.
        EXPECT_FALSE(variable_instance_exists(i, "Obj_UnloadState"));
    }
};

TEST_F(InstanceServicesTest, InitialiseGivesABareInstanceEveryGroupAtItsDefaults) {
    Instance& i = bare();
    // Without this check the same loop after instance_initialise would also pass for an instance
    // that had the groups from the start.
    for (const char* guard : kGuards) EXPECT_FALSE(variable_instance_exists(i, guard)) << guard;
    EXPECT_EQ(i.image_speed, 1);  // the runner's own default until the animation group comes

    instance_initialise(i);
    for (const char* guard : kGuards) EXPECT_TRUE(variable_instance_exists(i, guard)) << guard;
    expectAnimationDefaults(i);
    EXPECT_EQ(i.Obj_SolidX, 0);
    EXPECT_EQ(i.Obj_SolidY, 0);
    EXPECT_FALSE(i.Obj_SolidMap.has_value());
    EXPECT_FALSE(i.Obj_SolidTouchU || i.Obj_SolidTouchD || i.Obj_SolidTouchL || i.Obj_SolidTouchR || i.Obj_SolidPush);
    expectHitTriggerUnloadDefaults(i);
}

TEST_F(InstanceServicesTest, InitialiseLeavesAGroupWhoseGuardExistsAsItIs) {
    // The guard alone makes the group count as present: the rest of it stays as the object left it.
    Instance& i = bare();
    // Two groups are marked and the other three are not, so a single call has to skip some groups
    // and fill the rest.
    i.markVariable(ObjVar::SolidX);
    i.Obj_SolidX = 5;
    i.Obj_SolidY = 7;
    i.Obj_SolidPush = true;
    i.Obj_SolidMap = SolidHeightMap{1, 2, 3};
    i.markVariable(ObjVar::AnimDuration);
    // 0.25 is neither the runner's default 1 nor the animation group's 0, so a reset from either
    // side would show.
    i.image_speed = 0.25;
    i.Obj_AnimTimer = 4;

    instance_initialise(i);
    EXPECT_EQ(i.Obj_SolidX, 5);
    EXPECT_EQ(i.Obj_SolidY, 7);
    EXPECT_TRUE(i.Obj_SolidPush);
    ASSERT_TRUE(i.Obj_SolidMap.has_value());
    EXPECT_EQ(i.Obj_SolidMap->size(), 3u);
    EXPECT_EQ(i.image_speed, 0.25);  // only the animation group resets it
    EXPECT_EQ(i.Obj_AnimTimer, 4);
    expectHitTriggerUnloadDefaults(i);
}

TEST_F(InstanceServicesTest, InitialiseAgainChangesNothing) {
    Instance& i = bare();
    instance_initialise(i);
    i.image_speed = 2;
    // Switches the variant to its list alternative. Adding the animation group a second time would
    // put a plain 0 back, which the holds_alternative check below catches.
    i.Obj_AnimDuration = std::vector<Real>{3, 4};
    i.Obj_SolidTouchL = true;
    i.Obj_HitX = 3;
    i.Obj_TriggerBottom = -9;
    i.Obj_UnloadType = UnloadDestroy;
    i.Obj_UnloadData = {1, 2};

    instance_initialise(i);
    EXPECT_EQ(i.image_speed, 2);
    EXPECT_TRUE(std::holds_alternative<std::vector<Real>>(i.Obj_AnimDuration));
    EXPECT_TRUE(i.Obj_SolidTouchL);
    EXPECT_EQ(i.Obj_HitX, 3);
    EXPECT_EQ(i.Obj_TriggerBottom, -9);
    EXPECT_EQ(i.Obj_UnloadType, UnloadDestroy);
    EXPECT_EQ(i.Obj_UnloadData.size(), 2u);
}

TEST_F(InstanceServicesTest, CreateFloorsThePositionTakesTheCallersDepthAndInitialises) {
    // -1 is no expected result, so the checks below also fail if the create event never reaches
    // the hook.
    Real xAtCreate = -1, yAtCreate = -1;
    // The lambda refers to the two locals above, so it may run only while this test body is live.
    // Its filter keeps the Input instance made at the end from getting a box or an unload type.
    g_hook = [&](Instance& self, EventType t) {
        if (t != EventType::Create || self.object_index != obj::SinkingPlatform) return;
        xAtCreate = self.x;
        yAtCreate = self.y;
        object_set_solidbox(self, 8, 32, std::nullopt);
        object_set_unload(self, UnloadDeactivate);
    };
    Instance& made = instance_create(creator(), 10.7, 20.2, obj::SinkingPlatform);
    EXPECT_EQ(made.x.value(), 10.0);
    EXPECT_EQ(made.y.value(), 20.0);
    EXPECT_EQ(xAtCreate.value(), 10.0);  // the create event already sees the floored position
    EXPECT_EQ(yAtCreate.value(), 20.0);
    EXPECT_EQ(made.depth, 7);
    // What the create event set stays; the groups it left alone come with their defaults.
    EXPECT_EQ(made.Obj_SolidX, 8);
    EXPECT_EQ(made.Obj_SolidY, 32);
    EXPECT_EQ(made.Obj_UnloadType, UnloadDeactivate);
    ASSERT_EQ(made.Obj_UnloadData.size(), 7u);
    // The snapshot is taken inside the create event and still holds 10, not 10.7, because the
    // position is floored before that event runs.
    EXPECT_EQ(made.Obj_UnloadData[0], 10);
    expectAnimationDefaults(made);
    EXPECT_EQ(made.Obj_HitX, 0);
    EXPECT_TRUE(variable_instance_exists(made, "Obj_TriggerLeft"));

    // Floor, not truncation: below zero the position goes down.
    Instance& neg = instance_create(creator(), -0.5, -2.5, obj::Input);
    // Truncation would give 0 and -2 here.
    EXPECT_EQ(neg.x.value(), -1.0);
    EXPECT_EQ(neg.y.value(), -3.0);
}

// With true the step is subtracted from the target's depth, with false it is added. The step is 10
// when the target is the Player object and 1 for another object or an instance id.
TEST_F(InstanceServicesTest, SetDepthAgainstThePlayerObjectAnObjectOrAnInstance) {
    Instance& self = bare();
    self.depth = 33;
    object_set_depth(self, obj::Player, true);  // no player: left as it was
    EXPECT_EQ(self.depth, 33);

    Instance& player = runner->instance_create_depth(0, 0, 0, obj::Player);
    // Depth 50 tells the two players apart: picking this one by object would give 40 or 60 instead
    // of -10 or 10.
    Instance& second = runner->instance_create_depth(0, 0, 50, obj::Player);
    object_set_depth(self, obj::Player, true);
    EXPECT_EQ(self.depth, -10);
    object_set_depth(self, obj::Player, false);
    EXPECT_EQ(self.depth, 10);  // the first player's depth, not the second's
    // The target's depth is read at the time of the call: 5 + 10 = 15.
    player.depth = 5;
    object_set_depth(self, obj::Player, false);
    EXPECT_EQ(self.depth, 15);

    // The player's instance id is not the Player object: one step, not ten.
    object_set_depth(self, static_cast<double>(second.id), true);
    EXPECT_EQ(self.depth, 49);
    Instance& other = runner->instance_create_depth(0, 0, 0, obj::Stage);
    object_set_depth(self, static_cast<double>(other.id), true);
    EXPECT_EQ(self.depth, -1);
    object_set_depth(self, static_cast<double>(other.id), false);
    EXPECT_EQ(self.depth, 1);
    object_set_depth(self, obj::Stage, true);  // another object: its first instance
    EXPECT_EQ(self.depth, -1);
}

TEST_F(InstanceServicesTest, UnloadTakesTheSpawnSnapshotOnce) {
    Instance& i = bare();
    instance_initialise(i);
    i.x = 12;
    i.y = 34;
    i.image_xscale = 2;
    i.image_yscale = -1;
    i.image_index = 3;
    i.sprite_index = 5;
    i.visible = false;
    object_set_unload(i, UnloadDeactivate);
    // Slot order: x, y, x scale, y scale, image index, sprite index, visible, with false stored as
    // 0. All seven values differ, so two swapped slots would fail.
    const std::vector<Real> snapshot{12, 34, 2, -1, 3, 5, 0};
    ASSERT_EQ(i.Obj_UnloadData.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(i.Obj_UnloadData[k], snapshot[k]) << k;
    EXPECT_TRUE(variable_instance_exists(i, "Obj_UnloadState"));
    EXPECT_TRUE(i.Obj_UnloadState);
    EXPECT_EQ(i.Obj_UnloadType, UnloadDeactivate);

    // A second snapshot would now hold 99 in slot 0 and 1 in slot 6. The later calls may change
    // the unload type but not these values.
    i.x = 99;
    i.visible = true;
    object_set_unload(i, UnloadDeactivate);
    object_set_unload(i, UnloadRespawn);
    EXPECT_EQ(i.Obj_UnloadType, UnloadRespawn);
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(i.Obj_UnloadData[k], snapshot[k]) << k;
    instance_initialise(i);  // the unload group exists now: the snapshot stays
    EXPECT_EQ(i.Obj_UnloadData.size(), 7u);
}

TEST_F(InstanceServicesTest, ActiveRangeLeftEdge) {
    // The edges match dropping the fraction toward zero, rounding down to a multiple of 128 and
    // stepping back another 128. So 300 gives 256, then 128; -129 gives -256, then -384. -0.5
    // becomes 0 and gives -128, while -1 rounds down to -128 and gives -256.
    const std::pair<double, std::int64_t> cases[] = {
        {0, -128}, {127.9, -128}, {128, 0}, {-0.5, -128}, {-1, -256}, {300, 128}, {-128, -256}, {-129, -384},
    };
    for (const auto& [x, left] : cases) EXPECT_EQ(active_range_left(x), left) << x;
}

TEST_F(InstanceServicesTest, ActivateRangeWakesTheBandOfWidthPlus448OverTheRoomHeight) {
    // Instances without a sprite count by their position; the band's edges are inside it.
    struct Case {
        double viewX, x, y;
        bool activated;
    };
    // Each band runs from active_range_left(viewX) to that edge plus 768: -128 to 640 for view
    // 127.9, 0 to 768 for 128, -256 to 512 for -1 and 128 to 896 for 300. The last row tests the
    // height: y 0 to 600 counts as inside, -1 and 601 do not.
    const Case cases[] = {
        {127.9, -128, 0, true},  {127.9, -129, 0, false}, {127.9, 640, 599, true}, {127.9, 641, 0, false},
        {128, 0, 0, true},       {128, -1, 0, false},     {128, 768, 0, true},     {128, 769, 0, false},
        {-0.5, -128, 0, true},   {-1, -256, 0, true},     {-1, 512, 0, true},      {-1, 513, 0, false},
        {300, 127, 0, false},    {300, 128, 0, true},     {300, 896, 0, true},     {300, 897, 0, false},
        {128, 300, 600, true},   {128, 300, 601, false},  {128, 300, -1, false},
    };
    for (const Case& c : cases) {
        Instance& inst = runner->instance_create_depth(c.x, c.y, 0, obj::SinkingPlatform);
        // A new instance would otherwise be active already, and the rows outside the band could
        // not tell that it was left alone.
        runner->instance_deactivate_object(inst);
        instance_activate_range(c.viewX);
        EXPECT_EQ(inst.active(), c.activated) << "view " << c.viewX << ", instance at " << c.x << "," << c.y;
        runner->instance_destroy(inst);
    }

    global.Width = 400;  // the band follows the picture's width: 848 at 400
    // 720 is the last column inside the wider band, -128 + 848. At width 320 the band would end at
    // 640 and leave this instance asleep.
    Instance& inst = runner->instance_create_depth(720, 0, 0, obj::SinkingPlatform);
    runner->instance_deactivate_object(inst);
    instance_activate_range(0);
    EXPECT_TRUE(inst.active());
}

}  // namespace
}  // namespace qm
