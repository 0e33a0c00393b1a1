/*
 * Routes SDL events through one SdlInput, made on demand, into calls on InputDevices. A key's code
 * is worked out when it goes down and remembered by scancode; a count per code then decides when
 * the devices hear of a press or release. Pads are found by SDL instance id and write to the slot
 * they were given on arrival. Events report only changes, so a pad's full state is read directly
 * when it is added and when the window regains the focus. Losing the focus clears the key records
 * and the devices together.
 */
#include "runner/sdl_input.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qm {

namespace {

// A trigger pulled past this far counts as its shoulder button held.
constexpr double kTriggerThreshold = 0.5;
constexpr double kAxisRange = 32767.0;

// Punctuation keys by the character the layout gives them (US positions on Windows).
int punctuation_to_vk(SDL_Keycode sym) {
    switch (sym) {
        case ';': return 186;
        case '=': return 187;
        case ',': return 188;
        case '-': return 189;
        case '.': return 190;
        case '/': return 191;
        case '`': return 192;
        case '[': return 219;
        case '\\': return 220;
        case ']': return 221;
        case '\'': return 222;
        default: return 0;
    }
}

// Every other key by where it sits.
int scancode_to_vk(SDL_Scancode sc) {
    // The ranges rely on SDL numbering these scancodes in unbroken runs. Digits run 1 to 9 and
    // then 0, on the main row and the keypad alike, while the virtual-key codes put 0 first, so
    // both zeros are handled in the switch.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::f1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 124 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        case SDL_SCANCODE_0: return 48;
        case SDL_SCANCODE_BACKSPACE: return 8;
        case SDL_SCANCODE_TAB: return 9;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER: return vk::enter;
        case SDL_SCANCODE_PAUSE: return 19;
        case SDL_SCANCODE_CAPSLOCK: return 20;
        case SDL_SCANCODE_ESCAPE: return vk::escape;
        case SDL_SCANCODE_SPACE: return vk::space;
        case SDL_SCANCODE_PAGEUP: return 33;
        case SDL_SCANCODE_PAGEDOWN: return 34;
        case SDL_SCANCODE_END: return 35;
        case SDL_SCANCODE_HOME: return 36;
        case SDL_SCANCODE_LEFT: return vk::left;
        case SDL_SCANCODE_UP: return vk::up;
        case SDL_SCANCODE_RIGHT: return vk::right;
        case SDL_SCANCODE_DOWN: return vk::down;
        case SDL_SCANCODE_PRINTSCREEN: return 44;
        case SDL_SCANCODE_INSERT: return 45;
        case SDL_SCANCODE_DELETE: return 46;
        case SDL_SCANCODE_LGUI: return 91;
        case SDL_SCANCODE_RGUI: return 92;
        case SDL_SCANCODE_APPLICATION: return 93;
        case SDL_SCANCODE_KP_0: return 96;
        case SDL_SCANCODE_KP_MULTIPLY: return 106;
        case SDL_SCANCODE_KP_PLUS: return 107;
        case SDL_SCANCODE_KP_MINUS: return 109;
        case SDL_SCANCODE_KP_PERIOD: return 110;
        case SDL_SCANCODE_KP_DIVIDE: return 111;
        case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
        case SDL_SCANCODE_SCROLLLOCK: return 145;
        case SDL_SCANCODE_LSHIFT: return 160;
        case SDL_SCANCODE_RSHIFT: return 161;
        case SDL_SCANCODE_LCTRL: return 162;
        case SDL_SCANCODE_RCTRL: return 163;
        case SDL_SCANCODE_LALT: return 164;
        case SDL_SCANCODE_RALT: return 165;
        // Reached when the layout gives the key a character punctuation_to_vk does not know. On a
        // German layout the key right of L gives ö, so it comes here and becomes 186.
        case SDL_SCANCODE_SEMICOLON: return 186;
        case SDL_SCANCODE_EQUALS: return 187;
        case SDL_SCANCODE_COMMA: return 188;
        case SDL_SCANCODE_MINUS: return 189;
        case SDL_SCANCODE_PERIOD: return 190;
        case SDL_SCANCODE_SLASH: return 191;
        case SDL_SCANCODE_GRAVE: return 192;
        case SDL_SCANCODE_LEFTBRACKET: return 219;
        case SDL_SCANCODE_BACKSLASH: return 220;
        case SDL_SCANCODE_RIGHTBRACKET: return 221;
        case SDL_SCANCODE_APOSTROPHE: return 222;
        case SDL_SCANCODE_NONUSBACKSLASH: return 226;
        default: return 0;
    }
}

// The raw range is lopsided: -32768 / 32767 is slightly below -1, so the result is clamped.
double axis_value(Sint16 raw) { return std::clamp(raw / kAxisRange, -1.0, 1.0); }

