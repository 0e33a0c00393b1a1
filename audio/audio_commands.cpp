/*
 * Turns sound requests into mixer calls or slot state. Starting a tune acts on the mixer at once
 * and rewrites the slot's record, while stop, mute and unmute leave only a command and fade time
 * there for the controller's end step. Effects bypass the slots.
 */
#include "audio/audio_commands.h"

#include "audio/audio.h"
#include "framework/globals.h"
#include "runner/audio_mixer.h"
#include "runner/runner.h"

namespace qm {

namespace {

// The slot's record in the Audio controller, or none for another slot value (or no controller).
TrackRecord* slot_record(Real slot) {
    Audio* audio = Runner::currentOrNull() ? find<Audio>() : nullptr;
    if (!audio) return nullptr;
    if (slot == SlotPrimary) return &audio->PrimaryTrack;
    if (slot == SlotSecondary) return &audio->SecondaryTrack;
    return nullptr;
}

// A new command replaces one still in progress. With a time of 0.5 the end step moves the gain by
// 1 / (0.5 * 60), about 30 frames for a full fade.
void post(Real slot, BgmCommand command, Real time) {
    if (TrackRecord* track = slot_record(slot)) {
        track->TrackCommand = command;
        track->TrackFadeTime = time;
    }
}

}  // namespace

void audio_bgm_play(Real slot, Real sound) {
    TrackRecord* track = slot_record(slot);
    if (!track) return;
    Audio& audio = the<Audio>();
    audio_stop_sound(track->TrackInstance);
    audio_sound_gain(sound, global.MusicVolume, 0);
    // Drops any pending mute or stop, which would otherwise act on the new tune.
    track->TrackCommand = BgmPlaying;
    track->TrackInstance = audio_play_sound(sound, 0, false);  // never looped here: the loop is the controller's
    if (slot == SlotPrimary) {
        const auto loop = audio.TrackLoopData.find(to_int(sound));
        // Empty points clear the previous tune's loop, so the end step watches for the track's end
        // instead.
        track->TrackLoop = loop != audio.TrackLoopData.end() ? loop->second : LoopPoints{};
    }
    // Must precede the new assignment, or the old sub-track would play on with its handle lost.
    if (truthy(track->TrackSubInstance)) audio_stop_sound(track->TrackSubInstance);
    const auto sub = audio.SubTrackData.find(to_int(sound));
    if (sub != audio.SubTrackData.end()) {
        track->TrackSubInstance = audio_play_sound(sub->second, 0, false);
        audio_sound_gain(sub->second, global.MusicVolume, 0);
    } else {
        track->TrackSubInstance = noone;
    }
}

void audio_bgm_stop(Real slot, Real time) { post(slot, BgmStop, time); }
void audio_bgm_mute(Real slot, Real time) { post(slot, BgmMute, time); }
void audio_bgm_unmute(Real slot, Real time) { post(slot, BgmUnmute, time); }

void audio_sfx_play(Real sound, bool loop) {
    // Without this stop a repeated effect would overlap its earlier instance.
    if (audio_sfx_is_playing(sound)) audio_stop_sound(sound);
    audio_play_sound(sound, 0, loop);
    audio_sound_gain(sound, global.SoundVolume, 0);
}

void audio_sfx_stop(Real sound) {
    if (audio_sfx_is_playing(sound)) audio_stop_sound(sound);
}

bool audio_sfx_is_playing(Real sound) { return audio_is_playing(sound); }

}  // namespace qm
