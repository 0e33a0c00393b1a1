// What the patrol looks for in the player's play, frame by frame: the centre inside solid rock, a
// stall, a jump of the position, a ground speed beyond any the stage gives.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace qm::patrol {

// The live player at the end of one frame.
struct PlayerSample {
    std::int64_t frame = 0;
    double x = 0, y = 0;  // PosX, PosY
    double gsp = 0;
    bool grounded = false;
    bool inRock = false;  // the centre lies inside FullSolid ground of the player's collision layer
};

enum class FindingKind { InsideRock, Stall, PositionJump, Overspeed, Crash };

struct Finding {
    FindingKind kind;
    std::int64_t frame;
    double x, y;
    std::string what;  // the fault in words, with the figures that show it
};

// "inside rock", "stall", ... as the patrol's summary counts them.
const char* kind_name(FindingKind kind);

// A stall: grounded with |Gsp| at least this on every frame of the window ...
inline constexpr double kStallSpeed = 4;
// ... of this many frames, and moved less than this from its first frame to its last.
inline constexpr int kStallFrames = 40;
inline constexpr double kStallDistance = 2;
// No move of one frame is longer, and no ground speed greater.
inline constexpr double kLongestMove = 24;
inline constexpr double kTopGroundSpeed = 20;

// Sees the live player's frames one after the other; the first fault it sees is its finding.
class PlayerWatch {
public:
    std::optional<Finding> see(const PlayerSample& sample);

private:
    std::optional<PlayerSample> last_;
    std::deque<PlayerSample> fast_;  // the latest frames grounded at stall speed, one after the other
};

}  // namespace qm::patrol
