#include "framework/stage.h"

#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "collision/instance_services.h"
#include "framework/globals.h"
#include "framework/save_slots.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "presentation/palette.h"
#include "presentation/renderer.h"
#include "runner/game_data.h"
#include "runner/runner.h"

namespace qm {

namespace {
constexpr int kStageBottom = 5856;
constexpr Real kSaveCompleted = 1;  // SaveState once the final stage is finished

// A stage in a room the data got wrong: said with the room's file and what the room lacks.
[[noreturn]] void room_lacks(const std::string& what) {
    const RoomData& r = rt().roomData();
    throw DataError(r.file + ": room " + std::to_string(r.index) + " holds a Stage but " + what);
}

// The Framework, placed first, creates the controllers the stage reads every frame.
void check_stage_controllers() {
    if (!instance_exists<Camera>() || !instance_exists<Renderer>())
        room_lacks("no Framework before it, which creates the Camera and Renderer a stage needs");
}
}  // namespace

void StageSetup(Stage& self) {
    switch (room()) {
        case rooms::StartRoom:
            self.ZoneName = "";
            self.ActID = 0;
            self.WaterLevel = 0;
            self.WaterEnabled = false;
            self.StageMusic = sounds::StageTheme;
            self.AnimatedGraphics.reset();
            self.AnimalSet = noone;
            self.BottomBoundary = kStageBottom;
            self.NextStage = noone;
            self.SaveProgress = false;
            self.IsFinalStage = false;
            break;
        default:
            room_lacks("has no stage properties: StageSetup knows room " + std::to_string(rooms::StartRoom) +
                       " only (does the manifest give the rooms' files the wrong indices?)");
    }
}

void Stage::create() {
    StageSetup(*this);
    check_stage_controllers();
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
    StageClock();
    StageAnimatedGraphics();
    StageDeathRestart();
    StageBoundaries();
    StageUnload();
    StageActivateBand();
    StageActEnd();
}

void Stage::StageClock() {
    if (truthy(TimeEnabled)) Time += 1;
}

// The room's layer graphics animate by their sprite's own speed, stopped with the animations.
void Stage::StageAnimatedGraphics() {
    if (!AnimatedGraphics) return;
    const bool animate = the<Renderer>().UpdateAnimations;
    const std::vector<Real>& pairs = *AnimatedGraphics;
    const double fps = rt().game_get_speed();
    // A sprite left without its frame count at the end of the list has no speed to take; it is
    // passed over rather than read past the list's end.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const Real speed = animate ? Real(fps) / pairs[i + 1] : Real(0);
        if (Sprite* sprite = rt().sprite_for_change(to_int(pairs[i]))) sprite->speed = speed.value();
    }
}

// While the player is dead the world and the clock stand still; once it has fallen past the
// threshold, a fixed count of frames later the screen fades out and the room restarts.
void Stage::StageDeathRestart() {
    const Player* player = find<Player>();
    if (!player || !player->Death) return;
    Camera& camera = the<Camera>();
    camera.Enabled = false;
    UpdateObjects = false;
    TimeEnabled = 0;

    const Real threshold = global.TamzelDeathRestart ? camera.ViewY + global.Height + RestartMargin
                                                      : BottomBoundary + RestartMargin;
    if (floor(player->PosY) < threshold) return;
    RestartTimer += 1;
    if (RestartTimer == RestartEvent * RestartGameOverDelay + RestartFadeDelay) {
        fade_perform(FadeModeOut, 0, 1);
        audio_bgm_stop(SlotPrimary, 0.5);
        audio_bgm_stop(SlotSecondary, 0.5);
        the<Renderer>().UpdateAnimations = false;
    }
    if (fade_check(FadeQueryFull)) room_restart();
}

