// The Audio controller: the game's music in two slots. The primary slot plays the stage and boss
// music and knows loop points; the secondary slot is for a jingle, which silences the primary
// slot while it plays and hands the music back with a fade when it ends. Each slot may carry a
// sub-track started with its music and kept in step with it.
//
// Other objects only post commands into a slot (audio_commands.h); the end step carries them out
// once per frame: loop jumps, end-of-track detection, the gain ramps of mute, unmute and stop,
// and the ducking of the primary slot by the secondary one. Fades move the instance gain; the
// volume setting lives in the asset gain, so neither disturbs the other.
#pragma once

#include <map>
#include <vector>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

enum MusicSlot { SlotPrimary = -1, SlotSecondary = -2 };

// What the end step is doing with a slot; also the slot's fade state.
enum BgmCommand { BgmPlaying = 0, BgmMute = 1, BgmUnmute = 2, BgmStop = 3 };

inline constexpr double FadeStepsPerSecond = 60;  // a fade of t seconds steps the gain by 1 / (t * 60)
inline constexpr double LoopEndMargin = 0.2;      // seconds between the loop end and the sound's end
inline constexpr double JingleRestoreFade = 1;    // seconds for the music to come back after a jingle

// [LoopStart, LoopEnd] in seconds of track position, or empty: no loop.
using LoopPoints = std::vector<Real>;

struct TrackRecord {
    Real TrackCommand = BgmPlaying;
    Real TrackInstance = noone;  // the playing music instance; noone: the slot is empty
    Real TrackFadeTime = 0;      // seconds, of the current command
    LoopPoints TrackLoop;        // primary slot only
    Real TrackSubInstance = noone;
};

class Audio : public Instance {
public:
    static constexpr int kObject = obj::Audio;
    Audio() : Instance(kObject) {}
    void create() override;
    void endStep() override;
    void roomEnd() override;

    TrackRecord PrimaryTrack;
    TrackRecord SecondaryTrack;
    std::map<int, LoopPoints> TrackLoopData;  // music sound -> loop points; a later call replaces
    std::map<int, int> SubTrackData;          // music sound -> sub-track sound; the first call stays

private:
    // The entries of a slot's record that the end step copies at its start. The loop points are
    // not copied: nothing changes them before the loop jump has read them.
    struct SlotCopy {
        Real command, instance, fadeTime, subInstance;
    };
    static SlotCopy copyOf(const TrackRecord& record) {
        return {record.TrackCommand, record.TrackInstance, record.TrackFadeTime, record.TrackSubInstance};
    }
    void carryOut(TrackRecord& record, const SlotCopy& track);
};

// The game's music configuration, run by the Audio create event: both tunes loop from 0 to
// LoopEndMargin before their end.
void AudioSetup();

// Only the Audio controller may register loop points and sub-tracks.
void audio_bgm_setloop(Real sound, Real loopStart, Real loopEnd);
void audio_bgm_add_subtrack(Real sound, Real subtrack);

// -1 and -2: the slot's TrackInstance (a handle while it holds a track, noone when empty).
// Any other value: whether that sound instance, or any instance of that sound, plays.
Real audio_bgm_is_playing(Real slotOrSound);

}  // namespace qm
