// The window's keyboard and gamepads: SDL keys to virtual-key codes, held and pressed keys,
// focus loss, and gamepads plugged in and out (SDL's virtual game controllers stand in for pads).
#include <gtest/gtest.h>

#include <vector>

#include "runner/input_devices.h"
#include "runner/sdl_input.h"

namespace qm {
namespace {

// Checks how SDL input becomes the game's key and gamepad state. Two table tests cover the plain
// code mappings, using this helper to build the key part of an event. The fixture's tests then
// send events through an SdlInput into an InputDevices and ask that for held keys, presses and
// stick values. Key and focus events are handed over directly, while virtual pads go through SDL's
// own queue, so each change to a pad has to be pumped before it shows.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Keysym k{};
    k.scancode = scancode;
    k.sym = sym;
    return k;
}

// One key press and the code expected for it: the scancode is the key's position, sym the label
// the layout gives it, and vk is 0 where the game has no code.
struct KeyCase {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    int vk;
};

TEST(SdlKeyMapping, KeysBecomeVirtualKeyCodes) {
    // Both Enter keys share code 13, but the left and right Shift, Ctrl and Alt each have a code
    // of their own.
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, 'a', 65},
        {SDL_SCANCODE_Z, 'z', 90},
        {SDL_SCANCODE_X, 'x', 88},
        {SDL_SCANCODE_C, 'c', 67},
        {SDL_SCANCODE_0, '0', 48},
        {SDL_SCANCODE_1, '1', 49},
        {SDL_SCANCODE_9, '9', 57},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
        {SDL_SCANCODE_UP, SDLK_UP, 38},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, 9},
        {SDL_SCANCODE_F1, SDLK_F1, 112},
        {SDL_SCANCODE_F4, SDLK_F4, 115},
        {SDL_SCANCODE_F10, SDLK_F10, 121},
        {SDL_SCANCODE_F12, SDLK_F12, 123},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 160},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 161},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 162},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 163},
        {SDL_SCANCODE_LALT, SDLK_LALT, 164},
        {SDL_SCANCODE_RALT, SDLK_RALT, 165},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
        {SDL_SCANCODE_END, SDLK_END, 35},
        {SDL_SCANCODE_HOME, SDLK_HOME, 36},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 45},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 101},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107},
        {SDL_SCANCODE_SEMICOLON, ';', 186},
        {SDL_SCANCODE_SLASH, '/', 191},
        // Letters go by the layout's label: Z on a German keyboard sits where US has Y...
        {SDL_SCANCODE_Y, 'z', 90},
        // ... and a French keyboard's M where US has the semicolon, its comma where US has M.
        {SDL_SCANCODE_SEMICOLON, 'm', 77},
        {SDL_SCANCODE_M, ',', 188},
        // A layout without Latin letters or with symbols on the digit row: by position.
        {SDL_SCANCODE_Z, 0x44F, 90},
        {SDL_SCANCODE_1, '&', 49},
        // Keys the game has no code for.
        {SDL_SCANCODE_MUTE, SDLK_MUTE, 0},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sdl_key_to_vk(keysym(c.scancode, c.sym)), c.vk)
            << SDL_GetScancodeName(c.scancode) << " / sym " << c.sym;
    }
}

TEST(SdlKeyMapping, ControllerButtonsBecomeRunnerCodes) {
    // The codes are not SDL's button numbers plus a constant: SDL numbers the shoulders after the
    // sticks, while here they come before Back. The guide button has no code and gives 0.
    const std::pair<int, int> cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 32769},          {SDL_CONTROLLER_BUTTON_B, 32770},
        {SDL_CONTROLLER_BUTTON_X, 32771},          {SDL_CONTROLLER_BUTTON_Y, 32772},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 32773}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 32774},
        {SDL_CONTROLLER_BUTTON_BACK, 32777},       {SDL_CONTROLLER_BUTTON_START, 32778},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 32779},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 32780},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 32781},    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 32782},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 32783},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 32784},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
    };
    for (const auto& [button, code] : cases) EXPECT_EQ(sdl_button_to_gp(button), code) << button;
}

