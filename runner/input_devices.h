// Keyboard and gamepads as the game reads them: keys by the platform's virtual-key codes,
// gamepads by slot with the runner's button and axis codes.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

// Virtual-key codes the game uses.
namespace vk {
inline constexpr int nokey = 0;
inline constexpr int anykey = 1;
inline constexpr int enter = 13;
inline constexpr int escape = 27;
inline constexpr int space = 32;
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
inline constexpr int f1 = 112;  // F1 .. F12 are 112 .. 123
}  // namespace vk

// Gamepad button and axis codes.
namespace gp {
inline constexpr int face1 = 32769;  // bottom
inline constexpr int face2 = 32770;  // right
inline constexpr int face3 = 32771;  // left
inline constexpr int face4 = 32772;  // top
inline constexpr int shoulderl = 32773;
inline constexpr int shoulderr = 32774;
inline constexpr int shoulderlb = 32775;
inline constexpr int shoulderrb = 32776;
inline constexpr int select = 32777;
inline constexpr int start = 32778;
inline constexpr int stickl = 32779;
inline constexpr int stickr = 32780;
inline constexpr int padu = 32781;
inline constexpr int padd = 32782;
inline constexpr int padl = 32783;
inline constexpr int padr = 32784;
inline constexpr int axislh = 32785;  // left stick horizontal, negative left
inline constexpr int axislv = 32786;  // left stick vertical, negative up
inline constexpr int axisrh = 32787;
inline constexpr int axisrv = 32788;
inline constexpr int kFirstButton = face1;
inline constexpr int kButtonCount = padr - face1 + 1;
inline constexpr int kAxisCount = 4;
inline constexpr int kSlots = 12;
}  // namespace gp

struct GamepadState {
    bool connected = false;
    double deadzone = 0.15;
    std::array<bool, gp::kButtonCount> held{};
    std::array<bool, gp::kButtonCount> pressed{};  // went down since the last frame
    std::array<double, gp::kAxisCount> axes{};     // -1 .. 1, before the dead zone
};

// The devices as they stand for this frame. A backend writes them in Platform::poll after
// beginFrame(); the game reads them through the functions below.
class InputDevices {
public:
    // Starts a new frame: what was pressed last frame is no longer "pressed".
    void beginFrame();

    // Backend side.
    void setKey(int key, bool down);
    void releaseAllKeys();
    GamepadState& pad(int slot);
    // A pad plugged into a slot starts with nothing held; the slot keeps the dead zone the game
    // set, so a pad plugged in after the Input controller's create still reads it.
    void connectPad(int slot);
    void disconnectPad(int slot);
    void setButton(int slot, int button, bool down);
    void setAxis(int slot, int axis, double value);  // -1 .. 1
    // Every pad button and stick let go (the pads stay connected), as when the window loses focus.
    void releaseAllPads();

    // Game side.
    bool keyboard_check(int key) const;
    bool keyboard_check_pressed(int key) const;
    bool gamepad_is_connected(int slot) const;
    void gamepad_set_axis_deadzone(int slot, double deadzone);
    double gamepad_axis_value(int slot, int axis) const;
    bool gamepad_button_check(int slot, int button) const;
    bool gamepad_button_check_pressed(int slot, int button) const;

private:
    std::array<bool, 256> keyHeld_{};
    std::array<bool, 256> keyPressed_{};
    std::array<GamepadState, gp::kSlots> pads_{};
};

}  // namespace qm
