/*
 * Holds a new stage frozen until its first GUI draw, then releases it, and draws the game-over
 * words. The create method marks the card as pending and blocks input; drawGuiBegin reads the same
 * CardValue[1] and hands over to StartPlay. All drawing goes to surfaces held by the Renderer,
 * which must have been made earlier in the frame.
 */
#include "presentation/interface.h"

#include "framework/globals.h"
#include "framework/input.h"
#include "framework/stage.h"
#include "presentation/palette.h"
#include "presentation/renderer.h"
#include "runner/draw.h"
#include "runner/runner.h"
#include "runner/shader.h"

namespace qm {

namespace {

constexpr Real kSlideStep = 16;       // pixels a frame at width 320
constexpr Real kSlideBaseWidth = 320;
constexpr Real kWordGap = 40;         // each word stops this far from the centre
constexpr int kOverlayClear = 16777215;
constexpr Real kCardStepsExamined = 3;  // from this step on the card is not looked at

}  // namespace

void Interface::create() {
    DebugPositions = DebugFPS = DebugVariables = false;
    DebugSolids = DebugHitboxes = DebugTriggers = false;
    ShowGameOver = false;
    GameOverValue = {global.ScreenBuffer, global.Width + global.ScreenBuffer};
    CardValue[1] = CardPending;
    // At speed 1 the fade takes 21 frames (756 / 36). The Palette must already exist, or the call
    // only reports.
    fade_perform(FadeModeIn, 0, 1);
    if (Input* in = find<Input>()) in->IgnoreInput = IgnoreClear;
}

void Interface::drawGuiBegin() {
    Runner& r = rt();
    // The words go through the same palette lookup as the rest of the scene.
    shader_set(PaletteShader);
    if (const Renderer* ren = find<Renderer>()) {
        SlideGameOverWords(ren->SurfaceLow);
        r.surface_set_target(ren->SurfaceHigh);
        draw_clear_alpha(kOverlayClear, 0);
    }
    // StartPlay moves CardValue[1] on to CardShown, so this passes once per create.
    if (CardValue[1] < kCardStepsExamined && CardValue[1] == CardPending) StartPlay();
    if (find<Renderer>()) r.surface_reset_target();
    shader_reset();
}

void Interface::SlideGameOverWords(int worldSurface) {
    Runner& r = rt();
    r.surface_set_target(worldSurface);
    const Stage* stage = find<Stage>();
    if ((stage && truthy(stage->RestartEvent)) || ShowGameOver) {
        const Real cx = global.Width / 2 + global.ScreenBuffer, cy = global.Height / 2;
        // At width 320 each word has 120 pixels to travel at 16 a frame; the eighth step would
        // overshoot, and min and max stop it at the limit.
        const Real step = kSlideStep * (global.Width / kSlideBaseWidth);
        GameOverValue[0] = min(GameOverValue[0] + step, cx - kWordGap);
        GameOverValue[1] = max(GameOverValue[1] - step, cx + kWordGap);
        draw_sprite(GameOverFirstWord, 0, GameOverValue[0].value(), cy.value());
        draw_sprite(GameOverSecondWord, 0, GameOverValue[1].value(), cy.value());
    }
    r.surface_reset_target();
}

// Palette row changes are refused until UpdateAnimations is set here.
void Interface::StartPlay() {
    CardValue[1] = CardShown;
    if (Input* in = find<Input>()) in->IgnoreInput = IgnoreNone;
    if (Stage* s = find<Stage>()) {
        s->TimeEnabled = 1;
        s->UpdateObjects = true;
    }
    if (Renderer* ren = find<Renderer>()) ren->UpdateAnimations = true;
}

}  // namespace qm
