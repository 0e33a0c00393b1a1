// Scripted sprite animation: the game times every sprite animation itself, one timer, one duration
// per image and one loop image on each instance.
#pragma once

#include "runner/instance.h"

namespace qm {

// Restarts the running animation of `self` at `image`: the timer takes that image's signed
// duration plus one, so the renderer's next count-down shows the image for its whole duration.
void animation_reset(Instance& self, Real image);

}  // namespace qm
