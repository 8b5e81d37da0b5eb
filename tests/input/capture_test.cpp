// Waiting for one pad control during the controller mapping.
#include "input/capture.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>

#include "sdl_input_test.h"
#include "virtual_pad.h"

namespace {

class Capture : public SdlInputTest {
protected:
    void SetUp() override {
        SdlInputTest::SetUp();
        input_init_defaults();
    }
    void TearDown() override { input_capture_end(); }

    static void send(const SDL_Event &e) { input_handle_event(&e); }
    static void button(SDL_GamepadButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
        e.gbutton.button = (Uint8)b;
        e.gbutton.down = down;
        send(e);
    }
    static void axis(SDL_GamepadAxis a, int value) {
        SDL_Event e{};
        e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
        e.gaxis.axis = (Uint8)a;
        e.gaxis.value = (Sint16)value;
        send(e);
    }
    static void escape(bool repeat) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.scancode = SDL_SCANCODE_ESCAPE;
        e.key.down = true;
        e.key.repeat = repeat;
        send(e);
    }
};

void expect_control(const PadControl &c, bool is_axis, int code, int direction) {
    EXPECT_EQ(c.is_axis, is_axis);
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.direction, direction);
}

}  // namespace

TEST_F(Capture, ButtonsAndSticksAreCapturedOneAtATime) {
    PadControl c{};
    EXPECT_EQ(input_capture_poll(&c), 0);  // nothing before begin either
    input_capture_begin();
    EXPECT_TRUE(input_capture_mode());
    // While capturing, a bound button is no action press.
    button(SDL_GAMEPAD_BUTTON_SOUTH, true);
    button(SDL_GAMEPAD_BUTTON_NORTH, true);  // the first capture is kept until polled
    input_update();
    EXPECT_FALSE(input_held(ACTION_JUMP));
    ASSERT_EQ(input_capture_poll(&c), 1);
    expect_control(c, false, SDL_GAMEPAD_BUTTON_SOUTH, 0);
    EXPECT_EQ(input_capture_poll(&c), 0);
    EXPECT_TRUE(input_capture_mode());

    // A stick must be pushed past 24000 from rest, and be back at rest before it counts again.
    axis(SDL_GAMEPAD_AXIS_LEFTX, -24000);
    EXPECT_EQ(input_capture_poll(&c), 0);
    axis(SDL_GAMEPAD_AXIS_LEFTX, -24001);
    ASSERT_EQ(input_capture_poll(&c), 1);
    expect_control(c, true, SDL_GAMEPAD_AXIS_LEFTX, -1);
    axis(SDL_GAMEPAD_AXIS_LEFTX, 30000);
    EXPECT_EQ(input_capture_poll(&c), 0);
    axis(SDL_GAMEPAD_AXIS_LEFTX, 7999);
    axis(SDL_GAMEPAD_AXIS_LEFTX, 30000);
    ASSERT_EQ(input_capture_poll(&c), 1);
    expect_control(c, true, SDL_GAMEPAD_AXIS_LEFTX, 1);

    input_capture_end();
    EXPECT_FALSE(input_capture_mode());
}

TEST_F(Capture, EscapeAndBack) {
    PadControl c{};
    // Escape cancels at once (a key repeat does not).
    input_capture_begin();
    escape(true);
    EXPECT_EQ(input_capture_poll(&c), 0);
    escape(false);
    EXPECT_EQ(input_capture_poll(&c), -1);
    EXPECT_FALSE(input_capture_mode());

    // A quick press of Back captures Back.
    input_capture_begin();
    button(SDL_GAMEPAD_BUTTON_BACK, true);
    EXPECT_EQ(input_capture_poll(&c), 0);
    button(SDL_GAMEPAD_BUTTON_BACK, false);
    ASSERT_EQ(input_capture_poll(&c), 1);
    expect_control(c, false, SDL_GAMEPAD_BUTTON_BACK, 0);

    // Back held for a second cancels.
    button(SDL_GAMEPAD_BUTTON_BACK, true);
    SDL_Delay(1010);
    EXPECT_EQ(input_capture_poll(&c), -1);
    EXPECT_FALSE(input_capture_mode());
}

TEST_F(Capture, TriggerHeldAtTheStartWaitsForRest) {
    const SDL_JoystickID id = virtual_pad_attach("Capture pad");
    virtual_pad_pump();
    ASSERT_TRUE(input_any_gamepad());
    SDL_Joystick *stick = SDL_GetJoystickFromID(id);
    // SDL reports triggers 0..32767; the virtual axis spans the whole range.
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    virtual_pad_pump();
    ASSERT_GT(SDL_GetGamepadAxis(input_gamepad_slot(0), SDL_GAMEPAD_AXIS_RIGHT_TRIGGER), 24000);

    PadControl c{};
    input_capture_begin();
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 30000);
    virtual_pad_pump();
    EXPECT_EQ(input_capture_poll(&c), 0);
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -32768);
    virtual_pad_pump();
    EXPECT_EQ(input_capture_poll(&c), 0);
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    virtual_pad_pump();
    ASSERT_EQ(input_capture_poll(&c), 1);
    expect_control(c, true, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 1);

    input_capture_end();
    SDL_DetachVirtualJoystick(id);
    virtual_pad_pump();
}

