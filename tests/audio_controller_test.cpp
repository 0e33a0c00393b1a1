// The Audio controller and the music and sound commands in a running room: slot commands, fades,
// the loop jump with its overshoot, end of a track, ducking by a jingle and its restore,
// sub-tracks, effects and the volumes from config.ini.
//
// Timing in these tests: a command posted in frame N's step is carried out by frame N's Audio end
// step. A sound started in frame 1 has been mixed for n - 1 frames when frame n's end step reads
// its position, (n - 1) / 60 seconds, because the mixer runs after each frame's events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "audio/audio.h"
#include "audio/audio_commands.h"
#include "framework/globals.h"
#include "framework/settings.h"
#include "runner/audio_mixer.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"
#include "tests/audio_test_room.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

constexpr int kStageTheme = 2;   // 1.01 s: loops at [0, 0.81]
constexpr int kBossMusic = 36;   // 2 s: loops at [0, 1.8]
constexpr int kJingle = 5;       // 0.5 s: 30 frames
constexpr int kSubTrack = 6;     // 1.01 s
constexpr int kOtherSub = 7;
constexpr int kHitSound = 8;     // 0.1 s
constexpr int kShortMusic = 9;   // 0.5 s, no loop points

// The Audio controller with extra registrations run at the end of its create event, as a game's
// own AudioSetup would make them.
struct AudioUnderTest : Audio {
    void create() override {
        Audio::create();
        if (registrations) registrations();
    }
    static inline std::function<void()> registrations;
};

// Posts the test's commands and records what the Audio end step left, in its own end step
// (after the Audio's).
struct Poster : testing::CommandPoster {
    void endStep() override {
        if (record) record(rt().frame());
    }
    static inline std::function<void(std::int64_t)> record;
};

struct Snapshot {
    TrackRecord primary, secondary;
    double gain = -1, subGain = -1, position = -1, subPosition = -1, jingleGain = -1;
};

SoundBuffer constant(double seconds, float level) {
    return SoundBuffer{std::vector<float>(static_cast<std::size_t>(seconds * 48000 + 0.5) * 2, level)};
}

class AudioControllerTest : public testing::SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        global = Globals{};
        global.MusicVolume = 1;
        global.SoundVolume = 1;
        mixer.setSound(kStageTheme, constant(1.01, 0.25f));
        mixer.setSound(kBossMusic, constant(2.0, 0.25f));
        mixer.setSound(kJingle, constant(0.5, 0.5f));
        mixer.setSound(kSubTrack, constant(1.01, 0.125f));
        mixer.setSound(kOtherSub, constant(1.01, 0.125f));
        mixer.setSound(kHitSound, constant(0.1, 0.5f));
        mixer.setSound(kShortMusic, constant(0.5, 0.25f));
        set_mixer(&mixer);

        Poster::actions.clear();
        Poster::record = [this](std::int64_t frame) {
            const Audio& a = the<Audio>();
            Snapshot s{a.PrimaryTrack, a.SecondaryTrack};
            s.gain = audio_sound_get_gain(a.PrimaryTrack.TrackInstance).value();
            s.subGain = audio_sound_get_gain(a.PrimaryTrack.TrackSubInstance).value();
            s.position = audio_sound_get_track_position(a.PrimaryTrack.TrackInstance).value();
            s.subPosition = audio_sound_get_track_position(a.PrimaryTrack.TrackSubInstance).value();
            s.jingleGain = audio_sound_get_gain(a.SecondaryTrack.TrackInstance).value();
            snaps[frame] = s;
        };

        objects.add<AudioUnderTest>("Audio");
        objects.add<Poster>("Poster");
        data.rooms.push_back(testing::audio_test_room());
    }
    void TearDown() override {
        runner.reset();
        set_mixer(nullptr);
        AudioUnderTest::registrations = nullptr;
        Poster::actions.clear();
        Poster::record = nullptr;
        global = Globals{};
        SaveFolderTest::TearDown();
    }

    void start() {
        runner = std::make_unique<Runner>(*platform, data, objects);
        runner->addFrameObserver([this](Runner&) {
            const auto block = mixer.mixFrame();
            lastMix.assign(block.begin(), block.end());
        });
        runner->startGame();
    }
    void at(std::int64_t frame, std::function<void()> action) { Poster::actions[frame] = std::move(action); }
    void runTo(std::int64_t frame) {
        while (runner->frame() < frame) runner->runFrame();
    }
    Audio& audio() { return the<Audio>(); }
    // Where the mix stood at the end of the last frame, without the mixer's headroom: a gain
    // change glides over the frame it is made in, a stopped sound fades out within it, and the
    // levels here stay below the limiter's knee.
    float settled() const { return lastMix[lastMix.size() - 2] / Mixer::kHeadroom; }

    Mixer mixer;
    std::unique_ptr<Platform> platform = make_headless_platform();
    GameData data;
    ObjectTable objects;
    std::unique_ptr<Runner> runner;
    std::map<std::int64_t, Snapshot> snaps;
    std::vector<float> lastMix;
};

