// Actions, bindings, per-tick action state, typed characters and the gamepad slots.
#include "input/input.h"

#include <array>

#include "core/actions.h"
#include "input/pointer.h"

namespace {

// These limits must equal the array sizes that Binding writes out itself. The checks against them
// stop input_parse_binding and input_set_pad_controls from writing past those arrays, and
// input_pad_names sizes its local array from the button and axis limits.
constexpr int MAX_KEYS = 4;
constexpr int MAX_BUTTONS = 4;
constexpr int MAX_AXES = 2;
constexpr int MAX_PADS = 4;
constexpr int CHAR_QUEUE_SIZE = 16;
constexpr int PAD_UP_THRESHOLD_DEFAULT = 75;
constexpr int PAD_UP_DELAY_DEFAULT = 3;
// Raw axis value a stick or trigger must exceed to count, about 37% of the full 32767. Pushing
// "up" uses the configurable percentage instead.
constexpr int STICK_THRESHOLD = 12000;

struct ActionName {
    const char *name;
    const char *default_binding;
};

// Indexed by InputAction, so the rows must keep that enum's order. The name doubles as the key in
// the settings, and the default goes through input_parse_binding, so it obeys the same syntax and
// limits as a player's text.
constexpr std::array<ActionName, INPUT_ACTION_COUNT> ACTIONS = {{
    {"left", "Left, pad:dpleft, pad:-leftx"},
    {"right", "Right, pad:dpright, pad:+leftx"},
    {"up", "Up, pad:dpup, pad:-lefty"},
    {"down", "Down, pad:dpdown, pad:+lefty"},
    {"jump", "pad:a"},
    {"action", "Space, Return, pad:b"},
    {"pause", "P, pad:start"},
    {"menu", "Escape, pad:back"},
    {"fullscreen", "F11"},
    {"debug_prev_level", "PageUp, pad:leftshoulder"},
    {"debug_next_level", "PageDown, pad:rightshoulder"},
    {"debug_next_song", "M, pad:y"},
    {"debug_sfx", "S"},
    {"debug_fade", "F"},
    {"debug_overlay", "F2"},
    {"debug_die", "F1"},
    {"debug_warp", "F3"},
    {"quick_save", "F5"},
    {"quick_load", "F9"},
}};

// Together these two checks stop the build when this table and ACTION_NAMES differ in length, or
// in the name at any index, so an action number means the same in both.
static_assert(ACTION_COUNT == INPUT_ACTION_COUNT);
static_assert([] {
    for (int i = 0; i < INPUT_ACTION_COUNT; i++)
        if (ACTION_NAMES[(size_t)i] != ACTIONS[(size_t)i].name) return false;
    return true;
}());

// The names shown for buttons 0-14 in the options.
constexpr std::array<const char *, 15> BUTTON_NAMES = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LS Click", "RS Click", "LB", "RB",
    "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right",
};

// The menu controls' own keys and pad buttons, and the actions that count for them too.
struct MenuControlKeys {
    std::array<int32_t, 3> keys;     // scancodes, 0 = none
    std::array<int32_t, 2> buttons;  // SDL_GamepadButton, -1 = none
    std::array<int32_t, 2> actions;  // -1 = none
};

// Indexed by InputMenuControl, so the rows must keep that enum's order. The row number is also the
// "owner" that menu_control_of_key and menu_control_of_button return.
constexpr std::array<MenuControlKeys, INPUT_MENU_COUNT> MENU_CONTROLS = {{
    {{SDL_SCANCODE_UP, 0, 0}, {SDL_GAMEPAD_BUTTON_DPAD_UP, -1}, {ACTION_UP, -1}},
    {{SDL_SCANCODE_DOWN, 0, 0}, {SDL_GAMEPAD_BUTTON_DPAD_DOWN, -1}, {ACTION_DOWN, -1}},
    {{SDL_SCANCODE_LEFT, 0, 0}, {SDL_GAMEPAD_BUTTON_DPAD_LEFT, -1}, {ACTION_LEFT, -1}},
    {{SDL_SCANCODE_RIGHT, 0, 0}, {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, -1}, {ACTION_RIGHT, -1}},
    {{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_SPACE},
     {SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_EAST},
     {ACTION_ACTION, ACTION_JUMP}},
    {{SDL_SCANCODE_ESCAPE, 0, 0}, {SDL_GAMEPAD_BUTTON_BACK, -1}, {ACTION_MENU, -1}},
}};

constexpr int PAD_BUTTONS = SDL_GAMEPAD_BUTTON_COUNT;

