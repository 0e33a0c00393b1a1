// The mixer the game's audio stands on: handles, gains, track positions, end of a sound, mixing
// one frame at a time, and the sound files it reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/audio_mixer.h"
#include "runner/game_data.h"
#include "runner/wav_writer.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

// A sound of `seconds` at 48000 Hz whose every sample is `level`: what the mixer outputs is then
// level x asset gain x instance gain, easy to check by hand.
SoundBuffer constant(double seconds, float level) {
    return SoundBuffer{std::vector<float>(static_cast<std::size_t>(seconds * 48000) * 2, level)};
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mixer.setSound(0, constant(1.0, 0.25f));
        mixer.setSound(3, constant(0.05, 0.5f));  // 2400 sample frames: three game frames
        mixer.setSound(4, constant(1.0, 0.75f));
    }
    Mixer mixer;
};

TEST_F(MixerTest, HandlesAreFreshAndNeverNameASoundOrASlot) {
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i) {
        const Real h = mixer.play(i % 2 ? 0 : 3, 0, false);
        EXPECT_GE(h.value(), 200001);
        EXPECT_TRUE(truthy(h));
        for (double s : seen) EXPECT_NE(s, h.value());
        seen.push_back(h.value());
        mixer.stop(h);
    }
    // A stopped handle stays dead even after new instances start.
    EXPECT_FALSE(mixer.isPlaying(seen[0]));
    // A sound that does not exist gives noone and plays nothing.
    EXPECT_EQ(mixer.play(7, 0, false).value(), noone);
    EXPECT_EQ(mixer.play(-1, 0, false).value(), noone);
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(MixerTest, PlaysAtAssetGainTimesInstanceGainAndTheAssetGainActsLive) {
    const Real h = mixer.play(0, 0, false);
    EXPECT_EQ(mixer.getGain(h).value(), 1.0);  // a new instance starts at gain 1
    mixer.setGain(h, 0.5);
    mixer.setGain(0, 0.4);  // after the start, as the effect commands do it
    auto out = mixer.mixFrame();
    ASSERT_EQ(out.size(), 1600u);  // 800 stereo sample frames at 60 frames per second
    // A new instance starts at its gains: 0.25 x 0.4 x 0.5 = 0.05, at the headroom's 0.5: 0.025.
    EXPECT_FLOAT_EQ(out[0], 0.025f);
    EXPECT_FLOAT_EQ(out[1599], 0.025f);

    // Gains read back exactly as set, instance and asset apart.
    mixer.setGain(h, 7.0 / 30);
    EXPECT_EQ(mixer.getGain(h).value(), 7.0 / 30);
    EXPECT_EQ(mixer.getGain(0).value(), 0.4);
}