// The stick axes the game has codes for; 0 for the triggers.
int sdl_axis_to_gp(int axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return gp::axislh;
        case SDL_CONTROLLER_AXIS_LEFTY: return gp::axislv;
        case SDL_CONTROLLER_AXIS_RIGHTX: return gp::axisrh;
        case SDL_CONTROLLER_AXIS_RIGHTY: return gp::axisrv;
        default: return 0;
    }
}

// The triggers are axes to SDL but buttons to the game; 0 means the axis is not a trigger.
int trigger_to_gp(int axis) {
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) return gp::shoulderlb;
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return gp::shoulderrb;
    return 0;
}

// What the pad holds right now, without making anything "pressed".
void read_pad(SDL_GameController* controller, GamepadState& state) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const int code = sdl_button_to_gp(b);
        // A button without a code must be skipped: 0 - kFirstButton would not be a valid index.
        if (code == 0) continue;
        state.held[static_cast<std::size_t>(code - gp::kFirstButton)] =
            SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)) != 0;
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const Sint16 raw = SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a));
        if (const int code = sdl_axis_to_gp(a)) {
            // Axis codes are turned into indexes by their distance from axislh, as button codes
            // are by their distance from kFirstButton.
            state.axes[static_cast<std::size_t>(code - gp::axislh)] = axis_value(raw);
        } else if (const int trigger = trigger_to_gp(a)) {
            state.held[static_cast<std::size_t>(trigger - gp::kFirstButton)] = axis_value(raw) > kTriggerThreshold;
        }
    }
}

// Holds the one SdlInput the free functions share; null before the first open and after a close.
std::unique_ptr<SdlInput>& window_input() {
    static std::unique_ptr<SdlInput> input;
    return input;
}

}  // namespace

void sdl_input_open_gamepads() {
    if (!window_input()) window_input() = std::make_unique<SdlInput>();
}

// Destroys the object and with it the key records and open controllers. A later event would build
// a new one with nothing held.
void sdl_input_close_gamepads() { window_input().reset(); }

void sdl_input_event(const SDL_Event& e, InputDevices& input) {
    // Makes sure the object exists, so an event may come before any explicit open call.
    sdl_input_open_gamepads();
    window_input()->handle(e, input);
}

// Tries the layout's character first and the position last. On a French layout the key at the US Q
// position gives 'a' and so 65, while the unshifted 1 key gives '&', matches nothing here and
// becomes 49 by its position.
int sdl_key_to_vk(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (sym >= 'a' && sym <= 'z') return 65 + (sym - 'a');
    if (sym >= '0' && sym <= '9') return 48 + (sym - '0');
    if (const int vk = punctuation_to_vk(sym)) return vk;
    return scancode_to_vk(key.scancode);
}

int vk_common_modifier(int vk) {
    switch (vk) {
        case 160: case 161: return 16;
        case 162: case 163: return 17;
        case 164: case 165: return 18;
        default: return 0;
    }
}

int sdl_button_to_gp(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return gp::face1;
        case SDL_CONTROLLER_BUTTON_B: return gp::face2;
        case SDL_CONTROLLER_BUTTON_X: return gp::face3;
        case SDL_CONTROLLER_BUTTON_Y: return gp::face4;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return gp::shoulderl;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return gp::shoulderr;
        case SDL_CONTROLLER_BUTTON_BACK: return gp::select;
        case SDL_CONTROLLER_BUTTON_START: return gp::start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return gp::stickl;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return gp::stickr;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return gp::padu;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return gp::padd;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return gp::padl;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return gp::padr;
        default: return 0;
    }
}

SdlInput::SdlInput() {
    // A failure is reported but not fatal: the keyboard goes on working without pads.
    subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!subsystem_) std::fprintf(stderr, "No gamepads: %s\n", SDL_GetError());
}

