// The game's objects by index. Step phases take them in this order: input is read before the
// player moves, and the camera moves after the player and the stage boundaries.
#pragma once

namespace qm::obj {
inline constexpr int Background = 0;
inline constexpr int Framework = 1;
inline constexpr int Input = 2;
inline constexpr int Palette = 3;
inline constexpr int Player = 4;
inline constexpr int Interface = 5;
inline constexpr int Stage = 6;
inline constexpr int Audio = 7;
inline constexpr int Renderer = 8;
inline constexpr int SinkingPlatform = 9;   // im_exhausted_as_it_is
inline constexpr int Boss = 10;             // i_dont_want_to_talk
inline constexpr int BossArenaTrigger = 11; // _123456789_123456789__
inline constexpr int Camera = 12;
inline constexpr int WallBlock = 13;        // yeah_speaking_of_how_far_is_it
inline constexpr int StartupScreen = 14;
inline constexpr int Count = 15;
}  // namespace qm::obj

namespace qm::rooms {
inline constexpr int StartupRoom = 0;
inline constexpr int StartRoom = 2;  // the stage
}  // namespace qm::rooms