// input_handle_event records what went down between ticks, input_update folds that and the polled
// device state into current and previous, and the query functions read only the result. Queries
// therefore give the same answer throughout a tick.
struct InputState {
    Binding bindings[INPUT_ACTION_COUNT];
    // Set when a bound key goes down, cleared by the next input_update, so a tap shorter than a
    // tick still counts.
    uint8_t key_latch[INPUT_ACTION_COUNT];
    // Set by a bound key or a bound pad button. Set without key_latch, it means the press came
    // from a pad.
    uint8_t press_event[INPUT_ACTION_COUNT];
    uint8_t keyboard[INPUT_ACTION_COUNT];
    uint8_t current[INPUT_ACTION_COUNT];
    // The value of current before the last update; comparing the two gives the pressed and
    // released edges.
    uint8_t previous[INPUT_ACTION_COUNT];
    // Number of updates in a row in which the pad has given "up"; compared with pad_up_delay.
    int32_t up_hold;
    // Percent of full axis travel, kept within 30 to 95.
    int32_t pad_up_threshold;
    int32_t pad_up_delay;
    // Oldest character first, with char_count giving the length; there is no terminating zero.
    char chars[CHAR_QUEUE_SIZE];
    int32_t char_count;
    // Pads opened by gamepad_added. Each non-null slot must be closed once, by gamepad_removed or
    // input_close_gamepads. Slots can be empty in the middle, so loops must test each one.
    SDL_Gamepad *pads[MAX_PADS];
    bool capture_mode;
    InputCaptureHandler capture_handler;
    // Keys and pad buttons that went down since the last update (a press and release between two
    // updates still counts once), and the menu controls' state.
    bool key_seen[SDL_SCANCODE_COUNT];
    bool button_seen[PAD_BUTTONS];
    bool menu_current[INPUT_MENU_COUNT];
    bool menu_previous[INPUT_MENU_COUNT];
};

InputState g_input = {
    .bindings = {},
    .key_latch = {},
    .press_event = {},
    .keyboard = {},
    .current = {},
    .previous = {},
    .up_hold = 0,
    .pad_up_threshold = PAD_UP_THRESHOLD_DEFAULT,
    .pad_up_delay = PAD_UP_DELAY_DEFAULT,
    .chars = {},
    .char_count = 0,
    .pads = {},
    .capture_mode = false,
    .capture_handler = nullptr,
    .key_seen = {},
    .button_seen = {},
    .menu_current = {},
    .menu_previous = {},
};

}  // namespace

// INPUT_ACTION_COUNT, which input_action_index returns for an unknown name, fails this test, so
// that result can be passed straight to the functions that check with it.
static bool valid_action(int action) { return action >= 0 && action < INPUT_ACTION_COUNT; }