namespace {

// Each side eases its edge toward its target by `step` a frame. Shrinking, the left and top edges
// move out to the view's edge only when that lies inside the area (V >= L, VY > T), while the
// right and bottom edges start again from the view's edge every frame it lies at or beyond the
// target.

void ease_left(Real& L, Real TL, Real V, Real step) {
    if (L < TL) {
        if (V >= TL) {
            L = TL;
        } else {
            if (V >= L) L = V;
            L = min(L + step, TL);
        }
    } else if (L > TL) {
        L = max(TL, L - step);
    }
}

void ease_right(Real& R, Real TR, Real viewRight, Real step) {
    if (R < TR) {
        R = min(R + step, TR);
    } else if (R > TR) {
        R = viewRight >= TR ? max(TR, viewRight - step) : TR;
    }
}

void ease_top(Real& T, Real TT, Real VY, Real step) {
    if (T < TT) {
        if (VY >= TT) {
            T = TT;
        } else {
            if (VY > T) T = VY;
            T = min(T + step, TT);
        }
    } else if (T > TT) {
        T = max(TT, T - step);
    }
}

// The death line goes at once to a lower target and follows the bottom edge up; it stays where
// it is while the edge is at its target.
void ease_bottom(Real& B, Real& death, Real TB, Real viewBottom, Real step) {
    if (B < TB) {
        B = min(B + step, TB);
        death = TB;
    } else if (B > TB) {
        B = viewBottom >= TB ? max(TB, viewBottom - step) : TB;
        death = B;
    }
}

}  // namespace

// Left, right, top, bottom, each from the value the one before left.
void Stage::StageBoundaries() {
    if (!UpdateObjects) return;
    const Camera& camera = the<Camera>();
    ease_left(LeftBoundary, TargetLeftBoundary, camera.ViewX, BoundaryStep);
    ease_right(RightBoundary, TargetRightBoundary, camera.ViewX + global.Width, BoundaryStep);
    ease_top(TopBoundary, TargetTopBoundary, camera.ViewY, BoundaryStep);
    ease_bottom(BottomBoundary, DeathBoundary, TargetBottomBoundary, camera.ViewY + global.Height, BoundaryStep);
    clampBoundaries();
}

void Stage::clampBoundaries() {
    TopBoundary = max(0, TopBoundary);
    LeftBoundary = max(0, LeftBoundary);
    RightBoundary = min(room_width(), RightBoundary);
    BottomBoundary = min(room_height(), BottomBoundary);
    DeathBoundary = min(room_height(), DeathBoundary);
}

// Objects far from the view leave play by their UnloadType.
void Stage::StageUnload() {
    if (!UpdateObjects) return;
    const Real viewX = the<Camera>().ViewX;
    const Real left = static_cast<double>(active_range_left(viewX));
    const Real right = left + active_range_width();
    rt().with(kAllInstances, [&](Instance& inst) { unload(inst, left, right); });
}

void Stage::unload(Instance& inst, Real left, Real right) {
    const auto outside = [&](Real x) { return x < left || x > right; };
    Runner& r = rt();
    const Real type = inst.Obj_UnloadType;
    if (type == UnloadDestroy) {
        if (outside(inst.x) || inst.y > BottomBoundary || inst.y < TopBoundary) r.instance_destroy(inst);
    } else if (type == UnloadDeactivate) {
        if (outside(inst.x) && outside(spawn_x(inst))) r.instance_deactivate_object(inst);
    } else if (type == UnloadRespawn) {
        if (!outside(inst.x)) return;
        if (!outside(spawn_x(inst))) {
            // Parked off-stage while its spawn point can come into view.
            inst.x = -128;
            inst.y = -128;
            r.event_perform(inst, EventType::Create);
            return;
        }
        restore_spawn_snapshot(inst);
        r.event_perform(inst, EventType::Create);
        r.instance_deactivate_object(inst);
    }
}

void Stage::StageActivateBand() { instance_activate_range(the<Camera>().ViewX); }

void Stage::StageActEnd() {
    if (!truthy(IsFinished) || !fade_check(FadeQueryFull)) return;
    // The Player keeps no score or lives of its own: the globals carry theirs on unchanged.
    global.StarPostData = {};
    global.SpecialRingList = {};
    if (SaveProgress && global.ActiveSave != -1 && !ProgressSaved) {
        if (IsFinalStage) global.SaveState = kSaveCompleted;
        else global.ZoneID += 1;
        savedata_save(global.ActiveSave);
        ProgressSaved = true;
    }
    if (NextStage != noone) room_goto(to_int(NextStage));
}

// The world stands still while play is stopped: everything but the controllers and the player
// sleeps; the end step's band wakes the nearby objects again each frame so they are still drawn.
void Stage::drawGuiEnd() {
    if (UpdateObjects) return;
    Runner& r = rt();
    r.instance_deactivate_all(*this);
    for (int object : FreezeExemptObjects) r.instance_activate_object(object);
}

}  // namespace qm
