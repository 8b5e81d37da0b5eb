#include "menu/options.h"

#include <SDL3/SDL.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "audio/audio.h"
#include "core/config.h"
#include "input/capture.h"
#include "video/video.h"

namespace {

enum OptionEntry : int {
    ENTRY_DIFFICULTY = 0,
    ENTRY_SOUND,
    ENTRY_MUSIC_VOLUME,
    ENTRY_EFFECTS_VOLUME,
    ENTRY_SCREEN,
    ENTRY_CAMERA,
    ENTRY_CAMERA_SPEED,
    ENTRY_JUMP_BUFFER,
    ENTRY_SEPARATE_JUMP,
    ENTRY_GAME_SPEED,
    ENTRY_STATUS_LINE,
    ENTRY_PAD_UP_PUSH,
    ENTRY_PAD_UP_HOLD,
    ENTRY_LAST_SETTING = ENTRY_PAD_UP_HOLD,  // the entries above change with left and right
    ENTRY_MAP_KEY,
    ENTRY_MAP_KEYS,
    ENTRY_MAP,
    ENTRY_RESET,
    ENTRY_BACK,
};

constexpr std::array<const char *, OPTIONS_ENTRY_COUNT> LABELS = {
    "Difficulty",          "Sound",                 "Music volume",       "Effects volume",
    "Screen",              "Camera",                "Camera speed",       "Assist: jump buffer",
    "Assist: own jump key", "Assist: game speed",  "Assist: status line", "Pad up: stick push",
    "Pad up: hold time",   "Map a key",             "Map all keys",       "Map controller",
    "Reset controller",    "Back",
};

// The binding table's rows: the eight actions the controller mapping asks for, then the two
// quick-save keys.
constexpr int MENU_BACK_ROW = 7;
constexpr std::array<const char *, OPTIONS_TABLE_ROWS> ROW_LABELS = {
    "Left", "Right", "Up / climb", "Down / crouch", "Jump", "Pick up / throw", "Pause", "Menu / back",
    "Quick save", "Quick load",
};
constexpr std::array<int, OPTIONS_TABLE_ROWS> ROW_ACTIONS = {
    ACTION_LEFT, ACTION_RIGHT, ACTION_UP, ACTION_DOWN, ACTION_JUMP, ACTION_ACTION, ACTION_PAUSE, ACTION_MENU,
    ACTION_QUICK_SAVE, ACTION_QUICK_LOAD,
};
// "Map all keys" asks for every row but "Menu / back" (Escape stays back, and cancels).
constexpr std::array<int32_t, OPTIONS_KEY_ROWS> ALL_KEY_ROWS = {0, 1, 2, 3, 4, 5, 6, 8, 9};

constexpr std::array<const char *, 3> CAMERA_VALUES = {"Original", "Tiles", "Smooth"};
constexpr std::array<const char *, 3> CAMERA_WORDS = {"original", "tiles", "smooth"};
constexpr std::array<const char *, 3> CAMERA_HELP = {
    "The original: a quick swing ahead at each turn.",
    "Scrolls a whole tile at a time.",
    "Glides after Vokle at the camera speed.",
};
constexpr std::array<int32_t, 11> CAMERA_SPEEDS = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64};

constexpr std::array<const char *, 3> DIFFICULTY_VALUES = {"High", "Medium", "Low"};
// These words go into the saved setting, apart from the display texts above, so changing a label
// doesn't change what is written.
constexpr std::array<const char *, 3> DIFFICULTY_WORDS = {"high", "medium", "low"};
constexpr std::array<const char *, 3> DIFFICULTY_HELP = {
    "The original: a hit costs 2 energy.",
    "A hit costs 1 energy.",
    "A hit costs 1 energy, then 2 s without hits.",
};

constexpr const char *SETTING_NOT_SAVED = "Couldn't save engine.ini: the change lasts until you quit.";
constexpr const char *JUMP_HAS_NO_KEY = "Jump has no key yet: give it one with Map a key.";
constexpr const char *LAYOUT_NOT_SAVED = "Couldn't save engine.ini: the layout lasts until you quit.";

// Used to show the hold time in milliseconds; the setting itself is kept in ticks.
constexpr double TICKS_PER_SECOND = 36.413;

constexpr OptionsLayout FULL_LAYOUT = {500, 378, 14, 12, 14, 10, 10, 12, 6, 8, 10, 2, 1, true, false,
                                       OPTIONS_VISIBLE_ENTRIES, 262, 142, 262, 30, 30, 16, 15, 28, 59};
constexpr OptionsLayout COMPACT_LAYOUT = {320, 200, 6, 9, 9, 6, 2, 2, 2, 2, 2, 1, 2, false, true,
                                          OPTIONS_COMPACT_VISIBLE_ENTRIES, 170, 112, 208, 20, 18, 13, 11, 13, 38};
constexpr OptionsLayout COMPACT_PAD_LAYOUT = {320, 200, 6, 9, 9, 6, 2, 2, 2, 2, 2, 1, 2, false, true,
                                              OPTIONS_COMPACT_VISIBLE_ENTRIES, 170, 0, 132, 20, 18, 15, 0, 22, 38};

// Copies the text, cut to the buffer, so callers may pass a local array. A new message replaces
// the old one and restarts the timer.
void set_message(OptionsScreen *o, const char *text) {
    SDL_strlcpy(o->message, text, sizeof o->message);
    o->message_timer = OPTIONS_MESSAGE_TICKS;
}

// Lines beyond OPTIONS_MOST_SAVES are dropped silently. A controller reset can queue two settings
// plus one line per action, so the limit has to cover that many. The value is copied because
// callers build it in local buffers.
void save(OptionsChanges *c, const char *section, const char *key, const char *value) {
    if (c->save_count >= OPTIONS_MOST_SAVES) return;
    OptionsSave &line = c->saves[c->save_count++];
    line.section = section;
    line.key = key;
    SDL_strlcpy(line.value, value, sizeof line.value);
}

