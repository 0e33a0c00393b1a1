/*
 * Turns the key, button and stick changes fed in by a backend into per-frame state for the game to
 * query. Held flags last until a release; pressed flags are raised by a change from up to down and
 * cleared by beginFrame(), which therefore has to run before a frame's changes arrive. Codes out
 * of range are ignored by the setters and read as false or 0, but pad(), connectPad() and
 * disconnectPad() throw std::out_of_range for a bad slot.
 */
#include "runner/input_devices.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
bool valid_key(int key) { return key >= 0 && key < 256; }
// Maps the codes to array positions: face1 (32769) gives 0 and padr (32784) gives 15.
int button_slot(int button) { return button - gp::kFirstButton; }
bool valid_button(int button) { return button_slot(button) >= 0 && button_slot(button) < gp::kButtonCount; }
}  // namespace

void InputDevices::beginFrame() {
    keyPressed_.fill(false);
    for (auto& p : pads_) p.pressed.fill(false);
}

void InputDevices::setKey(int key, bool down) {
    // Codes 0 and 1 are the nokey and anykey queries, so they are never stored as keys.
    if (!valid_key(key) || key <= vk::anykey) return;
    // Repeated downs of a held key raise no new press. A key that goes down and up within one
    // frame still reads as pressed in it.
    if (down && !keyHeld_[static_cast<std::size_t>(key)]) keyPressed_[static_cast<std::size_t>(key)] = true;
    keyHeld_[static_cast<std::size_t>(key)] = down;
}

// Pressed flags stay, so a press from earlier in the frame is still seen.
void InputDevices::releaseAllKeys() { keyHeld_.fill(false); }

GamepadState& InputDevices::pad(int slot) { return pads_.at(static_cast<std::size_t>(slot)); }

void InputDevices::connectPad(int slot) {
    GamepadState& p = pad(slot);
    const double deadzone = p.deadzone;
    p = GamepadState{};
    p.deadzone = deadzone;
    p.connected = true;
}

void InputDevices::disconnectPad(int slot) {
    // Reuses the wipe in connectPad(), so the dead zone outlives the unplugging as well.
    connectPad(slot);
    pad(slot).connected = false;
}

void InputDevices::setButton(int slot, int button, bool down) {
    if (slot < 0 || slot >= gp::kSlots || !valid_button(button)) return;
    auto& p = pads_[static_cast<std::size_t>(slot)];
    const auto b = static_cast<std::size_t>(button_slot(button));
    if (down && !p.held[b]) p.pressed[b] = true;
    p.held[b] = down;
}

void InputDevices::setAxis(int slot, int axis, double value) {
    const int a = axis - gp::axislh;
    if (slot < 0 || slot >= gp::kSlots || a < 0 || a >= gp::kAxisCount) return;
    pads_[static_cast<std::size_t>(slot)].axes[static_cast<std::size_t>(a)] = std::clamp(value, -1.0, 1.0);
}

void InputDevices::releaseAllPads() {
    for (auto& p : pads_) {
        p.held.fill(false);
        p.axes.fill(0.0);
    }
}

bool InputDevices::keyboard_check(int key) const {
    if (key == vk::anykey) {
        for (bool held : keyHeld_) if (held) return true;
        return false;
    }
    if (key == vk::nokey) {
        for (bool held : keyHeld_) if (held) return false;
        return true;
    }
    return valid_key(key) && keyHeld_[static_cast<std::size_t>(key)];
}

// There is no branch for nokey: setKey() never sets its entry, so it reads false.
bool InputDevices::keyboard_check_pressed(int key) const {
    if (key == vk::anykey) {
        for (bool p : keyPressed_) if (p) return true;
        return false;
    }
    return valid_key(key) && keyPressed_[static_cast<std::size_t>(key)];
}

bool InputDevices::gamepad_is_connected(int slot) const {
    return slot >= 0 && slot < gp::kSlots && pads_[static_cast<std::size_t>(slot)].connected;
}

void InputDevices::gamepad_set_axis_deadzone(int slot, double deadzone) {
    // Stored even when the slot has no pad, as connectPad() carries the value over.
    if (slot >= 0 && slot < gp::kSlots) pads_[static_cast<std::size_t>(slot)].deadzone = deadzone;
}

double InputDevices::gamepad_axis_value(int slot, int axis) const {
    if (!gamepad_is_connected(slot)) return 0;
    const int a = axis - gp::axislh;
    if (a < 0 || a >= gp::kAxisCount) return 0;
    const auto& p = pads_[static_cast<std::size_t>(slot)];
    const double v = p.axes[static_cast<std::size_t>(a)];
    // Values outside the zone are passed on unscaled: with 0.15, a reading of 0.14 gives 0 and
    // 0.16 gives 0.16.
    return std::fabs(v) < p.deadzone ? 0.0 : v;
}

bool InputDevices::gamepad_button_check(int slot, int button) const {
    // The connection test comes first because it also checks the slot before pads_ is indexed.
    return gamepad_is_connected(slot) && valid_button(button) &&
           pads_[static_cast<std::size_t>(slot)].held[static_cast<std::size_t>(button_slot(button))];
}

bool InputDevices::gamepad_button_check_pressed(int slot, int button) const {
    return gamepad_is_connected(slot) && valid_button(button) &&
           pads_[static_cast<std::size_t>(slot)].pressed[static_cast<std::size_t>(button_slot(button))];
}

}  // namespace qm
