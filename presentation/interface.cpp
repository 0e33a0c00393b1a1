#include "presentation/interface.h"

#include "framework/input.h"
#include "framework/stage.h"
#include "presentation/palette.h"
#include "presentation/renderer.h"
#include "runner/runner.h"

namespace qm {

void Interface::create() {
    fade_perform(FadeModeIn, 0, 1);
    if (Input* in = find<Input>()) in->IgnoreInput = 1;
}

void Interface::drawGuiBegin() {
    if (PlayStarted) return;
    PlayStarted = true;
    if (Stage* s = find<Stage>()) {
        s->UpdateObjects = true;
        s->TimeEnabled = 1;
    }
    if (Renderer* r = find<Renderer>()) r->UpdateAnimations = true;
    if (Input* in = find<Input>()) in->IgnoreInput = 0;
}

}  // namespace qm
