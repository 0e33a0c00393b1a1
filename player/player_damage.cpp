// The one way in for every hurt and kill: a hurt knocks the player back and makes it invincible
// for a while, a kill starts the death fall that the stage turns into a restart.
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "runner/runner.h"

namespace qm {

namespace {
constexpr Real kInvincibilityFrames = 120;
constexpr Real kKnockBackXsp = 2;
constexpr Real kKnockBackYsp = -4;
constexpr Real kKnockBackGravity = 0.1875;
constexpr Real kDeathYsp = -7;
constexpr Real kDeathDepth = 50;
}  // namespace

void player_damage(Real, Real, Real instantKill) {
    Player* p = find<Player>();
    if (!p || p->Death) return;
    const bool kill = truthy(instantKill);
    if (!kill && p->InvincibilityFrames > 0.5) return;
    // The hit comes from whoever calls.
    const Instance* source = rt().self();
    const Real sourceX = source ? source->x : p->x;

    if (kill) {
        if (Camera* camera = find<Camera>()) camera->Enabled = false;
        p->AllowCollision = false;
        p->Death = true;
        p->InvincibilityFrames = 0;
        p->Animation = AnimDeath;
        p->Grv = Player::kGravity;
        p->Ysp = kDeathYsp;
        p->Xsp = 0;
        p->Gsp = 0;
        p->depth = kDeathDepth;
    } else {
        p->Animation = AnimHurt;
        p->Hurt = true;
        p->InvincibilityFrames = kInvincibilityFrames;
        // Equal positions knock to the left.
        p->Xsp = floor(p->PosX) > floor(sourceX) ? kKnockBackXsp : -kKnockBackXsp;
        p->Ysp = kKnockBackYsp;
        p->Grv = kKnockBackGravity;
    }
    // The standing box, without moving PosY.
    p->RadiusX = p->DefaultRadiusX;
    p->RadiusY = p->DefaultRadiusY;
    p->AirLock = true;
    p->Grounded = false;
    p->OnObject = 0;
    p->Jumping = false;
    p->Spinning = false;

    if (!audio_sfx_is_playing(sounds::HitGuardSound)) audio_sfx_play(sounds::HitSound, false);
}

}  // namespace qm
