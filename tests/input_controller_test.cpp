// The Input controller in a running game: device choice, keyboard and gamepad flags, the
// opposite-direction rule, ignoring input, the full-screen key and the developer keys.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/input.h"
#include "presentation/interface.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"
#include "probe_game.h"

namespace qm {
namespace {

// The codes run on without a gap, F5 to F10 being 116 to 121, which lets a later test step through
// them with kKeyF5 + i.
constexpr int kKeyF1 = 112, kKeyF2 = 113, kKeyF3 = 114, kKeyF4 = 115, kKeyF5 = 116, kKeyF6 = 117;
constexpr int kKeyF10 = 121;
constexpr int kKeyZ = 90, kKeyX = 88, kKeyC = 67;

// Logs the game starts and room starts of the test room.
using Probe = testing::Probe<20>;

// The names of the flags that are true, held ones first: "Up Right | UpPress".
std::string flags(const Input& in) {
    // The "|" entry is always on, so it parts the held flags from the pressed ones even when there
    // are none: nothing held gives "|", and a key held since an earlier frame gives "Right |".
    // Expected texts must follow the order of this table.
    const std::pair<const char*, bool> all[] = {
        {"Up", in.Up}, {"Down", in.Down}, {"Left", in.Left}, {"Right", in.Right}, {"A", in.A}, {"B", in.B},
        {"C", in.C}, {"ABC", in.ABC}, {"Start", in.Start}, {"Mode", in.Mode}, {"|", true},
        {"UpPress", in.UpPress}, {"DownPress", in.DownPress}, {"LeftPress", in.LeftPress},
        {"RightPress", in.RightPress}, {"APress", in.APress}, {"BPress", in.BPress}, {"CPress", in.CPress},
        {"ABCPress", in.ABCPress}, {"StartPress", in.StartPress}, {"ModePress", in.ModePress}};
    std::string s;
    for (const auto& [name, on] : all) {
        if (!on) continue;
        if (!s.empty()) s += ' ';
        s += name;
    }
    return s;
}

// One room with the Input controller and a probe, run frame by frame with devices the test sets.
class InputControllerTest : public ::testing::Test, public testing::ProbeWorld {
protected:
    void SetUp() override {
        // The position in the list picks the control: 0 to 3 are up, down, left and right, 4 to 6
        // are A, B and C, 7 is Mode and 8 is Start. Tests that need another key change an entry
        // before they start the game.
        global.KeyboardControl = {38, 40, 37, 39, 90, 88, 67, 32, 13};
        objects.add<Input>("Input");
        objects.add<Interface>("Interface");
        addProbes<Probe::kObject>();
        place(0, obj::Input, 0);
        place(0, Probe::kObject, 0);
        // A change is applied in one frame and then dropped. The devices keep their state, so a
        // key set down here stays down in later frames until a test lets it go.
        headless_set_input(*platform, [this](std::int64_t, InputDevices& d) {
            if (next) next(d);
            next = nullptr;
        });
        make();
    }
    void TearDown() override {
        runner.reset();
        // The globals outlive the fixture, so they go back to their defaults and one test's
        // DevMode or key list can't reach the next.
        global = Globals{};
    }

    // Changes made through this take effect at once, outside a frame. Tests use it to connect a
    // pad before the start, so that the controller's creation already finds it.
    InputDevices& devices() { return runner->input(); }
    void start() { runner->startGame(); }
    // These counts include the first start: after start() both are 1, and a restart adds to them.
    int gameStarts() const { return static_cast<int>(names("gamestart").size()); }
    int roomStarts() const { return static_cast<int>(names("roomstart").size()); }
    // Runs one frame; `change` sets the devices as they stand for it.
    const Input& frame(std::function<void(InputDevices&)> change = nullptr) {
        // Without a change the frame runs with the devices as the last one left them. The result
        // refers to the live controller and is no copy, so a test that keeps it sees the values of
        // later frames.
        next = std::move(change);
        runner->runFrame();
        return the<Input>();
    }
    static std::function<void(InputDevices&)> keys(std::vector<std::pair<int, bool>> list) {
        // The list is captured by value because the function runs later, inside runFrame. Keys
        // that aren't listed keep their state.
        return [list](InputDevices& d) {
            for (const auto& [key, down] : list) d.setKey(key, down);
        };
    }

