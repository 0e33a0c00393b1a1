// The game's sound assets by index in the game data.
#pragma once

namespace qm::sounds {
inline constexpr int StageTheme = 2;      // music, looped by AudioSetup
inline constexpr int HitSound = 8;
inline constexpr int EndingSound = 18;
inline constexpr int JumpSound = 25;
inline constexpr int HitGuardSound = 30;  // never played; player_damage only asks whether it plays
inline constexpr int RollSound = 32;
inline constexpr int SkidSound = 35;
inline constexpr int BossMusic = 36;      // music, looped by AudioSetup
}  // namespace qm::sounds
