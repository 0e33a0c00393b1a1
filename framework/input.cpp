#include "framework/input.h"

#include <iterator>

#include "framework/globals.h"
#include "presentation/interface.h"
#include "runner/runner.h"

namespace qm {

namespace {

constexpr double kStickDeadzone = 0.3;
constexpr int kPadFirst = 0;   // the game reads these two slots, the first one first
constexpr int kPadSecond = 4;
constexpr Real kDefaultSpeed = 60;  // frames per second
constexpr Real kSlowSpeed = 2;

constexpr int kKeyFullscreen = vk::f1 + 3;   // F4
constexpr int kKeyDevMenu = vk::escape;
constexpr int kKeyGameRestart = vk::f1;      // F1
constexpr int kKeyRoomRestart = vk::f1 + 1;  // F2
constexpr int kKeySpeed = vk::f1 + 2;        // F3
constexpr int kKeyFirstDebug = vk::f1 + 4;   // F5; F5 .. F10 switch the six debug displays

bool any_gamepad_connected() { return gamepad_is_connected(kPadFirst) || gamepad_is_connected(kPadSecond); }

}  // namespace

void Input::clearFlags() {
    Up = Down = Left = Right = A = B = C = ABC = Start = Mode = false;
    UpPress = DownPress = LeftPress = RightPress = APress = BPress = CPress = ABCPress = StartPress = ModePress = false;
}

void Input::create() {
    IgnoreInput = IgnoreNone;
    clearFlags();
    Type = any_gamepad_connected() ? "Gamepad" : "Keyboard";
    gamepad_set_axis_deadzone(kPadFirst, kStickDeadzone);
    gamepad_set_axis_deadzone(kPadSecond, kStickDeadzone);
}

namespace {

// The nine controls in ControlKey order: the flags they set and their gamepad button.
struct Control {
    ControlKey key;
    bool Input::*held;
    bool Input::*pressed;
    int button;
};
constexpr Control kControls[] = {
    {KeyUp, &Input::Up, &Input::UpPress, gp::padu},
    {KeyDown, &Input::Down, &Input::DownPress, gp::padd},
    {KeyLeft, &Input::Left, &Input::LeftPress, gp::padl},
    {KeyRight, &Input::Right, &Input::RightPress, gp::padr},
    {KeyA, &Input::A, &Input::APress, gp::face1},
    {KeyB, &Input::B, &Input::BPress, gp::face2},
    {KeyC, &Input::C, &Input::CPress, gp::face4},
    {KeyMode, &Input::Mode, &Input::ModePress, gp::select},
    {KeyStart, &Input::Start, &Input::StartPress, gp::start},
};

}  // namespace

void Input::readGamepad() {
    const int pad = gamepad_is_connected(kPadFirst) ? kPadFirst : kPadSecond;
    const Real v = gamepad_axis_value(pad, gp::axislv);
    const Real h = gamepad_axis_value(pad, gp::axislh);
    // The left stick's directions, by ControlKey; the buttons have none.
    const bool stick[std::size(kControls)] = {v < 0, v > 0, h < 0, h > 0};

    // Pressed first: a stick direction counts as pressed when it was not held last frame.
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const Control& c = kControls[i];
        this->*c.pressed = (stick[i] && !(this->*c.held)) || gamepad_button_check_pressed(pad, c.button);
    }
    ABCPress = APress || BPress || CPress;
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const Control& c = kControls[i];
        this->*c.held = stick[i] || gamepad_button_check(pad, c.button);
    }
    ABC = A || B || C;
}

void Input::readKeyboard() {
    const auto& keys = global.KeyboardControl;
    for (const Control& c : kControls) this->*c.pressed = keyboard_check_pressed(keys[c.key]);
    ABCPress = APress || BPress || CPress;
    for (const Control& c : kControls) this->*c.held = keyboard_check(keys[c.key]);
    ABC = A || B || C;
}

void Input::developerKeys() {
    // Only the first of these pressed this step acts.
    if (keyboard_check_pressed(kKeyDevMenu)) {
        global.StarPostData.clear();
        global.BonusStageData.clear();
        global.SpecialRingData.clear();
        global.SpecialRingList.clear();
        // This game has no developer menu room to go to.
        show_debug_message("Input: Escape would open the developer menu, which this game does not have");
    } else if (keyboard_check_pressed(kKeyGameRestart)) {
        game_restart();
    } else if (keyboard_check_pressed(kKeyRoomRestart)) {
        global.StarPostData.clear();
        global.BonusStageData.clear();
        global.SpecialRingData.clear();
        room_restart();
    } else if (keyboard_check_pressed(kKeySpeed)) {
        const Real speed = rt().game_get_speed();
        rt().game_set_speed(speed == kDefaultSpeed ? kSlowSpeed.value() : kDefaultSpeed.value());
    }

    // F5 .. F10 toggle the Interface's debug displays, again only the first pressed.
    if (Interface* ui = find<Interface>()) {
        bool* const toggles[] = {&ui->DebugPositions, &ui->DebugSolids, &ui->DebugHitboxes,
                                 &ui->DebugTriggers,  &ui->DebugFPS,    &ui->DebugVariables};
        int key = kKeyFirstDebug;
        for (bool* toggle : toggles) {
            if (keyboard_check_pressed(key++)) {
                *toggle = !*toggle;
                break;
            }
        }
    }
}

void Input::cancelOpposites() {
    if (Left && Right) Left = LeftPress = Right = RightPress = false;
    if (Up && Down) Up = Down = UpPress = DownPress = false;
}

void Input::beginStep() {
    // Any key held selects the keyboard; otherwise a connected gamepad; otherwise no change.
    if (keyboard_check(vk::anykey)) {
        Type = "Keyboard";
    } else if (any_gamepad_connected()) {
        Type = "Gamepad";
    }

    if (IgnoreInput == IgnoreNone && Type == "Gamepad") readGamepad();
    if (IgnoreInput == IgnoreNone && Type == "Keyboard") readKeyboard();

    // These run whether or not input is ignored.
    if (keyboard_check_pressed(kKeyFullscreen)) window_set_fullscreen(!window_get_fullscreen());
    if (global.DevMode) developerKeys();
    cancelOpposites();

    if (IgnoreInput == IgnoreClear) {
        clearFlags();
        IgnoreInput = IgnoreFrozen;
    }
}

}  // namespace qm
