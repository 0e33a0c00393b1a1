// The game's sound mixer: sound assets decoded at load, playing instances with their own handles,
// asset gain times instance gain, and one frame of samples mixed per game frame.
//
// The game thread advances the mixer once per frame (mixFrame), so a headless run is
// deterministic and a position read in an event is exactly where the mixed output stands. The
// output is stereo float at `rate()`; the device and the --audio-out writer take it from there.
//
// What the mixer applies stays clean whatever the game asks: asset and instance gains are held to
// 0..1 where they are applied (the values set read back as set), a gain change glides over the
// frame instead of stepping, a stopped sound fades out over a few milliseconds, and the sum is
// mixed with headroom and then soft-limited, so it never reaches full scale.
//
// Values the game passes in are tagged by range: a number from kFirstSoundHandle up names a sound
// instance, a small number names a sound asset. Handles are never reused, so a stale handle kept
// by a controller can never name a new instance: once its instance has ended it reads gain 0,
// position 0, not playing, and stopping it or setting it does nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runner/real.h"
#include "runner/sound_decoder.h"

namespace qm {

class GameData;

inline constexpr double kFirstSoundHandle = 200001;

class Mixer {
public:
    static constexpr int kDefaultRate = 48000;
    static constexpr int kChannels = 2;

    explicit Mixer(int rate = kDefaultRate);

    int rate() const { return rate_; }

    // Makes ready every sound the game data names: a long WAV file at the mixer's rate (a tune)
    // is streamed from its file as it plays, only its header read now; any other sound is
    // decoded into memory. A file that cannot be used gets one line on stderr naming it and
    // becomes an empty sound (length 0), so play goes on.
    void loadSounds(const GameData& data);
    // Puts a decoded sound at an asset index (replacing any earlier one); its asset gain is 1.
    void setSound(int index, PcmSound sound);
    void setSound(int index, const SoundBuffer& buffer);
    // Puts a sound played from its file at an asset index.
    void setStreamedSound(int index, const std::filesystem::path& file, const WavLayout& layout);
    bool soundExists(int index) const;

    // Starts a new instance at position 0 and instance gain 1. Returns its handle, or noone when
    // the sound does not exist.
    Real play(Real sound, Real priority, bool loop);
    // A handle: that instance. A sound asset: every instance of it. Anything else: nothing.
    void stop(Real handleOrSound);
    void stopAll();
    bool isPlaying(Real handleOrSound) const;
    // A handle sets or reads the instance gain; a sound asset sets or reads the asset gain.
    void setGain(Real handleOrSound, Real gain);
    Real getGain(Real handleOrSound) const;
    // Seconds in the sound's own timeline; a negative position counts as 0, one at or past the
    // end ends the instance at the next mix.
    Real getTrackPosition(Real handle) const;
    void setTrackPosition(Real handle, Real seconds);
    Real soundLength(Real sound) const;
    // Instances still playing; the short fade-outs of stopped ones are not counted.
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    // The share of full scale each sound gets in the mix, leaving room for music and effects at
    // full volume together; what still goes beyond the knee is bent smoothly below the ceiling.
    static constexpr float kHeadroom = 0.5f;
    static constexpr float kLimiterKnee = 0.8f;
    static constexpr float kLimiterCeiling = 0.98f;
    // A stopped instance fades out over this many seconds instead of cutting off in one sample.
    static constexpr double kStopFadeSeconds = 0.005;
    // A WAV file this long or longer is streamed rather than kept in memory.
    static constexpr double kStreamFromSeconds = 5;

    // Mixes one game frame at `fps` frames per second (48000 Hz at 60: exactly 800 sample
    // frames) and advances every instance by it. Instances that reach their end stop.
    std::span<const float> mixFrame(double fps = 60);

private:
    struct Sound {
        PcmSound pcm;                  // a sound kept in memory
        std::filesystem::path file;    // a streamed one: its file, and where its samples lie
        std::optional<WavLayout> streamed;
        std::size_t frames = 0;
        int channels = 1;
        double gain = 1;
        bool exists = false;
    };
    struct Voice {
        double handle = 0;
        int sound = 0;
        double gain = 1;
        double position = 0;  // seconds
        bool loop = false;
        double mixedGain = -1;     // the gain applied at the end of the last block; -1: not mixed yet
        std::size_t fadeLeft = 0;  // a stopped instance: sample frames left of its fade-out
        std::unique_ptr<SoundStream> stream;  // a streamed sound's reader, its own
    };
    Sound& slot(int index);
    const Sound* sound(Real index) const;
    Voice* voice(Real handle);
    const Voice* voice(Real handle) const;
    double appliedGain(const Voice& v) const;
    void mixVoice(Voice& v, double fromGain, double toGain, std::size_t rampFrames, std::size_t frames);
    void advance(Voice& v, std::size_t frames) const;
    bool ended(const Voice& v) const;
    template <class Matches>
    void stopWhere(Matches matches);
    void retire(Voice& v);

    int rate_;
    std::vector<Sound> sounds_;
    std::vector<Voice> voices_;
    std::vector<Voice> stopping_;  // stopped instances fading out; the game no longer sees them
    double nextHandle_ = kFirstSoundHandle;
    double sampleCarry_ = 0;  // the fraction of a sample frame left over when rate/fps is not whole
    std::vector<float> mix_;
};

// The mixer the game's scripts talk to. The program sets it up at start; without one, a silent
// mixer with no sounds answers (so game code runs in tests that never set one up).
Mixer& mixer();
void set_mixer(Mixer* m);

// --- the game's view of the mixer ----------------------------------------------------------------
inline Real audio_play_sound(Real sound, Real priority, bool loop) { return mixer().play(sound, priority, loop); }
inline void audio_stop_sound(Real handleOrSound) { mixer().stop(handleOrSound); }
inline void audio_stop_all() { mixer().stopAll(); }
inline bool audio_is_playing(Real handleOrSound) { return mixer().isPlaying(handleOrSound); }
// Only an immediate change (time 0) is needed by the game; a ramp over time is the caller's own.
inline void audio_sound_gain(Real handleOrSound, Real gain, Real /*timeMs*/) { mixer().setGain(handleOrSound, gain); }
inline Real audio_sound_get_gain(Real handleOrSound) { return mixer().getGain(handleOrSound); }
inline Real audio_sound_get_track_position(Real handle) { return mixer().getTrackPosition(handle); }
inline void audio_sound_set_track_position(Real handle, Real seconds) { mixer().setTrackPosition(handle, seconds); }
inline Real audio_sound_length(Real sound) { return mixer().soundLength(sound); }

}  // namespace qm
