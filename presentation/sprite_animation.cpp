#include "presentation/sprite_animation.h"

#include "presentation/renderer.h"
#include "runner/draw.h"
#include "runner/runner.h"
#include "runner/texture.h"

namespace qm {

namespace {

constexpr const char* kAnispriteWarning =
    "WARNING: draw_anisprite function called with duration equal 0 or less. Use regular draw_sprite function!";

bool is_array(const AnimDuration& d) { return std::holds_alternative<std::vector<Real>>(d); }

// The entry of an image in a duration (the number itself when it is not an array).
Real entry(const AnimDuration& d, Real image, const char* script) {
    if (const Real* n = std::get_if<Real>(&d)) return *n;
    const auto& list = std::get<std::vector<Real>>(d);
    const std::int64_t i = to_int64(image);
    if (i < 0 || i >= static_cast<std::int64_t>(list.size()))
        throw RuntimeError(std::string(script) + ": the duration array has no entry for image " + std::to_string(i));
    return list[static_cast<std::size_t>(i)];
}

bool in_create_event() { return rt().event_type() == EventType::Create; }

// Writing the duration makes the animation group exist, as the instance's initialise sees it.
void set_duration(Instance& self, const AnimDuration& d) {
    self.Obj_AnimDuration = d;
    self.markVariable(ObjVar::AnimDuration);
}

// (clock div duration) mod images, both truncated first.
Real clock_image(Real clock, Real duration, int images) {
    return mod(idiv(trunc(clock), trunc(duration)), images);
}

std::map<int, Real>& clocks() { return the<Renderer>().AnimationTime; }

// The clock a draw_anisprite call reads: the shared one, or the sprite's own, created at 0 by its
// first call and counted by every later one while animations run.
Real draw_clock(int sprite, bool synced) {
    auto& map = clocks();
    if (synced) return map[SharedClockKey];
    if (auto it = map.find(sprite); it == map.end()) map.emplace(sprite, 0);
    else if (the<Renderer>().UpdateAnimations) it->second += 1;
    return map[sprite];
}

}  // namespace

void animation_set(Instance& self, int sprite, Real image) {
    if (self.sprite_index != sprite || in_create_event()) {
        self.Obj_AnimLoopframe = image;
        self.Obj_AnimTimer = 0;
        self.image_speed = 0;
        self.sprite_index = sprite;
    }
    set_duration(self, Real(0));
    self.image_index = image;
}

void animation_play(Instance& self, int sprite, const AnimDuration& duration, Real loopImage) {
    if (self.sprite_index != sprite || in_create_event()) {
        self.Obj_AnimTimer = abs(entry(duration, 0, "animation_play"));
        set_duration(self, duration);
        self.Obj_AnimLoopframe = loopImage;
        self.sprite_index = sprite;
        self.image_index = 0;
        self.image_speed = 0;
        return;
    }
    // The same sprite goes on from its image; only a changed timing or loop image is taken over.
    const bool newNumber = !is_array(duration) &&
                           (is_array(self.Obj_AnimDuration) || std::get<Real>(duration) != std::get<Real>(self.Obj_AnimDuration));
    const bool newArray = is_array(duration) && !is_array(self.Obj_AnimDuration);
    if (newNumber || newArray) {
        if (newArray) self.Obj_AnimTimer = abs(entry(duration, 0, "animation_play"));
        else if (self.Obj_AnimTimer == 0) self.Obj_AnimTimer = abs(std::get<Real>(duration));
        set_duration(self, duration);
    }
    if (self.Obj_AnimLoopframe != loopImage) self.Obj_AnimLoopframe = loopImage;
}

void animation_reset(Instance& self, Real image) {
    // The signed duration: a backward animation changes image at the next step.
    self.Obj_AnimTimer = entry(self.Obj_AnimDuration, image, "animation_reset") + 1;
    self.image_index = image;
}

void animation_play_sync(Instance& self, int sprite, Real duration) {
    if (self.sprite_index != sprite) {
        self.sprite_index = sprite;
        self.image_speed = 0;
    }
    self.image_index = clock_image(clocks()[SharedClockKey], duration, self.image_number());
}

void draw_anisprite(int sprite, Real duration, bool synced, Real x, Real y) {
    const Real clock = draw_clock(sprite, synced);
    if (!(duration > 0.5)) {
        show_debug_message(kAnispriteWarning);
        return;
    }
    draw_sprite(sprite, clock_image(clock, duration, sprite_get_number(sprite)).value(), x.value(), y.value());
}

void draw_anisprite_ext(int sprite, Real duration, bool synced, Real x, Real y, Real xscale, Real yscale) {
    const Real clock = draw_clock(sprite, synced);
    if (!(duration > 0.5)) {
        show_debug_message(kAnispriteWarning);
        return;
    }
    draw_sprite_ext(sprite, clock_image(clock, duration, sprite_get_number(sprite)).value(), x.value(), y.value(),
                    xscale.value(), yscale.value(), 0, 16777215, 1);
}

void draw_anisprite_reset(int sprite) { clocks()[sprite] = 0; }

void animation_step(Instance& inst) {
    const Real d = entry(inst.Obj_AnimDuration, inst.image_index, "animation");
    if (d == 0) return;
    inst.Obj_AnimTimer -= 1;
    if (inst.Obj_AnimTimer > 0.5) return;
    const Real images = inst.image_number();
    if (d < 0) inst.image_index = inst.image_index > 0 ? inst.image_index - 1 : images - inst.Obj_AnimLoopframe - 1;
    else inst.image_index = inst.image_index < images - 1 ? inst.image_index + 1 : inst.Obj_AnimLoopframe;
    inst.Obj_AnimTimer = abs(entry(inst.Obj_AnimDuration, inst.image_index, "animation"));
}

}  // namespace qm
