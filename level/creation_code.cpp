// The stage room's per-instance creation code: the 19 wall block overrides, each run on its
// placed block between the block's pre-create and create events. A map object names its override
// by its "creationCode" property.
#include <array>
#include <optional>
#include <string_view>

#include "framework/object_table.h"
#include "level/wall_block.h"

namespace qm {

namespace {

// What one override sets; an empty field keeps the block's default.
struct WallOverride {
    std::optional<std::string_view> wallType;
    std::optional<bool> isSolid;
};

constexpr std::array<WallOverride, 19> kWallOverrides{{
    {std::nullopt, false},  // 0
    {"Edge", std::nullopt},
    {"Bright", std::nullopt},
    {"Bright", std::nullopt},
    {"Dark", false},
    {"Normal", std::nullopt},  // 5
    {"Normal", std::nullopt},
    {"Normal", std::nullopt},
    {"Normal", std::nullopt},
    {std::nullopt, false},
    {"Normal", false},  // 10
    {"Normal", false},
    {"Normal", false},
    {"Dark", false},
    {"Dark", false},
    {"Normal", std::nullopt},  // 15
    {"Normal", std::nullopt},
    {"Normal", std::nullopt},
    {"Normal", std::nullopt},
}};

void apply(const WallOverride& o, Instance& self) {
    auto& block = static_cast<WallBlock&>(self);
    if (o.wallType) block.WallType = std::string(*o.wallType);
    if (o.isSolid) block.IsSolid = *o.isSolid;
}

}  // namespace

void install_creation_code(Runner& runner) {
    for (std::size_t n = 0; n < kWallOverrides.size(); ++n)
        runner.setCreationCode(static_cast<int>(n), [o = kWallOverrides[n]](Instance& self) { apply(o, self); });
}

}  // namespace qm
