#pragma once

namespace qm {

// Gives every game-wide global its default, replacing earlier values (a game restart resets
// progress, options and settings before they are read again).
void GameSetup();

}  // namespace qm