TEST_F(AudioControllerTest, CreateEmptiesBothSlotsAndLoopsBothTunesUpToTheirLastFifthOfASecond) {
    start();
    const Audio& a = audio();
    EXPECT_EQ(a.PrimaryTrack.TrackCommand, BgmPlaying);
    EXPECT_EQ(a.PrimaryTrack.TrackInstance, noone);
    EXPECT_EQ(a.PrimaryTrack.TrackFadeTime, 0);
    EXPECT_TRUE(a.PrimaryTrack.TrackLoop.empty());
    EXPECT_EQ(a.PrimaryTrack.TrackSubInstance, noone);
    EXPECT_EQ(a.SecondaryTrack.TrackInstance, noone);
    EXPECT_EQ(a.SecondaryTrack.TrackSubInstance, noone);
    // 1.01 - 0.2 and 2 - 0.2.
    EXPECT_EQ(a.TrackLoopData.at(kStageTheme), (LoopPoints{0, 0.81}));
    EXPECT_EQ(a.TrackLoopData.at(kBossMusic), (LoopPoints{0, 1.8}));
    EXPECT_EQ(a.TrackLoopData.size(), 2u);
    EXPECT_TRUE(a.SubTrackData.empty());
    EXPECT_EQ(audio_bgm_is_playing(SlotPrimary), noone);  // an empty slot reads false
    EXPECT_FALSE(truthy(audio_bgm_is_playing(SlotPrimary)));
}

TEST_F(AudioControllerTest, RegistrationsOnlyFromTheControllerLaterLoopsReplaceFirstSubTracksStay) {
    AudioUnderTest::registrations = [] {
        audio_bgm_setloop(kStageTheme, 0.1, 0.5);
        audio_bgm_add_subtrack(kStageTheme, kSubTrack);
        audio_bgm_add_subtrack(kStageTheme, kOtherSub);
    };
    start();
    EXPECT_EQ(audio().TrackLoopData.at(kStageTheme), (LoopPoints{0.1, 0.5}));
    EXPECT_EQ(audio().SubTrackData.at(kStageTheme), kSubTrack);

    at(1, [] {
        audio_bgm_setloop(kJingle, 0, 0.3);
        audio_bgm_add_subtrack(kJingle, kSubTrack);
    });
    ::testing::internal::CaptureStderr();
    runTo(1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: audio_bgm_setloop function has been called outside of Audio controller! Skipping..."),
              std::string::npos) << err;
    EXPECT_NE(err.find("WARNING: audio_bgm_add_subtrack function has been called outside of Audio controller! Skipping..."),
              std::string::npos) << err;
    EXPECT_FALSE(audio().TrackLoopData.contains(kJingle));
    EXPECT_FALSE(audio().SubTrackData.contains(kJingle));
}

TEST_F(AudioControllerTest, PlayStartsAtOnceAtFullInstanceGainWithTheVolumeInTheAssetGain) {
    global.MusicVolume = 0.7;
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    at(3, [] { audio_bgm_stop(SlotPrimary, 0.5); });
    at(5, [] { audio_bgm_play(SlotPrimary, kStageTheme); });  // the same tune, while it fades out
    at(7, [] { audio_bgm_play(SlotPrimary, kShortMusic); });
    runTo(7);

    const Snapshot& first = snaps[1];
    EXPECT_EQ(first.primary.TrackCommand, BgmPlaying);
    EXPECT_GE(first.primary.TrackInstance.value(), kFirstSoundHandle);
    EXPECT_EQ(first.primary.TrackLoop, (LoopPoints{0, 0.81}));
    EXPECT_EQ(first.gain, 1.0);
    EXPECT_EQ(first.position, 0.0);

    EXPECT_NEAR(snaps[3].gain, 1 - 1.0 / 30, 1e-12);  // the stop's first ramp step
    EXPECT_EQ(snaps[3].primary.TrackCommand, BgmStop);

    // Playing again restarts from the beginning with a new instance and drops the fade; the
    // fade time stays as it was.
    const Snapshot& again = snaps[5];
    EXPECT_NE(again.primary.TrackInstance, first.primary.TrackInstance);
    EXPECT_FALSE(mixer.isPlaying(first.primary.TrackInstance));
    EXPECT_EQ(again.primary.TrackCommand, BgmPlaying);
    EXPECT_EQ(again.primary.TrackFadeTime, 0.5);
    EXPECT_EQ(again.gain, 1.0);
    EXPECT_EQ(again.position, 0.0);
    EXPECT_EQ(snaps[6].gain, 1.0);

    EXPECT_TRUE(snaps[7].primary.TrackLoop.empty());  // no loop points registered for it
    EXPECT_EQ(mixer.getGain(kShortMusic), 0.7);
    EXPECT_EQ(mixer.getGain(kStageTheme), 0.7);
    EXPECT_FLOAT_EQ(settled(), 0.25f * 0.7f);  // asset gain x instance gain 1
}

