// The common object fields every instance carries, the creation wrapper every in-game creation
// goes through, the field setters, and the activation band around the view.
#pragma once

#include "runner/instance.h"

namespace qm {

enum UnloadType { UnloadNever = 0, UnloadDeactivate = 1, UnloadRespawn = 2, UnloadDestroy = 3 };

// The instance an instance id names, or the first instance of an object; null when none is active.
Instance* instance_named(Real objectOrId);

// Gives `self` every group of common fields whose guard variable it lacks.
void instance_initialise(Instance& self);
// Creates an instance at the floored position at the caller's depth and initialises it.
Instance& instance_create(const Instance& caller, Real x, Real y, int object);

// Puts self just in front of or behind `target`: the Player object (by value), another object, or
// an instance id.
void object_set_depth(Instance& self, Real target, bool inFront);
void object_set_hitbox(Instance& self, Real halfWidth, Real halfHeight);
void object_set_solidbox(Instance& self, Real halfWidth, Real halfHeight, std::optional<SolidHeightMap> heightMap);
void object_set_triggerbox(Instance& self, Real left, Real right, Real top, Real bottom);
void object_set_unload(Instance& self, Real unloadType);

// The left edge of the ActiveRange for a reference x: one 128-pixel chunk left of x's chunk.
std::int64_t active_range_left(Real x);
// The ActiveRange's width: one chunk, the view's width and 320 pixels more.
Real active_range_width();
// Re-activates the deactivated instances in the ActiveRange around x.
void instance_activate_range(Real x);

// The spawn x of an unloading instance (entry 0 of its spawn snapshot).
Real spawn_x(const Instance& self);
// Puts the instance back as its spawn snapshot holds it, its animation stopped.
void restore_spawn_snapshot(Instance& self);

}  // namespace qm