    std::function<void(InputDevices&)> next;
};

TEST_F(InputControllerTest, CreateChoosesTheDeviceAndSetsTheStickDeadZone) {
    start();
    EXPECT_EQ(the<Input>().Type, "Keyboard");
    EXPECT_EQ(the<Input>().IgnoreInput, IgnoreNone);
    EXPECT_EQ(flags(the<Input>()), "|");

    // A pad in slot 4 alone counts; 0.25 lies inside the 0.3 dead zone, 0.35 outside.
    devices().connectPad(4);
    // The device is chosen at creation, so the controller is destroyed and made anew to have the
    // choice repeated with the pad connected.
    runner->instance_destroy(the<Input>());
    const auto& in = static_cast<Input&>(runner->instance_create_depth(0, 0, 0, obj::Input));
    EXPECT_EQ(in.Type, "Gamepad");
    devices().setAxis(4, gp::axislh, 0.25);
    EXPECT_EQ(devices().gamepad_axis_value(4, gp::axislh), 0.0);
    devices().setAxis(4, gp::axislh, -0.35);
    EXPECT_DOUBLE_EQ(devices().gamepad_axis_value(4, gp::axislh), -0.35);
    // This pad joins after the controller was created, and the dead zone must hold for it too.
    devices().connectPad(0);
    devices().setAxis(0, gp::axislh, 0.25);
    EXPECT_EQ(devices().gamepad_axis_value(0, gp::axislh), 0.0);
}

// `held` is the complete set of keys down in the frame, and `expected` is the text that flags()
// gives for it.
struct KeyboardCase {
    const char* what;
    std::vector<int> held;
    const char* expected;
};

TEST_F(InputControllerTest, KeyboardControlsAndTheOppositeDirectionRule) {
    // Opposite directions cancel on their own axis only: left, right and up together leave Up. The
    // cancelled pair gives neither held nor pressed flags. F4 sets no flag but is still a held
    // key, so the type stays Keyboard.
    const KeyboardCase cases[] = {
        {"nothing held", {}, "|"},
        {"the nine default keys one by one: Up", {38}, "Up | UpPress"},
        {"Down", {40}, "Down | DownPress"},
        {"Left", {37}, "Left | LeftPress"},
        {"Right", {39}, "Right | RightPress"},
        {"Z is A", {kKeyZ}, "A ABC | APress ABCPress"},
        {"X is B", {kKeyX}, "B ABC | BPress ABCPress"},
        {"C is C", {kKeyC}, "C ABC | CPress ABCPress"},
        {"space is Mode (index 7)", {32}, "Mode | ModePress"},
        {"Enter is Start (index 8)", {13}, "Start | StartPress"},
        {"left and right cancel", {37, 39}, "|"},
        {"up and down cancel", {38, 40}, "|"},
        {"left, right and up leave only Up", {37, 39, 38}, "Up | UpPress"},
        {"all four directions leave none", {37, 38, 39, 40}, "|"},
        {"a key that is no control", {kKeyF4}, "|"},
    };
    start();
    for (const auto& c : cases) {
        frame([&](InputDevices& d) {
            // Letting everything go first makes the cases independent. Up is down in "up and down
            // cancel" and again in the case after it, yet being released and set within the same
            // frame gives it a new UpPress.
            d.releaseAllKeys();
            for (int k : c.held) d.setKey(k, true);
        });
        EXPECT_EQ(flags(the<Input>()), c.expected) << c.what;
        EXPECT_EQ(the<Input>().Type, "Keyboard") << c.what;
    }
}

TEST_F(InputControllerTest, KeysComeFromKeyboardControl) {
    // The binding is replaced, not added to: Z, the old key, must give nothing, and it stays down
    // while key 65 is tried.
    global.KeyboardControl[KeyA] = 65;  // the A key
    start();
    EXPECT_EQ(flags(frame(keys({{kKeyZ, true}}))), "|");
    EXPECT_EQ(flags(frame(keys({{65, true}}))), "A ABC | APress ABCPress");
}

TEST_F(InputControllerTest, PressedOnlyInTheFrameTheKeyGoesDown) {
    start();
    EXPECT_EQ(flags(frame(keys({{39, true}}))), "Right | RightPress");
    // The key is still down but no longer new, so only the held flag remains.
    EXPECT_EQ(flags(frame()), "Right |");
    EXPECT_EQ(flags(frame(keys({{39, false}}))), "|");
}

TEST_F(InputControllerTest, GamepadButtonsAndStick) {
    start();
    // Each call describes the whole pad: every button from face1 to padr is let go, then the
    // listed ones are pressed and both stick axes set. The pad is connected by the first case,
    // inside a frame, so the type must change from Keyboard to Gamepad without a new controller.
    const auto pad = [](std::vector<int> buttons, double h = 0, double v = 0) {
        return [=](InputDevices& d) {
            if (!d.gamepad_is_connected(0)) d.connectPad(0);
            for (int b = gp::face1; b <= gp::padr; ++b) d.setButton(0, b, false);
            for (int b : buttons) d.setButton(0, b, true);
            d.setAxis(0, gp::axislh, h);
            d.setAxis(0, gp::axislv, v);
        };
    };
    struct PadCase {
        const char* what;
        std::function<void(InputDevices&)> set;
        const char* expected;
    };
    // The order matters for the stick. Going from -1 straight to 0.5 presses the opposite
    // directions, and repeating 0.5 leaves them held without a press. 0.29 stays under the 0.3
    // dead zone. In the last case the d-pad and the stick oppose each other and cancel, just as
    // two keys do.
    const PadCase cases[] = {
        {"face 1 (bottom) is A", pad({gp::face1}), "A ABC | APress ABCPress"},
        {"face 2 (right) is B", pad({gp::face2}), "B ABC | BPress ABCPress"},
        {"face 3 (left) is nothing", pad({gp::face3}), "|"},
        {"face 4 (top) is C", pad({gp::face4}), "C ABC | CPress ABCPress"},
        {"select is Mode", pad({gp::select}), "Mode | ModePress"},
        {"start is Start", pad({gp::start}), "Start | StartPress"},
        {"d-pad", pad({gp::padd, gp::padr}), "Down Right | DownPress RightPress"},
        {"stick left and up (negative)", pad({}, -1, -1), "Up Left | UpPress LeftPress"},
        {"stick right and down, held on", pad({}, 0.5, 0.5), "Down Right | DownPress RightPress"},
        {"stick held: no more presses", pad({}, 0.5, 0.5), "Down Right |"},
        {"stick inside the dead zone", pad({}, 0.29, -0.29), "|"},
        {"d-pad left and stick right cancel", pad({gp::padl}, 1, 0), "|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(flags(frame(c.set)), c.expected) << c.what;
        EXPECT_EQ(the<Input>().Type, "Gamepad") << c.what;
    }
}

TEST_F(InputControllerTest, StickUpIsPressedInTheFirstFrameOnlyAndNotWhileTheDpadHoldsUp) {
    devices().connectPad(0);
    start();
    EXPECT_EQ(flags(frame([](InputDevices& d) { d.setAxis(0, gp::axislv, -1); })), "Up | UpPress");
    EXPECT_EQ(flags(frame()), "Up |");
    EXPECT_EQ(flags(frame([](InputDevices& d) { d.setAxis(0, gp::axislv, 0); })), "|");

    EXPECT_EQ(flags(frame([](InputDevices& d) { d.setButton(0, gp::padu, true); })), "Up | UpPress");
    // Up was already held through the d-pad in the frame before, so pushing the stick the same way
    // adds no second press.
    EXPECT_EQ(flags(frame([](InputDevices& d) { d.setAxis(0, gp::axislv, -1); })), "Up |");
}

TEST_F(InputControllerTest, SlotZeroIsReadFirstThenSlotFour) {
    devices().connectPad(4);
    start();
    EXPECT_EQ(flags(frame([](InputDevices& d) { d.setButton(4, gp::face1, true); })), "A ABC | APress ABCPress");
    // A pad in slot 0 takes over; slot 4's held button no longer counts.
    EXPECT_EQ(flags(frame([](InputDevices& d) {
                  d.connectPad(0);
                  d.setButton(0, gp::face2, true);
              })),
              "B ABC | BPress ABCPress");
    // With slot 0 gone, slot 4 is read again. Its face button has been down since the first frame,
    // so A returns as held, without a press.
    EXPECT_EQ(flags(frame([](InputDevices& d) { d.disconnectPad(0); })), "A ABC |");
}

TEST_F(InputControllerTest, AnyHeldKeySelectsTheKeyboardAndReleasingItTheGamepadInTheSameStep) {
    devices().connectPad(0);
    start();
    EXPECT_EQ(the<Input>().Type, "Gamepad");
    // The pad holds A and right in the same frame, but one held key is enough to leave the pad
    // unread, so the flags show the Up key alone.
    const auto& in = frame([](InputDevices& d) {
        d.setButton(0, gp::face1, true);
        d.setButton(0, gp::padr, true);
        d.setKey(38, true);
    });
    EXPECT_EQ(in.Type, "Keyboard");
    EXPECT_EQ(flags(in), "Up | UpPress");

    // Every key let go: this very step reads the pad, and every flag comes from it.
    EXPECT_EQ(flags(frame(keys({{38, false}}))), "Right A ABC |");
    EXPECT_EQ(in.Type, "Gamepad");

    // F4 is no control, but held it keeps the keyboard chosen.
    EXPECT_EQ(flags(frame(keys({{kKeyF4, true}}))), "|");
    EXPECT_EQ(in.Type, "Keyboard");
    // Right and A are still down on the pad. They stay hidden for as long as F4 is held, not just
    // in the frame it went down.
    EXPECT_EQ(flags(frame()), "|");
    EXPECT_EQ(in.Type, "Keyboard");
}

TEST_F(InputControllerTest, WithNoPadAndNoKeyTheTypeStaysAndTheFlagsAreFalse) {
    devices().connectPad(0);
    start();
    frame([](InputDevices& d) { d.setButton(0, gp::padl, true); });
    // Left was held on the pad that is pulled out. The flag must drop with it, while the type
    // keeps its last value because there is no device to choose.
    EXPECT_EQ(flags(frame([](InputDevices& d) { d.disconnectPad(0); })), "|");
    EXPECT_EQ(the<Input>().Type, "Gamepad");
}

TEST_F(InputControllerTest, IgnoreInputClearsTheFlagsThenFreezesThem) {
    devices().connectPad(0);
    start();
    // frame() returns a const reference, and the test has to write IgnoreInput on the same live
    // object.
    auto& in = const_cast<Input&>(frame([](InputDevices& d) {
        d.setKey(39, true);
        d.setKey(kKeyZ, true);
    }));
    ASSERT_EQ(flags(in), "Right A ABC | RightPress APress ABCPress");

    // IgnoreClear lasts for one step: the flags are cleared and the value moves on to IgnoreFrozen
    // by itself. From then on input changes nothing, as with the Up key pressed in the next frame,
    // until a test sets IgnoreNone.
    in.IgnoreInput = IgnoreClear;
    EXPECT_EQ(flags(frame()), "|");
    EXPECT_EQ(in.IgnoreInput, IgnoreFrozen);
    EXPECT_EQ(flags(frame(keys({{38, true}}))), "|");
    EXPECT_EQ(in.IgnoreInput, IgnoreFrozen);

    // Unfrozen: keys held all along give no press.
    in.IgnoreInput = IgnoreNone;
    // Up went down while the flags were frozen. It counts as held now, but the moment of its press
    // has passed.
    EXPECT_EQ(flags(frame()), "Up Right A ABC |");
    EXPECT_EQ(in.IgnoreInput, IgnoreNone);

    // A stick held all along does, because the flags were cleared.
    frame(keys({{38, false}, {39, false}, {kKeyZ, false}}));
    frame([](InputDevices& d) { d.setAxis(0, gp::axislh, 1); });
    in.IgnoreInput = IgnoreClear;
    EXPECT_EQ(flags(frame()), "|");
    EXPECT_EQ(flags(frame([](InputDevices& d) { d.setButton(0, gp::face1, true); })), "|");  // frozen
    in.IgnoreInput = IgnoreNone;
    // Right gets a press because the stick's press depends on the flag of the step before, which
    // was cleared. A gets none, because its button went down during the frozen frame.
    EXPECT_EQ(flags(frame()), "Right A ABC | RightPress");
}

TEST_F(InputControllerTest, F4TogglesFullScreenAlsoWhileInputIsIgnored) {
    start();
    // Developer mode is off, so the toggle seen here doesn't depend on it.
    ASSERT_FALSE(global.DevMode);
    auto& in = const_cast<Input&>(frame());
    in.IgnoreInput = IgnoreFrozen;
    frame(keys({{kKeyF4, true}}));
    EXPECT_TRUE(platform->window().fullscreen);
    // The key is still held, and a second toggle in this frame would turn full screen off again.
    frame();
    EXPECT_TRUE(platform->window().fullscreen);
    // F4 has to be let go before it can count as pressed again. The second toggle is then tried
    // under IgnoreClear, after the first under IgnoreFrozen.
    frame(keys({{kKeyF4, false}}));
    in.IgnoreInput = IgnoreClear;
    frame(keys({{kKeyF4, true}}));
    EXPECT_FALSE(platform->window().fullscreen);
}

TEST_F(InputControllerTest, DeveloperKeysNeedDevMode) {
    start();
    global.StarPostData = {1};
    // All four keys go down at once, and none may leave a trace: one game start, one room start,
    // speed 60 and the star post data are what the test began with.
    frame(keys({{kKeyF1, true}, {kKeyF2, true}, {kKeyF3, true}, {vk::escape, true}}));
    EXPECT_EQ(gameStarts(), 1);
    EXPECT_EQ(roomStarts(), 1);
    EXPECT_EQ(runner->game_get_speed(), 60);
    EXPECT_EQ(global.StarPostData.size(), 1u);
}

TEST_F(InputControllerTest, F1AndF2TogetherOnlyRestartTheGame) {
    global.DevMode = true;
    start();
    global.StarPostData = {1};
    global.SpecialRingList = {2};
    // F1 is acted on first and ends the developer keys for this step. The new game start brings
    // one room start with it, so both counts go from 1 to 2; a room restart from F2 as well would
    // have emptied the star post data.
    frame(keys({{kKeyF1, true}, {kKeyF2, true}}));
    EXPECT_EQ(gameStarts(), 2);
    EXPECT_EQ(roomStarts(), 2);
    EXPECT_EQ(global.StarPostData.size(), 1u);  // F2's emptying did not happen

    // A frame with both keys up makes the next F2 a new press. Alone, it restarts the room only:
    // room starts go from 2 to 3 while game starts stay at 2.
    frame(keys({{kKeyF1, false}, {kKeyF2, false}}));
    frame(keys({{kKeyF2, true}}));
    EXPECT_EQ(gameStarts(), 2);
    EXPECT_EQ(roomStarts(), 3);
    EXPECT_TRUE(global.StarPostData.empty());
    EXPECT_EQ(global.SpecialRingList.size(), 1u);  // F2 keeps the special ring list
}

TEST_F(InputControllerTest, F3SwitchesBetweenSixtyAndTwoFramesPerSecond) {
    global.DevMode = true;
    start();
    frame(keys({{kKeyF3, true}}));
    EXPECT_EQ(runner->game_get_speed(), 2);
    frame(keys({{kKeyF3, false}}));
    frame(keys({{kKeyF3, true}}));
    EXPECT_EQ(runner->game_get_speed(), 60);
    // A speed that is neither 60 nor 2 goes to 60: here 30 becomes 60.
    runner->game_set_speed(30);
    frame(keys({{kKeyF3, false}}));
    frame(keys({{kKeyF3, true}}));
    EXPECT_EQ(runner->game_get_speed(), 60);
}

TEST_F(InputControllerTest, EscapeEmptiesTheProgressArraysAndGoesNowhere) {
    global.DevMode = true;
    start();
    // The arrays are filled after the start, so it is the key press that has to empty them. Escape
    // clears all four, the special ring list included, which F2 leaves alone.
    global.StarPostData = {1};
    global.BonusStageData = {2};
    global.SpecialRingData = {3};
    global.SpecialRingList = {4};
    ::testing::internal::CaptureStderr();
    frame(keys({{vk::escape, true}, {kKeyF1, true}}));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("developer menu"), std::string::npos) << err;
    EXPECT_TRUE(global.StarPostData.empty());
    EXPECT_TRUE(global.BonusStageData.empty());
    EXPECT_TRUE(global.SpecialRingData.empty());
    EXPECT_TRUE(global.SpecialRingList.empty());
    EXPECT_EQ(gameStarts(), 1);  // F1 in the same step does nothing
    EXPECT_EQ(roomStarts(), 1);
    EXPECT_EQ(runner->room(), 0);
}

TEST_F(InputControllerTest, F5ToF10ToggleTheFirstPressedInterfaceDebugDisplay) {
    global.DevMode = true;
    start();
    frame(keys({{kKeyF5, true}}));  // no Interface: nothing to toggle, no error
    frame(keys({{kKeyF5, false}}));

    auto& ui = static_cast<Interface&>(runner->instance_create_depth(0, 0, 0, obj::Interface));
    // Both keys are new in this frame, but only the first of the group acts: F5 turns the
    // positions on and F6 is passed over.
    frame(keys({{kKeyF5, true}, {kKeyF6, true}}));
    EXPECT_TRUE(ui.DebugPositions);
    EXPECT_FALSE(ui.DebugSolids);
    frame(keys({{kKeyF5, false}, {kKeyF6, false}}));
    // F3 acts as well: the first-only rule holds within each group.
    frame(keys({{kKeyF5, true}, {kKeyF10, true}, {kKeyF3, true}}));
    // The second F5 turns the positions off again. F10 came later in the group, so the variables
    // stay hidden.
    EXPECT_FALSE(ui.DebugPositions);
    EXPECT_FALSE(ui.DebugVariables);
    EXPECT_EQ(runner->game_get_speed(), 2);
}

TEST_F(InputControllerTest, EachOfF5ToF10HasItsOwnDisplay) {
    global.DevMode = true;
    start();
    auto& ui = static_cast<Interface&>(runner->instance_create_depth(0, 0, 0, obj::Interface));
    // The order must match the keys: entry 0 belongs to F5 and entry 5 to F10.
    bool* const displays[] = {&ui.DebugPositions, &ui.DebugSolids, &ui.DebugHitboxes,
                              &ui.DebugTriggers,  &ui.DebugFPS,    &ui.DebugVariables};
    for (int i = 0; i < 6; ++i) {
        frame(keys({{kKeyF5 + i, true}}));
        // Nothing is switched off between the rounds, so the displays add up. After F7, where i is
        // 2, entries 0 to 2 are on and 3 to 5 are still off, which would reveal a key tied to the
        // wrong display.
        for (int j = 0; j < 6; ++j) EXPECT_EQ(*displays[j], j <= i) << "F" << 5 + i << " display " << j;
        frame(keys({{kKeyF5 + i, false}}));
    }
}

}  // namespace
}  // namespace qm
