// The wall block (yeah_speaking_of_how_far_is_it): a 16 x 64 block whose look (WallType) and
// solidity (IsSolid) the room sets per instance; a solid one stops the player at its sides only.
#pragma once

#include <string>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class WallBlock : public Instance {
public:
    static constexpr int kObject = obj::WallBlock;
    static constexpr int WallSprite = 61;
    WallBlock() : Instance(kObject) { sprite_index = WallSprite; }

    void preCreate() override;
    void create() override;
    void step() override;

    std::string WallType = "Edge";  // "Edge", "Bright", "Normal" or "Dark"
    bool IsSolid = true;
};

}  // namespace qm
