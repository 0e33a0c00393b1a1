/*
 * Checks a player's samples one at a time and reports the first rule a frame breaks, in the order
 * rock, position jump, overspeed, stall. Between calls it keeps the last sample and a window of
 * fast grounded ones, so each run needs its own PlayerWatch, fed in frame order.
 */
#include "tools/patrol_watch.h"

#include <cmath>
#include <cstdio>

namespace qm::patrol {

namespace {

// A figure to two decimals.
std::string two(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

double distance(const PlayerSample& a, const PlayerSample& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

const char* kind_name(FindingKind kind) {
    switch (kind) {
        case FindingKind::InsideRock: return "inside rock";
        case FindingKind::Stall: return "stall";
        case FindingKind::PositionJump: return "position jump";
        case FindingKind::Overspeed: return "overspeed";
        case FindingKind::Crash: return "crash";
    }
    return "?";
}

std::optional<Finding> PlayerWatch::see(const PlayerSample& s) {
    // Copied before last_ is replaced, so the early returns below leave last_ up to date.
    const std::optional<PlayerSample> last = last_;
    last_ = s;
    const auto finding = [&](FindingKind kind, std::string what) { return Finding{kind, s.frame, s.x, s.y, what}; };

    if (s.inRock) return finding(FindingKind::InsideRock, "the centre is inside solid ground");
    // Across a gap in the frames the distance is no single move, so it isn't judged.
    if (last && last->frame + 1 == s.frame) {
        if (const double d = distance(*last, s); d > kLongestMove)
            return finding(FindingKind::PositionJump,
                           "moved " + two(d) + " px in one frame, from (" + two(last->x) + ", " + two(last->y) + ")");
    }
    if (std::abs(s.gsp) > kTopGroundSpeed) return finding(FindingKind::Overspeed, "Gsp " + two(s.gsp));

    const bool fast = s.grounded && std::abs(s.gsp) >= kStallSpeed;
    // A slow, airborne or skipped frame starts the window again.
    if (!fast || (!fast_.empty() && fast_.back().frame + 1 != s.frame)) fast_.clear();
    if (!fast) return std::nullopt;
    fast_.push_back(s);
    // 40 frames of movement need 41 samples, such as frames 100 to 140.
    if (fast_.size() > static_cast<std::size_t>(kStallFrames) + 1) fast_.pop_front();
    if (fast_.size() == static_cast<std::size_t>(kStallFrames) + 1) {
        const PlayerSample& first = fast_.front();
        if (const double d = distance(first, s); d < kStallDistance)
            return finding(FindingKind::Stall, "grounded since frame " + std::to_string(first.frame) + " with Gsp " +
                                                   two(first.gsp) + " to " + two(s.gsp) + ", moved " + two(d) + " px");
    }
    return std::nullopt;
}

}  // namespace qm::patrol
