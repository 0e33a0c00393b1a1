#include "framework/stage.h"

#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "framework/globals.h"
#include "runner/runner.h"

namespace qm {

void StageSetup(Stage& self) {
    switch (room()) {
        case rooms::StartRoom:
            self.ZoneName = "";
            self.ActID = 0;
            self.WaterLevel = 0;
            self.WaterEnabled = false;
            self.StageMusic = sounds::StageTheme;
            self.AnimalSet = noone;
            self.BottomBoundary = 5856;
            self.NextStage = noone;
            self.SaveProgress = false;
            self.IsFinalStage = false;
            break;
        default:
            throw RuntimeError("StageSetup: room " + std::to_string(room()) + " has no stage properties");
    }
}

void Stage::create() {
    StageSetup(*this);
    RightBoundary = room_width();
    LeftBoundary = TopBoundary = RestartTimer = RestartEvent = IsFinished = IsPaused = Time = TimeEnabled = 0;
    OscillateAngle = -2.8125;
    UpdateObjects = false;
    global.StageRoom = room();
    TargetLeftBoundary = LeftBoundary;
    TargetRightBoundary = RightBoundary;
    TargetTopBoundary = TopBoundary;
    TargetBottomBoundary = BottomBoundary;
    DeathBoundary = BottomBoundary;
    audio_bgm_play(SlotPrimary, StageMusic);
}

void Stage::roomStart() {
    if (!rt().instance_exists(obj::Player)) {
        show_message("NO PLAYER OBJECT FOUND! \nPlease, add a player to the stage in order to play it");
        game_end();
    }
}

void Stage::endStep() {
    if (truthy(TimeEnabled)) Time += 1;
}

}  // namespace qm
