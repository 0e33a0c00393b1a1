/*
 * Answers yes-or-no questions about overlap between an object, the player, other objects and the
 * view. Hitboxes are built on demand from an instance's position and half sizes, then compared as
 * whole-pixel boxes with inclusive edges. Touch and push checks compute nothing themselves: they
 * report the flags object_act_solid stored on the object, so their answer is as fresh as that
 * call. The hitbox, touch and push checks against the player also need the object to be on screen,
 * which takes a Camera.
 */
#include "collision/object_contact.h"

#include "collision/instance_services.h"
#include "framework/globals.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "runner/runner.h"

namespace qm {

namespace {

// A box of whole pixels, both edges inside.
struct PixelBox {
    Real left, top, right, bottom;
};

// Both halves must exceed 0.5, so the zero size given by instance_initialise means no hitbox.
bool hasHitbox(const Instance& i) { return i.Obj_HitX > 0.5 && i.Obj_HitY > 0.5; }

// The 1 taken off the right and bottom keeps the width at twice the half size: x = 100 with a half
// width of 8 covers pixels 92 to 107, which is 16.
PixelBox hitbox(const Instance& i) {
    return {floor(i.x - i.Obj_HitX), floor(i.y - i.Obj_HitY), floor(i.x + i.Obj_HitX - 1),
            floor(i.y + i.Obj_HitY - 1)};
}

bool hitboxTouchesBody(const Instance& self, const Player& player) {
    if (!hasHitbox(self) || !object_is_onscreen(self)) return false;
    if (player.HitboxData.empty()) return false;  // the player has not built its boxes yet
    const PixelBox box = hitbox(self);
    const HitboxRect& body = player.HitboxData[0];
    // The body's entries run left, top, right, bottom. Sharing a single pixel row or column
    // already counts as touching.
    return body[2] >= box.left && body[0] <= box.right && body[3] >= box.top && body[1] <= box.bottom;
}

// Tests one point, not the player's box. A trigger box left at zeros spans from x to x - 1, so
// nothing can lie in it.
bool playerInTrigger(const Instance& self, const Player& player) {
    const Real px = floor(player.PosX), py = floor(player.PosY);
    return px >= floor(self.x + self.Obj_TriggerLeft) && px <= floor(self.x + self.Obj_TriggerRight - 1) &&
           py >= floor(self.y + self.Obj_TriggerTop) && py <= floor(self.y + self.Obj_TriggerBottom - 1);
}

bool contactFlag(const Instance& self, PlayerCheckType type) {
    switch (type) {
        case CheckTouchTop: return self.Obj_SolidTouchU;
        case CheckTouchBottom: return self.Obj_SolidTouchD;
        case CheckTouchLeft: return self.Obj_SolidTouchL;
        case CheckTouchRight: return self.Obj_SolidTouchR;
        case CheckPush: return self.Obj_SolidPush;
        default: return false;
    }
}

// Half the sprite's size in whole pixels, remainder dropped; 0 without a sprite.
std::pair<int, int> halfSpriteSize(const Instance& inst) {
    const Sprite* s = inst.sprite_index >= 0 ? rt().data().sprite(inst.sprite_index) : nullptr;
    if (!s) return {0, 0};
    return {s->width / 2, s->height / 2};
}

}  // namespace

bool object_check_player(const Instance& self, PlayerCheckType type) {
    const Player* player = find<Player>();
    if (!player) return false;
    // Triggers still respond while the player's collision is switched off.
    if (type != CheckTrigger && !player->AllowCollision) return false;
    switch (type) {
        case CheckHitbox:
        case CheckHitboxAlt: return hitboxTouchesBody(self, *player);
        case CheckTrigger: return playerInTrigger(self, *player);
        case CheckTouchTop:
        case CheckTouchBottom:
        case CheckTouchLeft:
        case CheckTouchRight:
        // Flags may still be set from an earlier call, so an object that has since left the view
        // reports no contact.
        case CheckPush: return object_is_onscreen(self) && contactFlag(self, type);
    }
    return false;
}

bool object_check_object(const Instance& self, Real object) {
    if (!rt().instance_exists(object)) return false;
    // Nearest goes by position, not by box, so a farther instance whose larger box does overlap is
    // not considered. When self is the one found, the two boxes are equal and the answer is true
    // if it has a hitbox.
    const Instance* other = object.value() >= static_cast<double>(kFirstInstanceId)
                                ? instance_named(object)
                                : rt().instance_nearest(self.x, self.y, to_int(object));
    if (!other || !hasHitbox(self) || !hasHitbox(*other)) return false;
    const PixelBox a = hitbox(self), b = hitbox(*other);
    return b.right >= a.left && b.left <= a.right && b.bottom >= a.top && b.top <= a.bottom;
}

bool object_is_onscreen(const Instance& inst) {
    const Camera* camera = find<Camera>();
    if (!camera) return false;
    const auto [hw, hh] = halfSpriteSize(inst);
    // The sprite's size is taken unscaled. With ViewX = 100, a width of 400 and a sprite 33 wide,
    // x may lie from 84 to 516.
    return inst.x >= camera->ViewX - hw && inst.x <= camera->ViewX + global.Width + hw &&
           inst.y >= camera->ViewY - hh && inst.y <= camera->ViewY + global.Height + hh;
}

bool object_is_onscreen(const Instance& self, Real instance) {
    // Self is answered without a lookup. An object index tests that object's first instance, even
    // if self is another of them.
    if (instance == Real(static_cast<double>(self.id))) return object_is_onscreen(self);
    if (!rt().instance_exists(instance)) return false;
    const Instance* other = instance_named(instance);
    return other && object_is_onscreen(*other);
}

}  // namespace qm