static int clamp_int(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// out must already hold a terminated string, and capacity is its whole size, not the room left.
// Text that does not fit is cut off, still terminated.
static void append_item(char *out, size_t capacity, const char *item) {
    if (out[0] != '\0') SDL_strlcat(out, ", ", capacity);
    SDL_strlcat(out, item, capacity);
}

// ---------------------------------------------------------------------------------------------
// Bindings

void input_parse_binding(Binding *binding, const char *text) {
    if (!binding) return;
    // The result is built aside and copied over at the end, so nothing of the old binding
    // survives. Null or blank text gives an empty binding.
    Binding parsed = {};
    char buffer[256];
    // A private copy is needed because the loop writes terminators over commas and trailing
    // spaces. Text beyond 255 characters is dropped.
    SDL_strlcpy(buffer, text ? text : "", sizeof buffer);

    // For "Left, pad:dpleft, pad:-leftx": "Left" is looked up as a key name; the second item loses
    // its leading space and "dpleft" is looked up as a button; the third has a sign at index 4, so
    // "leftx" is looked up as an axis and stored with direction -1.
    char *item = buffer;
    while (item) {
        char *comma = SDL_strchr(item, ',');
        if (comma) *comma = '\0';
        char *next = comma ? comma + 1 : nullptr;

        while (*item == ' ') item++;
        size_t length = SDL_strlen(item);
        while (length > 0 && item[length - 1] == ' ') item[--length] = '\0';
        // Empty items, as from a doubled or trailing comma, are passed over without a log line.
        if (length == 0) {
            item = next;
            continue;
        }

        bool stored = false;
        const char *full = nullptr;  // what the binding has no more room for
        if (SDL_strncasecmp(item, "pad:", 4) == 0) {
            if (item[4] == '+' || item[4] == '-') {
                SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(item + 5);
                if (axis != SDL_GAMEPAD_AXIS_INVALID && parsed.axis_count < MAX_AXES) {
                    parsed.axes[parsed.axis_count++] = {axis, item[4] == '+' ? 1 : -1};
                    stored = true;
                } else if (axis != SDL_GAMEPAD_AXIS_INVALID) {
                    full = "2 stick directions";
                }
            }
            // A signed item whose axis name is unknown is still tried as a button, sign included.
            // One refused for lack of room is not, so it keeps its more precise message.
            if (!stored && !full) {
                SDL_GamepadButton button = SDL_GetGamepadButtonFromString(item + 4);
                if (button != SDL_GAMEPAD_BUTTON_INVALID && parsed.button_count < MAX_BUTTONS) {
                    parsed.buttons[parsed.button_count++] = button;
                    stored = true;
                } else if (button != SDL_GAMEPAD_BUTTON_INVALID) {
                    full = "4 pad buttons";
                }
            }
        } else {
            SDL_Scancode key = SDL_GetScancodeFromName(item);
            if (key != SDL_SCANCODE_UNKNOWN && parsed.key_count < MAX_KEYS) {
                parsed.keys[parsed.key_count++] = key;
                stored = true;
            } else if (key != SDL_SCANCODE_UNKNOWN) {
                full = "4 keys";
            }
        }
        if (full) SDL_Log("input: can't bind '%s': the binding is full (%s)", item, full);
        else if (!stored) SDL_Log("input: can't bind '%s'", item);
        item = next;
    }
    *binding = parsed;
}

static bool binding_empty(const Binding &b) {
    return b.key_count == 0 && b.button_count == 0 && b.axis_count == 0;
}

void input_init_defaults() {
    for (int i = 0; i < INPUT_ACTION_COUNT; i++) {
        // Only empty bindings are filled, so bindings read from the settings survive when this
        // runs after them. An action whose setting was left blank gets its default back.
        if (binding_empty(g_input.bindings[i]))
            input_parse_binding(&g_input.bindings[i], ACTIONS[i].default_binding);
    }
}

bool input_config_key(const char *section, const char *key, const char *value) {
    if (!section || !key || SDL_strcasecmp(section, "input") != 0) return false;
    if (!value) value = "";
    if (SDL_strcasecmp(key, "pad_up_threshold") == 0) {
        // Text without a number reads as 0 and so becomes the lower limit, 30.
        g_input.pad_up_threshold = clamp_int(SDL_atoi(value), 30, 95);
        g_input.pad_up_delay = clamp_int(g_input.pad_up_delay, 0, 12);
        return true;
    }
    if (SDL_strcasecmp(key, "pad_up_delay") == 0) {
        g_input.pad_up_delay = clamp_int(SDL_atoi(value), 0, 12);
        g_input.pad_up_threshold = clamp_int(g_input.pad_up_threshold, 30, 95);
        return true;
    }
    // Any other key must be an action name. A null value was turned into "" above, which empties
    // that action's binding.
    int action = input_action_index(key);
    if (action < INPUT_ACTION_COUNT) {
        input_parse_binding(&g_input.bindings[action], value);
        return true;
    }
    return false;
}

// The pointer leads into the live state, so later rebinding shows through it.
const Binding *input_binding(int action) {
    return valid_action(action) ? &g_input.bindings[action] : nullptr;
}

void input_binding_string(int action, char *out, size_t capacity) {
    if (!out || capacity == 0) return;
    out[0] = '\0';
    if (!valid_action(action)) return;
    // Items come out as keys, then buttons, then axes, whatever order they were entered in. An
    // axis entry of leftx with direction -1 becomes "pad:-leftx", the form input_parse_binding
    // reads. A short output buffer cuts the text off.
    const Binding &b = g_input.bindings[action];
    char item[64];
    for (int i = 0; i < b.key_count; i++) {
        SDL_snprintf(item, sizeof item, "%s", SDL_GetScancodeName((SDL_Scancode)b.keys[i]));
        append_item(out, capacity, item);
    }
    for (int i = 0; i < b.button_count; i++) {
        const char *name = SDL_GetGamepadStringForButton((SDL_GamepadButton)b.buttons[i]);
        SDL_snprintf(item, sizeof item, "pad:%s", name ? name : "");
        append_item(out, capacity, item);
    }
    for (int i = 0; i < b.axis_count; i++) {
        const char *name = SDL_GetGamepadStringForAxis((SDL_GamepadAxis)b.axes[i].axis);
        SDL_snprintf(item, sizeof item, "pad:%c%s", b.axes[i].direction < 0 ? '-' : '+',
                     name ? name : "");
        append_item(out, capacity, item);
    }
}

void input_key_names(int action, char *out, size_t capacity) {
    if (!out || capacity == 0) return;
    out[0] = '\0';
    if (!valid_action(action) || g_input.bindings[action].key_count == 0) {
        SDL_strlcpy(out, "-", capacity);
        return;
    }
    const Binding &b = g_input.bindings[action];
    for (int i = 0; i < b.key_count; i++)
        append_item(out, capacity, SDL_GetScancodeName((SDL_Scancode)b.keys[i]));
}

const char *input_default_binding(int action) {
    return valid_action(action) ? ACTIONS[action].default_binding : "";
}

int input_action_index(const char *name) {
    if (!name) return INPUT_ACTION_COUNT;
    for (int i = 0; i < INPUT_ACTION_COUNT; i++)
        if (SDL_strcasecmp(name, ACTIONS[i].name) == 0) return i;
    return INPUT_ACTION_COUNT;
}

const char *input_action_name(int action) {
    return valid_action(action) ? ACTIONS[action].name : "";
}

// ---------------------------------------------------------------------------------------------
// Events and the per-tick state

static void queue_char(const SDL_KeyboardEvent &key) {
    // Key combinations with Ctrl or Alt are commands, not typing.
    if (key.mod & (SDL_KMOD_CTRL | SDL_KMOD_ALT)) return;
    char c = 0;
    if (key.key == SDLK_BACKSPACE) {
        c = 8;
    } else if (key.key >= '0' && key.key <= '9') {
        c = (char)key.key;
    } else if (key.key >= 'a' && key.key <= 'z') {
        // Letters are stored in upper case: 'c' is 99, and 99 - 97 + 65 = 67, which is 'C'.
        c = (char)(key.key - 'a' + 'A');
    }
    // When 16 characters are waiting, new ones are dropped and the older ones kept.
    if (c == 0 || g_input.char_count >= CHAR_QUEUE_SIZE) return;
    g_input.chars[g_input.char_count++] = c;
}

static void gamepad_added(SDL_JoystickID which) {
    // SDL may announce one pad twice (once when it appears, again when its mapping is known).
    for (SDL_Gamepad *pad : g_input.pads)
        if (pad && SDL_GetGamepadID(pad) == which) return;
    // The first free slot is taken, and only one attempt is made: if opening fails, the slot stays
    // empty for a later pad. With all four slots in use, a further pad is not opened.
    for (int slot = 0; slot < MAX_PADS; slot++) {
        if (g_input.pads[slot]) continue;
        g_input.pads[slot] = SDL_OpenGamepad(which);
        if (g_input.pads[slot]) {
            const char *name = SDL_GetGamepadName(g_input.pads[slot]);
            SDL_Log("input: gamepad '%s' connected", name ? name : "");
        }
        return;
    }
}

static void gamepad_removed(SDL_JoystickID which) {
    // The loop variable is a reference so that the slot itself is emptied. The name is read before
    // closing because it belongs to the open pad.
    for (SDL_Gamepad *&pad : g_input.pads) {
        if (!pad || SDL_GetGamepadID(pad) != which) continue;
        const char *name = SDL_GetGamepadName(pad);
        SDL_Log("input: gamepad '%s' disconnected", name ? name : "");
        SDL_CloseGamepad(pad);
        pad = nullptr;
    }
}

void input_handle_event(const SDL_Event *e) {
    if (!e) return;
    // The pointer module sees each event first, even in capture mode.
    pointer_handle_event(e);
    switch (e->type) {
    case SDL_EVENT_GAMEPAD_ADDED:
        gamepad_added(e->gdevice.which);
        return;
    case SDL_EVENT_GAMEPAD_REMOVED:
        gamepad_removed(e->gdevice.which);
        return;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
        // A pad pulled out lets go of everything it held just before it goes: those releases
        // are nobody's doing (a held Back would otherwise map Back in the controller mapping).
        const SDL_JoystickID which = e->type == SDL_EVENT_GAMEPAD_AXIS_MOTION ? e->gaxis.which : e->gbutton.which;
        SDL_Gamepad *pad = SDL_GetGamepadFromID(which);
        if (pad && !SDL_GamepadConnected(pad)) return;
        break;
    }
    default:
        break;
    }
    // This comes after the connect and disconnect cases, so the slots stay right during a capture,
    // and before the latches, so the captured key or button does not also trigger an action.
    if (g_input.capture_mode) {
        if (g_input.capture_handler) g_input.capture_handler(e);
        return;
    }
    if (e->type == SDL_EVENT_KEY_DOWN) {
        if (!e->key.repeat) {
            // Scancode 0 means an unknown key, and the upper bound keeps the index inside
            // key_seen.
            if ((int)e->key.scancode > 0 && (int)e->key.scancode < SDL_SCANCODE_COUNT)
                g_input.key_seen[e->key.scancode] = true;
            // There is no early exit from this loop: one key may be bound to several actions, and
            // each of them gets the press.
            for (int i = 0; i < INPUT_ACTION_COUNT; i++) {
                const Binding &b = g_input.bindings[i];
                for (int k = 0; k < b.key_count; k++) {
                    if (b.keys[k] == (int32_t)e->key.scancode) {
                        g_input.key_latch[i] = 1;
                        g_input.press_event[i] = 1;
                        break;
                    }
                }
            }
        }
        // Outside the repeat test on purpose: a key held down keeps typing, while it latches its
        // actions only once.
        queue_char(e->key);
    } else if (e->type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
        if (e->gbutton.button < PAD_BUTTONS) g_input.button_seen[e->gbutton.button] = true;
        for (int i = 0; i < INPUT_ACTION_COUNT; i++) {
            const Binding &b = g_input.bindings[i];
            for (int k = 0; k < b.button_count; k++) {
                if (b.buttons[k] == (int32_t)e->gbutton.button) {
                    g_input.press_event[i] = 1;
                    break;
                }
            }
        }
    }
}

