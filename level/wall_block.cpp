/*
 * Sets the defaults in preCreate(), so that creation code can change them before create() turns
 * the look into an image and step() reads the solidity.
 */
#include "level/wall_block.h"

#include <array>
#include <string_view>
#include <utility>

#include "collision/instance_services.h"
#include "collision/object_solid.h"

namespace qm {

namespace {

constexpr Real kHalfWidth = 8, kHalfHeight = 32;

// Each look and its image; the text must match exactly, letter case included.
constexpr std::array<std::pair<std::string_view, int>, 4> kLooks{{{"Edge", 1}, {"Bright", 2}, {"Normal", 3}, {"Dark", 4}}};

}  // namespace

void WallBlock::preCreate() {
    Instance::preCreate();
    WallType = "Edge";
    IsSolid = true;
}

void WallBlock::create() {
    // A WallType that matches none of the looks leaves image_index as it was, with no error.
    for (const auto& [look, image] : kLooks)
        if (WallType == look) image_index = image;
    object_set_solidbox(*this, kHalfWidth, kHalfHeight, std::nullopt);
    object_set_unload(*this, UnloadDeactivate);
}

void WallBlock::step() {
    if (IsSolid) object_act_solid(*this, true, false, false);
}

}  // namespace qm
