// Actions, binding strings, the per-tick state, typed characters and gamepad slots.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/input.h"
#include "sdl_input_test.h"
#include "virtual_pad.h"

namespace {

// The log lines since the last clear, oldest first. Kept outside the fixture because SDL calls a
// plain function, which has no fixture object to write to.
std::vector<std::string> g_log;

// Keeps the text as its own string, so it outlives the call. Category and priority are dropped, so
// the tests compare wording and order, not the level a line was logged at.
void collect_log(void *, int, SDL_LogPriority, const char *message) { g_log.emplace_back(message); }

// Turns SDL's log into something the tests can compare: while a test runs, messages go to g_log
// instead of SDL's default output.
class Input : public SdlInputTest {
protected:
    void SetUp() override {
        SdlInputTest::SetUp();
        // Cleared and hooked up after the base set-up, so lines logged there do not end up in what
        // a test compares.
        g_log.clear();
        SDL_SetLogOutputFunction(collect_log, nullptr);
    }
    void TearDown() override { SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr); }
};

// Refused items are not reported through the result; a test that cares about them reads g_log
// afterwards.
Binding parse(const char *text) {
    Binding b;
    input_parse_binding(&b, text);
    return b;
}

// Compares the entries in use and ignores what lies in the arrays beyond the counts. Order
// matters: "A, B" and "B, A" are different bindings.
bool same_binding(const Binding &a, const Binding &b) {
    // Equal counts come first, since the loops below index both bindings by a's counts alone.
    if (a.key_count != b.key_count || a.button_count != b.button_count || a.axis_count != b.axis_count)
        return false;
    for (int i = 0; i < a.key_count; i++)
        if (a.keys[i] != b.keys[i]) return false;
    for (int i = 0; i < a.button_count; i++)
        if (a.buttons[i] != b.buttons[i]) return false;
    for (int i = 0; i < a.axis_count; i++)
        if (a.axes[i].axis != b.axes[i].axis || a.axes[i].direction != b.axes[i].direction) return false;
    return true;
}

// Scancode and keycode are given apart because they serve different readers: bindings match the
// scancode, typed characters come from the keycode. No key-up goes with it, so a press made this
// way lasts for one update.
SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode key, bool repeat = false, SDL_Keymod mod = 0) {
    SDL_Event e = {};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = scancode;
    e.key.key = key;
    e.key.repeat = repeat;
    e.key.mod = mod;
    e.key.down = true;
    return e;
}

// The event names no pad (its "which" stays 0), so button tests run without one attached.
SDL_Event button_down(SDL_GamepadButton button) {
    SDL_Event e = {};
    e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    e.gbutton.button = (Uint8)button;
    e.gbutton.down = true;
    return e;
}

// Takes a reference so that a freshly built event can be passed straight in.
void handle(const SDL_Event &e) { input_handle_event(&e); }

}  // namespace