TEST_F(AudioControllerTest, ALoopedTrackJumpsBackCarryingItsOvershootAndTakesItsSubTrackAlong) {
    AudioUnderTest::registrations = [] { audio_bgm_add_subtrack(kStageTheme, kSubTrack); };
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    runTo(200);

    // Frame 49 reads 48/60 = 0.8 s, short of 0.81. Frame 50 reads 49/60 = 0.816667 and lands
    // at 0.816667 - 0.81 = 0.006667.
    EXPECT_NEAR(snaps[49].position, 0.8, 1e-9);
    EXPECT_NEAR(snaps[50].position, 49.0 / 60 - 0.81, 1e-9);
    EXPECT_NEAR(snaps[50].subPosition, 49.0 / 60 - 0.81, 1e-9);
    // The next jump: 0.006667 + m / 60 >= 0.81 first for m = 49, frame 99, landing at 0.013333.
    EXPECT_NEAR(snaps[98].position, 49.0 / 60 - 0.81 + 48.0 / 60, 1e-9);
    EXPECT_NEAR(snaps[99].position, 2 * (49.0 / 60 - 0.81), 1e-9);
    EXPECT_NEAR(snaps[99].subPosition, 2 * (49.0 / 60 - 0.81), 1e-9);

    // Past 1.01 s three times over and never cleared: a looped track is never tested for its end.
    EXPECT_EQ(snaps[200].primary.TrackInstance, snaps[1].primary.TrackInstance);
    EXPECT_TRUE(mixer.isPlaying(snaps[200].primary.TrackInstance));
    EXPECT_TRUE(mixer.isPlaying(snaps[200].primary.TrackSubInstance));
}

TEST_F(AudioControllerTest, AStopFadesOverThirtyFramesAndClearsTheSlotOnTheThirtyFirst) {
    AudioUnderTest::registrations = [] { audio_bgm_add_subtrack(kStageTheme, kSubTrack); };
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    at(5, [] { audio_bgm_stop(SlotPrimary, 0.5); });
    runTo(36);

    const Real sub = snaps[1].primary.TrackSubInstance;
    EXPECT_TRUE(truthy(sub));
    for (int k = 1; k <= 30; ++k) {
        SCOPED_TRACE("ramp frame " + std::to_string(k));
        EXPECT_NEAR(snaps[4 + k].gain, std::max(0.0, 1 - k / 30.0), 1e-9);
        EXPECT_EQ(snaps[4 + k].primary.TrackCommand, BgmStop);
        EXPECT_TRUE(truthy(snaps[4 + k].primary.TrackInstance));
    }
    EXPECT_EQ(snaps[5].subGain, 0.0);  // the sub-track is stopped at once: its handle reads 0
    EXPECT_FALSE(mixer.isPlaying(sub));
    // Frame 35 reads gain 0: the instance stops and the record is reset.
    const Snapshot& cleared = snaps[35];
    EXPECT_EQ(cleared.primary.TrackInstance, noone);
    EXPECT_EQ(cleared.primary.TrackCommand, BgmPlaying);
    EXPECT_EQ(cleared.primary.TrackFadeTime, 0);
    EXPECT_TRUE(cleared.primary.TrackLoop.empty());
    EXPECT_EQ(cleared.primary.TrackSubInstance, noone);
    EXPECT_FALSE(mixer.isPlaying(kStageTheme));
}