// For changes of a single setting. It sets a message for a failed save and none for success, as
// the new value is already visible in the list.
void save_setting(OptionsChanges *c, OptionsEffect effect, const char *section, const char *key, const char *value) {
    c->effect = effect;
    save(c, section, key, value);
    c->unsaved_message = SETTING_NOT_SAVED;
}

// Every binding whose text differs from its text before the change is to be saved.
void save_bindings(OptionsChanges *c, const char before[][OPTIONS_BINDING_TEXT], const char *message,
                   const char *unsaved) {
    c->effect = OPTIONS_CONTROLS;
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        char now[OPTIONS_BINDING_TEXT];
        input_binding_string(a, now, sizeof now);
        // Unchanged bindings add no line, which keeps the queue short.
        if (SDL_strcmp(now, before[a]) != 0) save(c, "input", input_action_name(a), now);
    }
    c->saved_message = message;
    c->unsaved_message = unsaved;
}

// A size of 0 x 0 stands for the automatic view; both sides must be above 0 to count as fixed.
bool view_is_fixed() {
    int width = 0, height = 0;
    video_view_size_setting(&width, &height);
    return width > 0 && height > 0;
}

// Must run before the bindings are changed, because save_bindings finds the changes by comparing
// with these texts.
void note_bindings(char out[][OPTIONS_BINDING_TEXT]) {
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) input_binding_string(a, out[a], OPTIONS_BINDING_TEXT);
}

// A volume moved by one step, held at 0 and 100.
int step_volume(int volume, int direction) {
    return SDL_clamp(volume + OPTIONS_VOLUME_STEP * direction, 0, 100);
}

// The next camera speed of the list in this direction, held at both ends; a speed between two
// of the list's moves to the neighbour on that side.
int step_camera_speed(int speed, int direction) {
    const int n = (int)CAMERA_SPEEDS.size();
    if (direction > 0) {
        for (int i = 0; i < n; i++)
            if (CAMERA_SPEEDS[(size_t)i] > speed) return CAMERA_SPEEDS[(size_t)i];
        return CAMERA_SPEEDS[(size_t)(n - 1)];
    }
    for (int i = n - 1; i >= 0; i--)
        if (CAMERA_SPEEDS[(size_t)i] < speed) return CAMERA_SPEEDS[(size_t)i];
    return CAMERA_SPEEDS[0];
}

// The game speed 10 percent up or down, held at 50 and 100.
int step_game_speed(int percent, int direction) {
    const int now = (SDL_clamp(percent, 50, 100) + 5) / 10 * 10;
    return SDL_clamp(now + 10 * direction, 50, 100);
}

void keep_values(const OptionsValues &values, OptionsChanges *c) {
    c->camera_mode = SDL_clamp(values.camera_mode, 0, 2);
    c->camera_speed = SDL_clamp(values.camera_speed, 1, 64);
    c->jump_buffer = values.jump_buffer;
    c->separate_jump = values.separate_jump;
    c->game_speed = values.game_speed;
}

// A change of one of the changeable entries by direction -1 or +1.
void change_entry(int entry, int direction, const OptionsValues &values, OptionsChanges *c) {
    char text[16];
    switch (entry) {
    case ENTRY_DIFFICULTY:
        c->difficulty = (SDL_clamp(values.difficulty, 0, 2) + direction + 3) % 3;
        save_setting(c, OPTIONS_DIFFICULTY, "player", "difficulty", DIFFICULTY_WORDS[c->difficulty]);
        break;
    case ENTRY_MUSIC_VOLUME:
    case ENTRY_EFFECTS_VOLUME: {
        const bool music = entry == ENTRY_MUSIC_VOLUME;
        c->music_volume = audio_music_volume();
        c->effects_volume = audio_effects_volume();
        int &volume = music ? c->music_volume : c->effects_volume;
        volume = step_volume(volume, direction);
        SDL_snprintf(text, sizeof text, "%d", volume);
        save_setting(c, OPTIONS_VOLUMES, "audio", music ? "music_volume" : "effects_volume", text);
        break;
    }
    case ENTRY_CAMERA:
        keep_values(values, c);
        c->camera_mode = (c->camera_mode + direction + 3) % 3;
        save_setting(c, OPTIONS_CAMERA, "camera", "mode", CAMERA_WORDS[(size_t)c->camera_mode]);
        break;
    case ENTRY_CAMERA_SPEED:
        keep_values(values, c);
        c->camera_speed = step_camera_speed(c->camera_speed, direction);
        SDL_snprintf(text, sizeof text, "%d", c->camera_speed);
        save_setting(c, OPTIONS_CAMERA, "camera", "speed", text);
        break;
    case ENTRY_JUMP_BUFFER:
        keep_values(values, c);
        c->jump_buffer = !c->jump_buffer;
        save_setting(c, OPTIONS_ASSISTS, "assist", "jump_buffer", c->jump_buffer ? "on" : "off");
        break;
    case ENTRY_SEPARATE_JUMP:
        keep_values(values, c);
        c->separate_jump = !c->separate_jump;
        save_setting(c, OPTIONS_ASSISTS, "assist", "separate_jump", c->separate_jump ? "on" : "off");
        // Up no longer jumps: a keyboard without a key of jump's own would have no jump at all.
        if (c->separate_jump) {
            const Binding *jump = input_binding(ACTION_JUMP);
            if (jump && jump->key_count == 0) c->saved_message = JUMP_HAS_NO_KEY;
        }
        break;
    case ENTRY_GAME_SPEED:
        keep_values(values, c);
        c->game_speed = step_game_speed(c->game_speed, direction);
        SDL_snprintf(text, sizeof text, "%d", c->game_speed);
        save_setting(c, OPTIONS_ASSISTS, "assist", "game_speed", text);
        break;
    case ENTRY_STATUS_LINE:
        c->status_line = !values.status_line;
        save_setting(c, OPTIONS_STATUS_LINE, "video", "status_line", c->status_line ? "on" : "off");
        break;
    case ENTRY_SOUND:
        c->sound_device = audio_device() == 0 ? 1 : 0;
        save_setting(c, OPTIONS_SOUND_DEVICE, "audio", "device", c->sound_device == 1 ? "speaker" : "adlib");
        break;
    case ENTRY_SCREEN: {
        const bool fixed = view_is_fixed();
        c->view_width = fixed ? 0 : 320;
        c->view_height = fixed ? 0 : 200;
        save_setting(c, OPTIONS_VIEW_SIZE, "video", "view_size", fixed ? "auto" : "320x200");
        break;
    }
    case ENTRY_PAD_UP_PUSH: {
        int threshold = input_pad_up_threshold() + 5 * direction;
        if (threshold > 95) threshold = 30;
        if (threshold < 30) threshold = 95;
        input_set_pad_up(threshold, input_pad_up_delay());
        SDL_snprintf(text, sizeof text, "%d", input_pad_up_threshold());
        save_setting(c, OPTIONS_CONTROLS, "input", "pad_up_threshold", text);
        break;
    }
    case ENTRY_PAD_UP_HOLD: {
        const int delay = (input_pad_up_delay() + direction + 13) % 13;
        input_set_pad_up(input_pad_up_threshold(), delay);
        SDL_snprintf(text, sizeof text, "%d", input_pad_up_delay());
        save_setting(c, OPTIONS_CONTROLS, "input", "pad_up_delay", text);
        break;
    }
    default:
        break;
    }
}

