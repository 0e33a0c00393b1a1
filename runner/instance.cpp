/*
 * Supplies the default draw event, the frame count of the current sprite, and the lookup from
 * variable names to the marks set by markVariable().
 */
#include "runner/instance.h"

#include "runner/draw.h"
#include "runner/runner.h"

namespace qm {

void Instance::draw() {
    // A negative index means the instance has no sprite.
    if (sprite_index >= 0) draw_self(*this);
}

int Instance::image_number() const {
    const Sprite* s = rt().data().sprite(sprite_index);
    return s ? s->number() : 0;
}

bool variable_instance_exists(const Instance& self, std::string_view name) {
    // The C++ fields exist in every instance, so the mark answers, not the field's value.
    if (name == "Obj_AnimDuration") return self.hasVariable(ObjVar::AnimDuration);
    if (name == "Obj_SolidX") return self.hasVariable(ObjVar::SolidX);
    if (name == "Obj_HitX") return self.hasVariable(ObjVar::HitX);
    if (name == "Obj_TriggerLeft") return self.hasVariable(ObjVar::TriggerLeft);
    if (name == "Obj_UnloadType") return self.hasVariable(ObjVar::UnloadType);
    if (name == "Obj_UnloadState") return self.hasVariable(ObjVar::UnloadState);
    return false;
}

}  // namespace qm
