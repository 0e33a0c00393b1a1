// A runner with no game data and no objects, on the headless platform: for runner services and
// scripts that need a runner but no room.
#pragma once

#include <memory>

#include "runner/game_data.h"
#include "runner/platform.h"
#include "runner/runner.h"

namespace qm {

struct BareWorld {
    std::unique_ptr<Platform> platform = make_headless_platform();
    GameData data;
    ObjectTable objects;
    Runner runner{*platform, data, objects};
};

}  // namespace qm