TEST_F(AudioControllerTest, MuteHoldsSilenceUnmuteRisesAndFinishesTheFrameAfterItReadsOne) {
    AudioUnderTest::registrations = [] { audio_bgm_add_subtrack(kStageTheme, kSubTrack); };
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    at(3, [] { audio_bgm_mute(SlotPrimary, 0); });
    at(6, [] { audio_bgm_unmute(SlotPrimary, 1); });
    runTo(67);

    // Fade time 0: an infinite step, silent in one frame, and the command stays.
    for (int f = 3; f <= 5; ++f) {
        EXPECT_EQ(snaps[f].gain, 0.0) << f;
        EXPECT_EQ(snaps[f].subGain, 0.0) << f;
        EXPECT_EQ(snaps[f].primary.TrackCommand, BgmMute) << f;
    }
    // Unmute over 1 s: 1/60 a frame from frame 6, reading 1 at frame 65.
    EXPECT_NEAR(snaps[6].gain, 1.0 / 60, 1e-12);
    EXPECT_NEAR(snaps[35].gain, 30.0 / 60, 1e-9);
    EXPECT_NEAR(snaps[65].gain, 1.0, 1e-9);
    EXPECT_EQ(snaps[65].primary.TrackCommand, BgmUnmute);
    EXPECT_EQ(snaps[65].subGain, 0.0);  // the sub-track waits for the finish
    EXPECT_EQ(snaps[66].primary.TrackCommand, BgmPlaying);
    EXPECT_EQ(snaps[66].primary.TrackFadeTime, 0);
    EXPECT_EQ(snaps[66].subGain, 1.0);
}

// A fade time of -0 is a fade time of 0: each ramp ends in one frame, and the gain stays a
// number of 0..1 (dividing by -0 as it stands would step by minus infinity: mute and stop would
// send the gain to plus infinity, unmute to minus infinity).
TEST_F(AudioControllerTest, AFadeTimeOfMinusZeroActsInOneFrameLikeZero) {
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    at(2, [] { audio_bgm_mute(SlotPrimary, -0.0); });
    at(3, [] { audio_bgm_unmute(SlotPrimary, -0.0); });
    at(5, [] { audio_bgm_stop(SlotPrimary, -0.0); });
    runTo(6);
    EXPECT_EQ(snaps[2].gain, 0.0);  // muted in one frame
    EXPECT_EQ(snaps[3].gain, 1.0);  // unmuted in one frame ...
    EXPECT_EQ(snaps[3].primary.TrackCommand, BgmUnmute);
    EXPECT_EQ(snaps[4].primary.TrackCommand, BgmPlaying);  // ... finished the frame after
    EXPECT_EQ(snaps[5].gain, 0.0);  // the stop ramps to 0 in one frame ...
    EXPECT_EQ(snaps[6].primary.TrackInstance, noone);  // ... and clears the slot the next
    for (float sample : lastMix) EXPECT_TRUE(std::isfinite(sample));
}

TEST_F(AudioControllerTest, StoppingAMutedTrackFinishesAtOnceAndLeavesItsSubTrackPlaying) {
    AudioUnderTest::registrations = [] { audio_bgm_add_subtrack(kStageTheme, kSubTrack); };
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    at(2, [] { audio_bgm_mute(SlotPrimary, 0); });
    at(4, [] { audio_bgm_stop(SlotPrimary, 2); });
    runTo(5);
    EXPECT_EQ(snaps[4].primary.TrackInstance, noone);
    EXPECT_FALSE(mixer.isPlaying(snaps[3].primary.TrackInstance));
    // Orphaned: it plays on at gain 0, no longer kept anywhere.
    EXPECT_TRUE(mixer.isPlaying(snaps[3].primary.TrackSubInstance));
    EXPECT_EQ(mixer.getGain(snaps[3].primary.TrackSubInstance), 0.0);
}

TEST_F(AudioControllerTest, AnUnloopedTrackClearsItsSlotOneFrameAfterItEnds) {
    AudioUnderTest::registrations = [] { audio_bgm_add_subtrack(kShortMusic, kSubTrack); };
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kShortMusic); });
    runTo(33);
    // 0.5 s is mixed in frames 1 to 30. Frame 31 sees it ended: it stops the sub-track and posts a
    // stop with fade time 0; frame 32 reads the dead handle's gain 0 and clears the slot.
    EXPECT_EQ(snaps[30].primary.TrackCommand, BgmPlaying);
    EXPECT_EQ(snaps[30].subGain, 1.0);
    EXPECT_EQ(snaps[31].primary.TrackCommand, BgmStop);
    EXPECT_EQ(snaps[31].primary.TrackFadeTime, 0);
    EXPECT_TRUE(truthy(snaps[31].primary.TrackInstance));
    EXPECT_FALSE(mixer.isPlaying(snaps[31].primary.TrackSubInstance));
    EXPECT_EQ(snaps[32].primary.TrackInstance, noone);
    EXPECT_EQ(snaps[32].primary.TrackCommand, BgmPlaying);
}