static bool keyboard_part(int action) {
    // The latch is asked first because a key already released again no longer shows in the polled
    // keyboard state.
    if (g_input.key_latch[action]) return true;
    int count = 0;
    const bool *keys = SDL_GetKeyboardState(&count);
    if (!keys) return false;
    const Binding &b = g_input.bindings[action];
    for (int k = 0; k < b.key_count; k++)
        if (b.keys[k] >= 0 && b.keys[k] < count && keys[b.keys[k]]) return true;
    return false;
}

// True when any connected pad has one of the action's buttons down or one of its axes past the
// threshold. The four slots are not told apart.
static bool pad_part(int action, int threshold) {
    const Binding &b = g_input.bindings[action];
    for (SDL_Gamepad *pad : g_input.pads) {
        if (!pad) continue;
        for (int k = 0; k < b.button_count; k++)
            if (SDL_GetGamepadButton(pad, (SDL_GamepadButton)b.buttons[k])) return true;
        for (int k = 0; k < b.axis_count; k++) {
            int value = SDL_GetGamepadAxis(pad, (SDL_GamepadAxis)b.axes[k].axis);
            // Multiplying by the direction lets one comparison serve both ways: with leftx at
            // -20000 and direction -1 the product is 20000, above 12000, while direction +1 gives
            // -20000 and fails.
            if (value * b.axes[k].direction > threshold) return true;
        }
    }
    return false;
}

