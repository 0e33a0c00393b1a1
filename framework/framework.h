// The Framework: the root controller placed in every room. Its game start sets the game up; its
// create event makes the other controllers in every room but the start-up room; its room start
// loads the tile collision tables and initialises every instance.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Framework : public Instance {
public:
    static constexpr int kObject = obj::Framework;
    Framework() : Instance(kObject) {}
    void create() override;
    void step() override;
    void gameStart() override;  // the GameStartSequence
    void roomStart() override;
};

// Fixes the internal resolution: frees the Renderer's surfaces, resizes the application surface
// and sizes view 0 to the world surface (ScreenBuffer wider on each side).
void application_set_size(Real w, Real h);

// Looks up the handles of every uniform and sampler the game sets, into the globals.
void look_up_shader_handles();

// The window scale actually used: WindowSize (truncated) when the window fits the display, else
// the largest whole scale that does; a scale below 1 or not finite gives 1.
int window_scale_for_display(Real windowSize, Real width, Real height, int displayWidth, int displayHeight);

}  // namespace qm