void start_mapping(OptionsScreen *o, bool keys) {
    o->mapping_step = 0;
    o->message_timer = 0;
    o->mapping_keys = keys;
    if (keys) input_key_capture_begin();
    else input_capture_begin();
}

// The keyboard mapping of these table rows, in turn.
void start_key_mapping(OptionsScreen *o, const int32_t *rows, int count) {
    o->key_row_count = SDL_clamp(count, 0, OPTIONS_KEY_ROWS);
    for (int i = 0; i < o->key_row_count; i++) o->key_rows[i] = rows[i];
    start_mapping(o, true);
}

int mapping_rows(const OptionsScreen *o) { return o->mapping_keys ? o->key_row_count : OPTIONS_MAPPED_ROWS; }

// The label of the row the mapping asks for at a step.
const char *step_label(const OptionsScreen *o, int step) {
    if (!o->mapping_keys) return ROW_LABELS[(size_t)SDL_clamp(step, 0, OPTIONS_MAPPED_ROWS - 1)];
    const int row = o->key_rows[SDL_clamp(step, 0, SDL_max(o->key_row_count - 1, 0))];
    return ROW_LABELS[(size_t)SDL_clamp(row, 0, OPTIONS_TABLE_ROWS - 1)];
}

// The mapping step that asks for a row of the table, or -1 when the mapping skips it.
int step_of_row(const OptionsScreen *o, int row) {
    if (!o->mapping_keys) return row < OPTIONS_MAPPED_ROWS ? row : -1;
    for (int step = 0; step < o->key_row_count; step++)
        if (o->key_rows[step] == row) return step;
    return -1;
}

void reset_controller(OptionsChanges *c) {
    char before[INPUT_ACTION_COUNT][OPTIONS_BINDING_TEXT];
    // Taken before the loop below, or the comparison in save_bindings would find no difference.
    note_bindings(before);
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        PadControl controls[6];
        const int count = input_default_pad_controls(a, controls);
        input_set_pad_controls(a, controls, count);
    }
    int threshold = 75, delay = 3;
    input_pad_up_defaults(&threshold, &delay);
    input_set_pad_up(threshold, delay);
    char text[16];
    SDL_snprintf(text, sizeof text, "%d", threshold);
    // The two pad up settings are queued even when they already had their defaults, unlike the
    // bindings.
    save(c, "input", "pad_up_threshold", text);
    SDL_snprintf(text, sizeof text, "%d", delay);
    save(c, "input", "pad_up_delay", text);
    save_bindings(c, before, "Controller reset to the default layout.", "Couldn't save engine.ini.");
}

bool same_control(const PadControl &a, const PadControl &b) {
    if (a.is_axis != b.is_axis || a.code != b.code) return false;
    // Both ways of a stick axis share one code, so the direction tells them apart; for a button it
    // is ignored.
    return !a.is_axis || a.direction == b.direction;
}

// The eighth control is in: each row's action gets its control, and a d-pad or other button on
// a direction row keeps the first stick push of its default that nobody else took.
void finish_mapping(OptionsScreen *o, OptionsChanges *c) {
    input_capture_end();
    o->mapping_step = -1;
    // The last control pressed may now be bound to a menu action, so the list stays idle until the
    // navigation actions are let go.
    o->wait_for_release = true;
    char before[INPUT_ACTION_COUNT][OPTIONS_BINDING_TEXT];
    note_bindings(before);
    for (int row = 0; row < OPTIONS_MAPPED_ROWS; row++) {
        PadControl controls[2] = {o->captured[row], {}};
        int count = 1;
        // Direction rows come first, so <= ACTION_DOWN selects them. If Left was given a d-pad
        // button, the stick push from its defaults is added as a second control, unless some row
        // captured that push.
        if (row <= ACTION_DOWN && !o->captured[row].is_axis) {
            PadControl defaults[6];
            const int default_count = input_default_pad_controls(row, defaults);
            for (int k = 0; k < default_count && count == 1; k++) {
                if (!defaults[k].is_axis) continue;
                bool taken = false;
                // Inside this loop c is a captured control and hides the OptionsChanges parameter
                // of the same name.
                for (const PadControl &c : o->captured) taken = taken || same_control(c, defaults[k]);
                if (!taken) controls[count++] = defaults[k];
            }
        }
        input_set_pad_controls(row, controls, count);
    }
    save_bindings(c, before, "Controller mapped and saved.", LAYOUT_NOT_SAVED);
}

// Escape while mapping, keys or pad: the bindings stay as they were.
void cancel_mapping(OptionsScreen *o) {
    o->mapping_step = -1;
    o->wait_for_release = true;
    set_message(o, "Mapping cancelled: nothing changed.");
}