static bool key_down(int32_t scancode) {
    // Also turns away the 0 entries that fill unused places in MENU_CONTROLS.
    if (scancode <= 0 || scancode >= SDL_SCANCODE_COUNT) return false;
    if (g_input.key_seen[scancode]) return true;
    int count = 0;
    const bool *keys = SDL_GetKeyboardState(&count);
    return keys && scancode < count && keys[scancode];
}

static bool button_down(int32_t button) {
    // Also turns away the -1 entries in MENU_CONTROLS.
    if (button < 0 || button >= PAD_BUTTONS) return false;
    if (g_input.button_seen[button]) return true;
    for (SDL_Gamepad *pad : g_input.pads)
        if (pad && SDL_GetGamepadButton(pad, (SDL_GamepadButton)button)) return true;
    return false;
}

// The control whose own key or button this is, or -1.
static int menu_control_of_key(int32_t scancode) {
    for (int m = 0; m < INPUT_MENU_COUNT; m++)
        for (int32_t k : MENU_CONTROLS[(size_t)m].keys)
            if (k != 0 && k == scancode) return m;
    return -1;
}

static int menu_control_of_button(int32_t button) {
    for (int m = 0; m < INPUT_MENU_COUNT; m++)
        for (int32_t b : MENU_CONTROLS[(size_t)m].buttons)
            if (b >= 0 && b == button) return m;
    return -1;
}