TEST_F(AudioControllerTest, AJingleDucksTheMusicAndHandsItBackWithAOneSecondFade) {
    AudioUnderTest::registrations = [] { audio_bgm_add_subtrack(kStageTheme, kSubTrack); };
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    at(2, [] { audio_bgm_play(SlotSecondary, kJingle); });
    runTo(95);

    // Frame 2 posts the mute (fade 0) after the primary slot was serviced; frame 3 carries it out.
    EXPECT_EQ(snaps[2].gain, 1.0);
    EXPECT_EQ(snaps[2].primary.TrackCommand, BgmMute);
    EXPECT_EQ(snaps[3].gain, 0.0);
    EXPECT_EQ(snaps[3].subGain, 0.0);
    EXPECT_EQ(snaps[20].gain, 0.0);
    EXPECT_EQ(snaps[20].jingleGain, 1.0);
    // The jingle's 30 frames are mixed in frames 2 to 31. Frame 32 sees it ended and posts its
    // stop; frame 33 unmutes the music (1 s) and clears the jingle's slot.
    EXPECT_EQ(snaps[31].secondary.TrackCommand, BgmPlaying);
    EXPECT_EQ(snaps[32].secondary.TrackCommand, BgmStop);
    EXPECT_TRUE(truthy(snaps[32].secondary.TrackInstance));
    EXPECT_EQ(snaps[33].secondary.TrackInstance, noone);
    EXPECT_EQ(snaps[33].primary.TrackCommand, BgmUnmute);
    EXPECT_EQ(snaps[33].primary.TrackFadeTime, JingleRestoreFade);
    EXPECT_EQ(snaps[33].gain, 0.0);
    // From frame 34 the gain rises by 1/60, reads 1 at frame 93, and frame 94 finishes the unmute
    // and gives the sub-track its gain back.
    EXPECT_NEAR(snaps[34].gain, 1.0 / 60, 1e-12);
    EXPECT_NEAR(snaps[93].gain, 1.0, 1e-9);
    EXPECT_EQ(snaps[93].subGain, 0.0);
    EXPECT_EQ(snaps[94].primary.TrackCommand, BgmPlaying);
    EXPECT_EQ(snaps[94].subGain, 1.0);
}

TEST_F(AudioControllerTest, WhatTheMixerPlaysWhileAJingleDucksTheMusic) {
    start();
    at(1, [] { audio_bgm_play(SlotPrimary, kStageTheme); });
    at(2, [] { audio_bgm_play(SlotSecondary, kJingle); });
    runTo(2);
    EXPECT_FLOAT_EQ(settled(), 0.25f + 0.5f);  // the mute of frame 2 acts from frame 3
    runTo(3);
    EXPECT_FLOAT_EQ(settled(), 0.5f);          // the jingle alone
}

TEST_F(AudioControllerTest, AnEmptyPrimarySlotLeavesEverythingAlone) {
    start();
    Real commandAfterPlay = -1;
    at(1, [] { audio_bgm_play(SlotSecondary, kJingle); });
    at(2, [] { audio_bgm_stop(SlotPrimary, 0); });
    at(45, [&] {
        audio_bgm_play(SlotPrimary, kStageTheme);
        commandAfterPlay = audio().PrimaryTrack.TrackCommand;
    });
    runTo(46);
    // The jingle ended in frame 30 but is never detected: its record keeps the dead handle.
    EXPECT_EQ(snaps[44].secondary.TrackInstance, snaps[1].secondary.TrackInstance);
    EXPECT_FALSE(mixer.isPlaying(snaps[44].secondary.TrackInstance));
    // The stop posted to the empty slot waits there until a play replaces it.
    EXPECT_EQ(snaps[44].primary.TrackCommand, BgmStop);
    EXPECT_EQ(commandAfterPlay, BgmPlaying);
    // Once the primary slot holds a track the stale jingle is serviced again: it ducks the new
    // music (frame 45), is found ended, and hands the music back with the one-second unmute.
    EXPECT_EQ(snaps[45].primary.TrackCommand, BgmMute);
    EXPECT_EQ(snaps[45].secondary.TrackCommand, BgmStop);
    EXPECT_EQ(snaps[46].gain, 0.0);
    EXPECT_EQ(snaps[46].primary.TrackCommand, BgmUnmute);
    EXPECT_EQ(snaps[46].secondary.TrackInstance, noone);
}

