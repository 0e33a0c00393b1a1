// The player's begin step, its whole physics pipeline, and a whole frame's logic, on the stage as
// the game builds it: running at top speed along the start's flat floor, and running round the loop.
#include <benchmark/benchmark.h>

#include <array>
#include <stdexcept>

#include "bench/bench_game.h"
#include "player/player.h"
#include "runner/platform_headless.h"

namespace {

constexpr int kStageRoom = 2;

// The state a begin step reads and writes, to put the player back where a run began.
struct Motion {
    qm::Real PosX, PosY, Xsp, Ysp, Gsp, Angle, SlopeGravity, Grv, GroundLock, Facing, Animation;
    qm::Real RadiusX, RadiusY, OnObject;
    bool Grounded, Spinning, Jumping, Pushing, AirLock, IsFalling;
    std::array<qm::Real, 2> CollisionMode;

    explicit Motion(const qm::Player& p)
        : PosX(p.PosX), PosY(p.PosY), Xsp(p.Xsp), Ysp(p.Ysp), Gsp(p.Gsp), Angle(p.Angle),
          SlopeGravity(p.SlopeGravity), Grv(p.Grv), GroundLock(p.GroundLock), Facing(p.Facing),
          Animation(p.Animation), RadiusX(p.RadiusX), RadiusY(p.RadiusY), OnObject(p.OnObject),
          Grounded(p.Grounded), Spinning(p.Spinning), Jumping(p.Jumping), Pushing(p.Pushing),
          AirLock(p.AirLock), IsFalling(p.IsFalling), CollisionMode(p.CollisionMode) {}
    void restore(qm::Player& p) const {
        p.PosX = PosX, p.PosY = PosY, p.Xsp = Xsp, p.Ysp = Ysp, p.Gsp = Gsp, p.Angle = Angle;
        p.SlopeGravity = SlopeGravity, p.Grv = Grv, p.GroundLock = GroundLock, p.Facing = Facing;
        p.Animation = Animation, p.RadiusX = RadiusX, p.RadiusY = RadiusY, p.OnObject = OnObject;
        p.Grounded = Grounded, p.Spinning = Spinning, p.Jumping = Jumping, p.Pushing = Pushing;
        p.AirLock = AirLock, p.IsFalling = IsFalling, p.CollisionMode = CollisionMode;
    }
};

// The game on the stage with Right held from its start, run whole frames until `until` holds.
struct StageRun : qm::bench::Game {
    template <class Until>
    explicit StageRun(Until until) {
        qm::headless_set_input(*platform, [](std::int64_t, qm::InputDevices& d) { d.setKey(qm::vk::right, true); });
        while (runner->room() != kStageRoom || !until(player())) {
            runner->runFrame();
            if (runner->frame() > 5000) throw std::runtime_error("the player never got there");
        }
    }
    qm::Player& player() { return qm::the<qm::Player>(); }
    void beginStep() { runner->event_perform(player(), qm::EventType::BeginStep); }
};

// `frames` steps from the saved state, over and over.
template <class Step>
void run_from(benchmark::State& state, StageRun& stage, int frames, Step step) {
    const Motion start(stage.player());
    int n = 0;
    for (auto _ : state) {
        qm::bench::measured(step);
        if (++n == frames) {
            state.PauseTiming();
            start.restore(stage.player());
            n = 0;
            state.ResumeTiming();
        }
    }
}

// Top speed on the flat floor between x 600 and 1000 (the ground rises after 1100).
void BM_PlayerBeginStepFlat(benchmark::State& state) {
    StageRun stage([](const qm::Player& p) { return p.Grounded && p.PosX > 600 && p.Gsp >= 6; });
    run_from(state, stage, 60, [&] { stage.beginStep(); });
}
BENCHMARK(BM_PlayerBeginStepFlat);

// From the foot of the loop, round it and out onto the floor beyond.
void BM_PlayerBeginStepLoop(benchmark::State& state) {
    StageRun stage([](const qm::Player& p) { return p.Grounded && p.PosX > 2420; });
    run_from(state, stage, 120, [&] { stage.beginStep(); });
}
BENCHMARK(BM_PlayerBeginStepLoop);

// A whole frame's logic (every object's begin step, step and end step, no drawing) at the same
// places: the budget the game's logic keeps.
void BM_StageLogicFlat(benchmark::State& state) {
    StageRun stage([](const qm::Player& p) { return p.Grounded && p.PosX > 600 && p.Gsp >= 6; });
    run_from(state, stage, 60, [&] { stage.runner->runStepPhases(); });
}
BENCHMARK(BM_StageLogicFlat);

void BM_StageLogicLoop(benchmark::State& state) {
    StageRun stage([](const qm::Player& p) { return p.Grounded && p.PosX > 2420; });
    run_from(state, stage, 120, [&] { stage.runner->runStepPhases(); });
}
BENCHMARK(BM_StageLogicLoop);

}  // namespace