// Whether the action is held only, perhaps, through another control's own key or button: one of
// its keys or buttons that belongs to another control is down.
static bool held_through_other_control(int action, int control) {
    // With jump bound to Up, asking for the confirm control finds that key owned by the up
    // control, so while it is down jump does not confirm. A key owned by the asking control
    // itself, or by none, does not count against the action.
    const Binding &b = g_input.bindings[action];
    for (int k = 0; k < b.key_count; k++) {
        const int owner = menu_control_of_key(b.keys[k]);
        if (owner >= 0 && owner != control && key_down(b.keys[k])) return true;
    }
    for (int k = 0; k < b.button_count; k++) {
        const int owner = menu_control_of_button(b.buttons[k]);
        if (owner >= 0 && owner != control && button_down(b.buttons[k])) return true;
    }
    return false;
}

static void update_menu_controls() {
    for (int m = 0; m < INPUT_MENU_COUNT; m++) {
        const MenuControlKeys &c = MENU_CONTROLS[(size_t)m];
        // Saved before the new state is written, since input_menu_pressed compares the two.
        g_input.menu_previous[m] = g_input.menu_current[m];
        bool held = false;
        // In capture mode each control reads as released, matching the actions.
        if (!g_input.capture_mode) {
            for (int32_t k : c.keys) held = held || key_down(k);
            for (int32_t button : c.buttons) held = held || button_down(button);
            for (int32_t a : c.actions)
                held = held || (a >= 0 && g_input.current[a] && !held_through_other_control(a, m));
        }
        g_input.menu_current[m] = held;
    }
    // Cleared only after the whole loop, because key_down and button_down read these flags for
    // several controls. Clearing them here also ends an injected key, which has no release event.
    SDL_memset(g_input.key_seen, 0, sizeof g_input.key_seen);
    SDL_memset(g_input.button_seen, 0, sizeof g_input.button_seen);
}

void input_update() {
    pointer_update();
    for (int i = 0; i < INPUT_ACTION_COUNT; i++) {
        // In capture mode the state below stays false, so an action held when the mode starts
        // reads as released for one update.
        g_input.previous[i] = g_input.current[i];
        bool state = false;
        if (g_input.capture_mode) {
            g_input.keyboard[i] = 0;
            if (i == ACTION_UP) g_input.up_hold = 0;
        } else {
            bool k = keyboard_part(i);
            g_input.keyboard[i] = k;
            // With the default of 75 percent this is 75 * 32767 / 100 = 24575, about twice the
            // push the other directions need.
            int threshold =
                i == ACTION_UP ? g_input.pad_up_threshold * 32767 / 100 : STICK_THRESHOLD;
            // The second half catches a pad button pressed and released between updates. The
            // key_latch test keeps key presses out, as those set press_event too.
            bool pad = pad_part(i, threshold) || (g_input.press_event[i] && !g_input.key_latch[i]);
            if (pad) {
                if (i == ACTION_UP) {
                    if (g_input.up_hold < INT32_MAX) g_input.up_hold++;
                    // With a delay of 3, "up" begins on the fourth update in a row; with 0, on the
                    // first. The count covers bound buttons as well as the stick, while a key
                    // skips the wait.
                    state = k || g_input.up_hold > g_input.pad_up_delay;
                } else {
                    state = true;
                }
            } else {
                state = k;
                // One update without the pad giving "up" starts the wait again from zero.
                if (i == ACTION_UP) g_input.up_hold = 0;
            }
        }
        g_input.current[i] = state;
        // Cleared in capture mode too, so a press latched just before it does not appear when the
        // mode ends.
        g_input.press_event[i] = 0;
        g_input.key_latch[i] = 0;
    }
    // Must follow the loop, as the menu controls read this tick's current values.
    update_menu_controls();
}

bool input_menu_held(int control) {
    return control >= 0 && control < INPUT_MENU_COUNT && g_input.menu_current[control];
}

bool input_menu_pressed(int control) {
    return input_menu_held(control) && !g_input.menu_previous[control];
}

void input_inject_key(int32_t scancode) {
    if (scancode <= 0 || scancode >= SDL_SCANCODE_COUNT) return;
    // Zeroed, so the event carries no repeat flag and no modifiers. Sending it through
    // input_handle_event gives it a real key's whole path: pointer module, capture handler,
    // latches and typed characters.
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = (SDL_Scancode)scancode;
    e.key.key = SDL_GetKeyFromScancode((SDL_Scancode)scancode, SDL_KMOD_NONE, false);
    input_handle_event(&e);
}

void input_inject_press(int action) {
    if (!valid_action(action)) return;
    // Both flags are set, as for a real key, so input_update counts this as keyboard input and
    // "up" is not subject to the pad delay.
    g_input.key_latch[action] = 1;
    g_input.press_event[action] = 1;
}

bool input_held(int action) { return valid_action(action) && g_input.current[action]; }

