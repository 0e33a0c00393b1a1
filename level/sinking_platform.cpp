/*
 * Keeps a sink depth, Weight, that grows while the player stands on top and shrinks otherwise, and
 * places the platform each step from its origin plus that depth.
 */
#include "level/sinking_platform.h"

#include "collision/instance_services.h"
#include "collision/object_contact.h"
#include "collision/object_solid.h"

namespace qm {

namespace {
constexpr Real kSinkStep = 0.25;
constexpr Real kMaxSink = 4;
constexpr Real kHalfWidth = 32, kHalfHeight = 10;
}  // namespace

void SinkingPlatform::create() {
    OriginX = x;
    OriginY = y;
    Weight = 0;
    object_set_unload(*this, UnloadDeactivate);
    object_set_depth(*this, obj::Player, false);
    object_set_solidbox(*this, kHalfWidth, kHalfHeight, std::nullopt);
}

void SinkingPlatform::step() {
    // The flag is last frame's: this frame's solid test comes after the move.
    Weight += object_check_player(*this, CheckTouchTop) ? kSinkStep : -kSinkStep;
    // At 0.25 a step the full 4 px take 16 steps; the lower bound holds an empty platform at its
    // origin.
    Weight = clamp(Weight, 0, kMaxSink);
    x = round(OriginX);
    y = round(OriginY + Weight);
    object_act_solid(*this, false, true, false);
}

}  // namespace qm
