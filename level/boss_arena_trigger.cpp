#include "level/boss_arena_trigger.h"

#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "collision/instance_services.h"
#include "collision/object_contact.h"
#include "framework/globals.h"
#include "framework/stage.h"
#include "presentation/camera.h"
#include "runner/runner.h"

namespace qm {

namespace {
// The trigger box is one screen round the trigger.
constexpr Real kBoxHalfWidth = 160, kBoxHalfHeight = 112;
// The arena is at least one default screen wide and two screens' height round the trigger.
constexpr Real kMinHalfWidth = 160;
constexpr Real kArenaHalfHeight = 224;
constexpr Real kMusicFade = 0.5;
}  // namespace

void BossArenaTrigger::create() {
    object_set_unload(*this, UnloadDeactivate);
    object_set_triggerbox(*this, -kBoxHalfWidth, kBoxHalfWidth, -kBoxHalfHeight, kBoxHalfHeight);
}

void BossArenaTrigger::step() {
    Camera& camera = the<Camera>();
    const Real self = static_cast<double>(id);
    if (!object_check_player(*this, CheckTrigger) || camera.Target == self) return;

    const Real halfWidth = max(global.Width / 2, kMinHalfWidth);
    audio_bgm_stop(SlotPrimary, kMusicFade);
    Stage& stage = the<Stage>();
    stage.TargetRightBoundary = x + halfWidth;
    stage.TargetTopBoundary = y - kArenaHalfHeight;
    stage.TargetLeftBoundary = x - halfWidth;
    stage.TargetBottomBoundary = y + kArenaHalfHeight;
    camera.Target = self;
}

}  // namespace qm
