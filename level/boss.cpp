#include "level/boss.h"

#include <string>

#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "collision/instance_services.h"
#include "collision/object_contact.h"
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "framework/stage.h"
#include "player/player.h"
#include "presentation/sprite_animation.h"
#include "presentation/camera.h"
#include "presentation/interface.h"
#include "presentation/palette.h"
#include "runner/draw.h"
#include "runner/runner.h"

namespace qm {

namespace {

constexpr Real kFightDelay = 600;
constexpr Real kGravity = 0.21875;
constexpr Real kJumpSpeed = -5;
constexpr Real kDeathBounce = -7;
constexpr Real kWalkAcc = 0.04;
constexpr Real kBrake = 0.5;
constexpr Real kDeadZone = 6;
constexpr Real kJumpHeight = 24;  // above the hitbox top
constexpr Real kSpeedLimit = 4;
constexpr Real kBorderMargin = 16;
constexpr Real kInvincibility = 120;
constexpr Real kHurtEnds = 80;  // InvincibilityFrames at which the hurt state ends: 40 frames of it
constexpr Real kHitHalfWidth = 14.5, kHitHalfHeight = 19.5;
constexpr Real kMusicFade = 0.5;
constexpr Real kBlinkFrames = 4;

// Frames each image of an animation shows. The walk's images show 9 frames standing, one frame
// fewer for each pixel a frame of speed: 5 at full speed.
constexpr Real kJumpFramesPerImage = 4;
constexpr Real kHurtFramesPerImage = 2;
constexpr Real kBorderFramesPerImage = 6;
constexpr Real kDeathFramesPerImage = 4;
constexpr Real kWalkFramesStanding = 9;
// Dying, the boss shows its first death image while it bounces up and turns, and plays the rest
// once it falls faster than this or lands.
constexpr Real kDeathImagesFallSpeed = 3;

// The ending: a first countdown, then a second one with a recolouring every kRecolourEvery
// frames, the character switch at kSwitchAt and the last input freeze at kFreezeAt.
constexpr Real kFirstCountdown = 10800;
constexpr Real kSecondCountdown = 7200;
constexpr Real kRecolourEvery = 192;
constexpr Real kSwitchAt = 7000;
constexpr Real kFreezeAt = 120;
constexpr Real kFirstEntry = 54;    // entries 54 down to 10 are recoloured
constexpr Real kLastEntry = 9;      // below this nothing is recoloured
constexpr Real kWaterEntries = 50;  // entries above this take row 5, the others row 2
constexpr Real kPoseEntry = 31;     // from this entry down every recolouring poses the player
constexpr Real kWaterRow = 5, kEveningRow = 2;

Real death_images() {
    const Sprite* s = rt().data().sprite(Boss::BossDeathSprite);
    return s ? s->number() : 0;
}

// The death sprite's images decide when the ending starts; with none the boss dies unseen and the
// ending starts where the images would have begun.
void warn_if_no_death_sprite() {
    if (death_images() > 0) return;
    const std::string manifest = (rt().data().dir / "manifest.json").string();
    show_debug_message(manifest + ": no sprite " + std::to_string(Boss::BossDeathSprite) +
                       " (BossDeathSprite): the beaten boss is not seen dying and its ending starts early");
}

bool standing_still(const Player& p) { return p.Xsp == 0 && p.Gsp == 0; }

}  // namespace

void Boss::create() {
    image_xscale = -1;
    State = BossFollow;
    Xsp = 0;
    Ysp = 0;
    Hp = 6;
    InvincibilityFrames = 0;
    Index = kFirstEntry;
    Delay = kFightDelay;
    CutsceneDelay = 0;
    PosX = floor(x);
    PosY = floor(y);
    // Written directly, so the room start's initialise must see the group as present.
    Obj_HitX = kHitHalfWidth;
    Obj_HitY = kHitHalfHeight;
    markVariable(ObjVar::HitX);
}

void Boss::step() {
    if (the<Camera>().Target == obj::Player) return;  // the arena is not taken yet
    Delay -= 1;
    // Delay reaches 0 on the 600th counted step: the music starts then, and the first move comes
    // one step later, at -1.
    if (Delay >= 0) {
        if (Delay == 0) audio_bgm_play(SlotPrimary, sounds::BossMusic);
        return;
    }
    PosX += Xsp;
    PosY += Ysp;
    actByState();
    touchPlayer();
    stopAtBorders();
    Xsp = clamp(Xsp, -kSpeedLimit, kSpeedLimit);
    x = floor(PosX);
    y = floor(PosY);
}

void Boss::actByState() {
    switch (to_int(State)) {
        case BossFollow:
            FollowPlayer();
            CheckJump();
            break;
        case BossJump:
            animation_play(*this, BossJumpSprite, kJumpFramesPerImage, 1);
            FollowPlayer();
            CheckGround();
            break;
        case BossHurt:
            animation_play(*this, BossHurtSprite, kHurtFramesPerImage, 0);
            if (InvincibilityFrames == kHurtEnds) State = Hp > 2 ? BossFollow : BossBorder;
            break;
        case BossBorder: GoBorder(truthy(Hp - 1)); break;
        case BossDeath: DeathState(); break;
        case BossAfter: AfterBoss(); break;
        default: break;
    }
}

void Boss::touchPlayer() {
    if (State == BossHurt || State == BossDeath || !object_check_player(*this, CheckHitbox)) return;
    const Player& p = the<Player>();
    if (p.Spinning || p.Jumping)
        GetDamage();
    else
        player_damage(false, false, false);
}

void Boss::stopAtBorders() {
    const Stage& stage = the<Stage>();
    const auto stopAt = [&](Real border) {
        if (Hp > 0 && Hp <= 2) animation_play(*this, BossBorderSprite, kBorderFramesPerImage, 0);
        Xsp = 0;
        PosX = border;
    };
    if (floor(PosX + Xsp) < stage.LeftBoundary + kBorderMargin) stopAt(stage.LeftBoundary + kBorderMargin);
    if (floor(PosX + Xsp) > stage.RightBoundary - kBorderMargin) stopAt(stage.RightBoundary - kBorderMargin);
}

void Boss::walkAnimation() { animation_play(*this, BossWalkSprite, floor(max(1, kWalkFramesStanding - abs(Xsp))), 0); }

// Turning round adds the brake to the acceleration: from Xsp 1, pressing left gives 0.46, then
// -0.08, then only 0.04 more a step.
void Boss::pressTowards(bool left) {
    if (left) {
        if (Xsp > 0) Xsp -= kBrake;
        image_xscale = -1;
        Xsp -= kWalkAcc;
    } else {
        if (Xsp < 0) Xsp += kBrake;
        image_xscale = 1;
        Xsp += kWalkAcc;
    }
}

void Boss::FollowPlayer() {
    if (Ysp == 0) walkAnimation();
    const Real playerX = the<Player>().PosX;
    if (x > playerX + kDeadZone)
        pressTowards(true);
    else if (x < playerX - kDeadZone)
        pressTowards(false);
}

void Boss::CheckJump() {
    const Player& p = the<Player>();
    if (p.PosY <= PosY - Obj_HitY - kJumpHeight && !p.Hurt) {
        Ysp = kJumpSpeed;
        State = BossJump;
    }
}

Real Boss::groundDistance() const { return tile_find_v(PosX, PosY + Obj_HitY, true, LayerA).distance; }

void Boss::CheckGround() {
    Ysp += kGravity;
    const Real distance = groundDistance();
    if (distance < 0) {
        Ysp = 0;
        PosY += distance;
        State = Hp > 2 ? BossFollow : BossBorder;
    }
}

void Boss::GetDamage() {
    if (InvincibilityFrames > 0 || Ysp != 0) return;
    audio_sfx_play(sounds::HitSound, false);
    Hp -= 1;
    Xsp = 0;
    if (Hp == 0) {
        audio_bgm_stop(SlotPrimary, kMusicFade);
        Ysp = kDeathBounce;
        State = BossDeath;
        warn_if_no_death_sprite();
        return;
    }
    InvincibilityFrames = kInvincibility;
    State = BossHurt;
}

void Boss::GoBorder(bool toLeft) {
    if (sprite_index != BossBorderSprite) walkAnimation();
    pressTowards(toLeft);
}

void Boss::DeathState() {
    Ysp += kGravity;
    const Real distance = groundDistance();
    const Real last = death_images() - 1;
    if (distance < 0 || Ysp > kDeathImagesFallSpeed) {
        if (distance < 0) Ysp = 0;  // landed; the position is not corrected
        animation_play(*this, BossDeathSprite, kDeathFramesPerImage, last);
    } else {
        animation_set(*this, BossDeathSprite, 0);
    }
    if (image_index == last) {
        object_set_hitbox(*this, 0, 0);
        CutsceneDelay = kFirstCountdown;
        State = BossAfter;
    }
}

void Boss::recolourNext(Real row) {
    palette_set_colour(PalettePrimary, Index, row);
    Index -= 1;
}

void Boss::AfterBoss() {
    Player& player = the<Player>();
    Input& input = the<Input>();
    if (Index < kFirstEntry) {
        if (Index > kLastEntry && !truthy(mod(CutsceneDelay, kRecolourEvery))) {
            recolourNext(Index > kWaterEntries ? kWaterRow : kEveningRow);
            if (Index <= kPoseEntry) {
                if (standing_still(player)) player.Animation = AnimPose;
                input.IgnoreInput = true;
            }
        }
        if (CutsceneDelay == kSwitchAt) {
            player.Animation = AnimIdle;
            global.Character += 1;
            input.IgnoreInput = false;
        }
    }
    if (CutsceneDelay == kFreezeAt) input.IgnoreInput = true;
    CutsceneDelay -= 1;
    if (truthy(CutsceneDelay)) return;
    if (global.Character == Dashel) {
        // Waits, the countdown running on below 0, until the player stands still.
        if (standing_still(player)) {
            recolourNext(kWaterRow);
            player.Animation = AnimPose;
            CutsceneDelay = kSecondCountdown;
        }
    } else {
        Interface& ui = the<Interface>();
        if (!ui.ShowGameOver) {
            ui.ShowGameOver = true;
            audio_sfx_play(sounds::EndingSound, false);
        }
    }
}

void Boss::draw() {
    InvincibilityFrames -= 1;
    if (InvincibilityFrames > 0.5) {
        // The first draw after a hit counts 119; alpha then flips at 116, 112 and so on, and
        // returns to 1 when the count runs out.
        if (!truthy(mod(InvincibilityFrames, kBlinkFrames))) image_alpha = image_alpha > 0.5 ? 0 : 1;
    } else {
        image_alpha = 1;
    }
    draw_self(*this);
}

}  // namespace qm
