// Every object of the game by index and by the name the rooms use.
#pragma once

#include "runner/runner.h"

namespace qm {

ObjectTable make_object_table();
// Installs the rooms' per-instance creation code in the runner.
void install_creation_code(Runner& runner);

}  // namespace qm
