// Keyboard and gamepads of an SDL window, turned into the codes the game reads.
//
// Keys become the platform's virtual-key codes (letters 65-90, digits 48-57, arrows 37-40, F1-F12
// 112-123, ...). A letter or digit follows the keyboard layout, as the key's label says; any other
// key, and a letter key whose layout gives no Latin letter, goes by its position on a US keyboard.
// The two shift, control and alt keys hold both their own code (160-165) and the common one
// (16-18), which stays held while either side is down.
//
// Gamepads are SDL game controllers, plugged in and out while the game runs. A pad keeps its slot
// while it is connected. A new pad takes the first free slot of 0, 4, 1, 2, 3, 5, 6 ... 11: the
// game reads slots 0 and 4 (slot 0 first), so the first pad lands in 0 and a second in 4; when the
// pad in slot 0 is unplugged the game falls back to slot 4, and the next pad plugged in takes 0.
//
// When the window loses the focus every key, button and stick is let go.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "runner/input_devices.h"

namespace qm {

// The window backend's calls. Pads already plugged in arrive as device-added events on the first
// poll, later ones when they are plugged in.
void sdl_input_open_gamepads();
void sdl_input_close_gamepads();
// Hands one event to the devices: keys, focus changes and gamepad events; ignores the rest.
void sdl_input_event(const SDL_Event& e, InputDevices& input);

// The virtual-key code of a key; 0 when the game has none for it.
int sdl_key_to_vk(const SDL_Keysym& key);
// The common code a side-specific modifier also holds (left shift 160 -> shift 16); 0 for others.
int vk_common_modifier(int vk);
// The runner's button code of an SDL game controller button; 0 for buttons the game has no code for.
int sdl_button_to_gp(int button);

// The state behind sdl_input_event: which keys are down and which pad sits in which slot.
class SdlInput {
public:
    // Opens the game controller subsystem (counted, so the window backend may have opened it too).
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void handle(const SDL_Event& event, InputDevices& devices);

    // The slot order for new pads.
    static constexpr std::array<int, gp::kSlots> kSlotOrder{0, 4, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};

private:
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
        int slot;
    };
    void keyDown(SDL_Scancode scancode, int vk, InputDevices& devices);
    void keyUp(SDL_Scancode scancode, InputDevices& devices);
    void hold(int vk, InputDevices& devices);
    void release(int vk, InputDevices& devices);
    void focusLost(InputDevices& devices);
    void focusGained(InputDevices& devices);
    void padAdded(int deviceIndex, InputDevices& devices);
    void padRemoved(SDL_JoystickID id, InputDevices& devices);
    void padAxis(const SDL_ControllerAxisEvent& event, InputDevices& devices);
    const Pad* findPad(SDL_JoystickID id) const;

    bool subsystem_ = false;
    // The code each key that is down was given when it went down, so a layout switch in between
    // cannot leave a key held.
    std::array<std::uint8_t, SDL_NUM_SCANCODES> keyCode_{};
    // How many keys that are down hold each code (Enter and keypad Enter are both 13).
    std::array<std::uint8_t, 256> holders_{};
    std::vector<Pad> pads_;
};

}  // namespace qm