// Runs each text through the parser and compares both what was bound and what was refused. Names
// are matched without regard to case, spaces around an item are dropped and empty items are
// skipped without a log line. A refused item does not stop the ones after it: "Nokey,
// pad:nobutton, ..." logs one line for each of its four items. A tab is not trimmed, so "\tTab" is
// refused with the tab still in the message.
TEST_F(Input, BindingStrings) {
    struct Case {
        const char *text;
        std::vector<int> keys, buttons;
        std::vector<std::pair<int, int>> axes;
        std::vector<std::string> refused;  // the log lines, after "input: "
    };
    const Case cases[] = {
        {"  pad:B ,   Space  ", {SDL_SCANCODE_SPACE}, {SDL_GAMEPAD_BUTTON_EAST}, {}, {}},
        {"pad:+lefty, pad:-lefty, pad:+rightx", {}, {},
         {{SDL_GAMEPAD_AXIS_LEFTY, 1}, {SDL_GAMEPAD_AXIS_LEFTY, -1}}, {"can't bind 'pad:+rightx': the binding is full (2 stick directions)"}},
        {"A, B, C, D, E",
         {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D}, {}, {}, {"can't bind 'E': the binding is full (4 keys)"}},
        {"PAD:start,Pad:dpup", {}, {SDL_GAMEPAD_BUTTON_START, SDL_GAMEPAD_BUTTON_DPAD_UP}, {}, {}},
        {"pad:a, pad:b, pad:x, pad:y, pad:back", {},
         {SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_EAST, SDL_GAMEPAD_BUTTON_WEST,
          SDL_GAMEPAD_BUTTON_NORTH}, {}, {"can't bind 'pad:back': the binding is full (4 pad buttons)"}},
        {"pad:-lefttrigger, F11", {SDL_SCANCODE_F11}, {}, {{SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -1}}, {}},
        {" , ,,  ", {}, {}, {}, {}},
        {"", {}, {}, {}, {}},
        {"Nokey, pad:nobutton, pad:+noaxis, pad:", {}, {}, {},
         {"can't bind 'Nokey'", "can't bind 'pad:nobutton'", "can't bind 'pad:+noaxis'", "can't bind 'pad:'"}},
        {"Return,\tTab", {SDL_SCANCODE_RETURN}, {}, {}, {"can't bind '\tTab'"}},
    };
    for (const Case &c : cases) {
        // Each case compares the whole log, so the lines of the case before must go first.
        g_log.clear();
        Binding b = parse(c.text);
        // ASSERT on the count, since the loop below indexes by the expected size; after a mismatch
        // it would compare entries the parser did not fill.
        ASSERT_EQ(b.key_count, (int)c.keys.size()) << c.text;
        for (size_t i = 0; i < c.keys.size(); i++) EXPECT_EQ(b.keys[i], c.keys[i]) << c.text;
        ASSERT_EQ(b.button_count, (int)c.buttons.size()) << c.text;
        for (size_t i = 0; i < c.buttons.size(); i++) EXPECT_EQ(b.buttons[i], c.buttons[i]) << c.text;
        ASSERT_EQ(b.axis_count, (int)c.axes.size()) << c.text;
        for (size_t i = 0; i < c.axes.size(); i++) {
            EXPECT_EQ(b.axes[i].axis, c.axes[i].first) << c.text;
            EXPECT_EQ(b.axes[i].direction, c.axes[i].second) << c.text;
        }
        std::vector<std::string> want;
        for (const std::string &line : c.refused) want.push_back("input: " + line);
        // The whole list is compared, so an unexpected extra message fails the case just as a
        // lacking one does.
        EXPECT_EQ(g_log, want) << c.text;
    }
}

TEST_F(Input, TooLongBindingTextIsCutAt255Characters) {
    // 247 spaces and the 8 characters of "Left, No" make 255, so the cut falls in the middle of
    // "Nokey".
    std::string text(247, ' ');
    text += "Left, Nokey";  // only "No" is within the first 255 characters
    Binding b = parse(text.c_str());
    ASSERT_EQ(b.key_count, 1);
    EXPECT_EQ(b.keys[0], SDL_SCANCODE_LEFT);
    EXPECT_EQ(g_log, std::vector<std::string>{"input: can't bind 'No'"});
}

