// The options screen reached from the main menu and the pause menu: difficulty, music device,
// the music and effects volumes, screen mode, the camera and its speed, the assists (the status
// line among them), the two pad-up settings, the keyboard mapping (one action, or all in turn),
// the controller mapping and the controller reset. Each tick returns what changed; the
// session applies it and saves it to engine.ini at once. It is drawn over the composed window
// with SDL's 8 x 8 debug text.
#pragma once
#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>

#include "input/input.h"
#include "menu/menu.h"

constexpr int OPTIONS_ENTRY_COUNT = 18;
constexpr int OPTIONS_VISIBLE_ENTRIES = 8;      // the list scrolls to keep the selected entry in view
constexpr int OPTIONS_COMPACT_VISIBLE_ENTRIES = 6;
constexpr int OPTIONS_TABLE_ROWS = 10;          // the binding table: actions 0..7, quick save, quick load
constexpr int OPTIONS_MAPPED_ROWS = 8;          // the controller mapping: actions 0..7, asked for one by one
constexpr int OPTIONS_KEY_ROWS = 9;             // the keyboard mapping: the table's rows but Menu / back
constexpr int OPTIONS_VOLUME_STEP = 10;
constexpr int OPTIONS_MESSAGE_TICKS = 108;
constexpr int OPTIONS_BINDING_TEXT = 256;       // room for one binding string
constexpr uint32_t OPTIONS_FALLBACK_ACCENT = 0xFF55FFFF;  // red 255, green 255, blue 85 (RGBA bytes)

struct OptionsScreen {
    MenuList menu;
    int32_t ticks;                               // for the blinking prompt
    int32_t mapping_step;                        // -1 when not mapping, else the row asked for
    PadControl captured[OPTIONS_MAPPED_ROWS];    // the controls captured so far in this mapping
    bool mapping_keys;                           // the mapping asks for keys, not pad controls
    int32_t key_rows[OPTIONS_KEY_ROWS];          // the table rows the keyboard mapping asks for, in turn
    int32_t key_row_count;
    int32_t captured_keys[OPTIONS_KEY_ROWS];     // the keys captured so far (scancodes)
    bool choosing_key_row;                       // "Map a key": the player picks a row of the table
    int32_t chosen_row;                          // that row
    int32_t row_repeat;                          // up/down repeat while picking
    int32_t first_shown;                         // the first entry the scrolled list shows
    bool from_pause;                             // "Back" returns to the pause menu
    bool wait_for_release;                       // ignore input until navigation is let go
    char message[96];
    int32_t message_timer;                       // ticks the message stays shown
};

// Sizes in panel pixels at scale 1; the maximum lengths are in characters.
struct OptionsLayout {
    int32_t panel_width, panel_height;
    int32_t margin;
    int32_t row_height;          // help lines and table rows
    int32_t option_row_height;
    int32_t title_y;
    int32_t gap_after_title, gap_before_options, gap_after_options, gap_before_separator,
        gap_after_separator;
    int32_t title_scale;
    int32_t help_lines;
    bool table_header;
    bool compact;
    int32_t visible_entries;  // rows of the option list
    int32_t value_x;
    int32_t keyboard_x;  // 0 = no keyboard column
    int32_t controller_x;
    int32_t max_label, max_value, max_action, max_keyboard, max_controller, max_help;
};

// The layout for a view rectangle of this size in window pixels, and its whole scale (at least 1).
OptionsLayout options_layout(float view_width, float view_height, bool keyboard, int *scale);

// What the settings the screen changed affect; the session carries it out.
enum OptionsEffect : int32_t {
    OPTIONS_NOTHING = 0,
    OPTIONS_DIFFICULTY,    // the new difficulty
    OPTIONS_SOUND_DEVICE,  // switch the music device
    OPTIONS_VIEW_SIZE,     // the fixed view size (0 x 0: automatic)
    OPTIONS_CONTROLS,      // pad settings or bindings, already in the input module
    OPTIONS_VOLUMES,       // the new music and effects volumes
    OPTIONS_STATUS_LINE,   // the status line on or off
    OPTIONS_CAMERA,        // the camera's mode and speed
    OPTIONS_ASSISTS,       // jump buffer, separate jump, game speed
};

// The settings the screen shows and changes that the session keeps.
struct OptionsValues {
    int32_t difficulty;  // 0..2
    bool status_line;
    int32_t camera_mode;   // 0 original, 1 tiles, 2 smooth
    int32_t camera_speed;  // 1..64
    bool jump_buffer;
    bool separate_jump;
    int32_t game_speed;    // 50..100 percent, in tens
};

constexpr int OPTIONS_MOST_SAVES = INPUT_ACTION_COUNT + 2;

// One engine.ini line to write.
struct OptionsSave {
    const char *section;
    const char *key;
    char value[OPTIONS_BINDING_TEXT];
};

// What one tick of the screen changed.
struct OptionsChanges {
    bool finished;  // the player left the screen
    OptionsEffect effect;
    int32_t difficulty;
    int32_t sound_device;  // 0 AdLib, 1 PC speaker
    int32_t view_width, view_height;
    int32_t music_volume, effects_volume;  // 0..100
    bool status_line;
    int32_t camera_mode, camera_speed;
    bool jump_buffer, separate_jump;
    int32_t game_speed;
    OptionsSave saves[OPTIONS_MOST_SAVES];
    int32_t save_count;
    const char *saved_message;    // to show when every line was written, or nullptr
    const char *unsaved_message;  // to show when one was not
};

// Clears the screen, selects the first entry and ignores input until the confirm that opened it
// has been let go. from_pause: opened from the pause menu, where "Back" returns.
void options_init(OptionsScreen *options, bool from_pause = false);
// Once per tick with the session's current values: what the player changed, for the session to
// apply and save.
OptionsChanges options_update(OptionsScreen *options, const OptionsValues &values);
// Carries out what options_update changed: the music device, the volumes and the view size, and
// the engine.ini lines, each written once; a new difficulty, status line, camera or assist goes
// to *values. The screen tells the player when something failed.
void options_apply(OptionsScreen *options, const OptionsChanges &changes, OptionsValues *values);
// Shows a message for OPTIONS_MESSAGE_TICKS (what became of a change).
void options_show_message(OptionsScreen *options, const char *text);
// The first entry a list of `visible` rows shows: the selected entry is always among them.
int options_first_entry(const OptionsScreen *options, int visible);
// The help line of the selected entry ("Back" names the menu it returns to).
const char *options_help(const OptionsScreen *options, const OptionsValues &values);
// What the binding table's keyboard column lists for a row (0..OPTIONS_TABLE_ROWS-1) outside a
// mapping: the action's keys, or for "Jump" without keys "(as Up)" while Up jumps too.
void options_row_keys(int row, const OptionsValues &values, char *out, size_t capacity);
// Draws the panel over the view's place in the window. accent is an RGBA colour (red in the low
// byte); brightness 255 is full.
void options_draw(const OptionsScreen *options, const OptionsValues &values, SDL_Renderer *renderer,
                  uint32_t accent, uint8_t brightness);
