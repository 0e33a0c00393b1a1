// The Interface: the stage's heads-up object. Its create starts the fade-in and freezes input;
// its first draw GUI begin starts play (the world, the clock, the animations and input together);
// every draw GUI begin clears the overlay and, while a game over is shown, slides the two
// game-over words in from the sides into the world surface, so they fade with the scene.
#pragma once

#include <array>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

// The values of CardValue[1], the title card step: play starts while it is CardPending.
enum TitleCardStep { CardPending = 0, CardShown = 1 };

inline constexpr int GameOverFirstWord = 25;
inline constexpr int GameOverSecondWord = 37;

class Interface : public Instance {
public:
    static constexpr int kObject = obj::Interface;
    Interface() : Instance(kObject) {}
    void create() override;
    void drawGuiBegin() override;

    // Developer toggles for debug overlays; the game draws none of them.
    bool DebugPositions = false, DebugFPS = false, DebugVariables = false;
    bool DebugSolids = false, DebugHitboxes = false, DebugTriggers = false;
    bool ShowGameOver = false;
    // x of the first and the second game-over word, in world surface pixels.
    std::array<Real, 2> GameOverValue{};
    std::array<Real, 2> CardValue{};

private:
    void SlideGameOverWords(int worldSurface);
    void StartPlay();
};

}  // namespace qm