TEST_F(Input, DefaultBindingsWriteAndParseBack) {
    input_init_defaults();
    char text[256];
    input_binding_string(ACTION_LEFT, text, sizeof text);
    // Written in a fixed order: keys, then pad buttons, then stick directions.
    EXPECT_STREQ(text, "Left, pad:dpleft, pad:-leftx");
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        input_binding_string(a, text, sizeof text);
        // The written text must match the default character for character, so a new default has to
        // follow the writer's order, spacing and spelling.
        EXPECT_STREQ(text, input_default_binding(a)) << input_action_name(a);
        EXPECT_TRUE(same_binding(parse(text), *input_binding(a))) << text;
    }
    // Empty after parsing all the defaults back: none holds an unknown name or more items than a
    // binding takes.
    EXPECT_TRUE(g_log.empty());

    // A small buffer takes what fits, still ended.
    char small[8];
    // Eight bytes hold the seven characters of "Space, " and the closing zero. The cut goes by
    // characters, not by whole items, so the comma and space stay.
    input_binding_string(ACTION_ACTION, small, sizeof small);
    EXPECT_STREQ(small, "Space, ");
    // One past the last action is not an error; it gives an empty string.
    input_binding_string(INPUT_ACTION_COUNT, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(Input, ActionNamesAndKeyNames) {
    EXPECT_EQ(input_action_index("DEBUG_Warp"), ACTION_DEBUG_WARP);
    EXPECT_EQ(input_action_index("left"), 0);
    // An unknown name gives INPUT_ACTION_COUNT, not -1. Passing that on to input_action_name is
    // harmless and gives an empty string, as the check below shows.
    EXPECT_EQ(input_action_index("nothing"), INPUT_ACTION_COUNT);
    EXPECT_STREQ(input_action_name(ACTION_DEBUG_PREV_LEVEL), "debug_prev_level");
    EXPECT_STREQ(input_action_name(INPUT_ACTION_COUNT), "");
    EXPECT_STREQ(input_action_name(ACTION_QUICK_LOAD), "quick_load");
    EXPECT_STREQ(input_default_binding(ACTION_QUICK_SAVE), "F5");
    EXPECT_STREQ(input_default_binding(ACTION_QUICK_LOAD), "F9");
    EXPECT_TRUE(input_config_key("Input", "QUICK_LOAD", "F10"));  // engine.ini's [input] names them too
    char keys[64];
    input_key_names(ACTION_QUICK_LOAD, keys, sizeof keys);
    EXPECT_STREQ(keys, "F10");
    EXPECT_STREQ(input_action_name(-1), "");

    // Fills in the defaults for actions not bound so far; quick_load already has F10 from the
    // config key above.
    input_init_defaults();
    char text[64];
    input_key_names(ACTION_ACTION, text, sizeof text);
    EXPECT_STREQ(text, "Space, Return");
    input_key_names(ACTION_JUMP, text, sizeof text);
    // "-" stands for no key at all: by default jump is on the pad alone.
    EXPECT_STREQ(text, "-");
}

// True means that the section and key were recognised, not that the value could be bound:
// debug_die with "NoSuchKey" returns true, logs the refusal and is left with an empty binding.
TEST_F(Input, ConfigKeys) {
    EXPECT_FALSE(input_config_key("video", "left", "A"));
    EXPECT_FALSE(input_config_key("input", "nothing", "A"));
    EXPECT_TRUE(input_config_key("INPUT", "Jump", "Space, pad:x"));
    EXPECT_TRUE(input_config_key("input", "debug_die", "NoSuchKey"));
    EXPECT_EQ(g_log, std::vector<std::string>{"input: can't bind 'NoSuchKey'"});
    const Binding *die = input_binding(ACTION_DEBUG_DIE);
    EXPECT_EQ(die->key_count + die->button_count + die->axis_count, 0);

    // Must come after the config keys, because it leaves bound actions alone. debug_die was left
    // empty by the refused name, so it counts as unbound and gets F1 back.
    input_init_defaults();
    char text[64];
    input_binding_string(ACTION_DEBUG_DIE, text, sizeof text);
    EXPECT_STREQ(text, "F1");
    input_binding_string(ACTION_JUMP, text, sizeof text);
    EXPECT_STREQ(text, "Space, pad:x");  // a bound action keeps what the file gave it

    struct Case { const char *key, *value; int threshold, delay; };
    // Both numbers are checked on each row and carry over to the next: the 60 set in the third row
    // is still expected in the last. The threshold is held at 30..95 and the delay at 0..12; text
    // that is no number gives a delay of 0.
    const Case cases[] = {
        {"pad_up_threshold", "10", 30, 3},
        {"pad_up_threshold", "100", 95, 3},
        {"pad_up_threshold", "60", 60, 3},
        {"PAD_UP_DELAY", "-4", 60, 0},
        {"pad_up_delay", "13", 60, 12},
        {"pad_up_delay", "junk", 60, 0},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(input_config_key("input", c.key, c.value));
        EXPECT_EQ(input_pad_up_threshold(), c.threshold) << c.key << "=" << c.value;
        EXPECT_EQ(input_pad_up_delay(), c.delay) << c.key << "=" << c.value;
    }
}

// A press is remembered until the next update, so a tap shorter than a tick is not lost. It then
// runs over three updates: held and pressed in the first, released in the second, nothing in the
// third.
TEST_F(Input, KeyPressedAndReleasedBetweenUpdatesHoldsForOneUpdate) {
    input_init_defaults();
    handle(key_down(SDL_SCANCODE_UP, SDLK_UP));
    input_update();
    EXPECT_TRUE(input_held(ACTION_UP));  // the keyboard's up needs no delay
    EXPECT_TRUE(input_pressed(ACTION_UP));
    EXPECT_TRUE(input_keyboard_held(ACTION_UP));
    EXPECT_FALSE(input_released(ACTION_UP));
    // Nothing new has come in since the last update, so the remembered press ends here without a
    // key-up event.
    input_update();
    EXPECT_FALSE(input_held(ACTION_UP));
    EXPECT_TRUE(input_released(ACTION_UP));
    input_update();
    EXPECT_FALSE(input_released(ACTION_UP));

    // An auto-repeat is no press; a key bound to two actions presses both.
    handle(key_down(SDL_SCANCODE_SPACE, SDLK_SPACE, true));
    input_update();
    EXPECT_FALSE(input_held(ACTION_ACTION));
    // Writes into jump's live binding directly, so that action keeps Space as well. input_set_key
    // would not do here: it takes the key away from the other action.
    input_parse_binding(const_cast<Binding *>(input_binding(ACTION_JUMP)), "Space");
    handle(key_down(SDL_SCANCODE_SPACE, SDLK_SPACE));
    input_update();
    EXPECT_TRUE(input_pressed(ACTION_ACTION));
    EXPECT_TRUE(input_pressed(ACTION_JUMP));
    EXPECT_FALSE(input_held(ACTION_LEFT));
}

TEST_F(Input, PadButtonBetweenUpdatesHoldsForOneUpdate) {
    input_init_defaults();
    handle(button_down(SDL_GAMEPAD_BUTTON_SOUTH));
    handle(button_down(SDL_GAMEPAD_BUTTON_DPAD_UP));
    input_update();
    EXPECT_TRUE(input_pressed(ACTION_JUMP));
    // held and keyboard_held differ here: the press came from the pad, and the second one leaves
    // pads out.
    EXPECT_FALSE(input_keyboard_held(ACTION_JUMP));
    EXPECT_FALSE(input_held(ACTION_UP));  // the pad's up waits for the delay
    input_update();
    EXPECT_FALSE(input_held(ACTION_JUMP));
    EXPECT_TRUE(input_released(ACTION_JUMP));

    // With a delay of 0 the same d-pad press counts in the first update. With the default delay of
    // 3 above, a press lasting one update was too short to give "up".
    input_set_pad_up(75, 0);
    handle(button_down(SDL_GAMEPAD_BUTTON_DPAD_UP));
    input_update();
    EXPECT_TRUE(input_held(ACTION_UP));
    input_update();
    EXPECT_FALSE(input_held(ACTION_UP));
}

TEST_F(Input, InjectedPress) {
    // The defaults are not loaded in this test, so the action has nothing bound that could press
    // it instead.
    input_inject_press(ACTION_MENU);  // no binding needed
    // Indexes outside the actions, on either side, are ignored when injecting and read as not held
    // below.
    input_inject_press(INPUT_ACTION_COUNT);
    input_inject_press(-1);
    input_update();
    EXPECT_TRUE(input_pressed(ACTION_MENU));
    // An injected press counts as coming from the keyboard.
    EXPECT_TRUE(input_keyboard_held(ACTION_MENU));
    // Injected again before the next update, so the action is held in two updates running. That is
    // one long hold, not a second press, and pressed stays false.
    input_inject_press(ACTION_MENU);
    input_update();
    EXPECT_TRUE(input_held(ACTION_MENU));
    EXPECT_FALSE(input_pressed(ACTION_MENU));
    EXPECT_FALSE(input_held(INPUT_ACTION_COUNT));
    EXPECT_FALSE(input_pressed(-1));
}

// Eight key events leave five characters. Letters come out in upper case, Backspace as 8, and
// Shift makes no difference to the 7. Keys with Ctrl or Alt and the space bar give nothing. An
// auto-repeat does count here, unlike for actions, which is why '7' comes twice.
TEST_F(Input, TypedCharacters) {
    handle(key_down(SDL_SCANCODE_A, SDLK_A));
    handle(key_down(SDL_SCANCODE_1, SDLK_1));
    handle(key_down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    handle(key_down(SDL_SCANCODE_A, SDLK_A, false, SDL_KMOD_LCTRL));
    handle(key_down(SDL_SCANCODE_B, SDLK_B, false, SDL_KMOD_RALT));
    handle(key_down(SDL_SCANCODE_SPACE, SDLK_SPACE));
    handle(key_down(SDL_SCANCODE_7, SDLK_7, false, SDL_KMOD_SHIFT));
    handle(key_down(SDL_SCANCODE_7, SDLK_7, true));
    EXPECT_EQ(input_next_char(), 'A');
    EXPECT_EQ(input_next_char(), '1');
    EXPECT_EQ(input_next_char(), 8);
    EXPECT_EQ(input_next_char(), '7');
    EXPECT_EQ(input_next_char(), '7');
    EXPECT_EQ(input_next_char(), 0);

    // Twenty letters, 'a' to 't', on one scancode: the character follows the keycode. The queue
    // keeps the oldest, so 'q' to 't' are lost, not 'a' to 'd'.
    for (int i = 0; i < 20; i++) handle(key_down(SDL_SCANCODE_A, (SDL_Keycode)('a' + i)));
    std::string got;
    while (char c = input_next_char()) got += c;
    EXPECT_EQ(got, "ABCDEFGHIJKLMNOP");  // sixteen kept, the rest lost

    handle(key_down(SDL_SCANCODE_Z, SDLK_Z));
    input_clear_chars();
    EXPECT_EQ(input_next_char(), 0);
}

TEST_F(Input, CaptureModeReadsNothingAndHandsEventsOn) {
    // Static, so that the lambda can use it without a capture; one with a capture would not
    // convert to a plain function pointer. It is set to 0 again below because a static is
    // initialised once, while the test may run repeatedly in one process.
    static int handed = 0;
    handed = 0;
    input_init_defaults();
    input_set_capture_handler([](const SDL_Event *) { handed++; });
    input_set_capture_mode(true);
    handle(key_down(SDL_SCANCODE_LEFT, SDLK_A));
    handle(button_down(SDL_GAMEPAD_BUTTON_SOUTH));
    input_inject_press(ACTION_RIGHT);
    input_update();
    // The key and the button are events and reach the handler. The injected press is not an event,
    // so it is not counted.
    EXPECT_EQ(handed, 2);
    EXPECT_FALSE(input_held(ACTION_LEFT));
    EXPECT_FALSE(input_held(ACTION_RIGHT));
    EXPECT_FALSE(input_held(ACTION_JUMP));
    EXPECT_EQ(input_next_char(), 0);
    input_set_capture_mode(false);
    input_update();
    EXPECT_FALSE(input_held(ACTION_RIGHT));  // presses made during capture are gone
    input_set_capture_handler(nullptr);
}

TEST_F(Input, PadControlsAndNames) {
    input_init_defaults();
    char text[96];
    input_pad_names(ACTION_LEFT, text, sizeof text);
    EXPECT_STREQ(text, "D-Pad Left, L-Stick Left");
    input_pad_names(ACTION_FULLSCREEN, text, sizeof text);
    EXPECT_STREQ(text, "-");

    // The fields are is_axis, code and direction; the direction is 0 for a button.
    const PadControl b = {false, SDL_GAMEPAD_BUTTON_EAST, 0};
    // Replaces jump's pad controls and takes them from whoever had them: B leaves action, which
    // keeps its two keys, and jump loses its default A.
    input_set_pad_controls(ACTION_JUMP, &b, 1);
    input_binding_string(ACTION_ACTION, text, sizeof text);
    EXPECT_STREQ(text, "Space, Return");
    input_binding_string(ACTION_JUMP, text, sizeof text);
    EXPECT_STREQ(text, "pad:b");

    // Controls beyond the limits are dropped; keys stay; the stick is taken from "down".
    const PadControl many[] = {
        {false, SDL_GAMEPAD_BUTTON_SOUTH, 0}, {false, SDL_GAMEPAD_BUTTON_WEST, 0},
        {false, SDL_GAMEPAD_BUTTON_NORTH, 0}, {false, SDL_GAMEPAD_BUTTON_START, 0},
        {false, SDL_GAMEPAD_BUTTON_BACK, 0},  {true, SDL_GAMEPAD_AXIS_LEFTY, 1},
        {true, SDL_GAMEPAD_AXIS_LEFTY, -1},   {true, SDL_GAMEPAD_AXIS_RIGHTX, 1},
    };
    // Eight controls go in and six stay: the first four buttons and the first two stick
    // directions. Back and the right stick are the ones over the limit.
    input_set_pad_controls(ACTION_UP, many, 8);
    // Six is the most a binding can hold, four buttons and two stick directions, so the array
    // needs no more room.
    PadControl got[6];
    // Buttons are listed before stick directions, whatever the order they came in: indexes 0 to 3
    // are buttons, 4 and 5 the stick.
    ASSERT_EQ(input_pad_controls(ACTION_UP, got), 6);
    EXPECT_EQ(got[3].code, SDL_GAMEPAD_BUTTON_START);
    EXPECT_TRUE(got[5].is_axis);
    EXPECT_EQ(got[5].direction, -1);
    input_binding_string(ACTION_DOWN, text, sizeof text);
    EXPECT_STREQ(text, "Down, pad:dpdown");
    input_binding_string(ACTION_UP, text, sizeof text);
    EXPECT_STREQ(text, "Up, pad:a, pad:x, pad:y, pad:start, pad:+lefty, pad:-lefty");
    EXPECT_EQ(input_binding(ACTION_MENU)->button_count, 0);  // "back" was taken, then dropped

    // Reads the built-in controls, which stay the same although "up" has just been given others.
    ASSERT_EQ(input_default_pad_controls(ACTION_UP, got), 2);
    EXPECT_EQ(got[0].code, SDL_GAMEPAD_BUTTON_DPAD_UP);
    EXPECT_EQ(got[1].code, SDL_GAMEPAD_AXIS_LEFTY);

    struct Case { PadControl control; const char *name; };
    // The names do not depend on what is bound. A button without a name of its own here falls back
    // to a lower-case one such as "misc1", and a code outside the known controls gives "?".
    const Case names[] = {
        {{false, 0, 0}, "A"},
        {{false, 8, 0}, "RS Click"},
        {{false, 14, 0}, "D-Pad Right"},
        {{false, SDL_GAMEPAD_BUTTON_MISC1, 0}, "misc1"},
        {{false, 99, 0}, "?"},
        {{true, 2, 1}, "R-Stick Right"},
        {{true, 1, -1}, "L-Stick Up"},
        {{true, 3, 1}, "R-Stick Down"},
        {{true, 4, 1}, "LT"},
        {{true, 5, 1}, "RT"},
        {{true, 6, 1}, "?"},
    };
    for (const Case &c : names) EXPECT_STREQ(input_pad_control_name(c.control), c.name);

    int threshold = 0, delay = 0;
    input_pad_up_defaults(&threshold, &delay);
    EXPECT_EQ(threshold, 75);
    EXPECT_EQ(delay, 3);
    // Held to the same limits as the config keys: 100 becomes 95 and -5 becomes 0.
    input_set_pad_up(100, -5);
    EXPECT_EQ(input_pad_up_threshold(), 95);
    EXPECT_EQ(input_pad_up_delay(), 0);
}

namespace {

// Finds a pad by its joystick ID, not by its name. An empty slot is null and is skipped before SDL
// is asked about it; -1 means the pad is in none of the four slots.
int slot_of(SDL_JoystickID id) {
    for (int s = 0; s < 4; s++)
        if (input_gamepad_slot(s) && SDL_GetGamepadID(input_gamepad_slot(s)) == id) return s;
    return -1;
}

}  // namespace

// Follows several pads through one session, each stage starting from the slots the one before
// left: connecting, replacing a pad, moving its stick, overflowing the slots and closing.
TEST_F(Input, GamepadSlotsAndStickUpDelay) {
    SDL_JoystickID first = virtual_pad_attach("Pad One");
    SDL_JoystickID second = virtual_pad_attach("Pad Two");
    // SDL returns 0 as the ID when attaching fails.
    ASSERT_NE(first, 0u) << SDL_GetError();
    // A pad gets its slot when the events are pumped, not at the moment it is attached, so each
    // attach or detach here is followed by a pump before the slots are read.
    virtual_pad_pump();
    EXPECT_EQ(slot_of(first), 0);
    EXPECT_EQ(slot_of(second), 1);
    EXPECT_TRUE(input_any_gamepad());
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "input: gamepad 'Pad One' connected"), g_log.end());

    SDL_DetachVirtualJoystick(first);
    virtual_pad_pump();
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "input: gamepad 'Pad One' disconnected"), g_log.end());
    SDL_JoystickID third = virtual_pad_attach("Pad Three");
    virtual_pad_pump();
    // The new pad takes the slot that was freed, and the second pad is not moved down to fill the
    // gap.
    EXPECT_EQ(slot_of(third), 0);
    EXPECT_EQ(slot_of(second), 1);

    // The stick pushed up on the second pad: "up" comes on the fourth update with delay 3.
    input_init_defaults();
    // Goes through slot 1 on purpose: a pad outside the first slot must drive the actions too.
    SDL_Joystick *stick = SDL_GetGamepadJoystick(input_gamepad_slot(1));
    ASSERT_TRUE(SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTY, -30000));
    virtual_pad_pump();
    // With a delay of 3, updates 1 to 3 wait, update 4 is the press and update 5 is held without
    // being a new press.
    for (int update = 1; update <= 5; update++) {
        input_update();
        EXPECT_EQ(input_held(ACTION_UP), update >= 4) << update;
        EXPECT_EQ(input_pressed(ACTION_UP), update == 4) << update;
        EXPECT_FALSE(input_keyboard_held(ACTION_UP));
    }
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTY, 0);
    virtual_pad_pump();
    // Letting go has no delay: one update after the stick is back at rest, "up" is released.
    input_update();
    EXPECT_FALSE(input_held(ACTION_UP));
    EXPECT_TRUE(input_released(ACTION_UP));

    // A slight push counts for the other directions, but not past the up threshold.
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTY, -20000);
    // 12001 is the smallest push that counts to the right; 12000 below no longer does.
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTX, 12001);
    virtual_pad_pump();
    // Six updates are more than the delay needs, so if "up" stays off it is the threshold that
    // stops it, not the waiting.
    for (int update = 0; update < 6; update++) input_update();
    EXPECT_FALSE(input_held(ACTION_UP));
    EXPECT_TRUE(input_held(ACTION_RIGHT));
    SDL_SetJoystickVirtualAxis(stick, SDL_GAMEPAD_AXIS_LEFTX, 12000);
    SDL_SetJoystickVirtualButton(stick, SDL_GAMEPAD_BUTTON_SOUTH, true);
    virtual_pad_pump();
    input_update();
    EXPECT_FALSE(input_held(ACTION_RIGHT));
    EXPECT_TRUE(input_held(ACTION_JUMP));

    // A fifth pad finds no slot.
    SDL_JoystickID more[3] = {virtual_pad_attach("Pad 4"), virtual_pad_attach("Pad 5"), 0};
    virtual_pad_pump();
    // Attached after the other two have been pumped, so that slots 2 and 3 are already taken and
    // this is the pad left over.
    more[2] = virtual_pad_attach("Pad 6");
    virtual_pad_pump();
    EXPECT_EQ(slot_of(more[2]), -1);

    // Closes the pads while they are still attached: the slots must empty without a disconnect
    // event.
    input_close_gamepads();
    EXPECT_FALSE(input_any_gamepad());
    // The first pad is not in the list, as it was detached earlier.
    for (SDL_JoystickID id : {second, third, more[0], more[1], more[2]}) SDL_DetachVirtualJoystick(id);
    virtual_pad_pump();
}