// True for one update per press; a second true needs an update in between in which the action was
// not held.
bool input_pressed(int action) {
    return valid_action(action) && g_input.current[action] && !g_input.previous[action];
}

bool input_released(int action) {
    return valid_action(action) && !g_input.current[action] && g_input.previous[action];
}

bool input_keyboard_held(int action) { return valid_action(action) && g_input.keyboard[action]; }

char input_next_char() {
    if (g_input.char_count == 0) return 0;
    char c = g_input.chars[0];
    // The ranges overlap, which memmove allows. With one character left the length is 0 and
    // nothing moves.
    SDL_memmove(g_input.chars, g_input.chars + 1, (size_t)(g_input.char_count - 1));
    g_input.char_count--;
    return c;
}

void input_clear_chars() { g_input.char_count = 0; }

// ---------------------------------------------------------------------------------------------
// Gamepads

void input_close_gamepads() {
    for (SDL_Gamepad *&pad : g_input.pads) {
        if (pad) SDL_CloseGamepad(pad);
        pad = nullptr;
    }
}

bool input_any_gamepad() {
    for (SDL_Gamepad *pad : g_input.pads)
        if (pad) return true;
    return false;
}

SDL_Gamepad *input_gamepad_slot(int slot) {
    return slot >= 0 && slot < MAX_PADS ? g_input.pads[slot] : nullptr;
}

void input_set_pad_up(int threshold, int delay) {
    g_input.pad_up_threshold = clamp_int(threshold, 30, 95);
    g_input.pad_up_delay = clamp_int(delay, 0, 12);
}

int input_pad_up_threshold() { return g_input.pad_up_threshold; }
int input_pad_up_delay() { return g_input.pad_up_delay; }

void input_pad_up_defaults(int *threshold, int *delay) {
    if (threshold) *threshold = PAD_UP_THRESHOLD_DEFAULT;
    if (delay) *delay = PAD_UP_DELAY_DEFAULT;
}

// out must have room for MAX_BUTTONS + MAX_AXES entries, 6 in all, since no size is passed.
static int pad_controls_of(const Binding &b, PadControl *out) {
    int n = 0;
    for (int i = 0; i < b.button_count; i++) out[n++] = {false, b.buttons[i], 0};
    for (int i = 0; i < b.axis_count; i++) out[n++] = {true, b.axes[i].axis, b.axes[i].direction};
    return n;
}

int input_pad_controls(int action, PadControl *out) {
    if (!valid_action(action) || !out) return 0;
    return pad_controls_of(g_input.bindings[action], out);
}

int input_default_pad_controls(int action, PadControl *out) {
    if (!valid_action(action) || !out) return 0;
    Binding b;
    // Parsing into a local binding leaves the live one alone; b needs no initial value because the
    // parser replaces it whole.
    input_parse_binding(&b, ACTIONS[action].default_binding);
    return pad_controls_of(b, out);
}

// The last entry fills the gap, so order is not kept: removing the first of A, B, Y leaves Y, B.
// The index stays put after a removal so that the entry moved in is checked as well.
static void remove_control(Binding *b, const PadControl &c) {
    if (!c.is_axis) {
        for (int i = 0; i < b->button_count;) {
            if (b->buttons[i] == c.code)
                b->buttons[i] = b->buttons[--b->button_count];
            else
                i++;
        }
    } else {
        for (int i = 0; i < b->axis_count;) {
            if (b->axes[i].axis == c.code && b->axes[i].direction == c.direction)
                b->axes[i] = b->axes[--b->axis_count];
            else
                i++;
        }
    }
}

void input_set_pad_controls(int action, const PadControl *controls, int count) {
    if (!valid_action(action)) return;
    Binding &target = g_input.bindings[action];
    // Cleared before the loop, so null controls or a count of 0 leaves the action with no pad
    // controls.
    target.button_count = 0;
    target.axis_count = 0;
    for (int n = 0; controls && n < count; n++) {
        const PadControl &c = controls[n];
        for (int other = 0; other < INPUT_ACTION_COUNT; other++)
            if (other != action) remove_control(&g_input.bindings[other], c);
        if (!c.is_axis && target.button_count < MAX_BUTTONS)
            target.buttons[target.button_count++] = c.code;
        else if (c.is_axis && target.axis_count < MAX_AXES)
            target.axes[target.axis_count++] = {c.code, c.direction};
    }
}

static bool has_key(const Binding &b, int32_t scancode) {
    for (int k = 0; k < b.key_count; k++)
        if (b.keys[k] == scancode) return true;
    return false;
}