class SdlInputTest : public ::testing::Test {
protected:
    // The fixture's members are built before this runs, so the SdlInput already exists when the
    // controller subsystem starts.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override {
        for (SDL_JoystickID id : attached_) detach(id);
        pump();
        // Pairs with the SDL_InitSubSystem in SetUp; SDL counts these calls, so each start needs
        // its own quit.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Starts a new frame: earlier presses no longer count as new, while held keys stay held.
    void frame() { devices.beginFrame(); }
    // Passes one key event straight to the input without SDL's queue. Set repeat for the key-downs
    // a keyboard sends while a key is kept down.
    void key(bool down, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym = keysym(scancode, sym);
        e.key.repeat = repeat ? 1 : 0;
        input->handle(e, devices);
    }
    void focus(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        input->handle(e, devices);
    }
    // Hands every queued SDL event to the input, as the window backend's poll does.
    void pump() {
        // Makes SDL look at the virtual pads now, so that changes set on them become events for
        // the loop below.
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // One test drops input, and TearDown still pumps after it; the events are then taken
            // off the queue and ignored.
            if (input) input->handle(e, devices);
        }
    }
    // Plugs in a virtual pad and returns its instance id. The device index is only good until the
    // list of devices changes, so it is traded for the id at once. The pump delivers the "added"
    // event, so the input knows the pad by the time this returns.
    SDL_JoystickID attach() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        attached_.push_back(id);
        pump();
        return id;
    }
    // SDL unplugs a virtual pad by device index, and indexes shift as pads come and go, so the
    // current one is looked up from the id.
    void detach(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        std::erase(attached_, id);
        pump();
    }
    // SDL_JoystickFromInstanceID finds only joysticks that are open, so this depends on the input
    // having opened the pad when attach pumped its event. Setting the button only stores its
    // state; the pump turns it into an event.
    void button(SDL_JoystickID id, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), b, down ? 1 : 0);
        pump();
    }
    // Takes the raw stick position, from -32768 to 32767; as with button, the pump is what
    // delivers it.
    void axis(SDL_JoystickID id, SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), a, value);
        pump();
    }

    InputDevices devices;
    // Held by pointer so that a test can drop it and go through the free functions instead.
    std::unique_ptr<SdlInput> input = std::make_unique<SdlInput>();
    std::vector<SDL_JoystickID> attached_;
};

TEST_F(SdlInputTest, AKeyIsPressedInTheFrameItGoesDownAndHeldUntilItGoesUp) {
    frame();
    key(true, SDL_SCANCODE_Z, 'z');
    EXPECT_TRUE(devices.keyboard_check(90));
    EXPECT_TRUE(devices.keyboard_check_pressed(90));
    EXPECT_TRUE(devices.keyboard_check(vk::anykey));
    frame();
    // The keyboard's own repeat sends another key-down in a new frame; it must keep the key held
    // without counting as a fresh press.
    key(true, SDL_SCANCODE_Z, 'z', /*repeat=*/true);
    EXPECT_TRUE(devices.keyboard_check(90));
    EXPECT_FALSE(devices.keyboard_check_pressed(90));
    key(false, SDL_SCANCODE_Z, 'z');
    EXPECT_FALSE(devices.keyboard_check(90));
    // anykey goes out with the last held key.
    EXPECT_FALSE(devices.keyboard_check(vk::anykey));
    // Tapped between two frames: pressed in the next, though no longer held.
    frame();
    key(true, SDL_SCANCODE_X, 'x');
    key(false, SDL_SCANCODE_X, 'x');
    EXPECT_TRUE(devices.keyboard_check_pressed(88));
    EXPECT_FALSE(devices.keyboard_check(88));
}

