// Scripted sprite animation: every instance's frame timer, and the animation clocks.
//
// The runner never advances an image (every image_speed is 0); the Renderer's begin step does,
// once per frame while animations run, from each instance's animation group: Obj_AnimDuration
// (frames per image: 0 still, above 0 forward, below 0 backward, or one entry per image),
// Obj_AnimTimer (frames left on the image) and Obj_AnimLoopframe (where a loop goes on).
// The clocks are frame counts in the Renderer's AnimationTime: SharedClockKey counts the frames
// in which animations ran; a key equal to a sprite is that sprite's SpriteClock, counted by
// draw_anisprite calls.
#pragma once

#include "runner/instance.h"

namespace qm {

// Shows one fixed image of a sprite.
void animation_set(Instance& self, int sprite, Real image);
// Plays a sprite, `duration` frames per image (or one entry per image), wrapping to loopImage;
// the sprite already shown goes on from its image and takes over only a changed timing.
void animation_play(Instance& self, int sprite, const AnimDuration& duration, Real loopImage);
// Restarts the running animation at an image.
void animation_reset(Instance& self, Real image);
// Shows a sprite on the shared clock, `duration` frames per image.
void animation_play_sync(Instance& self, int sprite, Real duration);
// Draws a sprite with the image of its own clock (synced false) or of the shared clock.
void draw_anisprite(int sprite, Real duration, bool synced, Real x, Real y);
void draw_anisprite_ext(int sprite, Real duration, bool synced, Real x, Real y, Real xscale, Real yscale);
void draw_anisprite_reset(int sprite);

// One frame of an instance's animation (the Renderer's begin step, as that instance).
void animation_step(Instance& inst);

}  // namespace qm