void input_set_key(int action, int32_t scancode) {
    if (!valid_action(action) || scancode <= 0) return;
    Binding &target = g_input.bindings[action];
    // Must be read before the target changes, as it is what the other action receives; 0 means
    // there was none to give.
    const int32_t old_key = target.key_count > 0 ? target.keys[0] : 0;
    for (int other = 0; other < INPUT_ACTION_COUNT; other++) {
        Binding &b = g_input.bindings[other];
        if (other == action || !has_key(b, scancode)) continue;
        // Rewrites the list in place; kept never passes k, so unread entries are not overwritten.
        // If the target had S and another action has Space, Return, then binding Space to the
        // target leaves the other with S, Return. Had it held Space, S, it would keep just S.
        int kept = 0;
        for (int k = 0; k < b.key_count; k++) {
            if (b.keys[k] != scancode) b.keys[kept++] = b.keys[k];
            else if (old_key != 0 && old_key != scancode && !has_key(b, old_key)) b.keys[kept++] = old_key;
        }
        b.key_count = kept;
    }
    target.keys[0] = scancode;
    // Any further keys the action had are dropped along with the first.
    target.key_count = 1;
}

const char *input_pad_control_name(const PadControl &control) {
    static char two_words[32];
    if (!control.is_axis) {
        // The table follows SDL's button numbering from 0 to 14; higher buttons fall back to SDL's
        // own names.
        if (control.code >= 0 && control.code < (int)BUTTON_NAMES.size())
            return BUTTON_NAMES[(size_t)control.code];
        const char *name = SDL_GetGamepadStringForButton((SDL_GamepadButton)control.code);
        return name ? name : "?";
    }
    switch (control.code) {
    case SDL_GAMEPAD_AXIS_LEFTX:
    case SDL_GAMEPAD_AXIS_RIGHTX:
        SDL_snprintf(two_words, sizeof two_words, "%s %s",
                     control.code == SDL_GAMEPAD_AXIS_LEFTX ? "L-Stick" : "R-Stick",
                     control.direction < 0 ? "Left" : "Right");
        return two_words;
    // SDL's vertical axes grow downwards, so a negative direction is up.
    case SDL_GAMEPAD_AXIS_LEFTY:
    case SDL_GAMEPAD_AXIS_RIGHTY:
        SDL_snprintf(two_words, sizeof two_words, "%s %s",
                     control.code == SDL_GAMEPAD_AXIS_LEFTY ? "L-Stick" : "R-Stick",
                     control.direction < 0 ? "Up" : "Down");
        return two_words;
    case SDL_GAMEPAD_AXIS_LEFT_TRIGGER:
        return "LT";
    case SDL_GAMEPAD_AXIS_RIGHT_TRIGGER:
        return "RT";
    default:
        return "?";
    }
}

void input_pad_names(int action, char *out, size_t capacity) {
    if (!out || capacity == 0) return;
    out[0] = '\0';
    PadControl controls[MAX_BUTTONS + MAX_AXES];
    int count = input_pad_controls(action, controls);
    if (count == 0) {
        SDL_strlcpy(out, "-", capacity);
        return;
    }
    // append_item copies each name before the next call can overwrite the shared buffer, so two
    // stick names in a row come out right.
    for (int i = 0; i < count; i++) append_item(out, capacity, input_pad_control_name(controls[i]));
}

// ---------------------------------------------------------------------------------------------
// Capture mode (the capture itself is the controller mapping's)

void input_set_capture_handler(InputCaptureHandler handler) { g_input.capture_handler = handler; }
// Takes effect at once for events, but the held states change only at the next input_update.
void input_set_capture_mode(bool on) { g_input.capture_mode = on; }
bool input_capture_mode() { return g_input.capture_mode; }

void input_reset() {
    pointer_reset();
    // The slots own open gamepads, so they are carried across the wipe; losing the pointers would
    // leave pads open with nothing to close them.
    SDL_Gamepad *pads[MAX_PADS];
    SDL_memcpy(pads, g_input.pads, sizeof pads);
    InputCaptureHandler handler = g_input.capture_handler;
    // Zeroes everything, which also turns capture mode off and leaves the bindings empty until
    // input_init_defaults or the settings fill them.
    g_input = InputState{};
    // Zero is outside the valid range for the threshold, so both pad settings are put back by
    // hand.
    g_input.pad_up_threshold = PAD_UP_THRESHOLD_DEFAULT;
    g_input.pad_up_delay = PAD_UP_DELAY_DEFAULT;
    SDL_memcpy(g_input.pads, pads, sizeof pads);
    g_input.capture_handler = handler;
}