// Code 16 is held by either Shift, besides their own 160 and 161, and 13 by either Enter. A plain
// on/off flag for each code would go out at the first release, though the other key is still down.
TEST_F(SdlInputTest, ACodeHeldByTwoKeysStaysHeldUntilBothAreUp) {
    frame();
    key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    key(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    key(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
    key(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    EXPECT_TRUE(devices.keyboard_check(16));
    key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    key(false, SDL_SCANCODE_RETURN, SDLK_RETURN);
    // Only the left Shift's own code goes out; the right one still holds 161 and 16, and the
    // keypad's Enter still holds 13.
    EXPECT_FALSE(devices.keyboard_check(160));
    EXPECT_TRUE(devices.keyboard_check(161));
    EXPECT_TRUE(devices.keyboard_check(16));
    EXPECT_TRUE(devices.keyboard_check(13));
    key(false, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    key(false, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    EXPECT_FALSE(devices.keyboard_check(16));
    EXPECT_FALSE(devices.keyboard_check(13));
}

// The same physical key goes down labelled z (90) and comes up labelled y (89). The release has to
// free the code that the press set; if it were mapped afresh from its own label, 90 would stay
// held for good.
TEST_F(SdlInputTest, AKeyLetGoAfterALayoutSwitchIsReleased) {
    key(true, SDL_SCANCODE_Y, 'z');
    key(false, SDL_SCANCODE_Y, 'y');
    EXPECT_FALSE(devices.keyboard_check(90));
    EXPECT_FALSE(devices.keyboard_check(89));
}

TEST_F(SdlInputTest, LosingTheFocusLetsGoOfEveryKeyAndButton) {
    const SDL_JoystickID pad = attach();
    frame();
    key(true, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    button(pad, SDL_CONTROLLER_BUTTON_A, true);
    axis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(devices.keyboard_check(vk::anykey));
    // The shared Shift code has to go out along with the left Shift that held it.
    EXPECT_FALSE(devices.keyboard_check(16));
    EXPECT_FALSE(devices.gamepad_button_check(0, gp::face1));
    EXPECT_EQ(devices.gamepad_axis_value(0, gp::axislh), 0.0);
    // Losing the focus lets go of the pad's buttons and sticks but does not unplug it.
    EXPECT_TRUE(devices.gamepad_is_connected(0));
    // The key-up that follows is harmless, and the key works as before once pressed again.
    key(false, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    frame();
    key(true, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
    EXPECT_TRUE(devices.keyboard_check_pressed(vk::right));
    // Back in focus, the pad's stick and button still held are taken up again.
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    // The virtual pad never let go of A or moved its stick, so no new event reports them. The
    // input must read the pad's present state when the focus returns.
    EXPECT_TRUE(devices.gamepad_button_check(0, gp::face1));
    EXPECT_EQ(devices.gamepad_axis_value(0, gp::axislh), -1.0);
}

// Three pads in a row land in slots 0, 4 and 1. Unplugging the first empties slot 0 without moving
// the others, so a player's pad does not change slot in the middle of a game.
TEST_F(SdlInputTest, PadsTakeSlotZeroThenFourAndKeepTheirSlot) {
    const SDL_JoystickID first = attach();
    EXPECT_TRUE(devices.gamepad_is_connected(0));
    EXPECT_FALSE(devices.gamepad_is_connected(4));
    const SDL_JoystickID second = attach();
    EXPECT_TRUE(devices.gamepad_is_connected(4));
    const SDL_JoystickID third = attach();
    EXPECT_TRUE(devices.gamepad_is_connected(1));

    detach(first);
    EXPECT_FALSE(devices.gamepad_is_connected(0));
    EXPECT_TRUE(devices.gamepad_is_connected(4));
    frame();
    button(second, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_TRUE(devices.gamepad_button_check_pressed(4, gp::start));
    button(third, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_TRUE(devices.gamepad_button_check(1, gp::start));

    // The next pad fills the freed slot 0, ahead of any unused slot. It starts with nothing held,
    // though the pads in slots 4 and 1 both have Start down.
    attach();
    EXPECT_TRUE(devices.gamepad_is_connected(0));
    EXPECT_FALSE(devices.gamepad_button_check(0, gp::start));
}

TEST_F(SdlInputTest, ButtonsAndSticksReadWithTheSlotsDeadZone) {
    // The dead zone is set before the pad is plugged in, as the Input controller's create may do.
    devices.gamepad_set_axis_deadzone(0, 0.3);
    const SDL_JoystickID pad = attach();

    frame();
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // SDL's Y is face4, and face3 must stay up. Y is left held on purpose until the pad is
    // unplugged at the end.
    button(pad, SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_TRUE(devices.gamepad_button_check_pressed(0, gp::padl));
    EXPECT_TRUE(devices.gamepad_button_check(0, gp::face4));
    EXPECT_FALSE(devices.gamepad_button_check(0, gp::face3));
    frame();
    EXPECT_TRUE(devices.gamepad_button_check(0, gp::padl));
    EXPECT_FALSE(devices.gamepad_button_check_pressed(0, gp::padl));
    button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_FALSE(devices.gamepad_button_check(0, gp::padl));

    // One raw stick position and the value the game should read for it, under the dead zone of 0.3
    // set above.
    struct AxisCase {
        SDL_GameControllerAxis axis;
        Sint16 raw;
        int code;
        double value;
    };
    // The raw value is divided by 32767, so -32768 would come to just under -1 and is held at
    // -1.0. Below the dead zone the stick reads 0. Beyond it the value passes unchanged rather
    // than being stretched to start from 0: -9900 reads as about -0.302.
    const AxisCase cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, gp::axislh, -1.0},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, gp::axislh, 1.0},
        {SDL_CONTROLLER_AXIS_LEFTY, -32767, gp::axislv, -1.0},  // up is negative
        {SDL_CONTROLLER_AXIS_LEFTY, 16384, gp::axislv, 16384 / 32767.0},
        {SDL_CONTROLLER_AXIS_LEFTY, 6553, gp::axislv, 0.0},   // 0.2: inside the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, -9000, gp::axislh, 0.0},  // 0.27
        {SDL_CONTROLLER_AXIS_LEFTX, -9900, gp::axislh, -9900 / 32767.0},  // 0.302
    };
    for (const auto& c : cases) {
        axis(pad, c.axis, c.raw);
        EXPECT_DOUBLE_EQ(devices.gamepad_axis_value(0, c.code), c.value) << c.raw;
    }

    // Y is still down and the left stick still stands at -9900, outside the dead zone, so both
    // zeros below come from the unplugging itself.
    detach(pad);
    EXPECT_FALSE(devices.gamepad_button_check(0, gp::face4));
    EXPECT_EQ(devices.gamepad_axis_value(0, gp::axislh), 0.0);
}

TEST_F(SdlInputTest, TheWindowBackendsCallsFeedOneSharedState) {
    input.reset();  // the backend's own state, through the free functions
    sdl_input_open_gamepads();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym = keysym(SDL_SCANCODE_F4, SDLK_F4);
    sdl_input_event(e, devices);
    EXPECT_TRUE(devices.keyboard_check_pressed(115));
    // Only the type changes, so the release names the same F4 key as the press.
    e.type = SDL_KEYUP;
    sdl_input_event(e, devices);
    EXPECT_FALSE(devices.keyboard_check(115));
    // Pairs with sdl_input_open_gamepads above, and comes before TearDown shuts down the
    // controller subsystem.
    sdl_input_close_gamepads();
}

}  // namespace
}  // namespace qm
