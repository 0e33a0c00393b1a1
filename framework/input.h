// The Input controller: the keyboard or a gamepad as ten held and ten pressed flags, read once a
// frame before the player moves. It also handles the full-screen key and the developer keys.
#pragma once

#include <string>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

// The values of Input.IgnoreInput.
enum IgnoreInputState { IgnoreNone = 0, IgnoreClear = 1, IgnoreFrozen = 2 };

class Input : public Instance {
public:
    static constexpr int kObject = obj::Input;
    Input() : Instance(kObject) {}
    void create() override;
    void beginStep() override;

    Real IgnoreInput = IgnoreNone;
    std::string Type = "Keyboard";  // "Keyboard" or "Gamepad": the device read this frame

    // Held this frame.
    bool Up = false, Down = false, Left = false, Right = false;
    bool A = false, B = false, C = false, ABC = false;
    bool Start = false, Mode = false;
    // Became held this frame.
    bool UpPress = false, DownPress = false, LeftPress = false, RightPress = false;
    bool APress = false, BPress = false, CPress = false, ABCPress = false;
    bool StartPress = false, ModePress = false;

private:
    void clearFlags();
    void readGamepad();
    void readKeyboard();
    void developerKeys();
    void cancelOpposites();
};

}  // namespace qm
