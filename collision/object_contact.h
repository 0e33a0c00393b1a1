// What level objects ask about the player, about each other and about the camera. These only
// read: none of them changes any state.
#pragma once

#include "runner/instance.h"

namespace qm {

enum PlayerCheckType {
    CheckHitbox = 0,       // the object's hitbox overlaps the player's BodyBox
    CheckHitboxAlt = 1,    // the same test
    CheckTrigger = 2,      // the player's floored position lies in the object's trigger box
    CheckTouchTop = 3,     // the contact flags of the object's last object_act_solid
    CheckTouchBottom = 4,
    CheckTouchLeft = 5,
    CheckTouchRight = 6,
    CheckPush = 7,
};

// Does the player touch `self` in the given way? Any other type answers false.
bool object_check_player(const Instance& self, PlayerCheckType type);
// Does self's hitbox overlap the hitbox of the instance of `object` nearest to self (which is self
// when self is one of them)? `object` is an object index or an instance id.
bool object_check_object(const Instance& self, Real object);
// Is the instance's origin within the view, widened by half its sprite size?
bool object_is_onscreen(const Instance& inst);
// The same for an instance id or an object (its first instance), asked by `self`.
bool object_is_onscreen(const Instance& self, Real instance);

}  // namespace qm