TEST_F(AudioControllerTest, OtherSlotValuesDoNothing) {
    start();
    at(1, [] {
        audio_bgm_play(-3, kStageTheme);
        audio_bgm_stop(-3, 1);
        audio_bgm_mute(0, 1);
        audio_bgm_unmute(kStageTheme, 1);
    });
    runTo(1);
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_EQ(snaps[1].primary.TrackCommand, BgmPlaying);
    EXPECT_EQ(snaps[1].primary.TrackFadeTime, 0);
    EXPECT_EQ(snaps[1].secondary.TrackCommand, BgmPlaying);
    // Through audio_bgm_is_playing they are the platform's question.
    EXPECT_FALSE(truthy(audio_bgm_is_playing(-3)));
}

TEST_F(AudioControllerTest, EffectsRestartInsteadOfPilingUpAndTheRoomEndStopsEverySound) {
    global.SoundVolume = 0.6;
    start();
    at(1, [] { audio_sfx_play(kHitSound, false); });
    runTo(2);
    EXPECT_TRUE(audio_sfx_is_playing(kHitSound));
    EXPECT_EQ(mixer.getGain(kHitSound), 0.6);
    at(3, [] {
        audio_bgm_play(SlotPrimary, kStageTheme);
        audio_sfx_play(kHitSound, false);
    });
    runTo(3);
    EXPECT_EQ(mixer.voiceCount(), 2);  // the music and one hit, started again
    EXPECT_FLOAT_EQ(settled(), 0.25f + 0.5f * 0.6f);

    audio().roomEnd();
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_TRUE(audio().TrackLoopData.empty());

    at(4, [] {
        audio_sfx_play(kHitSound, false);
        audio_sfx_stop(kHitSound);
    });
    runTo(4);
    EXPECT_FALSE(audio_sfx_is_playing(kHitSound));
}

TEST_F(AudioControllerTest, VolumesComeFromTheSettingsFile) {
    writeFile(saveDir / "config.ini", "[Music]\nMusicVolume=0.500000\nSoundVolume=0.250000\n");
    settings_load();
    start();
    at(1, [] {
        audio_bgm_play(SlotPrimary, kStageTheme);
        audio_sfx_play(kHitSound, false);
    });
    runTo(1);
    EXPECT_EQ(mixer.getGain(kStageTheme), 0.5);
    EXPECT_EQ(mixer.getGain(kHitSound), 0.25);
    EXPECT_EQ(snaps[1].gain, 1.0);  // the volume never touches the instance gain
    EXPECT_FLOAT_EQ(settled(), 0.25f * 0.5f + 0.5f * 0.25f);

    // A volume of 0 still starts the sounds; they play silently.
    writeFile(saveDir / "config.ini", "[Music]\nMusicVolume=0\nSoundVolume=0\n");
    settings_load();
    at(2, [] {
        audio_bgm_play(SlotPrimary, kBossMusic);
        audio_sfx_play(kHitSound, false);
    });
    runTo(2);
    EXPECT_TRUE(mixer.isPlaying(kBossMusic));
    EXPECT_TRUE(mixer.isPlaying(kHitSound));
    EXPECT_FLOAT_EQ(settled(), 0.0f);

    // Volumes out of range stay as read in the globals and the asset gains; the mixer plays them
    // held to 0..1: the music at 1 (0.25), the effect at 0 (not inverted).
    writeFile(saveDir / "config.ini", "[Music]\nMusicVolume=1e39\nSoundVolume=-1\n");
    settings_load();
    at(3, [] {
        audio_bgm_play(SlotPrimary, kStageTheme);
        audio_sfx_play(kHitSound, false);
    });
    runTo(3);
    EXPECT_EQ(global.MusicVolume, 1e39);
    EXPECT_EQ(global.SoundVolume, -1);
    EXPECT_EQ(mixer.getGain(kStageTheme), 1e39);
    EXPECT_EQ(mixer.getGain(kHitSound), -1);
    EXPECT_FLOAT_EQ(settled(), 0.25f);
}

}  // namespace
}  // namespace qm