// What the mixer makes of gains out of range and of sums beyond full scale. Every sample of sound
// 4 is 0.75; the mix is the sum times the headroom 0.5, and above the knee 0.8 it is bent as
// 0.8 + 0.18 z / (1 + z) with z = (x - 0.8) / 0.18, which stays below the ceiling 0.98.
struct LevelCase {
    const char* name;
    int voices;
    double assetGain, instanceGain;
    float expected;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class MixerLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MixerLevels, GainsAreHeldToTheirRangeAndTheSumNeverReachesFullScale) {
    const LevelCase& c = GetParam();
    Mixer m;
    m.setSound(4, constant(1.0, 0.75f));
    for (int i = 0; i < c.voices; ++i) m.setGain(m.play(4, 0, false), c.instanceGain);
    m.setGain(4, c.assetGain);
    const auto out = m.mixFrame();
    EXPECT_NEAR(out[10], c.expected, 1e-6);
    EXPECT_NEAR(out[1599], c.expected, 1e-6);
    // The values set read back as set: only what is applied is held.
    const double readBack = m.getGain(4).value();
    EXPECT_TRUE(readBack == c.assetGain || (std::isnan(readBack) && std::isnan(c.assetGain))) << readBack;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Mixer, MixerLevels,
    ::testing::Values(
        LevelCase{"OneVoiceAtFullVolume", 1, 1, 1, 0.375f},                   // 0.75 x 0.5
        LevelCase{"TwoVoicesStayBelowTheKnee", 2, 1, 1, 0.75f},               // 1.5 x 0.5
        // 2.25 x 0.5 = 1.125: z = 0.325 / 0.18 = 1.805556, 0.8 + 0.18 x 1.805556 / 2.805556
        LevelCase{"ThreeVoicesAreBentBelowFullScale", 3, 1, 1, 0.915842f},
        // 4.5 x 0.5 = 2.25: z = 1.45 / 0.18 = 8.055556, 0.8 + 0.18 x 8.055556 / 9.055556
        LevelCase{"SixVoicesStayUnderTheCeiling", 6, 1, 1, 0.960123f},
        // 30 x 0.75 x 0.5 = 11.25: z = 58.055556, 0.8 + 0.18 x 58.055556 / 59.055556
        LevelCase{"ThirtyVoicesStayUnderTheCeiling", 30, 1, 1, 0.976952f},
        LevelCase{"AVolumeOf1e39PlaysAsFullVolume", 1, 1e39, 1, 0.375f},
        LevelCase{"ANegativeVolumeIsSilentNotInverted", 1, -2, 1, 0.0f},
        LevelCase{"AnInfiniteInstanceGainPlaysAsGain1", 1, 1, kInf, 0.375f},
        LevelCase{"AGainThatIsNoNumberIsSilent", 1, kNaN, 1, 0.0f},
        LevelCase{"HalfVolumeHalfInstanceGain", 1, 0.5, 0.5, 0.09375f}),  // 0.75 x 0.25 x 0.5
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(MixerTest, AGainChangeGlidesOverOneFrameInsteadOfStepping) {
    const Real h = mixer.play(0, 0, false);  // 0.25 a sample: 0.125 in the mix
    mixer.mixFrame();
    mixer.setGain(h, 0);  // a mute with fade time 0
    const auto out = mixer.mixFrame();
    // Sample frame i of 800 plays at 1 - (i + 1) / 800 of the old gain: no step anywhere.
    EXPECT_FLOAT_EQ(out[0], 0.125f * 799 / 800);
    EXPECT_FLOAT_EQ(out[2 * 399], 0.125f * 400 / 800);
    EXPECT_FLOAT_EQ(out[2 * 799], 0.0f);
    for (std::size_t i = 2; i < out.size(); ++i) EXPECT_LE(std::fabs(out[i] - out[i - 2]), 0.125f / 800 + 1e-7f) << i;
    EXPECT_FLOAT_EQ(mixer.mixFrame()[0], 0.0f);
}

TEST_F(MixerTest, AStoppedSoundFadesOutOverFiveMillisecondsOutOfTheGamesSight) {
    const Real h = mixer.play(4, 0, false);  // 0.75 a sample: 0.375 in the mix
    const Real k = mixer.play(0, 0, false);  // 0.25: 0.125
    mixer.mixFrame();
    mixer.stop(h);
    mixer.stopAll();
    // Gone at once for the game ...
    EXPECT_FALSE(mixer.isPlaying(h));
    EXPECT_FALSE(mixer.isPlaying(k));
    EXPECT_EQ(mixer.getGain(h).value(), 0.0);
    EXPECT_EQ(mixer.voiceCount(), 0);
    // ... and out of the mix over 5 ms = 240 sample frames: frame i at 1 - (i + 1) / 240.
    const auto out = mixer.mixFrame();
    EXPECT_FLOAT_EQ(out[0], 0.5f * 239 / 240);
    EXPECT_FLOAT_EQ(out[2 * 119], 0.5f * 120 / 240);
    EXPECT_FLOAT_EQ(out[2 * 239], 0.0f);
    EXPECT_FLOAT_EQ(out[1599], 0.0f);
    EXPECT_FLOAT_EQ(mixer.mixFrame()[0], 0.0f);

    // A sound stopped before it was ever mixed was never heard: nothing to fade.
    mixer.stop(mixer.play(4, 0, false));
    EXPECT_FLOAT_EQ(mixer.mixFrame()[0], 0.0f);
}

TEST_F(MixerTest, TrackPositionAdvancesOneFrameAtATimeAndSetsExactly) {
    const Real h = mixer.play(0, 0, false);
    EXPECT_EQ(mixer.getTrackPosition(h).value(), 0.0);
    mixer.mixFrame();
    mixer.mixFrame();
    EXPECT_NEAR(mixer.getTrackPosition(h).value(), 2.0 / 60, 1e-12);
    mixer.setTrackPosition(h, 0.123456789);
    EXPECT_EQ(mixer.getTrackPosition(h).value(), 0.123456789);
    mixer.setTrackPosition(h, -0.000004);  // a loop jump may land a hair below 0
    EXPECT_EQ(mixer.getTrackPosition(h).value(), 0.0);
    EXPECT_DOUBLE_EQ(mixer.soundLength(0).value(), 1.0);
    EXPECT_DOUBLE_EQ(mixer.soundLength(3).value(), 0.05);
    EXPECT_EQ(mixer.soundLength(9).value(), 0.0);
}

TEST_F(MixerTest, ASoundEndsOnTheFrameThatReachesItsEndAndItsHandleGoesDead) {
    const Real h = mixer.play(3, 0, false);  // 2400 sample frames
    mixer.mixFrame();
    mixer.mixFrame();
    EXPECT_TRUE(mixer.isPlaying(h));
    EXPECT_TRUE(mixer.isPlaying(3));
    const auto out = mixer.mixFrame();  // samples 1600 .. 2399: the last of it, a full frame
    EXPECT_FLOAT_EQ(out[1599], 0.5f * Mixer::kHeadroom);
    EXPECT_FALSE(mixer.isPlaying(h));
    EXPECT_FALSE(mixer.isPlaying(3));
    EXPECT_FLOAT_EQ(mixer.mixFrame()[0], 0.0f);

    // An ended handle: gain 0, position 0, and setting or stopping it does nothing.
    EXPECT_EQ(mixer.getGain(h).value(), 0.0);
    EXPECT_EQ(mixer.getTrackPosition(h).value(), 0.0);
    mixer.setGain(h, 1);
    mixer.setTrackPosition(h, 0.01);
    mixer.stop(h);
    EXPECT_EQ(mixer.getGain(h).value(), 0.0);
    EXPECT_FALSE(mixer.isPlaying(h));

    // A position set at the end ends the instance at the next mix.
    const Real k = mixer.play(0, 0, false);
    mixer.setTrackPosition(k, 1.0);
    mixer.mixFrame();
    EXPECT_FALSE(mixer.isPlaying(k));
}

TEST_F(MixerTest, ALoopedInstanceWrapsRoundItsSound) {
    const Real h = mixer.play(3, 0, true);
    for (int i = 0; i < 4; ++i) mixer.mixFrame();  // 3200 samples into a 2400-sample sound
    EXPECT_TRUE(mixer.isPlaying(h));
    EXPECT_NEAR(mixer.getTrackPosition(h).value(), 800.0 / 48000, 1e-12);
}

TEST_F(MixerTest, StopNamesOneInstanceOrEverySoundInstance) {
    const Real a = mixer.play(0, 0, false);
    const Real b = mixer.play(0, 0, false);
    const Real c = mixer.play(4, 0, false);
    mixer.stop(a);
    EXPECT_FALSE(mixer.isPlaying(a));
    EXPECT_TRUE(mixer.isPlaying(b));
    mixer.stop(noone);
    mixer.stop(-1);
    EXPECT_EQ(mixer.voiceCount(), 2);
    mixer.play(0, 0, false);
    mixer.stop(0);  // every instance of sound 0
    EXPECT_FALSE(mixer.isPlaying(0));
    EXPECT_TRUE(mixer.isPlaying(c));
    mixer.stopAll();
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_FALSE(mixer.isPlaying(-4));
}

TEST(MixerFrames, EveryFrameGetsItsShareOfSamplesAtAnyRate) {
    Mixer m44(44100);
    EXPECT_EQ(m44.mixFrame(60).size(), 735u * 2);
    // 48000 / 7 frames per second is 6857.14 sample frames: the fraction carries over.
    Mixer m48;
    std::size_t total = 0;
    for (int i = 0; i < 7; ++i) total += m48.mixFrame(7).size() / 2;
    EXPECT_EQ(total, 48000u);
}

// --- sound files ------------------------------------------------------------------------------

std::filesystem::path temp_file(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("quillmoor-audio-" + name);
}

std::vector<unsigned char> wav_bytes(int format, int channels, int rate, int bits, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> b;
    b.reserve(64 + data.size());
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    put(static_cast<std::uint32_t>(36 + data.size() + 12), 4);
    tag("WAVE");
    tag("LIST");  // a chunk the reader must step over
    put(4, 4);
    tag("INFO");
    tag("fmt ");
    put(16, 4);
    put(static_cast<std::uint32_t>(format), 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    tag("data");
    put(static_cast<std::uint32_t>(data.size()), 4);
    for (unsigned char c : data) b.push_back(c);
    return b;
}

TEST(SoundFiles, WavSampleFormatsDecodeToStereoFloat) {
    // 16-bit mono: 0x4000 is half scale, 0xC000 minus half; mono becomes two equal channels.
    SoundBuffer s16 = decode_wav(wav_bytes(1, 1, 48000, 16, {0x00, 0x40, 0x00, 0xC0}), 48000, "a.wav");
    ASSERT_EQ(s16.frames(), 2u);
    EXPECT_FLOAT_EQ(s16.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(s16.samples[1], 0.5f);
    EXPECT_FLOAT_EQ(s16.samples[2], -0.5f);
    // 8-bit stereo is unsigned around 128.
    SoundBuffer s8 = decode_wav(wav_bytes(1, 2, 48000, 8, {192, 64}), 48000, "b.wav");
    ASSERT_EQ(s8.frames(), 1u);
    EXPECT_FLOAT_EQ(s8.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(s8.samples[1], -0.5f);
    // 32-bit float, and a rate of 24000 resampled to twice as many frames.
    const float f[2] = {0.25f, 0.75f};
    std::vector<unsigned char> fb(reinterpret_cast<const unsigned char*>(f), reinterpret_cast<const unsigned char*>(f) + 8);
    SoundBuffer sf = decode_wav(wav_bytes(3, 1, 24000, 32, fb), 48000, "c.wav");
    ASSERT_EQ(sf.frames(), 4u);
    EXPECT_FLOAT_EQ(sf.samples[0], 0.25f);
    EXPECT_FLOAT_EQ(sf.samples[2], 0.5f);  // halfway between the two
    EXPECT_FLOAT_EQ(sf.samples[4], 0.75f);
}

TEST(SoundFiles, AMonoFileStaysOneChannelAndMoreThanTwoKeepTheFirstTwo) {
    const PcmSound mono = decode_wav_pcm(wav_bytes(1, 1, 48000, 16, {0x00, 0x40, 0x00, 0xC0}), 48000, "m.wav");
    EXPECT_EQ(mono.channels, 1);
    EXPECT_EQ(mono.samples, (std::vector<std::int16_t>{0x4000, -0x4000}));
    // Three channels of 16 bits, one frame: 1, 2, 3.
    const PcmSound three = decode_wav_pcm(wav_bytes(1, 3, 48000, 16, {1, 0, 2, 0, 3, 0}), 48000, "t.wav");
    EXPECT_EQ(three.channels, 2);
    EXPECT_EQ(three.samples, (std::vector<std::int16_t>{1, 2}));
    // Wider samples keep their top 16 bits; float beyond full scale is clipped, NaN is silence.
    const PcmSound wide = decode_wav_pcm(wav_bytes(1, 1, 48000, 24, {0xFF, 0x34, 0x12}), 48000, "w.wav");
    EXPECT_EQ(wide.samples, (std::vector<std::int16_t>{0x1234}));
    const float f[3] = {2.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<unsigned char> fb(reinterpret_cast<const unsigned char*>(f), reinterpret_cast<const unsigned char*>(f) + 12);
    const PcmSound clipped = decode_wav_pcm(wav_bytes(3, 1, 48000, 32, fb), 48000, "f.wav");
    EXPECT_EQ(clipped.samples, (std::vector<std::int16_t>{32767, -32768, 0}));
}

// A mono sound in the mixer plays its one channel on both sides.
TEST(MixerChannels, AMonoSoundPlaysOnBothSides) {
    Mixer m;
    m.setSound(1, PcmSound{std::vector<std::int16_t>(4800, 8192), 1});  // 0.25
    m.play(1, 0, false);
    const auto out = m.mixFrame();
    EXPECT_FLOAT_EQ(out[0], 0.125f);  // 0.25 at the headroom's 0.5
    EXPECT_FLOAT_EQ(out[1], 0.125f);
    EXPECT_DOUBLE_EQ(m.soundLength(1).value(), 0.1);
}

// A long WAV file is streamed, a short one kept in memory; both play the same samples as the
// whole file decoded would, across the stream's window, after a jump back and up to the end.
class StreamedSound : public ::testing::Test {
protected:
    // 6 s of 16-bit stereo at 48000 Hz; every sample tells its frame and its side.
    static std::vector<unsigned char> pattern(std::size_t frames) {
        std::vector<unsigned char> data(frames * 4);
        for (std::size_t i = 0; i < frames; ++i)
            for (std::size_t c = 0; c < 2; ++c) {
                const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>((i * 7 + c * 3000) % 20000 - 10000));
                data[4 * i + 2 * c] = static_cast<unsigned char>(v & 0xFF);
                data[4 * i + 2 * c + 1] = static_cast<unsigned char>(v >> 8);
            }
        return data;
    }
    void SetUp() override {
        const std::vector<unsigned char> bytes = wav_bytes(1, 2, 48000, 16, pattern(6 * 48000));
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        data.sounds.resize(3);
        data.sounds[2] = SoundAsset{2, "StageTheme", file};
        whole.setSound(2, decode_sound_pcm(file, 48000));
    }
    testing::TempFolder folder{"quillmoor-stream"};  // each case its own: cases run side by side
    const std::filesystem::path file = folder / "streamed.wav";
    GameData data;
    Mixer whole;
};

TEST_F(StreamedSound, PlaysTheSameSamplesAsTheWholeFileDecoded) {
    Mixer streamed;
    streamed.loadSounds(data);
    EXPECT_DOUBLE_EQ(streamed.soundLength(2).value(), 6.0);
    const Real a = streamed.play(2, 0, false);
    const Real b = whole.play(2, 0, false);
    auto same_frames = [&](int count, const std::string& where) {
        for (int f = 0; f < count; ++f) {
            const auto x = streamed.mixFrame();
            const auto y = whole.mixFrame();
            ASSERT_TRUE(std::equal(x.begin(), x.end(), y.begin(), y.end())) << where << ", frame " << f;
        }
    };
    same_frames(40, "from the start past the first half-second window");
    streamed.setTrackPosition(a, 0.0125);  // the loop's jump back
    whole.setTrackPosition(b, 0.0125);
    same_frames(3, "after the jump back");
    streamed.setTrackPosition(a, 5.99);
    whole.setTrackPosition(b, 5.99);
    same_frames(2, "over the end");
    EXPECT_FALSE(streamed.isPlaying(a));
}

TEST_F(StreamedSound, ATruncatedStreamPlaysSilenceWhereItsDataIsMissing) {
    Mixer streamed;
    streamed.loadSounds(data);
    // The file loses its second half after the start: the missing part plays as silence.
    std::filesystem::resize_file(file, 44 + 12 + 3 * 48000 * 4);
    const Real a = streamed.play(2, 0, false);
    streamed.setTrackPosition(a, 4.0);
    const auto out = streamed.mixFrame();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
    EXPECT_TRUE(streamed.isPlaying(a));
}

TEST(SoundFiles, BadFilesAreRefusedWithTheirName) {
    std::vector<unsigned char> noData = wav_bytes(1, 1, 48000, 16, {});
    noData.resize(noData.size() - 8);  // the data chunk's header cut off
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    } cases[] = {
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "is not a RIFF WAVE file"},
        {"no data chunk", noData, "has no data chunk"},
        {"ADPCM", wav_bytes(2, 1, 48000, 4, {1, 2}), "unsupported sample format"},
        {"no channels", wav_bytes(1, 0, 48000, 16, {1, 2}), "no channels"},
        {"rate of 1 Hz", wav_bytes(1, 1, 1, 16, {1, 2}), "unusable sample rate"},
        {"rate past 2^31 Hz", wav_bytes(1, 1, -1, 16, {1, 2}), "unusable sample rate"},
        // 600001 one-byte frames at 1000 Hz last 600.001 s; at 48000 Hz they would be 28.8 million.
        {"a frame longer than ten minutes", wav_bytes(1, 1, 1000, 8, std::vector<unsigned char>(600001, 128)),
         "longer than the 600 s a sound may last (600001 frames at 1000 Hz)"},
    };
    for (const auto& c : cases) {
        try {
            decode_wav(c.bytes, 48000, "bad.wav");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.wav"), std::string::npos) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // Ten minutes exactly are decoded: 600000 frames at 1000 Hz.
    EXPECT_EQ(decode_wav_pcm(wav_bytes(1, 1, 1000, 8, std::vector<unsigned char>(600000, 128)), 1000, "ten.wav").frames(),
              600'000u);
    // An Ogg page that is no Vorbis stream.
    const auto ogg = temp_file("bad.ogg");
    std::ofstream(ogg, std::ios::binary) << "OggS and nothing more";
    EXPECT_THROW(decode_sound_file(ogg, 48000), std::runtime_error);
    std::filesystem::remove(ogg);
    // A sound file name that names a folder (an empty name in the manifest gives the data folder).
    try {
        decode_sound_file(std::filesystem::temp_directory_path(), 48000);
        ADD_FAILURE() << "a folder: accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is not a file"), std::string::npos) << e.what();
    }
}

TEST(SoundFiles, AMissingSoundFileLeavesASilentSoundAndSaysWhich) {
    GameData data;
    data.sounds.resize(3);
    data.sounds[2] = SoundAsset{2, "StageTheme", temp_file("missing.wav")};
    Mixer m;
    ::testing::internal::CaptureStderr();
    m.loadSounds(data);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("quillmoor-audio-missing.wav"), std::string::npos) << err;
    EXPECT_TRUE(m.soundExists(2));
    EXPECT_EQ(m.soundLength(2).value(), 0.0);
    const Real h = m.play(2, 0, false);
    m.mixFrame();
    EXPECT_FALSE(m.isPlaying(h));
}

TEST(SoundFiles, TheWavWriterWritesWhatItWasGivenAsSixteenBitPcm) {
    const auto file = temp_file("out.wav");
    {
        WavWriter w(file, 48000, 2);
        ASSERT_TRUE(w.ok());
        const float block[4] = {0.5f, -0.5f, 1.5f, -1.0f};
        w.write(block);
        w.write(block);
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), 44u + 16u);
    const SoundBuffer back = decode_wav(bytes, 48000, "out.wav");
    ASSERT_EQ(back.frames(), 4u);
    EXPECT_NEAR(back.samples[0], 0.5f, 1.0f / 32768);
    EXPECT_NEAR(back.samples[1], -0.5f, 1.0f / 32768);
    EXPECT_NEAR(back.samples[2], 1.0f, 1.0f / 32768);  // clipped
    EXPECT_NEAR(back.samples[7], -1.0f, 1.0f / 32768);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace qm
