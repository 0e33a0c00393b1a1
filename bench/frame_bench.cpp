// The cost of one frame of the game, headless: the start-up room and the stage room.
#include <benchmark/benchmark.h>

#include "bench/bench_game.h"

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

}  // namespace
