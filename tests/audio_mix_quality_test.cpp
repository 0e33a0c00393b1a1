// The game's own sounds in the mix, written as --audio-out writes them: the stage theme at full
// volume with every effect over it, effects cut off by their own restart, the music muted and
// unmuted at once, every sound stopped mid-way as at a room end, the boss music started from
// silence and stopped at once. What comes out must never reach full scale, carry no standing
// offset, hold nothing that is not a number, and jump at no start or stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "framework/globals.h"
#include "framework/object_table.h"
#include "runner/audio_mixer.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"
#include "runner/wav_writer.h"
#include "tests/audio_test_room.h"
#include "tests/save_folder.h"
#include "tests/sound_checks.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::kSamplesPerFrame;

// Frames where a sound starts from silence, is cut off, or has its gain changed at once: the
// mix must not jump there. A command of frame n is heard from the first sample of mix block n.
const std::map<std::int64_t, std::function<void()>>& the_schedule() {
    using namespace sounds;
    static const std::map<std::int64_t, std::function<void()>> schedule{
        {1, [] { audio_bgm_play(SlotPrimary, StageTheme); }},
        {30, [] { audio_sfx_play(HitSound, false); }},
        {45, [] { audio_sfx_play(HitSound, false); }},  // cut 0.25 s into its 0.45 s
        {60, [] { audio_sfx_play(JumpSound, false); }},
        {66, [] { audio_sfx_play(JumpSound, false); }},
        {80, [] { audio_sfx_play(RollSound, false); }},
        {90, [] { audio_sfx_play(SkidSound, false); }},
        {95, [] { audio_sfx_play(RollSound, false); }},
        {120, [] { audio_sfx_play(EndingSound, false); }},
        {140, [] { audio_sfx_play(HitSound, false); }},  // three effects over the music
        {150, [] { audio_sfx_play(JumpSound, false); }},
        {170, [] { audio_bgm_mute(SlotPrimary, 0); }},
        {200, [] { audio_bgm_unmute(SlotPrimary, -0.0); }},
        {230, [] { audio_sfx_play(EndingSound, false); }},
        {240, [] { audio_stop_all(); }},  // what the room end does, the music and an effect mid-way
        {250, [] { audio_bgm_play(SlotPrimary, BossMusic); }},
        {300, [] { audio_bgm_stop(SlotPrimary, 0); }},
    };
    return schedule;
}
constexpr std::int64_t kLastFrame = 330;

class MixQuality : public testing::SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        global = Globals{};
        global.MusicVolume = 1;
        global.SoundVolume = 1;
        data.sounds = GameData::load(QM_DATA_DIR, make_object_table().names()).sounds;
        objects.add<Audio>("Audio");
        objects.add<testing::CommandPoster>("Poster");
        data.rooms.push_back(testing::audio_test_room());
    }
    void TearDown() override {
        set_mixer(nullptr);
        testing::CommandPoster::actions.clear();
        global = Globals{};
        SaveFolderTest::TearDown();
    }

    // Runs the schedule for `frames` frames, leaving out the command of frame `without` (0: none),
    // and gives what the mixer made. With a file, it is written as the game's --audio-out does.
    std::vector<float> run(std::int64_t frames, std::int64_t without = 0, const fs::path& file = {}) {
        Mixer mixer;
        mixer.loadSounds(data);
        set_mixer(&mixer);
        testing::CommandPoster::actions = the_schedule();
        testing::CommandPoster::actions.erase(without);
        std::unique_ptr<WavWriter> wav;
        if (!file.empty()) wav = std::make_unique<WavWriter>(file, mixer.rate(), Mixer::kChannels);
        std::vector<float> mixed;
        {
            Runner runner(*platform, data, objects);
            runner.addFrameObserver([&](Runner&) {
                const auto block = mixer.mixFrame(60);
                mixed.insert(mixed.end(), block.begin(), block.end());
                if (wav) wav->write(block);
            });
            runner.startGame();
            while (runner.frame() < frames) runner.runFrame();
        }
        set_mixer(nullptr);
        return mixed;
    }

    std::unique_ptr<Platform> platform = make_headless_platform();
    GameData data;
    ObjectTable objects;
};

constexpr double kOffsetLimit = 0.002;
// A click is what a start or a stop adds to the mix in its first samples beyond the sound's own
// motion: a cut in one sample adds the whole level the sound had (0.1 to 0.4 here), a fade over
// 5 ms adds a 240th of it a sample, and a sound starting from its own first sample adds about 0.
constexpr double kClickStep = 0.01;
constexpr std::size_t kClickWindow = 8;  // sample frames from the moment the command is heard

TEST_F(MixQuality, EffectsOverTheMusicNeverClipNorCarryAnOffset) {
    const fs::path file = root / "mix.wav";
    const std::vector<float> mixed = run(kLastFrame, 0, file);
    const SoundBuffer out = decode_sound_file(file, 48000);
    ASSERT_EQ(out.frames(), kLastFrame * kSamplesPerFrame);

    for (float s : mixed) ASSERT_TRUE(std::isfinite(s));
    EXPECT_LT(testing::peak_of(out), testing::kFullScale) << "the mix clips";
    EXPECT_LE(testing::peak_of(out), Mixer::kLimiterCeiling + 1.0 / 32768);
    EXPECT_GT(testing::peak_of(out), 0.4) << "the run should be loud enough to test the headroom";
    for (std::size_t c = 0; c < 2; ++c) EXPECT_LT(std::fabs(testing::mean_of(out, c)), kOffsetLimit) << "channel " << c;
    // After the last stop the output is silence again.
    EXPECT_EQ(*std::max_element(mixed.end() - 2 * kSamplesPerFrame, mixed.end()), 0.0f);
}

// Each start, stop and sudden gain change against the same run without it: up to the frame of
// the command the two are the same, and from there the difference is what the command did.
TEST_F(MixQuality, NoStartStopOrSuddenGainChangeClicks) {
    for (const auto& [frame, action] : the_schedule()) {
        SCOPED_TRACE("the command of frame " + std::to_string(frame));
        const std::vector<float> with = run(frame + 1, 0);
        const std::vector<float> without = run(frame + 1, frame);
        const std::size_t at = static_cast<std::size_t>(frame - 1) * kSamplesPerFrame;
        ASSERT_EQ(with.size(), without.size());
        for (std::size_t i = 0; i < 2 * at; ++i) ASSERT_EQ(with[i], without[i]) << "the runs should be the same before the command";
        // What the command added to sample i (either channel): 0 up to `at`, so the first jump is
        // the first sample's own.
        auto added = [&](std::size_t i) { return double(with[i]) - without[i]; };
        double worst = std::max(std::fabs(added(2 * at)), std::fabs(added(2 * at + 1)));
        for (std::size_t i = 2 * at + 2; i < 2 * (at + kClickWindow); ++i) worst = std::max(worst, std::fabs(added(i) - added(i - 2)));
        EXPECT_LE(worst, kClickStep);
    }
}

}  // namespace
}  // namespace qm
