// The edges of the playable area and the fall-out line: the position the player is about to move
// to is kept inside the stage's boundaries, and a player below the death line is killed.
#include "framework/stage.h"
#include "player/player.h"
#include "runner/runner.h"

namespace qm {

namespace {
// How close the centre may come to each boundary; each side and case has its own margin.
constexpr Real kLeftEdgeLimit = 16;
constexpr Real kLeftInnerMargin = 10;
constexpr Real kRightEdgeMargin = 24;
constexpr Real kRightInnerMargin = 11;
constexpr Real kFinishedOvershoot = 40;

// The player comes to a stop at x.
void stop_at(Player& p, Real x) {
    p.Gsp = 0;
    p.Xsp = 0;
    p.PosX = x;
}
}  // namespace

// Tests the position the player is about to move to.
void Player::PlayerLevelBound() {
    const Stage* stage = find<Stage>();
    if (!stage) return;

    const Real leftLimit = stage->LeftBoundary == 0 ? kLeftEdgeLimit : stage->LeftBoundary + kLeftInnerMargin;
    if (floor(PosX + Xsp) < leftLimit) {
        if (Facing == -1 && !Spinning && stage->LeftBoundary != 0) Pushing = true;
        stop_at(*this, leftLimit);
    }

    const Real roomWidth = room_width();
    const Real rightLimit = stage->RightBoundary == roomWidth ? stage->RightBoundary - kRightEdgeMargin
                                                              : stage->RightBoundary - kRightInnerMargin;
    if (truthy(stage->IsFinished)) {
        const Real finishLimit = stage->RightBoundary + kFinishedOvershoot;
        if (floor(PosX + Xsp) > finishLimit) stop_at(*this, finishLimit);
    } else if (floor(PosX + Xsp) > rightLimit) {
        if (Facing == 1 && !Spinning && stage->RightBoundary != roomWidth) Pushing = true;
        stop_at(*this, rightLimit);
    }

    if (!Death && !Drown && floor(PosY) > stage->DeathBoundary) player_damage(false, false, true);
}

}  // namespace qm
