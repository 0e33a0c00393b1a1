#include <variant>

#include "framework/globals.h"
#include "framework/input.h"
#include "player/player.h"
#include "presentation/sprite_animation.h"
#include "runner/draw.h"
#include "runner/runner.h"
#include "runner/texture.h"

namespace qm {

namespace {

// The wanderer's sprites by role.
constexpr int WalkSprite = 42, RunSprite = 40;
constexpr int RollSprite = 39, FastRollSprite = 23;
constexpr int PushSprite = 38, CrouchSprite = 31, LookUpSprite = 36;
constexpr int HurtSprite = 33, DeathSprite = 32, SkidSprite = 41, BalanceSprite = 30, PoseSprite = 12;
// The second character's.
constexpr int BasicIdleSprite = 14, BasicWalkSprite = 7, BasicRollSprite = 11;
constexpr int BasicPushSprite = 4, BasicPoseSprite = 20;

constexpr Real kRunSpeed = 6;   // ground speed from which the wanderer runs and its ball blurs
constexpr Real kSkidTime = 16;  // end steps a skid lasts after the last press against the motion

// The value of Animation as a whole number, or -1 when it names no animation.
int animation_of(Real a) {
    const Real whole = round(a);
    return a == whole ? to_int(whole) : -1;
}

// Frames an image: `slowest` at rest, one fewer for each unit of ground speed, never below 1.
Real stride_frames(Real slowest, Real d) { return floor(max(1, slowest - d)); }
Real push_frames(Real d) { return floor(max(1, 8 - d) * 4); }

// Plays once and holds the last image.
void play_once(Player& self, int sprite) { animation_play(self, sprite, Real(5), sprite_get_number(sprite) - 1); }

}  // namespace

void Player::PlayerAnimate() {
    if (global.Character == Dashel) player_animation_dashel();
    else if (global.Character == Basic) player_animation_end();
}

void Player::player_animation_dashel() {
    const Input& input = the<Input>();
    // Pressing against the ground motion re-arms the skid; only the leftward case asks for ground.
    if ((Grounded && Gsp > 0 && input.Left) || (Gsp < 0 && input.Right)) AnimSkidTime = kSkidTime;

    const Real d = abs(Gsp);
    switch (animation_of(Animation)) {
        case AnimIdle: animation_set(*this, IdleSprite, 0); break;
        case AnimWalk: animation_play(*this, d >= kRunSpeed ? RunSprite : WalkSprite, stride_frames(9, d), 0); break;
        case AnimRoll: animation_play(*this, d >= kRunSpeed ? FastRollSprite : RollSprite, stride_frames(5, d), 0); break;
        case AnimPush: animation_play(*this, PushSprite, push_frames(d), 0); break;
        case AnimCrouch: animation_set(*this, CrouchSprite, 0); break;
        case AnimLookUp: animation_set(*this, LookUpSprite, 0); break;
        case AnimHurt: animation_set(*this, HurtSprite, 0); break;
        case AnimDeath: animation_set(*this, DeathSprite, 0); break;
        case AnimSkid:
            AnimSkidTime -= 1;
            // The skid starts at its first image and loops back to its second, not its first: the
            // images after the first repeat (with three, 1 and 2 alternate). At the end the walk
            // takes over, its sprite from the next end step.
            if (truthy(AnimSkidTime)) animation_play(*this, SkidSprite, Real(6), 1);
            else Animation = AnimWalk;
            break;
        case AnimBalance: animation_play(*this, BalanceSprite, Real(24), 0); break;
        case AnimPose: play_once(*this, PoseSprite); break;
        default: break;
    }
}

void Player::player_animation_end() {
    const Real d = abs(Gsp);
    // The second character has no crouch, look, hurt, death, skid or balance of its own: the
    // sprite shown before stays.
    switch (animation_of(Animation)) {
        case AnimIdle: animation_set(*this, BasicIdleSprite, 0); break;
        case AnimWalk: animation_play(*this, BasicWalkSprite, stride_frames(9, d), 0); break;
        case AnimRoll: animation_play(*this, BasicRollSprite, Real(4), 1); break;
        case AnimPush: animation_play(*this, BasicPushSprite, push_frames(d), 0); break;
        case AnimPose: play_once(*this, BasicPoseSprite); break;
        default: break;
    }
}

void Player::PlayerDisplay() {
    x = floor(PosX);
    y = floor(PosY);
    image_angle = VisualAngle;
    // A rolling ball turns to its facing only as a new image starts.
    const Real* duration = std::get_if<Real>(&Obj_AnimDuration);
    if (Animation != AnimRoll || (duration && Obj_AnimTimer == *duration)) image_xscale = Facing;
    // A mirrored sprite flips about its origin column's left edge: one pixel right puts that
    // column back over the player's position.
    if (image_xscale == -1) x += 1;

    // Blinking invincibility, counted only once the knock-back has landed.
    if (truthy(InvincibilityFrames) && !Hurt) {
        InvincibilityFrames -= 1;
        if (mod(InvincibilityFrames, 4) == 0) image_alpha = truthy(image_alpha) ? 0 : 1;
    } else {
        image_alpha = 1;
    }
    draw_self(*this);
}

}  // namespace qm
