#include "audio/audio.h"

#include "audio/audio_commands.h"
#include "audio/sound_assets.h"
#include "runner/audio_mixer.h"
#include "runner/runner.h"

namespace qm {

namespace {

bool called_by_audio() {
    const Runner* r = Runner::currentOrNull();
    return r && r->self() && r->self()->object_index == obj::Audio;
}

const Real& loop_start(const LoopPoints& loop) { return loop.at(0); }
const Real& loop_end(const LoopPoints& loop) { return loop.at(1); }

}  // namespace

void Audio::create() {
    PrimaryTrack = TrackRecord{BgmPlaying, noone, 0, LoopPoints{}, noone};
    SecondaryTrack = TrackRecord{BgmPlaying, noone, 0, LoopPoints{}, noone};
    TrackLoopData.clear();
    SubTrackData.clear();
    AudioSetup();
}

void AudioSetup() {
    audio_bgm_setloop(sounds::StageTheme, 0, audio_sound_length(sounds::StageTheme) - LoopEndMargin);
    audio_bgm_setloop(sounds::BossMusic, 0, audio_sound_length(sounds::BossMusic) - LoopEndMargin);
}

void audio_bgm_setloop(Real sound, Real loopStart, Real loopEnd) {
    if (!called_by_audio()) {
        show_debug_message("WARNING: audio_bgm_setloop function has been called outside of Audio controller! Skipping...");
        return;
    }
    static_cast<Audio*>(rt().self())->TrackLoopData[to_int(sound)] = LoopPoints{loopStart, loopEnd};
}

void audio_bgm_add_subtrack(Real sound, Real subtrack) {
    if (!called_by_audio()) {
        show_debug_message("WARNING: audio_bgm_add_subtrack function has been called outside of Audio controller! Skipping...");
        return;
    }
    static_cast<Audio*>(rt().self())->SubTrackData.try_emplace(to_int(sound), to_int(subtrack));
}

Real audio_bgm_is_playing(Real slotOrSound) {
    if (slotOrSound == SlotPrimary || slotOrSound == SlotSecondary) {
        const Audio* audio = Runner::currentOrNull() ? find<Audio>() : nullptr;
        if (!audio) return noone;
        return slotOrSound == SlotPrimary ? audio->PrimaryTrack.TrackInstance : audio->SecondaryTrack.TrackInstance;
    }
    return audio_is_playing(slotOrSound) ? 1 : 0;
}

void Audio::endStep() {
    // Primary slot. An empty primary slot ends the step: the secondary slot waits too.
    if (!truthy(PrimaryTrack.TrackInstance)) return;
    const SlotCopy primary = copyOf(PrimaryTrack);
    const LoopPoints& loop = PrimaryTrack.TrackLoop;
    const Real position = audio_sound_get_track_position(primary.instance);

    if (!loop.empty()) {
        // A looped track jumps back carrying the overshoot; it is never tested for its end.
        if (position >= loop_end(loop)) {
            const Real newPosition = loop_start(loop) + (position - loop_end(loop));
            if (truthy(primary.subInstance)) audio_sound_set_track_position(primary.subInstance, newPosition);
            audio_sound_set_track_position(primary.instance, newPosition);
        }
    } else if (!truthy(audio_bgm_is_playing(primary.instance))) {
        if (truthy(primary.subInstance)) audio_stop_sound(primary.subInstance);
        audio_bgm_stop(SlotPrimary, 0);
    }
    carryOut(PrimaryTrack, primary);

    // Secondary slot: a jingle ducks the primary slot while it plays and restores it after.
    if (!truthy(SecondaryTrack.TrackInstance)) return;
    const SlotCopy secondary = copyOf(SecondaryTrack);

    if (secondary.command != BgmMute && secondary.command != BgmStop)
        audio_bgm_mute(SlotPrimary, 0);
    else if (PrimaryTrack.TrackCommand == BgmMute)
        audio_bgm_unmute(SlotPrimary, JingleRestoreFade);

    if (!truthy(audio_bgm_is_playing(secondary.instance))) {
        if (truthy(secondary.subInstance)) audio_stop_sound(secondary.subInstance);
        audio_bgm_stop(SlotSecondary, 0);
    }
    carryOut(SecondaryTrack, secondary);
}

// Carries out the command copied at the start of the step (so a stop posted by this step waits
// a frame) on the slot's record. A stop of the jingle slot also finishes once the jingle ended.
// A fade time of 0 gives an infinite step: the ramp ends in one frame. A time of -0 is a time of
// 0 too; taken as it stands it would divide into minus infinity and send the gain to infinity.
void Audio::carryOut(TrackRecord& record, const SlotCopy& track) {
    const Real fadeTime = track.fadeTime.value() == 0 ? Real(0) : track.fadeTime;
    const Real step = 1 / (fadeTime * FadeStepsPerSecond);
    const Real gain = audio_sound_get_gain(track.instance);
    switch (to_int(track.command)) {
        case BgmUnmute:
            if (gain == 1) {
                if (truthy(track.subInstance)) audio_sound_gain(track.subInstance, 1, 0);
                record.TrackCommand = BgmPlaying;
                record.TrackFadeTime = 0;
            } else {
                audio_sound_gain(track.instance, min(gain + step, 1), 0);
            }
            break;
        case BgmMute: {
            const Real newGain = max(gain - step, 0);
            if (truthy(track.subInstance)) audio_sound_gain(track.subInstance, 0, 0);
            audio_sound_gain(track.instance, newGain, 0);
            break;
        }
        case BgmStop: {
            const bool jingleEnded = &record == &SecondaryTrack && !truthy(audio_bgm_is_playing(track.instance));
            if (jingleEnded || gain == 0) {
                record = TrackRecord{BgmPlaying, noone, 0, LoopPoints{}, noone};
                audio_stop_sound(track.instance);
            } else {
                const Real newGain = max(gain - step, 0);
                if (truthy(track.subInstance)) audio_stop_sound(track.subInstance);
                audio_sound_gain(track.instance, newGain, 0);
            }
            break;
        }
        default:  // BgmPlaying: nothing to do
            break;
    }
}

void Audio::roomEnd() {
    TrackLoopData.clear();
    SubTrackData.clear();
    audio_stop_all();
}

}  // namespace qm