// The next row "Map a key" offers in this direction ("Menu / back" keeps Escape).
int next_key_row(int row, int direction) {
    int next = row;
    do next = (next + direction + OPTIONS_TABLE_ROWS) % OPTIONS_TABLE_ROWS;
    while (next == MENU_BACK_ROW);
    return next;
}

// "Map a key": up and down pick a row, a confirm asks for its key, back returns to the list.
void update_row_choice(OptionsScreen *o) {
    const int step = menu_repeat_step(&o->row_repeat);
    if (step) o->chosen_row = next_key_row(o->chosen_row, step);
    if (input_menu_pressed(INPUT_MENU_CONFIRM)) {
        const int32_t row = o->chosen_row;
        start_key_mapping(o, &row, 1);
    } else if (input_menu_pressed(INPUT_MENU_BACK)) {
        o->choosing_key_row = false;
        o->wait_for_release = true;
    }
}

// The last key is in: each row's action gets its key, a key taken from another action swapping
// with the row's old one. Only the lines of the actions whose keys changed are saved.
void finish_key_mapping(OptionsScreen *o, OptionsChanges *c) {
    input_capture_end();
    o->mapping_step = -1;
    o->wait_for_release = true;
    char before[INPUT_ACTION_COUNT][OPTIONS_BINDING_TEXT];
    note_bindings(before);
    for (int step = 0; step < o->key_row_count; step++)
        input_set_key(ROW_ACTIONS[(size_t)o->key_rows[step]], o->captured_keys[step]);
    save_bindings(c, before, o->key_row_count == 1 ? "Key mapped and saved." : "Keyboard mapped and saved.",
                  LAYOUT_NOT_SAVED);
}

void update_key_mapping(OptionsScreen *o, OptionsChanges *c) {
    int32_t key = 0;
    const int result = input_key_capture_poll(&key);
    if (result < 0) {
        cancel_mapping(o);
        return;
    }
    if (result == 0) return;
    // A key given to an earlier row of this mapping is refused: each key goes to one action.
    for (int j = 0; j < o->mapping_step; j++) {
        if (o->captured_keys[j] != key) continue;
        char text[sizeof o->message];
        SDL_snprintf(text, sizeof text, "%s is already on %s.", SDL_GetScancodeName((SDL_Scancode)key),
                     step_label(o, j));
        set_message(o, text);
        return;
    }
    o->captured_keys[o->mapping_step] = key;
    o->mapping_step++;
    o->message_timer = 0;
    if (o->mapping_step >= o->key_row_count) finish_key_mapping(o, c);
}

void update_mapping(OptionsScreen *o, OptionsChanges *c) {
    if (o->mapping_keys) {
        update_key_mapping(o, c);
        return;
    }
    PadControl control = {};
    const int result = input_capture_poll(&control);
    if (result < 0) {
        cancel_mapping(o);
        return;
    }
    if (result == 0) return;
    for (int j = 0; j < o->mapping_step; j++) {
        if (!same_control(control, o->captured[j])) continue;
        char text[sizeof o->message];
        SDL_snprintf(text, sizeof text, "%s is already on %s.", input_pad_control_name(control), ROW_LABELS[(size_t)j]);
        set_message(o, text);
        return;
    }
    o->captured[o->mapping_step] = control;
    o->mapping_step++;
    o->message_timer = 0;
    if (o->mapping_step >= OPTIONS_MAPPED_ROWS) finish_mapping(o, c);
}

bool navigation_held() {
    for (int m = 0; m < INPUT_MENU_COUNT; m++)
        if (input_menu_held(m)) return true;
    return false;
}

// --- Drawing ---

struct Painter {
    SDL_Renderer *renderer;
    float ox, oy;  // the panel's origin
    uint32_t accent;
    // From 0 to 255; it scales the colours and the background's alpha, so the panel can fade as a
    // whole.
    int brightness;

    void colour(int percent) const {
        // Red is the accent's low byte and its top byte is ignored. At 65 percent and brightness
        // 255 the level is 165, so a channel of 170 becomes 170 * 165 / 255 = 110.
        const int level = percent * brightness / 100;
        SDL_SetRenderDrawColor(renderer, (Uint8)((accent & 0xFF) * level / 255),
                               (Uint8)(((accent >> 8) & 0xFF) * level / 255),
                               (Uint8)(((accent >> 16) & 0xFF) * level / 255), 255);
    }
    // Text cut to max characters (with "...") when max is above 3.
    void text(int x, int y, const char *s, int percent, int max = 0) const {
        char cut[128];
        if (max > 3 && (int)SDL_strlen(s) > max) {
            // The dots count towards max: a limit of 13 keeps 10 characters. The second bound
            // leaves room in the buffer for the dots and the terminator, which the copy of 4 bytes
            // includes.
            const int keep = SDL_min(max - 3, (int)sizeof cut - 4);
            SDL_memcpy(cut, s, (size_t)keep);
            SDL_memcpy(cut + keep, "...", 4);
            s = cut;
        }
        colour(percent);
        SDL_RenderDebugText(renderer, ox + (float)x, oy + (float)y, s);
    }
    // Uses the renderer's current draw colour, so the caller sets that first. Positions are
    // relative to the panel.
    void fill(float x, float y, float w, float h) const {
        const SDL_FRect r = {ox + x, oy + y, w, h};
        SDL_RenderFillRect(renderer, &r);
    }
    void separator(const OptionsLayout &l, int y) const {
        colour(35);
        fill((float)l.margin, (float)y, (float)(l.panel_width - 2 * l.margin), 1.0f);
    }
    void band(const OptionsLayout &l, int y, int height) const {
        // The band reaches up to 6 pixels to the left of the text but stays at least 2 inside the
        // panel: a margin of 14 gives 8, a margin of 6 gives 2. The right side mirrors this.
        const int inset = l.margin - SDL_min(l.margin - 2, 6);
        const Uint8 r = (Uint8)((accent & 0xFF) * brightness / 255);
        const Uint8 g = (Uint8)(((accent >> 8) & 0xFF) * brightness / 255);
        const Uint8 b = (Uint8)(((accent >> 16) & 0xFF) * brightness / 255);
        // The low alpha lets the background show through and depends on the blend mode set in
        // options_draw. The bar at the left end is drawn solid.
        SDL_SetRenderDrawColor(renderer, r, g, b, 40);
        fill((float)inset, (float)y, (float)(l.panel_width - 2 * inset), (float)height);
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        fill((float)inset, (float)y, 3.0f, (float)height);
    }
};

