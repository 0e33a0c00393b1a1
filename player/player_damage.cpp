// The edges of the playable area, the fall-out line, and the one way in for every hurt and kill.
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "framework/stage.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "runner/runner.h"

namespace qm {

namespace {
// How close the centre may come to each boundary; each side and case has its own margin.
constexpr Real kLeftEdgeLimit = 16;
constexpr Real kLeftInnerMargin = 10;
constexpr Real kRightEdgeMargin = 24;
constexpr Real kRightInnerMargin = 11;
constexpr Real kFinishedOvershoot = 40;

constexpr Real kInvincibilityFrames = 120;
constexpr Real kKnockBackXsp = 2;
constexpr Real kKnockBackYsp = -4;
constexpr Real kKnockBackGravity = 0.1875;
constexpr Real kDeathYsp = -7;
constexpr Real kDeathDepth = 50;
}  // namespace

// Tests the position the player is about to move to.
void Player::PlayerLevelBound() {
    const Stage* stage = find<Stage>();
    if (!stage) return;

    const Real leftLimit = stage->LeftBoundary == 0 ? kLeftEdgeLimit : stage->LeftBoundary + kLeftInnerMargin;
    if (floor(PosX + Xsp) < leftLimit) {
        if (Facing == -1 && !Spinning && stage->LeftBoundary != 0) Pushing = true;
        Gsp = 0;
        Xsp = 0;
        PosX = leftLimit;
    }

    const Real roomWidth = room_width();
    const Real rightLimit = stage->RightBoundary == roomWidth ? stage->RightBoundary - kRightEdgeMargin
                                                              : stage->RightBoundary - kRightInnerMargin;
    if (truthy(stage->IsFinished)) {
        const Real finishLimit = stage->RightBoundary + kFinishedOvershoot;
        if (floor(PosX + Xsp) > finishLimit) {
            Gsp = 0;
            Xsp = 0;
            PosX = finishLimit;
        }
    } else if (floor(PosX + Xsp) > rightLimit) {
        if (Facing == 1 && !Spinning && stage->RightBoundary != roomWidth) Pushing = true;
        Gsp = 0;
        Xsp = 0;
        PosX = rightLimit;
    }

    if (!Death && !Drown && floor(PosY) > stage->DeathBoundary) player_damage(false, false, true);
}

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
