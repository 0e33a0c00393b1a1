// Solid objects: a level object calls object_act_solid once a frame from its step event, after it
// has moved, and the player is resolved against its box: carried while standing on it, landed on
// its top, stopped (or crushed) at its bottom, pushed out at its sides. What happened is left in
// the object's contact flags.
#pragma once

#include "runner/instance.h"

namespace qm {

// Each switch counts when above 0.5: the side faces push, the top carries, the bottom stops.
void object_act_solid(Instance& self, Real sides, Real top, Real bottom);

}  // namespace qm
