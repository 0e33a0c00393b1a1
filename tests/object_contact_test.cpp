// The contact and visibility tests: the player against an object's hitbox, trigger box and contact
// flags, two objects' hitboxes against each other, and an instance against the widened view.
// The view is at (0, 0), 320 x 224.
#include <gtest/gtest.h>

#include "collision/object_contact.h"
#include "level_world.h"

namespace qm {
namespace {

constexpr int kSprite32x20 = 5;

class ContactTest : public ::testing::Test, public testing::LevelWorld {
protected:
    void SetUp() override {
        addProbes<obj::SinkingPlatform, obj::BossArenaTrigger>();
        data.sprites.resize(kSprite32x20 + 1);
        Sprite s;
        s.index = kSprite32x20;
        s.width = 32;
        s.height = 20;
        data.sprites[kSprite32x20] = s;
        begin();
        thePlayer->HitboxData = {HitboxRect{0, 0, 0, 0}, HitboxRect{0, 0, 0, 0}};
    }
    void body(Real left, Real top, Real right, Real bottom) { thePlayer->HitboxData[0] = {left, top, right, bottom}; }
};

// --- the trigger box ----------------------------------------------------------------------------

// The arena trigger at (1000, 500) with the box (-160, 160, -112, 112): columns floor(840) ..
// floor(1159), rows floor(388) .. floor(611); the player's floored position must lie inside. The
// trigger is far outside the view: the trigger test has no view gate.
TEST_F(ContactTest, TheTriggerBoxHoldsTheFlooredPlayerPositionEdgesInside) {
    Instance& trigger = instanceAt(obj::BossArenaTrigger, 1000, 500);
    object_set_triggerbox(trigger, -160, 160, -112, 112);
    struct Row {
        Real posX, posY;
        bool inside;
    };
    for (const Row& r : {Row{840.0, 388.9, true}, Row{839.9, 400, false}, Row{1159.9, 400, true},
                         Row{1160.0, 400, false}, Row{900, 387.9, false}, Row{900, 611.9, true},
                         Row{900, 612.0, false}}) {
        putPlayer(r.posX, r.posY, 0, 0, true);
        EXPECT_EQ(object_check_player(trigger, CheckTrigger), r.inside) << r.posX.value() << ", " << r.posY.value();
    }
}

TEST_F(ContactTest, OnlyTheTriggerTestAnswersWhileThePlayerCannotCollide) {
    Instance& obj = instanceAt(obj::SinkingPlatform, 100, 100);
    object_set_triggerbox(obj, -10, 10, -10, 10);
    object_set_hitbox(obj, 8, 8);
    obj.Obj_SolidTouchU = obj.Obj_SolidTouchD = obj.Obj_SolidTouchL = obj.Obj_SolidTouchR = obj.Obj_SolidPush = true;
    putPlayer(100, 100, 0, 0, true);
    body(95, 95, 105, 105);
    thePlayer->AllowCollision = false;
    EXPECT_TRUE(object_check_player(obj, CheckTrigger));
    for (PlayerCheckType t : {CheckHitbox, CheckHitboxAlt, CheckTouchTop, CheckTouchBottom, CheckTouchLeft,
                              CheckTouchRight, CheckPush})
        EXPECT_FALSE(object_check_player(obj, t)) << "type " << t;
}

// --- the hitbox ---------------------------------------------------------------------------------

// Obj_HitX 14.5, Obj_HitY 19.5 at (100, 100): columns floor(85.5) = 85 .. floor(113.5) = 113 (29
// of them), rows floor(80.5) = 80 .. floor(118.5) = 118. A BodyBox that shares one edge pixel
// touches.
TEST_F(ContactTest, TheHitboxTouchesABodyBoxThatSharesAnEdgePixel) {
    Instance& boss = instanceAt(obj::SinkingPlatform, 100, 100);
    object_set_hitbox(boss, 14.5, 19.5);
    struct Row {
        HitboxRect box;
        bool touches;
    };
    for (const Row& r : {Row{{113, 90, 130, 110}, true}, Row{{114, 90, 130, 110}, false},
                         Row{{60, 90, 85, 110}, true}, Row{{60, 90, 84, 110}, false},
                         Row{{90, 118, 110, 140}, true}, Row{{90, 119, 110, 140}, false},
                         Row{{90, 60, 110, 80}, true}, Row{{90, 60, 110, 79}, false}}) {
        thePlayer->HitboxData[0] = r.box;
        EXPECT_EQ(object_check_player(boss, CheckHitbox), r.touches) << r.box[0].value() << " " << r.box[1].value();
        EXPECT_EQ(object_check_player(boss, CheckHitboxAlt), r.touches);
    }
}

TEST_F(ContactTest, AHalfSizeOfHalfAPixelOrAnObjectOutOfViewHasNoHitboxContact) {
    Instance& obj = instanceAt(obj::SinkingPlatform, 100, 100);
    body(0, 0, 300, 200);
    object_set_hitbox(obj, 0.5, 19.5);
    EXPECT_FALSE(object_check_player(obj, CheckHitbox));
    object_set_hitbox(obj, 14.5, 0.5);
    EXPECT_FALSE(object_check_player(obj, CheckHitbox));
    object_set_hitbox(obj, 14.5, 19.5);
    EXPECT_TRUE(object_check_player(obj, CheckHitbox));
    obj.x = 321;  // beyond the view's right edge, no sprite to widen it
    body(300, 0, 400, 200);
    EXPECT_FALSE(object_check_player(obj, CheckHitbox));
}

// Read through the Player object, the hitbox test would fail on a player that has built no boxes
// or is not there at all; it answers false instead, and so does every other test.
TEST_F(ContactTest, WithoutThePlayersBoxesOrWithoutAPlayerEveryTestAnswersFalse) {
    Instance& obj = instanceAt(obj::SinkingPlatform, 100, 100);
    object_set_hitbox(obj, 14.5, 19.5);
    object_set_triggerbox(obj, -10, 10, -10, 10);
    putPlayer(100, 100, 0, 0, true);
    thePlayer->HitboxData.clear();
    EXPECT_FALSE(object_check_player(obj, CheckHitbox));
    EXPECT_FALSE(object_check_player(obj, CheckHitboxAlt));
    EXPECT_TRUE(object_check_player(obj, CheckTrigger));
    obj.Obj_SolidTouchU = true;
    runner->instance_deactivate_object(*thePlayer);
    for (PlayerCheckType t : {CheckHitbox, CheckHitboxAlt, CheckTrigger, CheckTouchTop})
        EXPECT_FALSE(object_check_player(obj, t)) << "type " << t;
}

// --- the contact flags --------------------------------------------------------------------------

TEST_F(ContactTest, EachTouchTypeReadsItsOwnFlagOnlyWhileInView) {
    Instance& obj = instanceAt(obj::SinkingPlatform, 100, 100);
    struct Row {
        PlayerCheckType type;
        bool Instance::*flag;
    };
    for (const Row& r : {Row{CheckTouchTop, &Instance::Obj_SolidTouchU}, Row{CheckTouchBottom, &Instance::Obj_SolidTouchD},
                         Row{CheckTouchLeft, &Instance::Obj_SolidTouchL}, Row{CheckTouchRight, &Instance::Obj_SolidTouchR},
                         Row{CheckPush, &Instance::Obj_SolidPush}}) {
        object_set_solidbox(obj, 8, 8, std::nullopt);  // every flag false
        obj.x = 100;
        obj.*r.flag = true;
        for (PlayerCheckType t : {CheckTouchTop, CheckTouchBottom, CheckTouchLeft, CheckTouchRight, CheckPush})
            EXPECT_EQ(object_check_player(obj, t), t == r.type) << "flag of " << r.type << " asked as " << t;
        obj.x = -1;
        EXPECT_FALSE(object_check_player(obj, r.type)) << "out of view, type " << r.type;
    }
}

// --- object against object ----------------------------------------------------------------------

// Both hitboxes 8 x 8 half sizes at the same y; the caller at x 93 covers columns 85 .. 100. At 109
// the other covers 101 .. 116 (apart), at 108 100 .. 115 (touching); at 77 69 .. 84 (apart), at 78
// 70 .. 85 (touching). The answer is the same with the roles swapped.
TEST_F(ContactTest, TwoHitboxesTouchWhenTheyShareAColumn) {
    Instance& caller = instanceAt(obj::SinkingPlatform, 93, 50);
    object_set_hitbox(caller, 8, 8);
    EXPECT_FALSE(object_check_object(caller, obj::BossArenaTrigger)) << "no instance of the object";
    Instance& other = instanceAt(obj::BossArenaTrigger, 0, 50);
    object_set_hitbox(other, 8, 8);
    for (const auto& [x, touches] : {std::pair{109, false}, {108, true}, {77, false}, {78, true}}) {
        other.x = x;
        EXPECT_EQ(object_check_object(caller, obj::BossArenaTrigger), touches) << "other at " << x;
        EXPECT_EQ(object_check_object(other, obj::SinkingPlatform), touches) << "roles swapped, at " << x;
    }
    other.Obj_HitY = 0.5;
    other.x = 93;
    EXPECT_FALSE(object_check_object(caller, obj::BossArenaTrigger)) << "the other has no hitbox";
}

TEST_F(ContactTest, AnInstanceOfTheAskedObjectComparesItselfWithItself) {
    Instance& caller = instanceAt(obj::SinkingPlatform, 93, 50);
    object_set_hitbox(caller, 8, 8);
    Instance& near = instanceAt(obj::SinkingPlatform, 100, 50);
    object_set_hitbox(near, 8, 8);
    EXPECT_TRUE(object_check_object(caller, obj::SinkingPlatform));
    caller.Obj_HitX = 0;
    EXPECT_FALSE(object_check_object(caller, obj::SinkingPlatform)) << "itself, without a hitbox";
}

// --- on screen ----------------------------------------------------------------------------------

// A 32 x 20 sprite widens the view by 16 and 10: x from -16 to 336, y from -10 to 234, all edges
// inside; the origin is tested, not the box.
TEST_F(ContactTest, TheViewIsWidenedByHalfTheSpriteEdgesInside) {
    Instance& obj = instanceAt(obj::SinkingPlatform, 100, 100);
    obj.sprite_index = kSprite32x20;
    struct Row {
        Real x, y;
        bool on;
    };
    for (const Row& r : {Row{-16, 100, true}, Row{-16.5, 100, false}, Row{336, 100, true}, Row{336.5, 100, false},
                         Row{100, -10, true}, Row{100, -10.5, false}, Row{100, 234, true}, Row{100, 234.5, false}}) {
        obj.x = r.x;
        obj.y = r.y;
        EXPECT_EQ(object_is_onscreen(obj), r.on) << r.x.value() << ", " << r.y.value();
        EXPECT_EQ(object_is_onscreen(obj, static_cast<double>(obj.id)), r.on);
    }
    obj.sprite_index = -1;
    obj.x = -1;
    obj.y = 100;
    EXPECT_FALSE(object_is_onscreen(obj)) << "no sprite, no widening";
    obj.x = 0;
    EXPECT_TRUE(object_is_onscreen(obj));
}

TEST_F(ContactTest, AnotherInstanceOrObjectIsAskedAboutOnlyWhileItExists) {
    Instance& asker = instanceAt(obj::SinkingPlatform, 100, 100);
    EXPECT_FALSE(object_is_onscreen(asker, obj::BossArenaTrigger));
    EXPECT_FALSE(object_is_onscreen(asker, 999999));
    Instance& other = instanceAt(obj::BossArenaTrigger, 50, 50);
    EXPECT_TRUE(object_is_onscreen(asker, obj::BossArenaTrigger));
    EXPECT_TRUE(object_is_onscreen(asker, static_cast<double>(other.id)));
    other.x = 400;
    EXPECT_FALSE(object_is_onscreen(asker, obj::BossArenaTrigger));
}

}  // namespace
}  // namespace qm
