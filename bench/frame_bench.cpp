// The cost of one frame of the game, headless: the start-up room and the stage room. A stage
// frame is the whole of it: the logic, the palette's uniforms, the backdrop's strips through the
// palette shader, the tiles and instances, the fade and the composition of the picture.
#include <benchmark/benchmark.h>

#include "bench/bench_game.h"
#include "presentation/palette.h"
#include "presentation/renderer.h"
#include "runner/input_devices.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"

namespace {

using qm::bench::Game;

// Frames in the start-up room: it leaves for the stage on its 16th step, so restart before then.
void BM_StartupRoomFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        if (game.runner->frame() % 15 == 14) {
            state.PauseTiming();
            game.runner->game_restart();
            game.runner->runFrame();
            state.ResumeTiming();
            continue;
        }
        game.runner->runFrame();
    }
}
BENCHMARK(BM_StartupRoomFrame);

void BM_StageRoomFrame(benchmark::State& state) {
    Game game;
    while (game.runner->room() != 2) game.runner->runFrame();
    for (auto _ : state) game.runner->runFrame();
}
BENCHMARK(BM_StageRoomFrame);

// The player running right from the start: the view scrolls, the strips shift, other tiles show.
// A death in the pit restarts the room; the run goes on.
void BM_StageFrameRunningRight(benchmark::State& state) {
    Game game;
    qm::headless_set_input(*game.platform, [](std::int64_t, qm::InputDevices& in) { in.setKey(qm::vk::right, true); });
    while (game.runner->room() != 2) game.runner->runFrame();
    for (auto _ : state) game.runner->runFrame();
}
BENCHMARK(BM_StageFrameRunningRight);

// A frame in the middle of a fade: the composition mixes every pixel with the fade colour.
void BM_StageFrameFading(benchmark::State& state) {
    Game game;
    while (game.runner->room() != 2) game.runner->runFrame();
    for (auto _ : state) {
        qm::Palette& p = qm::the<qm::Palette>();
        p.FadeValue = 378;
        p.FadeSpeed = 0;
        game.runner->runFrame();
    }
}
BENCHMARK(BM_StageFrameFading);

// The composition alone: the world surface through the fade onto the application surface, the
// overlay, and the picture shown.
void BM_StageComposition(benchmark::State& state) {
    Game game;
    while (game.runner->room() != 2) game.runner->runFrame();
    game.runner->runFrame();
    qm::Renderer& r = qm::the<qm::Renderer>();
    for (auto _ : state) r.drawGui();
}
BENCHMARK(BM_StageComposition);

}  // namespace
