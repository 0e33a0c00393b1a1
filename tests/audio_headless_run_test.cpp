// The game's sound as a headless run writes it with --audio-out: the stage theme from the stage's
// start, and its loop passed without a gap or a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "runner/audio_mixer.h"
#include "runner/sound_decoder.h"
#include "tests/game_run.h"
#include "tests/sound_checks.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr std::size_t kFrameSamples = 800;            // one game frame at 60 frames per second
constexpr double kLsb = 1.5 / 32768;                  // both files are 16-bit: allow a rounding step

class HeadlessAudioRun : public testing::SaveFolderTest {
protected:

    // Runs the game headless for `frames` frames and reads what it played.
    SoundBuffer run(int frames) {
        const fs::path out = root / "run.wav";
        const testing::ProgramExit e =
            testing::run_game(root, {"--frames", std::to_string(frames), "--audio-out", out.string()});
        EXPECT_TRUE(e.exited && e.status == 0) << e.err;
        return decode_sound_file(out, kRate);
    }
    // The stage theme as the mixer plays it, at full volume with the mix's headroom (the theme
    // stays below the limiter's knee).
    static SoundBuffer stageTheme() {
        SoundBuffer theme = decode_sound_file(fs::path(QM_DATA_DIR) / "sounds/stage_theme.wav", kRate);
        for (float& s : theme.samples) s *= Mixer::kHeadroom;
        return theme;
    }

    // The first game frame whose block of samples is not silent.
    static std::size_t firstSoundingFrame(const SoundBuffer& b) {
        for (std::size_t i = 0; i < b.samples.size(); ++i)
            if (b.samples[i] != 0.0f) return i / 2 / kFrameSamples;
        return b.frames() / kFrameSamples;
    }
};

double rms(const SoundBuffer& b, std::size_t fromFrame, std::size_t frames) {
    double sum = 0;
    for (std::size_t i = 2 * fromFrame; i < 2 * (fromFrame + frames); ++i) sum += b.samples[i] * b.samples[i];
    return std::sqrt(sum / (2.0 * static_cast<double>(frames)));
}

TEST_F(HeadlessAudioRun, TwentySecondsOfTheStageThemeFromTheStageStart) {
    const SoundBuffer out = run(1200);
    ASSERT_EQ(out.frames(), 1200 * kFrameSamples);  // exactly one frame of samples per frame: 20 s

    // The stage room starts after the start-up screen; its music starts with it.
    const std::size_t start = firstSoundingFrame(out);
    ASSERT_LT(start, 60u) << "the music should start within the first second";
    const SoundBuffer theme = stageTheme();
    const std::size_t played = out.frames() - start * kFrameSamples;
    double worst = 0;
    for (std::size_t i = 0; i < 2 * played; ++i)
        worst = std::max(worst, std::fabs(double(out.samples[2 * start * kFrameSamples + i]) - theme.samples[i]));
    EXPECT_LT(worst, kLsb) << "what the run played differs from the stage theme";
    // Not silent anywhere for a whole second.
    for (std::size_t second = 0; second + 1 < played / kRate; ++second)
        EXPECT_GT(rms(out, start * kFrameSamples + second * kRate, kRate), 0.05) << "second " << second;
}

TEST_F(HeadlessAudioRun, TheLoopPointPassesWithoutAGapOrAClick) {
    const SoundBuffer out = run(3000);
    ASSERT_EQ(out.frames(), 3000 * kFrameSamples);
    const SoundBuffer theme = stageTheme();
    // The loop runs from 0 to the length less 0.2 s; what the run plays is that stretch over and
    // over, sample for sample, with nothing missing or doubled at the jump.
    const std::size_t loopFrames = theme.frames() - static_cast<std::size_t>(0.2 * kRate);
    const std::size_t start = firstSoundingFrame(out) * kFrameSamples;
    ASSERT_GT(out.frames() - start, loopFrames + 10 * static_cast<std::size_t>(kRate)) << "the run must pass the loop";

    double worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < out.frames() - start; ++i)
        for (std::size_t c = 0; c < 2; ++c) {
            const double d = std::fabs(double(out.samples[2 * (start + i) + c]) - theme.samples[2 * (i % loopFrames) + c]);
            if (d > worst) worst = d, worstAt = i;
        }
    EXPECT_LT(worst, kLsb) << "differs from the looped theme " << double(worstAt) / kRate << " s after its start";

    // A click is a jump between neighbouring samples larger than the music itself makes.
    auto largestStep = [&](std::size_t from, std::size_t to) {
        double step = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            for (std::size_t c = 0; c < 2; ++c)
                step = std::max(step, double(std::fabs(out.samples[2 * i + c] - out.samples[2 * (i - 1) + c])));
        return step;
    };
    const std::size_t seam = start + loopFrames;
    EXPECT_LE(largestStep(seam - 480, seam + 480), largestStep(start, seam - 480) + kLsb);
}

