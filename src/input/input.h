// The actions the game asks about (the seventeen of the DOS game, then quick save and quick
// load), their key and gamepad bindings, the per-tick action state, the typed-character queue
// and the four gamepad slots.
#pragma once
#include <SDL3/SDL.h>
#include <cstddef>
#include <cstdint>

constexpr int INPUT_ACTION_COUNT = 19;

enum InputAction : int {
    ACTION_LEFT = 0,
    ACTION_RIGHT,
    ACTION_UP,
    ACTION_DOWN,
    ACTION_JUMP,
    ACTION_ACTION,
    ACTION_PAUSE,
    ACTION_MENU,
    ACTION_FULLSCREEN,
    ACTION_DEBUG_PREV_LEVEL,
    ACTION_DEBUG_NEXT_LEVEL,
    ACTION_DEBUG_NEXT_SONG,
    ACTION_DEBUG_SFX,
    ACTION_DEBUG_FADE,
    ACTION_DEBUG_OVERLAY,
    ACTION_DEBUG_DIE,
    ACTION_DEBUG_WARP,
    ACTION_QUICK_SAVE,
    ACTION_QUICK_LOAD,
};

// One action's binding: up to four keys, four gamepad buttons and two stick directions.
struct BindingAxis {
    int32_t axis;       // SDL_GamepadAxis
    int32_t direction;  // +1 or -1
};

struct Binding {
    int32_t keys[4];  // SDL scancodes
    int32_t key_count;
    int32_t buttons[4];  // SDL_GamepadButton values
    int32_t button_count;
    BindingAxis axes[2];
    int32_t axis_count;
};

// A gamepad button, or a stick or trigger pushed one way.
struct PadControl {
    bool is_axis;
    int32_t code;       // SDL_GamepadButton or SDL_GamepadAxis
    int32_t direction;  // +1 or -1 for an axis, 0 for a button
};

// --- Bindings ---

// Replaces the whole binding with what the text gives ("Left, pad:dpleft, pad:-leftx").
// Items that cannot be bound are logged and skipped.
void input_parse_binding(Binding *binding, const char *text);
// Gives every action that has no key, button or axis its default binding.
void input_init_defaults();
// The [input] reader for the settings file; returns whether it took the key.
bool input_config_key(const char *section, const char *key, const char *value);
// The action's binding (read-only), or nullptr past the last action.
const Binding *input_binding(int action);
// Writes the binding as a binding string; parsing the result gives the same binding.
void input_binding_string(int action, char *out, size_t capacity);
// The keys' names joined by ", ", or "-" when the action has no key.
void input_key_names(int action, char *out, size_t capacity);
// The default binding string of an action, or "" past the last action.
const char *input_default_binding(int action);

// The index of the action with this name (any case), or INPUT_ACTION_COUNT when none has it.
int input_action_index(const char *name);
// The action's name, or "" past the last action.
const char *input_action_name(int action);

// --- Per-tick state ---

// Every polled event, before anything else looks at it.
void input_handle_event(const SDL_Event *e);
// Once per logic tick, before the session tick.
void input_update();
// Makes the action read as a key press at the next update; ignored past the last action.
void input_inject_press(int action);
bool input_held(int action);
bool input_pressed(int action);
bool input_released(int action);
// The keyboard part of this tick's state, without the gamepad.
bool input_keyboard_held(int action);

// --- Menu controls ---

// What the menus, the password screen, the options screen and the pause menu read. Each has keys
// of its own that no binding takes away: the arrows and the d-pad move, Return, keypad Enter,
// Space and the pad's A and B confirm, Escape and the pad's Back go back. The game's own actions
// count too (up, down, left, right; action and jump confirm; menu goes back), except through a
// key or button that is one of another control's own (jump bound to Up moves up in a menu, it
// does not confirm).
enum InputMenuControl : int32_t {
    INPUT_MENU_UP = 0,
    INPUT_MENU_DOWN,
    INPUT_MENU_LEFT,
    INPUT_MENU_RIGHT,
    INPUT_MENU_CONFIRM,
    INPUT_MENU_BACK,
    INPUT_MENU_COUNT,
};
bool input_menu_held(int control);
bool input_menu_pressed(int control);
// Acts as a key going down (not a repeat) and up again before the next update, as a scripted
// press of a key; ignored for scancode 0 or out of range.
void input_inject_key(int32_t scancode);

// The oldest typed character (digits, upper-case letters, 8 for Backspace), or 0 when none.
char input_next_char();
void input_clear_chars();

// --- Gamepads ---

// Closes every open gamepad and empties the slots.
void input_close_gamepads();
bool input_any_gamepad();
// The pad in a slot 0..3, or nullptr.
SDL_Gamepad *input_gamepad_slot(int slot);

// How far (percent, 30..95) and how long (logic ticks, 0..12) the pad must push up before "up"
// counts. Values are clamped.
void input_set_pad_up(int threshold, int delay);
int input_pad_up_threshold();
int input_pad_up_delay();
void input_pad_up_defaults(int *threshold, int *delay);

// The action's pad controls (buttons, then axes; at most 6) into out; returns the count.
int input_pad_controls(int action, PadControl *out);
// The same for the action's default binding.
int input_default_pad_controls(int action, PadControl *out);
// Replaces the action's buttons and axes (keys stay); each control is taken from every other
// action first, so a control belongs to one action at most.
void input_set_pad_controls(int action, const PadControl *controls, int count);
// Binds the action to this one key (SDL scancode) in place of its keys. When another action had
// the key, the two swap: that action gets the action's old first key in its place (or simply
// loses the key when there was none, or it has that key already). A key belongs to one action.
void input_set_key(int action, int32_t scancode);

// The name shown for a pad control ("A", "D-Pad Left", "L-Stick Left", "LT"). The two-word
// names live in one buffer that the next call overwrites.
const char *input_pad_control_name(const PadControl &control);
// The names of the action's pad controls joined by ", ", or "-" when it has none.
void input_pad_names(int action, char *out, size_t capacity);

// Controller-mapping capture lives in its own module; this one only keeps the mode. While the
// mode is on every action reads as not held, no event becomes a press or a typed character, and
// every event other than a pad connecting or going is handed to the capture handler.
using InputCaptureHandler = void (*)(const SDL_Event *e);
void input_set_capture_handler(InputCaptureHandler handler);
void input_set_capture_mode(bool on);
bool input_capture_mode();

// Forgets every binding, state, queued character and setting (the slots stay). For tests.
void input_reset();
