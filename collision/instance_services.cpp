/*
 * Finds, creates and sets up instances, and wakes those near the view. Field groups are tracked by
 * one guard variable each: the setters fill a group and mark its guard, and instance_initialise
 * gives defaults to the groups still unmarked. object_set_unload also records how the instance
 * looked when first called, and restore_spawn_snapshot writes that record back, so the setter must
 * have run before a restore or a spawn_x call.
 */
#include "collision/instance_services.h"

#include "framework/globals.h"
#include "framework/objects.h"
#include "runner/runner.h"

namespace qm {

namespace {
// Must stay a power of two, because active_range_left rounds down by masking with kChunk - 1.
constexpr std::int64_t kChunk = 128;
constexpr int kActiveRangeExtra = 320;  // beyond the view's width, right of the chunk start
}  // namespace

Instance* instance_named(Real objectOrId) {
    const double v = objectOrId.value();
    // Instance ids and object indexes share one number range, split at kFirstInstanceId: values
    // from there up name one instance, smaller ones an object.
    if (v >= static_cast<double>(kFirstInstanceId)) return rt().find_id(static_cast<InstanceId>(v));
    return rt().find_first(to_int(objectOrId));
}

void instance_initialise(Instance& self) {
    if (!self.hasVariable(ObjVar::AnimDuration)) {
        self.Obj_AnimTimer = 0;
        self.Obj_AnimDuration = Real(0);
        self.Obj_AnimLoopframe = 0;
        self.image_speed = 0;
        self.markVariable(ObjVar::AnimDuration);
    }
    if (!self.hasVariable(ObjVar::SolidX)) {
        self.Obj_SolidX = 0;
        self.Obj_SolidY = 0;
        self.Obj_SolidMap.reset();
        self.Obj_SolidTouchU = self.Obj_SolidTouchD = self.Obj_SolidTouchL = self.Obj_SolidTouchR = false;
        self.Obj_SolidPush = false;
        self.markVariable(ObjVar::SolidX);
    }
    if (!self.hasVariable(ObjVar::HitX)) {
        self.Obj_HitX = 0;
        self.Obj_HitY = 0;
        self.markVariable(ObjVar::HitX);
    }
    if (!self.hasVariable(ObjVar::TriggerLeft)) {
        self.Obj_TriggerLeft = self.Obj_TriggerRight = self.Obj_TriggerTop = self.Obj_TriggerBottom = 0;
        self.markVariable(ObjVar::TriggerLeft);
    }
    // UnloadState is left unmarked here, so the first object_set_unload still takes its snapshot.
    // That call marks UnloadType as well, so the data it stored is not emptied by a later
    // initialise.
    if (!self.hasVariable(ObjVar::UnloadType)) {
        self.Obj_UnloadType = 0;  // false
        self.Obj_UnloadData = {};
        self.markVariable(ObjVar::UnloadType);
    }
}

Instance& instance_create(const Instance& caller, Real x, Real y, int object) {
    Instance& inst = rt().instance_create_depth(floor(x), floor(y), caller.depth, object);
    instance_initialise(inst);
    return inst;
}

void object_set_depth(Instance& self, Real target, bool inFront) {
    if (target == obj::Player) {
        // Without a player the depth stays as it was, while any other missing target throws. A
        // lower depth draws in front, hence the minus for inFront. An instance id of the player
        // does not equal obj::Player and gets the offset of 1 below, not 10.
        if (const Instance* player = rt().find_first(obj::Player))
            self.depth = inFront ? player->depth - 10 : player->depth + 10;
        return;
    }
    const Instance* other = instance_named(target);
    if (!other) throw RuntimeError("object_set_depth: target " + std::to_string(target.value()) + " does not exist");
    self.depth = inFront ? other->depth - 1 : other->depth + 1;
}

void object_set_hitbox(Instance& self, Real halfWidth, Real halfHeight) {
    self.Obj_HitX = halfWidth;
    self.Obj_HitY = halfHeight;
    self.markVariable(ObjVar::HitX);
}

void object_set_solidbox(Instance& self, Real halfWidth, Real halfHeight, std::optional<SolidHeightMap> heightMap) {
    self.Obj_SolidX = halfWidth;
    self.Obj_SolidY = halfHeight;
    self.Obj_SolidMap = std::move(heightMap);
    // Contacts recorded against the old box say nothing about the new one.
    self.Obj_SolidTouchU = self.Obj_SolidTouchD = self.Obj_SolidTouchL = self.Obj_SolidTouchR = false;
    self.Obj_SolidPush = false;
    self.markVariable(ObjVar::SolidX);
}

void object_set_triggerbox(Instance& self, Real left, Real right, Real top, Real bottom) {
    self.Obj_TriggerLeft = left;
    self.Obj_TriggerRight = right;
    self.Obj_TriggerTop = top;
    self.Obj_TriggerBottom = bottom;
    self.markVariable(ObjVar::TriggerLeft);
}

void object_set_unload(Instance& self, Real unloadType) {
    // Only the first call records the spawn state. Later calls change the type alone, so an
    // instance that has since moved still goes back to where it was first recorded.
    if (!self.hasVariable(ObjVar::UnloadState)) {
        self.Obj_UnloadData = {self.x, self.y, self.image_xscale, self.image_yscale, self.image_index,
                               Real(self.sprite_index), Real(self.visible ? 1 : 0)};
        self.Obj_UnloadState = true;
        self.markVariable(ObjVar::UnloadState);
    }
    self.Obj_UnloadType = unloadType;
    self.markVariable(ObjVar::UnloadType);
}

// For x = 300 the mask gives 256 and the result is 128.
std::int64_t active_range_left(Real x) { return (to_int64(x) & ~(kChunk - 1)) - kChunk; }

// Counted from active_range_left, so the right edge is the chunk start plus the view's width plus
// 320. With x = 300 and a view 400 wide the band runs from 128 to 976.
Real active_range_width() { return kChunk + global.Width + kActiveRangeExtra; }

void instance_activate_range(Real x) {
    const auto left = static_cast<double>(active_range_left(x));
    rt().instance_activate_region(left, 0, active_range_width(), room_height(), true);
}

namespace {
// The order must match the list object_set_unload stores; SpawnEntries is the number of entries,
// 7.
enum SpawnEntry { SpawnX = 0, SpawnY, SpawnXScale, SpawnYScale, SpawnImage, SpawnSprite, SpawnVisible, SpawnEntries };

const std::vector<Real>& spawn_snapshot(const Instance& self) {
    // The empty list that instance_initialise leaves ends here as an error instead of an
    // out-of-range read.
    if (self.Obj_UnloadData.size() < SpawnEntries)
        throw RuntimeError("instance " + std::to_string(self.id) + " unloads without a spawn snapshot");
    return self.Obj_UnloadData;
}
}  // namespace

Real spawn_x(const Instance& self) { return spawn_snapshot(self)[SpawnX]; }

// The snapshot itself is kept, so the same instance can be put back repeatedly.
void restore_spawn_snapshot(Instance& self) {
    const std::vector<Real>& s = spawn_snapshot(self);
    self.x = s[SpawnX];
    self.y = s[SpawnY];
    self.image_xscale = s[SpawnXScale];
    self.image_yscale = s[SpawnYScale];
    self.image_index = s[SpawnImage];
    self.sprite_index = to_int(s[SpawnSprite]);
    self.visible = truthy(s[SpawnVisible]);
    self.Obj_AnimDuration = Real(0);
    self.Obj_AnimTimer = 0;
}

}  // namespace qm