// The pad is pulled out in the middle of a mapping, holding a stick and Back: its slot empties,
// nothing it held is captured afterwards, Escape still cancels, and a pad plugged in again is
// mapped from.
TEST_F(Capture, APadPulledOutWhileMapping) {
    SDL_JoystickID id = virtual_pad_attach("Capture pad");
    virtual_pad_pump();
    ASSERT_TRUE(input_any_gamepad());

    PadControl c{};
    input_capture_begin();
    SDL_Joystick *stick = SDL_GetJoystickFromID(id);
    SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_BACK, true);
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTX, 16000);  // on its way, not pushed yet
    virtual_pad_pump();
    ASSERT_EQ(input_capture_poll(&c), 0);
    SDL_DetachVirtualJoystick(id);
    virtual_pad_pump();
    EXPECT_FALSE(input_any_gamepad());
    EXPECT_EQ(input_gamepad_slot(0), nullptr);
    EXPECT_TRUE(input_capture_mode());
    const int after = input_capture_poll(&c);
    EXPECT_NE(after, 1) << "captured " << (c.is_axis ? "axis " : "button ") << c.code << " " << c.direction;
    input_update();
    EXPECT_FALSE(input_held(ACTION_MENU));

    // Escape cancels as ever; the next mapping takes the pad plugged in again.
    escape(false);
    EXPECT_EQ(input_capture_poll(&c), -1);
    id = virtual_pad_attach("Capture pad");
    virtual_pad_pump();
    ASSERT_NE(input_gamepad_slot(0), nullptr);
    input_capture_begin();
    stick = SDL_GetJoystickFromID(id);
    SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_NORTH, true);
    virtual_pad_pump();
    ASSERT_EQ(input_capture_poll(&c), 1);
    expect_control(c, false, SDL_GAMEPAD_BUTTON_NORTH, 0);
    input_capture_end();
    SDL_DetachVirtualJoystick(id);
    virtual_pad_pump();
}

namespace {
void key_down(SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = code;
    e.key.down = true;
    e.key.repeat = repeat;
    input_handle_event(&e);
}

std::string keys_of(int action) {
    char text[128];
    input_key_names(action, text, sizeof text);
    return text;
}
}  // namespace

// The keyboard mapping waits for one key: no action reads it, auto-repeats are not keys, and
// Escape cancels.
TEST_F(Capture, KeyboardMappingTakesOneKeyAndEscapeCancels) {
    input_key_capture_begin();
    EXPECT_TRUE(input_capture_mode());
    int32_t key = 0;
    EXPECT_EQ(input_key_capture_poll(&key), 0);
    key_down(SDL_SCANCODE_W, true);
    EXPECT_EQ(input_key_capture_poll(&key), 0);
    key_down(SDL_SCANCODE_LEFT);
    input_update();
    EXPECT_FALSE(input_held(ACTION_LEFT));  // the key is the mapping's, not the game's
    ASSERT_EQ(input_key_capture_poll(&key), 1);
    EXPECT_EQ(key, SDL_SCANCODE_LEFT);
    EXPECT_EQ(input_key_capture_poll(&key), 0);  // taken once
    escape(false);
    EXPECT_EQ(input_key_capture_poll(&key), -1);
    EXPECT_FALSE(input_capture_mode());
}

// A key taken from another action swaps: that action gets the old key of the one mapped.
TEST_F(Capture, AKeyTakenFromAnotherActionIsSwapped) {
    struct Case {
        int action;
        SDL_Scancode key;
        const char *mapped, *other_action_keys;
        int other;
    };
    const Case cases[] = {
        {ACTION_LEFT, SDL_SCANCODE_RIGHT, "Right", "Left", ACTION_RIGHT},           // a swap
        {ACTION_ACTION, SDL_SCANCODE_F5, "F5", "Space", ACTION_QUICK_SAVE},         // its first key
        {ACTION_JUMP, SDL_SCANCODE_P, "P", "-", ACTION_PAUSE},                      // jump had no key
        {ACTION_UP, SDL_SCANCODE_W, "W", "Down", ACTION_DOWN},                      // nobody had it
    };
    for (const Case &c : cases) {
        input_reset();
        input_init_defaults();
        input_set_key(c.action, c.key);
        EXPECT_EQ(keys_of(c.action), c.mapped) << c.mapped;
        EXPECT_EQ(keys_of(c.other), c.other_action_keys) << c.mapped;
    }
    // The other action had the old key as well: it keeps it, once.
    input_reset();
    input_init_defaults();
    ASSERT_TRUE(input_config_key("input", "right", "Right, Left"));
    input_set_key(ACTION_LEFT, SDL_SCANCODE_RIGHT);
    EXPECT_EQ(keys_of(ACTION_LEFT), "Right");
    EXPECT_EQ(keys_of(ACTION_RIGHT), "Left");
}