// The menus' own keys hold whatever the bindings say; the game's bindings count too, but never
// through a key or button that is another menu control's own.
TEST_F(Input, MenuControlsKeepTheirOwnKeys) {
    struct Case {
        const char *what;
        std::vector<std::pair<int, const char *>> bindings;  // action, binding text
        SDL_Event press;
        std::vector<int> held;  // the menu controls that hold
    };
    // Derives the keycode from the scancode through SDL's current keymap, so the event looks like
    // a real key press and the table needs to name just the scancode.
    const auto key = [](SDL_Scancode s) { return key_down(s, SDL_GetKeyFromScancode(s, SDL_KMOD_NONE, false)); };
    const Case cases[] = {
        {"Return, by default", {}, key(SDL_SCANCODE_RETURN), {INPUT_MENU_CONFIRM}},
        {"Return, action on Space alone", {{ACTION_ACTION, "Space, pad:b"}}, key(SDL_SCANCODE_RETURN), {INPUT_MENU_CONFIRM}},
        {"keypad Enter", {{ACTION_ACTION, "Space"}}, key(SDL_SCANCODE_KP_ENTER), {INPUT_MENU_CONFIRM}},
        {"Space, action elsewhere", {{ACTION_ACTION, "J"}}, key(SDL_SCANCODE_SPACE), {INPUT_MENU_CONFIRM}},
        {"Escape, menu elsewhere", {{ACTION_MENU, "Q"}}, key(SDL_SCANCODE_ESCAPE), {INPUT_MENU_BACK}},
        {"Up, up elsewhere", {{ACTION_UP, "W"}}, key(SDL_SCANCODE_UP), {INPUT_MENU_UP}},
        {"Left", {{ACTION_LEFT, "A"}}, key(SDL_SCANCODE_LEFT), {INPUT_MENU_LEFT}},
        {"Right", {{ACTION_RIGHT, "D"}}, key(SDL_SCANCODE_RIGHT), {INPUT_MENU_RIGHT}},
        {"Down", {{ACTION_DOWN, "S"}}, key(SDL_SCANCODE_DOWN), {INPUT_MENU_DOWN}},
        // The game's own keys count as before.
        {"jump's own key confirms", {{ACTION_JUMP, "K"}}, key(SDL_SCANCODE_K), {INPUT_MENU_CONFIRM}},
        {"up's own key moves", {{ACTION_UP, "W"}}, key(SDL_SCANCODE_W), {INPUT_MENU_UP}},
        {"menu's own key goes back", {{ACTION_MENU, "Q"}}, key(SDL_SCANCODE_Q), {INPUT_MENU_BACK}},
        // A menu control's own key means that control only.
        {"jump on Up moves, never confirms", {{ACTION_JUMP, "Up"}}, key(SDL_SCANCODE_UP), {INPUT_MENU_UP}},
        {"down on Return confirms, never moves", {{ACTION_DOWN, "Return"}}, key(SDL_SCANCODE_RETURN), {INPUT_MENU_CONFIRM}},
        {"action on Escape goes back", {{ACTION_ACTION, "Escape"}}, key(SDL_SCANCODE_ESCAPE), {INPUT_MENU_BACK}},
        // The pad's: A and B confirm, Back goes back, the d-pad moves.
        {"pad A", {{ACTION_JUMP, "pad:x"}}, button_down(SDL_GAMEPAD_BUTTON_SOUTH), {INPUT_MENU_CONFIRM}},
        {"pad B", {{ACTION_ACTION, "pad:y"}}, button_down(SDL_GAMEPAD_BUTTON_EAST), {INPUT_MENU_CONFIRM}},
        {"pad Back", {{ACTION_MENU, "pad:start"}}, button_down(SDL_GAMEPAD_BUTTON_BACK), {INPUT_MENU_BACK}},
        {"d-pad up", {{ACTION_UP, "pad:y"}}, button_down(SDL_GAMEPAD_BUTTON_DPAD_UP), {INPUT_MENU_UP}},
        {"jump on the d-pad's up moves", {{ACTION_JUMP, "pad:dpup"}}, button_down(SDL_GAMEPAD_BUTTON_DPAD_UP), {INPUT_MENU_UP}},
        {"a game button confirms", {{ACTION_ACTION, "pad:x"}}, button_down(SDL_GAMEPAD_BUTTON_WEST), {INPUT_MENU_CONFIRM}},
        {"other keys do nothing", {}, key(SDL_SCANCODE_G), {}},
    };
    for (const Case &c : cases) {
        // Without the reset, bindings from one case would carry over to the next.
        input_reset();
        for (const auto &[action, text] : c.bindings) input_config_key("input", input_action_name(action), text);
        // After the case's own bindings, so that the defaults fill just the actions the case did
        // not name.
        input_init_defaults();
        // One update with nothing pressed, so that the press below is a new one and pressed must
        // come out true.
        input_update();
        handle(c.press);
        input_update();
        // All the controls are checked, not just the expected ones. With jump bound to Up, the key
        // must hold INPUT_MENU_UP and also leave INPUT_MENU_CONFIRM alone. The d-pad's up must
        // hold in this very first update: the delay for the pad's "up" does not apply to the
        // menus.
        for (int m = 0; m < INPUT_MENU_COUNT; m++) {
            const bool expected = std::find(c.held.begin(), c.held.end(), m) != c.held.end();
            EXPECT_EQ(input_menu_held(m), expected) << c.what << ", control " << m;
            EXPECT_EQ(input_menu_pressed(m), expected) << c.what << ", control " << m;
        }
        // A press that was let go before the update counts for that update only.
        input_update();
        for (int m = 0; m < INPUT_MENU_COUNT; m++) EXPECT_FALSE(input_menu_held(m)) << c.what << ", control " << m;
    }

    // A scripted key acts as the key; in capture mode nothing reaches the menus.
    input_reset();
    input_init_defaults();
    // Injects a key, not an action, so it goes through the menus' own keys and the bindings alike:
    // Return confirms and also presses ACTION_ACTION.
    input_inject_key(SDL_SCANCODE_RETURN);
    input_update();
    EXPECT_TRUE(input_menu_pressed(INPUT_MENU_CONFIRM));
    EXPECT_TRUE(input_pressed(ACTION_ACTION));
    input_set_capture_mode(true);
    // Lets the injected Return run out first, so the check below sees just the key pressed during
    // capture.
    input_update();
    handle(key(SDL_SCANCODE_RETURN));
    input_update();
    EXPECT_FALSE(input_menu_held(INPUT_MENU_CONFIRM));
    input_set_capture_mode(false);
    // An injected action still confirms, as scripts and the soak press it.
    input_inject_press(ACTION_JUMP);
    // Jump has no key by default, so this confirm comes from the injected action itself and not
    // from a key the menus know.
    input_update();
    EXPECT_TRUE(input_menu_pressed(INPUT_MENU_CONFIRM));
}