// The value text of the changeable entries.
void entry_value(int entry, const OptionsValues &values, char *out, size_t capacity) {
    switch (entry) {
    case ENTRY_DIFFICULTY: SDL_strlcpy(out, DIFFICULTY_VALUES[SDL_clamp(values.difficulty, 0, 2)], capacity); break;
    case ENTRY_MUSIC_VOLUME: SDL_snprintf(out, capacity, "%d%%", audio_music_volume()); break;
    case ENTRY_EFFECTS_VOLUME: SDL_snprintf(out, capacity, "%d%%", audio_effects_volume()); break;
    case ENTRY_STATUS_LINE: SDL_strlcpy(out, values.status_line ? "on" : "off", capacity); break;
    case ENTRY_CAMERA: SDL_strlcpy(out, CAMERA_VALUES[(size_t)SDL_clamp(values.camera_mode, 0, 2)], capacity); break;
    case ENTRY_CAMERA_SPEED: SDL_snprintf(out, capacity, "%d", (int)values.camera_speed); break;
    case ENTRY_JUMP_BUFFER: SDL_strlcpy(out, values.jump_buffer ? "on" : "off", capacity); break;
    case ENTRY_SEPARATE_JUMP: SDL_strlcpy(out, values.separate_jump ? "on" : "off", capacity); break;
    case ENTRY_GAME_SPEED: SDL_snprintf(out, capacity, "%d%%", (int)values.game_speed); break;
    case ENTRY_SOUND: SDL_strlcpy(out, audio_device() == 0 ? "AdLib" : "PC speaker", capacity); break;
    case ENTRY_SCREEN: SDL_strlcpy(out, view_is_fixed() ? "Original" : "Wide", capacity); break;
    case ENTRY_PAD_UP_PUSH: SDL_snprintf(out, capacity, "%d%%", input_pad_up_threshold()); break;
    case ENTRY_PAD_UP_HOLD: {
        const int delay = input_pad_up_delay();
        if (delay == 0)
            SDL_strlcpy(out, "off", capacity);
        else
            SDL_snprintf(out, capacity, "%d ms", (int)(delay * 1000 / TICKS_PER_SECOND + 0.5));
        break;
    }
    default: out[0] = '\0'; break;
    }
}

const char *entry_help(int entry, const OptionsScreen *o, const OptionsValues &values) {
    switch (entry) {
    case ENTRY_DIFFICULTY: return DIFFICULTY_HELP[(size_t)SDL_clamp(values.difficulty, 0, 2)];
    case ENTRY_CAMERA: return CAMERA_HELP[(size_t)SDL_clamp(values.camera_mode, 0, 2)];
    case ENTRY_CAMERA_SPEED: return "How fast the smooth camera glides.";
    case ENTRY_JUMP_BUFFER: return "A jump pressed just before Vokle can jump still counts.";
    case ENTRY_SEPARATE_JUMP: return "The keyboard's Up only climbs and looks; Jump jumps.";
    case ENTRY_GAME_SPEED: return "The whole game runs slower; the music keeps its pace.";
    case ENTRY_SOUND: return "AdLib music card, or the PC speaker's beeps.";
    case ENTRY_MUSIC_VOLUME: return "How loud the music plays.";
    case ENTRY_EFFECTS_VOLUME: return "How loud the sound effects play.";
    case ENTRY_STATUS_LINE: return "Lives, energy and bonus along the top in play.";
    case ENTRY_MAP_KEY: return "Choose an action, then press its key.";
    case ENTRY_MAP_KEYS: return "Press each key in turn on the keyboard.";
    case ENTRY_SCREEN:
        return view_is_fixed() ? "The original's 320 x 200 screen."
                               : "Fills the screen: more of the level around Vokle.";
    case ENTRY_PAD_UP_PUSH: return "How far the stick must go up. Higher: fewer false ups.";
    case ENTRY_PAD_UP_HOLD: return "How long the pad must hold up. Longer: fewer false ups.";
    case ENTRY_MAP: return "Press each control in turn on the controller.";
    case ENTRY_RESET: return "Default controller layout and pad up settings.";
    default: return o->from_pause ? "Return to the pause menu." : "Return to the main menu.";
    }
}

// Draws text over at most `lines` lines of at most max characters, breaking at spaces.
void draw_wrapped(const Painter &p, const OptionsLayout &l, int y, const char *text, int percent) {
    const char *rest = text;
    char line[128];
    for (int n = 0; n < l.help_lines && *rest; n++) {
        const int length = (int)SDL_strlen(rest);
        // The last permitted line isn't wrapped; it takes the whole remainder, which Painter::text
        // shortens with dots if needed.
        if (n < l.help_lines - 1 && length > l.max_help) {
            // The search starts one past the last character that fits, so a word ending exactly at
            // the limit stays on the line: with a limit of 10, "Press each control" breaks after
            // "Press each". Without a space the text is cut at the limit.
            int cut = l.max_help;
            while (cut > 0 && rest[cut] != ' ') cut--;
            if (cut == 0) cut = l.max_help;
            const int keep = SDL_min(cut, (int)sizeof line - 1);
            SDL_memcpy(line, rest, (size_t)keep);
            line[keep] = '\0';
            p.text(l.margin, y + n * l.row_height, line, percent);
            rest += cut;
            while (*rest == ' ') rest++;
        } else {
            p.text(l.margin, y + n * l.row_height, rest, percent, l.max_help);
            break;
        }
    }
}

// The first name of an action's pad controls (up to the first comma).
void first_pad_name(int action, char *out, size_t capacity) {
    // The names are written into out and then cut in place, so a long list may already have been
    // shortened to capacity.
    input_pad_names(action, out, capacity);
    char *comma = SDL_strchr(out, ',');
    if (comma) *comma = '\0';
}

}  // namespace

