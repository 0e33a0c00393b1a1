// The user's settings in "config.ini": music and sound volume, window scale, full screen.
#pragma once

#include "runner/real.h"

namespace qm {

// Reads the four settings into their globals; every key missing (or the whole file) takes its
// default, and nothing is created by loading.
void settings_load();
// Writes the four settings back, the full-screen key from the window as it is now.
void settings_save();
// `value` wrapped into min .. max: above max gives min, below min gives max.
Real loop_value(Real value, Real min, Real max);

}  // namespace qm
