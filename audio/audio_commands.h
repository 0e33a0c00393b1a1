// The game's whole interface to sound. Music goes through the Audio controller's two slots:
// audio_bgm_play starts a tune at once, the others only post a command with a fade time that the
// Audio end step carries out. Effects go straight to the mixer, one playing instance per sound.
// The volume settings (global MusicVolume and SoundVolume) go into the sound's asset gain each
// time it is started.
#pragma once

#include "runner/real.h"

namespace qm {

// slot: SlotPrimary (-1) or SlotSecondary (-2); any other value does nothing. time: seconds, 0
// means within one frame.
void audio_bgm_play(Real slot, Real sound);
void audio_bgm_stop(Real slot, Real time);
void audio_bgm_mute(Real slot, Real time);
void audio_bgm_unmute(Real slot, Real time);

// Starts an effect, restarting it if it already plays.
void audio_sfx_play(Real sound, bool loop);
void audio_sfx_stop(Real sound);
bool audio_sfx_is_playing(Real sound);

}  // namespace qm