OptionsLayout options_layout(float view_width, float view_height, bool keyboard, int *scale) {
    int s = 1;
    OptionsLayout layout;
    // Both sides must be large enough: a 640 x 360 view gets a compact layout, as 360 is below
    // 384.
    if (view_width >= 560.0f && view_height >= 384.0f) {
        layout = FULL_LAYOUT;
        // Whole scales keep the pixels even: 1280 x 800 gives the smaller of 2.28 and 2.08, cut to
        // 2. A view below the compact size would give 0, which the SDL_max below raises to 1.
        s = (int)SDL_min(view_width / 560.0f, view_height / 384.0f);
    } else {
        layout = keyboard ? COMPACT_LAYOUT : COMPACT_PAD_LAYOUT;
        s = (int)SDL_min(view_width / 320.0f, view_height / 200.0f);
    }
    if (scale) *scale = SDL_max(s, 1);
    return layout;
}

void options_init(OptionsScreen *options, bool from_pause) {
    if (!options) return;
    *options = OptionsScreen{};
    menu_list_init(&options->menu, LABELS.data(), OPTIONS_ENTRY_COUNT, 0);
    options->mapping_step = -1;
    options->wait_for_release = true;
    options->from_pause = from_pause;
}

int options_first_entry(const OptionsScreen *o, int visible) {
    if (!o) return 0;
    visible = SDL_clamp(visible, 1, OPTIONS_ENTRY_COUNT);
    const int selected = SDL_clamp(o->menu.selected, 0, OPTIONS_ENTRY_COUNT - 1);
    const int first = SDL_clamp(o->first_shown, selected - visible + 1, selected);
    return SDL_clamp(first, 0, OPTIONS_ENTRY_COUNT - visible);
}

OptionsChanges options_update(OptionsScreen *o, const OptionsValues &values) {
    OptionsChanges c{};
    if (!o) return c;
    if (o->message_timer > 0) o->message_timer--;
    o->ticks++;
    if (o->mapping_step >= 0) {
        update_mapping(o, &c);
        return c;
    }
    if (o->wait_for_release) {
        if (navigation_held()) return c;
        o->wait_for_release = false;
    }
    if (o->choosing_key_row) {
        update_row_choice(o);
        return c;
    }
    const bool changeable = o->menu.selected <= ENTRY_LAST_SETTING;
    int direction = 0;
    if (changeable) {
        if (input_menu_pressed(INPUT_MENU_RIGHT))
            direction = 1;
        else if (input_menu_pressed(INPUT_MENU_LEFT))
            direction = -1;
    }
    const int choice = menu_list_update(&o->menu);
    if (choice == MENU_BACK || choice == ENTRY_BACK) {
        c.finished = true;
    } else if (choice == MENU_NOTHING) {
        if (direction != 0 && o->menu.selected <= ENTRY_LAST_SETTING)
            change_entry(o->menu.selected, direction, values, &c);
    } else if (choice <= ENTRY_LAST_SETTING) {
        change_entry(choice, 1, values, &c);
    } else if (choice == ENTRY_MAP_KEY) {
        o->choosing_key_row = true;
        o->chosen_row = 0;
        o->row_repeat = 0;
        o->wait_for_release = true;
    } else if (choice == ENTRY_MAP_KEYS) {
        start_key_mapping(o, ALL_KEY_ROWS.data(), OPTIONS_KEY_ROWS);
    } else if (choice == ENTRY_MAP) {
        start_mapping(o, false);
    } else if (choice == ENTRY_RESET) {
        reset_controller(&c);
    }
    // The list shows OPTIONS_VISIBLE_ENTRIES at a time, scrolled to keep the selection in view.
    o->first_shown = options_first_entry(o, OPTIONS_VISIBLE_ENTRIES);
    return c;
}

const char *options_help(const OptionsScreen *o, const OptionsValues &values) {
    return o ? entry_help(o->menu.selected, o, values) : "";
}

void options_row_keys(int row, const OptionsValues &values, char *out, size_t capacity) {
    if (!out || capacity == 0) return;
    out[0] = '\0';
    if (row < 0 || row >= OPTIONS_TABLE_ROWS) return;
    const int action = ROW_ACTIONS[(size_t)row];
    const Binding *binding = input_binding(action);
    // Without keys of its own, jump is the keyboard's Up (unless the assist keeps Up for climbing).
    if (action == ACTION_JUMP && binding && binding->key_count == 0)
        SDL_strlcpy(out, values.separate_jump ? "-" : "(as Up)", capacity);
    else
        input_key_names(action, out, capacity);
}

void options_show_message(OptionsScreen *o, const char *text) {
    if (o && text) set_message(o, text);
}

