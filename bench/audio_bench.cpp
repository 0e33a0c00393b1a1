// The cost of mixing one game frame (800 stereo samples at 48000 Hz), and of loading the
// game's sounds.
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

// Decoding every sound of the game data at start-up (the two tunes are 32 s each).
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
