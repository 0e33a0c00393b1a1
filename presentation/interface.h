// The Interface: starts play on its first GUI begin and holds the debug switches.
// Stand-in until the presentation is built: it freezes input at create and starts play on its
// first GUI begin.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Interface : public Instance {
public:
    static constexpr int kObject = obj::Interface;
    Interface() : Instance(kObject) {}
    void create() override;
    void drawGuiBegin() override;

    bool DebugPositions = false, DebugSolids = false, DebugHitboxes = false;
    bool DebugTriggers = false, DebugFPS = false, DebugVariables = false;
    bool ShowGameOver = false;
    bool PlayStarted = false;
};

}  // namespace qm