namespace {

// One drawing of the panel: what every part needs.
struct Panel {
    const OptionsScreen *o;
    const OptionsValues &values;
    // The painter and the layout are references to locals of options_draw, so a Panel must not
    // outlive that call.
    const Painter &p;
    const OptionsLayout &l;
    bool mapping;
    bool keyboard;
};

// The background, the outline, the title and its separator; returns the separator's y.
int draw_frame(const Panel &d, float scale) {
    const Painter &p = d.p;
    const OptionsLayout &l = d.l;
    SDL_SetRenderDrawColor(p.renderer, 10, 10, 14, (Uint8)(p.brightness * 235 / 255));
    p.fill(0, 0, (float)l.panel_width, (float)l.panel_height);
    p.colour(80);
    const SDL_FRect outline = {p.ox, p.oy, (float)l.panel_width, (float)l.panel_height};
    SDL_RenderRect(p.renderer, &outline);
    // The title is enlarged through the render scale, so its position is divided by title_scale to
    // land on the same spot. The normal scale must be set again afterwards, or the rest of the
    // panel would be enlarged too.
    const float title_scale = scale * (float)l.title_scale;
    SDL_SetRenderScale(p.renderer, title_scale, title_scale);
    p.colour(100);
    SDL_RenderDebugText(p.renderer, (p.ox + (float)l.margin) / (float)l.title_scale,
                        (p.oy + (float)l.title_y) / (float)l.title_scale, "OPTIONS");
    SDL_SetRenderScale(p.renderer, scale, scale);
    // 8 is the height of a debug text character before scaling.
    const int y = l.title_y + 8 * l.title_scale + l.gap_after_title;
    p.separator(l, y);
    return y;
}

// The option list, scrolled, with the values of the changeable entries; a mark at the right
// edge where entries lie above or below.
// A volume as a bar of ten steps and its number: "<  [#####     ] 50%  >".
void draw_volume(const Panel &d, int y, int volume, bool selected, int percent) {
    const Painter &p = d.p;
    const OptionsLayout &l = d.l;
    constexpr int BAR = 40;  // panel pixels, 4 per step
    const int bar_x = l.value_x + 24;
    p.text(l.value_x, y, selected ? "<" : " ", percent);
    p.colour(percent * 55 / 100);
    const SDL_FRect outline = {p.ox + (float)bar_x, p.oy + (float)y, (float)BAR + 2.0f, 8.0f};
    SDL_RenderRect(p.renderer, &outline);
    p.colour(percent);
    p.fill((float)(bar_x + 1), (float)(y + 1), (float)(SDL_clamp(volume, 0, 100) * BAR / 100), 6.0f);
    char number[16];
    SDL_snprintf(number, sizeof number, selected ? "%d%%  >" : "%d%%", SDL_clamp(volume, 0, 100));
    p.text(bar_x + BAR + 8, y, number, percent);
}

void draw_entries(const Panel &d, int options_y) {
    const Painter &p = d.p;
    const OptionsLayout &l = d.l;
    const int visible = l.visible_entries;
    const int first = options_first_entry(d.o, visible);
    const int right = l.panel_width - l.margin - 8;
    if (first > 0) p.text(right, options_y, "^", 45);
    if (first + visible < OPTIONS_ENTRY_COUNT) p.text(right, options_y + (visible - 1) * l.option_row_height, "v", 45);
    for (int i = first; i < first + visible; i++) {
        const int y = options_y + (i - first) * l.option_row_height;
        const bool selected = !d.mapping && !d.o->choosing_key_row && i == d.o->menu.selected;
        if (selected) p.band(l, y - (l.option_row_height - 8) / 2, l.option_row_height);
        const int percent = selected ? 100 : 65;
        p.text(l.margin, y, LABELS[(size_t)i], percent, l.max_label);
        if (i == ENTRY_MUSIC_VOLUME || i == ENTRY_EFFECTS_VOLUME) {
            draw_volume(d, y, i == ENTRY_MUSIC_VOLUME ? audio_music_volume() : audio_effects_volume(), selected,
                        percent);
        } else if (i <= ENTRY_LAST_SETTING) {
            char value[48], shown[64];
            entry_value(i, d.values, value, sizeof value);
            if (l.max_value > 3 && (int)SDL_strlen(value) > l.max_value) SDL_memcpy(value + l.max_value - 3, "...", 4);
            SDL_snprintf(shown, sizeof shown, selected ? "<  %s  >" : "   %s", value);
            p.text(l.value_x, y, shown, percent);
        } else if (i == ENTRY_MAP && !input_any_gamepad()) {
            p.text(l.value_x, y, l.compact ? "no controller" : "no controller connected", 45, l.max_value);
        }
    }
}

// The help area: the message (compact), the mapping prompt or the entry's help.
void draw_help(const Panel &d, int help_y) {
    const OptionsScreen *o = d.o;
    if (d.l.compact && o->message_timer > 0) {
        draw_wrapped(d.p, d.l, help_y, o->message, 100);
    } else if (d.mapping) {
        char prompt[96];
        const int rows = mapping_rows(o);
        if (rows == 1)
            SDL_snprintf(prompt, sizeof prompt, "Press the key for %s.", step_label(o, 0));
        else
            SDL_snprintf(prompt, sizeof prompt, "Mapping %d of %d: %s", o->mapping_step + 1, rows,
                         step_label(o, o->mapping_step));
        draw_wrapped(d.p, d.l, help_y, prompt, 70);
    } else if (o->choosing_key_row) {
        draw_wrapped(d.p, d.l, help_y, "Choose the action whose key to change.", 70);
    } else {
        draw_wrapped(d.p, d.l, help_y, options_help(o, d.values), 70);
    }
}

// The binding table: each mapped row's keys and controller controls.
void draw_table(const Panel &d, int table_y) {
    const Painter &p = d.p;
    const OptionsLayout &l = d.l;
    const OptionsScreen *o = d.o;
    int rows_y = table_y;
    if (l.table_header) {
        p.text(l.margin, table_y, "Action", 55);
        p.text(l.keyboard_x, table_y, "Keyboard", 55);
        p.text(l.controller_x, table_y, "Controller", 55);
        rows_y += 4 + l.row_height;
    }
    for (int row = 0; row < OPTIONS_TABLE_ROWS; row++) {
        const int y = rows_y + row * l.row_height;
        const int action = ROW_ACTIONS[(size_t)row];
        const int step = step_of_row(o, row);
        const bool asked = d.mapping && step >= 0 && step == o->mapping_step;
        const bool done = d.mapping && step >= 0 && step < o->mapping_step;
        const bool chosen = !d.mapping && o->choosing_key_row && row == o->chosen_row;
        int percent = 85;
        if (asked || chosen) p.band(l, y - (l.row_height - 8) / 2, l.row_height);
        else if (d.mapping && step > o->mapping_step) percent = 45;
        p.text(l.margin, y, ROW_LABELS[(size_t)row], asked || chosen ? 100 : percent, l.max_action);
        const bool blank = (o->ticks / 12) % 2 == 1;
        if (l.keyboard_x > 0) {
            char keys[128];
            options_row_keys(row, d.values, keys, sizeof keys);
            if (d.mapping && o->mapping_keys && asked)
                SDL_strlcpy(keys, blank ? "" : "> press <", sizeof keys);
            else if (o->mapping_keys && done)
                SDL_strlcpy(keys, SDL_GetScancodeName((SDL_Scancode)o->captured_keys[step]), sizeof keys);
            p.text(l.keyboard_x, y, keys, asked || chosen ? 100 : percent, l.max_keyboard);
        }
        if (o->mapping_keys && d.mapping) {
            char pads[128];
            input_pad_names(action, pads, sizeof pads);
            p.text(l.controller_x, y, pads, percent, l.max_controller);
        } else if (asked) {
            p.text(l.controller_x, y, blank ? "" : l.compact ? "> press <" : "> press a button <", 100, l.max_controller);
        } else if (done) {
            p.text(l.controller_x, y, input_pad_control_name(o->captured[row]), percent, l.max_controller);
        } else {
            char pads[128];
            input_pad_names(action, pads, sizeof pads);
            p.text(l.controller_x, y, pads, percent, l.max_controller);
        }
    }
}

// The hint line at the bottom, or the message in the full layout.
void draw_hint(const Panel &d, int hint_y) {
    const Painter &p = d.p;
    const OptionsLayout &l = d.l;
    if (!l.compact && d.o->message_timer > 0) {
        p.text(l.margin, hint_y, d.o->message, 100, l.max_help);
        return;
    }
    char hint[96];
    if (d.mapping && d.o->mapping_keys) {
        SDL_strlcpy(hint, "Press a key.  Esc: cancel", sizeof hint);
    } else if (d.o->choosing_key_row) {
        SDL_strlcpy(hint, l.compact ? "Up/Down  Enter map  Esc back" : "Up/Down choose  Enter map the key  Esc back",
                    sizeof hint);
    } else if (d.keyboard) {
        if (d.mapping)
            SDL_strlcpy(hint, l.compact ? "Press a button.  Esc: cancel" : "Press a button or push a stick.  Esc: cancel",
                        sizeof hint);
        else
            SDL_strlcpy(hint,
                        l.compact ? "Arrows move/change  Enter  Esc back"
                                  : "Up/Down move  Left/Right change  Enter select  Esc back",
                        sizeof hint);
    } else if (d.mapping) {
        SDL_snprintf(hint, sizeof hint, "Press a button.  Hold %s: cancel",
                     input_pad_control_name(PadControl{false, SDL_GAMEPAD_BUTTON_BACK, 0}));
    } else {
        char select[48], back[48];
        first_pad_name(ACTION_ACTION, select, sizeof select);
        first_pad_name(ACTION_MENU, back, sizeof back);
        SDL_snprintf(hint, sizeof hint, "%s: select  %s: back", select, back);
    }
    p.text(l.margin, hint_y, hint, 55);
}

}  // namespace

