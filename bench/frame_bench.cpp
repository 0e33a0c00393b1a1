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
using qm::bench::measured;

constexpr double kFullFade = 756;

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

// The stage's first frames fade in from black; the stage frame benchmarks begin after them.
void run_past_the_fade_in(Game& game) {
    while (game.runner->room() != 2 || qm::the<qm::Palette>().FadeValue < kFullFade) game.runner->runFrame();
}

// Past the fade-in and one whole turn of the water's colour cycle, so that every picture in view
// has been recoloured for each of its states: the frames that follow are all alike.
void run_to_a_still_stage(Game& game) {
    constexpr int kColourCycle = 4 * 6;  // four rows, six frames each
    run_past_the_fade_in(game);
    for (int i = 0; i < kColourCycle; ++i) game.runner->runFrame();
}

// The player standing still at the stage's start.
void BM_StageRoomFrame(benchmark::State& state) {
    Game game;
    run_to_a_still_stage(game);
    for (auto _ : state) measured([&] { game.runner->runFrame(); });
}
BENCHMARK(BM_StageRoomFrame);

// The player running right from the start: the view scrolls, the strips shift, other tiles show.
// Always the same 600 frames (up the hills, round the loop and on), so every run of it, timed or
// counted, averages the same frames.
void BM_StageFrameRunningRight(benchmark::State& state) {
    Game game;
    qm::headless_set_input(*game.platform, [](std::int64_t, qm::InputDevices& in) { in.setKey(qm::vk::right, true); });
    run_past_the_fade_in(game);
    for (auto _ : state) measured([&] { game.runner->runFrame(); });
}
BENCHMARK(BM_StageFrameRunningRight)->Iterations(600);

// A frame in the middle of a fade: the composition mixes every pixel with the fade colour.
void BM_StageFrameFading(benchmark::State& state) {
    Game game;
    run_to_a_still_stage(game);
    for (auto _ : state) {
        qm::Palette& p = qm::the<qm::Palette>();
        p.FadeValue = kFullFade / 2;
        p.FadeSpeed = 0;
        measured([&] { game.runner->runFrame(); });
    }
}
BENCHMARK(BM_StageFrameFading);

// The composition alone of a standing frame: the world surface (not faded) onto the application
// surface, the overlay, and the picture shown.
void BM_StageComposition(benchmark::State& state) {
    Game game;
    run_to_a_still_stage(game);
    qm::Renderer& r = qm::the<qm::Renderer>();
    for (auto _ : state) measured([&] { r.drawGui(); });
}
BENCHMARK(BM_StageComposition);

}  // namespace
