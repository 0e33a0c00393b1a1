// The cost of mixing one game frame (800 stereo samples at 48000 Hz), and of making the game's
// sounds ready.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "framework/object_table.h"
#include "runner/audio_mixer.h"
#include "runner/game_data.h"

namespace {

qm::SoundBuffer tone(double seconds) {
    qm::SoundBuffer b{std::vector<float>(static_cast<std::size_t>(seconds * 48000) * 2)};
    for (std::size_t i = 0; i < b.samples.size(); ++i) b.samples[i] = static_cast<float>((i % 97) / 97.0 - 0.5);
    return b;
}

// The stage's worst case and beyond: the music, a sub-track and a few effects at once.
void BM_MixOneFrame(benchmark::State& state) {
    qm::Mixer mixer;
    for (int s = 0; s < 8; ++s) mixer.setSound(s, tone(s < 2 ? 30 : 0.5));
    for (int v = 0; v < state.range(0); ++v) mixer.play(v % 8, 0, true);
    for (auto _ : state) benchmark::DoNotOptimize(mixer.mixFrame(60).data());
    state.SetLabel(std::to_string(state.range(0)) + " voices");
}
BENCHMARK(BM_MixOneFrame)->Arg(1)->Arg(4)->Arg(8)->Arg(16);

// The game's own sounds: the stage theme streamed from its file with effects over it, each
// started again when it ends, as a busy stretch of the stage plays them.
void BM_MixTheStageThemeWithEffects(benchmark::State& state) {
    const qm::GameData data = qm::GameData::load(QM_DATA_DIR, qm::make_object_table().names());
    qm::Mixer mixer;
    mixer.loadSounds(data);
    mixer.play(2, 0, true);  // the stage theme
    const int effects[] = {8, 25, 32, 35};
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            if (!mixer.isPlaying(effects[i])) mixer.play(effects[i], 0, false);
        benchmark::DoNotOptimize(mixer.mixFrame(60).data());
    }
    state.SetLabel("the theme and " + std::to_string(state.range(0)) + " effects");
}
BENCHMARK(BM_MixTheStageThemeWithEffects)->Arg(0)->Arg(2)->Arg(4);

// Making the game's sounds ready at start-up: the effects decoded, the two 32 s tunes only
// looked at (they stream as they play).
void BM_LoadGameSounds(benchmark::State& state) {
    const qm::GameData data = qm::GameData::load(QM_DATA_DIR, qm::make_object_table().names());
    for (auto _ : state) {
        qm::Mixer mixer;
        mixer.loadSounds(data);
        benchmark::DoNotOptimize(mixer.soundLength(2));
    }
}
BENCHMARK(BM_LoadGameSounds)->Unit(benchmark::kMillisecond);

}  // namespace