void options_draw(const OptionsScreen *o, const OptionsValues &values, SDL_Renderer *renderer, uint32_t accent,
                  uint8_t brightness) {
    if (!o || !renderer) return;
    const SDL_FRect view = video_view_rect();
    if (view.w <= 0.0f || view.h <= 0.0f) return;
    const bool keyboard = SDL_HasKeyboard();
    int s = 1;
    const OptionsLayout l = options_layout(view.w, view.h, keyboard, &s);
    const float scale = (float)s;
    SDL_SetRenderScale(renderer, scale, scale);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const Painter p = {renderer,
                       std::floor((view.w / scale - (float)l.panel_width) / 2.0f + view.x / scale),
                       std::floor((view.h / scale - (float)l.panel_height) / 2.0f + view.y / scale),
                       accent, brightness};
    const Panel d{o, values, p, l, o->mapping_step >= 0, keyboard};

    const int options_y = draw_frame(d, scale) + l.gap_before_options;
    draw_entries(d, options_y);
    const int help_y = options_y + l.visible_entries * l.option_row_height + l.gap_after_options;
    draw_help(d, help_y);
    const int separator_y = help_y + l.help_lines * l.row_height + l.gap_before_separator;
    p.separator(l, separator_y);
    const int table_y = separator_y + l.gap_after_separator;
    draw_table(d, table_y);
    const int hint_separator_y =
        table_y + (l.table_header ? 4 + l.row_height : 0) + OPTIONS_TABLE_ROWS * l.row_height + l.gap_before_separator;
    p.separator(l, hint_separator_y);
    draw_hint(d, hint_separator_y + l.gap_after_separator);
    SDL_SetRenderScale(renderer, 1.0f, 1.0f);
}

void options_apply(OptionsScreen *options, const OptionsChanges &changes, OptionsValues *values) {
    switch (changes.effect) {
    case OPTIONS_DIFFICULTY:
        if (values) values->difficulty = changes.difficulty;
        break;
    case OPTIONS_STATUS_LINE:
        if (values) values->status_line = changes.status_line;
        break;
    case OPTIONS_CAMERA:
        if (values) {
            values->camera_mode = changes.camera_mode;
            values->camera_speed = changes.camera_speed;
        }
        break;
    case OPTIONS_ASSISTS:
        if (values) {
            values->jump_buffer = changes.jump_buffer;
            values->separate_jump = changes.separate_jump;
            values->game_speed = changes.game_speed;
        }
        break;
    case OPTIONS_VOLUMES:
        audio_set_volumes(changes.music_volume, changes.effects_volume);
        break;
    case OPTIONS_SOUND_DEVICE:
        if (!audio_set_device(changes.sound_device))
            options_show_message(options, "No sound device: the game runs silent.");
        break;
    case OPTIONS_VIEW_SIZE:
        video_set_view_size_setting(changes.view_width, changes.view_height);
        break;
    default:
        break;
    }
    ConfigSetting settings[OPTIONS_MOST_SAVES];
    const int count = SDL_clamp(changes.save_count, 0, OPTIONS_MOST_SAVES);
    for (int i = 0; i < count; ++i)
        settings[i] = {changes.saves[i].section, changes.saves[i].key, changes.saves[i].value};
    const bool saved = count == 0 || config_save_all(settings, count);
    if (!saved) options_show_message(options, changes.unsaved_message);
    else if (changes.saved_message) options_show_message(options, changes.saved_message);
}
