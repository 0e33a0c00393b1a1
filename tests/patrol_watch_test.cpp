// The patrol's watch on made-up frames of the player: which fault it names, on which frame.
//
// A stall wants 41 frames one after the other (40 frames apart, first to last), grounded with
// |Gsp| 4 or more on each, and less than 2 px between the first and the last position. A jump is
// a move of more than 24 px from one frame to the next; overspeed a |Gsp| above 20.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/patrol_watch.h"

namespace qm::patrol {
namespace {

// Frames from `from` on, each `dx` px right of the one before, all with the same Gsp and ground.
std::vector<PlayerSample> frames(int from, int count, double gsp, bool grounded, double dx, double x = 100) {
    std::vector<PlayerSample> out;
    for (int i = 0; i < count; ++i) out.push_back({from + i, x + dx * i, 200, gsp, grounded, false});
    return out;
}

std::vector<PlayerSample> operator+(std::vector<PlayerSample> a, const std::vector<PlayerSample>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct WatchCase {
    const char* name;
    std::vector<PlayerSample> play;
    std::optional<FindingKind> kind;  // none: nothing is found
    std::int64_t frame = 0;
};
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }
class Watch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Watch, NamesTheFirstFaultOnItsFrame) {
    const WatchCase& c = GetParam();
    PlayerWatch watch;
    std::optional<Finding> found;
    for (const PlayerSample& s : c.play)
        if ((found = watch.see(s))) break;
    ASSERT_EQ(found.has_value(), c.kind.has_value()) << (found ? found->what : "nothing found");
    if (!found) return;
    EXPECT_EQ(found->kind, *c.kind) << found->what;
    EXPECT_EQ(found->frame, c.frame);
}

PlayerSample in_rock(int frame) { return {frame, 100, 200, 0, false, true}; }

INSTANTIATE_TEST_SUITE_P(Cases, Watch, ::testing::Values(
    // 41 frames 0.04 px apart: 1.6 px from frame 1 to frame 41.
    WatchCase{"StallGrounded41FramesMoving1Point6Px", frames(1, 41, 6, true, 0.04), FindingKind::Stall, 41},
    WatchCase{"StallLeftward", frames(1, 41, -6, true, -0.04), FindingKind::Stall, 41},
    WatchCase{"StallAtExactlyGsp4", frames(1, 41, 4, true, 0), FindingKind::Stall, 41},
    // A still player later on: the window ends 40 frames after its first grounded fast frame.
    WatchCase{"StallAfterARun", frames(1, 30, 6, true, 6) + frames(31, 41, 6, true, 0, 280), FindingKind::Stall, 71},
    WatchCase{"FortyFramesStillAreNoStallYet", frames(1, 40, 6, true, 0), std::nullopt},
    // 0.06 px a frame: 2.4 px over the window.
    WatchCase{"TwoPointFourPxMovedIsNoStall", frames(1, 60, 6, true, 0.06), std::nullopt},
    WatchCase{"SlowerThan4IsNoStall", frames(1, 60, 3.9, true, 0), std::nullopt},
    WatchCase{"AirborneIsNoStall", frames(1, 60, 6, false, 0), std::nullopt},
    // One slow frame in the middle: neither side has 41 frames.
    WatchCase{"ASlowFrameStartsTheWindowAgain",
              frames(1, 30, 6, true, 0) + frames(31, 1, 2, true, 0) + frames(32, 30, 6, true, 0), std::nullopt},
    WatchCase{"Move24Point5PxDown", frames(1, 1, 0, false, 0) + std::vector<PlayerSample>{{2, 100, 224.5, 0, false, false}},
              FindingKind::PositionJump, 2},
    // 3-4-5: 15 px right and 20 down is 25 px.
    WatchCase{"Move25PxAslant", frames(1, 1, 0, false, 0) + std::vector<PlayerSample>{{2, 115, 220, 0, false, false}},
              FindingKind::PositionJump, 2},
    WatchCase{"Move24PxIsNoJump", frames(1, 1, 0, false, 0) + std::vector<PlayerSample>{{2, 100, 224, 0, false, false}},
              std::nullopt},
    WatchCase{"Gsp20Point01", frames(1, 5, 16, true, 16) + frames(6, 1, 20.01, true, 0, 180), FindingKind::Overspeed, 6},
    WatchCase{"GspMinus20Point01", frames(1, 1, -20.01, true, 0), FindingKind::Overspeed, 1},
    WatchCase{"Gsp20IsTopSpeed", frames(1, 1, 20, true, 0) + frames(2, 1, -20, true, 0), std::nullopt},
    WatchCase{"CentreInRock", frames(1, 3, 6, true, 6) + std::vector<PlayerSample>{in_rock(4)}, FindingKind::InsideRock,
              4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::patrol
