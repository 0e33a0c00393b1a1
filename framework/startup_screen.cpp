/*
 * Counts RoomTimer down from 16 and changes room in the step that brings it to 0.
 */
#include "framework/startup_screen.h"

#include "framework/globals.h"
#include "runner/runner.h"

namespace qm {

void StartupScreen::create() {
    RoomTimer = 16;
    sprite_index = kStartupSprite;
}

void StartupScreen::step() {
    RoomTimer -= 1;
    if (!truthy(RoomTimer)) room_goto(global.StartRoom);
}

}  // namespace qm