// A run through the stage with the effects its moves play over the music: running, jumping,
// rolling, skidding to a stop. The output never reaches full scale and carries no offset.
TEST_F(HeadlessAudioRun, AStageRunWithItsEffectsNeitherClipsNorCarriesAnOffset) {
    const fs::path input = root / "moves.txt";
    testing::write_file(input,
                        "60 Right\n90 Right A\n100 Right\n130 Right A\n140 Right\n170 Right Down\n200 Right\n"
                        "230 Left\n260 Left A\n270 Left\n300\n330 A\n340\n");
    const fs::path out = root / "run.wav";
    const testing::ProgramExit e = testing::run_game(
        root, {"--frames", "420", "--input", input.string(), "--audio-out", out.string()});
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    const SoundBuffer run = decode_sound_file(out, kRate);
    ASSERT_EQ(run.frames(), 420 * kFrameSamples);
    EXPECT_LT(testing::peak_of(run), testing::kFullScale);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_LT(std::fabs(testing::mean_of(run, c)), 0.002) << "channel " << c;

    // The moves are heard: the run is not the stage theme alone.
    const SoundBuffer theme = stageTheme();
    const std::size_t start = firstSoundingFrame(run) * kFrameSamples;
    double effects = 0;
    for (std::size_t i = 2 * start; i < run.samples.size(); ++i)
        effects = std::max(effects, std::fabs(double(run.samples[i]) - theme.samples[i - 2 * start]));
    EXPECT_GT(effects, 0.05) << "no effect was heard over the music";
}

// Every sound the game has, as the build makes it: no standing offset, and it starts from
// silence; an effect also ends in silence. (The tunes end as they begin, see below.)
TEST(GameSounds, EverySoundStartsFromSilenceAndCarriesNoOffset) {
    const struct {
        const char* file;
        bool effect;
    } sounds[] = {{"stage_theme.wav", false}, {"boss_music.wav", false}, {"hit.wav", true},  {"hit_guard.wav", true},
                  {"jump.wav", true},         {"roll.wav", true},        {"skid.wav", true}, {"ending.wav", true}};
    constexpr double kNearSilence = 0.01;  // -40 dB
    for (const auto& sound : sounds) {
        SCOPED_TRACE(sound.file);
        const SoundBuffer b = decode_sound_file(fs::path(QM_DATA_DIR) / "sounds" / sound.file, kRate);
        ASSERT_GT(b.frames(), 1u);
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_LT(std::fabs(testing::mean_of(b, c)), 0.001) << "channel " << c;
            EXPECT_LT(std::fabs(b.samples[c]), kNearSilence) << "channel " << c;
            if (sound.effect) {
                EXPECT_LT(std::fabs(b.samples[b.samples.size() - 2 + c]), kNearSilence) << "channel " << c;
            }
        }
    }
}

TEST(GameTunes, BothTunesLastHalfAMinuteAndEndAsTheyBegin) {
    for (const char* name : {"stage_theme.wav", "boss_music.wav"}) {
        const SoundBuffer tune = decode_sound_file(fs::path(QM_DATA_DIR) / "sounds" / name, kRate);
        EXPECT_GE(tune.frames(), 30u * kRate) << name;
        // The loop jumps from length - 0.2 s back to 0 with its overshoot: the last 0.2 s must be
        // the first 0.2 s again, sample for sample.
        const std::size_t tail = 2 * static_cast<std::size_t>(0.2 * kRate);
        ASSERT_GT(tune.samples.size(), tail);
        EXPECT_TRUE(std::equal(tune.samples.end() - static_cast<long>(tail), tune.samples.end(), tune.samples.begin()))
            << name;
        EXPECT_GT(rms(tune, 0, tune.frames()), 0.1) << name;
    }
}

}  // namespace
}  // namespace qm
