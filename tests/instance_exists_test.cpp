// instance_exists with numbers that are neither an object index nor an instance id.
#include <gtest/gtest.h>

#include <limits>

#include "runner/platform.h"
#include "runner/runner.h"

namespace qm {
namespace {

// Before the fix these converted out of range, which -fsanitize=float-cast-overflow reports.
TEST(InstanceExists, NumbersThatNameNothingAreFalse) {
    auto platform = make_headless_platform();
    GameData data;
    ObjectTable objects;
    Runner runner(*platform, data, objects);
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                           -1e300, static_cast<double>(noone), 64.0})
        EXPECT_FALSE(runner.instance_exists(v)) << v;
}

}  // namespace
}  // namespace qm