SdlInput::~SdlInput() {
    // Controllers are closed while the subsystem is still up. It is quit only if the constructor's
    // own init succeeded, since SDL counts the inits and quits.
    for (const Pad& p : pads_) SDL_GameControllerClose(p.controller);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::handle(const SDL_Event& event, InputDevices& devices) {
    switch (event.type) {
        case SDL_KEYDOWN:
            // Auto-repeat is dropped here, so a key held down is one press.
            if (event.key.repeat == 0) keyDown(event.key.keysym.scancode, sdl_key_to_vk(event.key.keysym), devices);
            break;
        case SDL_KEYUP:
            // Only the scancode is passed on: the code to release is the one stored at key down,
            // not what the layout would give now.
            keyUp(event.key.keysym.scancode, devices);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost(devices);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusGained(devices);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            padAdded(event.cdevice.which, devices);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            padRemoved(event.cdevice.which, devices);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Events from a pad that was given no slot find nothing and are dropped.
            if (const Pad* p = findPad(event.cbutton.which)) {
                devices.setButton(p->slot, sdl_button_to_gp(event.cbutton.button),
                                  event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            padAxis(event.caxis, devices);
            break;
        default:
            break;
    }
}

// Records the code under the scancode, then holds it and any common modifier code. Left shift
// followed by right shift leaves one holder each on 160 and 161 and two on 16, so releasing the
// left one frees 160 while 16 stays down.
void SdlInput::keyDown(SDL_Scancode scancode, int vk, InputDevices& devices) {
    const auto sc = static_cast<std::size_t>(scancode);
    // A nonzero entry means the key is already down; counting it again would leave a holder that
    // the single key up could not remove. Codes must fit in 8 bits, and the highest literal one
    // above is 226.
    if (vk == 0 || sc >= keyCode_.size() || keyCode_[sc] != 0) return;
    keyCode_[sc] = static_cast<std::uint8_t>(vk);
    hold(vk, devices);
    if (const int common = vk_common_modifier(vk)) hold(common, devices);
}

void SdlInput::keyUp(SDL_Scancode scancode, InputDevices& devices) {
    const auto sc = static_cast<std::size_t>(scancode);
    if (sc >= keyCode_.size() || keyCode_[sc] == 0) return;
    const int vk = keyCode_[sc];
    // Cleared before releasing, so a second key up for the same key does nothing.
    keyCode_[sc] = 0;
    release(vk, devices);
    if (const int common = vk_common_modifier(vk)) release(common, devices);
}

void SdlInput::hold(int vk, InputDevices& devices) {
    // Only the step from 0 to 1 reaches the devices: pressing keypad Enter while Enter is down
    // raises the count but is no new press.
    if (holders_[static_cast<std::size_t>(vk)]++ == 0) devices.setKey(vk, true);
}

void SdlInput::release(int vk, InputDevices& devices) {
    auto& n = holders_[static_cast<std::size_t>(vk)];
    // The check for n > 0 keeps the unsigned count from wrapping to 255.
    if (n > 0 && --n == 0) devices.setKey(vk, false);
}

// Keys and buttons let go while another window has the focus never reach us: let everything go
// now, so nothing stays held.
void SdlInput::focusLost(InputDevices& devices) {
    // Both arrays must be cleared together. A count left behind would make the next press look
    // like a second holder and hide it, while a code left behind would make keyDown ignore the
    // key. A key up that arrives later finds 0 and is ignored.
    keyCode_.fill(0);
    holders_.fill(0);
    devices.releaseAllKeys();
    devices.releaseAllPads();
}

// Pads send no events in the background; take up what they hold now.
void SdlInput::focusGained(InputDevices& devices) {
    for (const Pad& p : pads_) read_pad(p.controller, devices.pad(p.slot));
}

void SdlInput::padAdded(int deviceIndex, InputDevices& devices) {
    // An added event carries a device index, which can shift as devices come and go; the other pad
    // events carry the instance id, so that is what gets stored.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means SDL no longer knows the device. The second test keeps a pad announced
    // twice from taking two slots.
    if (id < 0 || findPad(id)) return;
    // Takes the first slot in kSlotOrder that no open pad uses: with 0 and 4 taken, the next pad
    // gets 1.
    const auto free = std::find_if(kSlotOrder.begin(), kSlotOrder.end(), [&](int slot) {
        return std::none_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.slot == slot; });
    });
    // With all 12 slots taken the pad is left unopened, so there is nothing to close.
    if (free == kSlotOrder.end()) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "Gamepad %d cannot be opened: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    pads_.push_back(Pad{controller, id, *free});
    devices.connectPad(*free);
    // Takes up buttons already down at this moment, for which no event will come.
    read_pad(controller, devices.pad(*free));
}

void SdlInput::padRemoved(SDL_JoystickID id, InputDevices& devices) {
    const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    if (it == pads_.end()) return;
    // The slot and controller are read from the entry, so erasing comes last. The other pads keep
    // their slots, because a slot is stored in the Pad and does not depend on its place in the
    // vector.
    devices.disconnectPad(it->slot);
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
}

void SdlInput::padAxis(const SDL_ControllerAxisEvent& event, InputDevices& devices) {
    const Pad* p = findPad(event.which);
    if (!p) return;
    if (const int code = sdl_axis_to_gp(event.axis)) {
        devices.setAxis(p->slot, code, axis_value(event.value));
    } else if (const int trigger = trigger_to_gp(event.axis)) {
        // Turns the trigger's travel into a button state: raw 16384 is just above 0.5 and counts
        // as held, 16383 is just below and does not.
        devices.setButton(p->slot, trigger, axis_value(event.value) > kTriggerThreshold);
    }
}

// The pointer goes into pads_, so it must not be kept across padAdded or padRemoved. Null means
// the pad has no slot here.
const SdlInput::Pad* SdlInput::findPad(SDL_JoystickID id) const {
    const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    return it == pads_.end() ? nullptr : &*it;
}

}  // namespace qm
