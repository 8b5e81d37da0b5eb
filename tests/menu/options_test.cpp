// The options screen: its layouts, changing and saving the settings, and the controller mapping
// driven through the real input module and capture.
#include "menu/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "front_fixture.h"
#include "input/capture.h"

namespace {

// The entries of the screen, in their order.
enum Entry : int {
    DIFFICULTY, SOUND, MUSIC_VOLUME, EFFECTS_VOLUME, SCREEN, CAMERA, CAMERA_SPEED, JUMP_BUFFER, SEPARATE_JUMP,
    GAME_SPEED, STATUS_LINE, PAD_UP_PUSH, PAD_UP_HOLD, MAP_A_KEY, MAP_ALL_KEYS, MAP_CONTROLLER, RESET_CONTROLLER, BACK,
};

constexpr OptionsValues DEFAULT_VALUES = {0, false, 0, 8, false, false, 100};

class OptionsTest : public FrontTest {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        ini = dir.file("engine.ini");
        write_text(ini, "[input]\n");
        config_set_save_path(ini.c_str());
        options_init(&screen);
        update();  // nothing held: the screen starts listening
        EXPECT_FALSE(options_update(&screen, values).finished);
    }
    void TearDown() override {
        input_capture_end();
        config_set_save_path("");
    }

    // One tick with these actions pressed, its changes carried out; returns
    // whether the screen finished.
    bool tick(std::initializer_list<int> pressed = {}) {
        update(pressed);
        last = options_update(&screen, values);
        options_apply(&screen, last, &values);
        return last.finished;
    }
    void select(int entry) {
        while (screen.menu.selected != entry) tick({ACTION_DOWN});
        tick();
    }
    static void send_button(SDL_GamepadButton button) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
            e.gbutton.button = (Uint8)button;
            e.gbutton.down = down;
            input_handle_event(&e);
        }
    }
    static std::string pad_names(int action) {
        char text[128];
        input_pad_names(action, text, sizeof text);
        return text;
    }

    TempDir dir;
    std::string ini;
    OptionsScreen screen{};
    OptionsChanges last{};
    OptionsValues values = DEFAULT_VALUES;
};

}  // namespace

TEST(OptionsLayout, ChosenByTheViewRectangle) {
    struct Case { float w, h; bool keyboard; bool compact; int scale; int keyboard_x; };
    // The scale is the height divided by 384 for the full panel or by 200 for the compact one,
    // rounded down but at least 1. Heights 400 and 380 fall on either side of the switch. A height
    // of 1080 gives 2.8 and so 2, while 50 gives 0.25, which is raised to 1.
    const Case cases[] = {
        {1278, 720, true, false, 1, 142},   // 1280 x 720 window, 426 x 240 view: 720 / 384 < 2
        {1917, 1080, true, false, 2, 142},  // 1920 x 1080 window: 1080 / 384 = 2.8
        {640, 400, true, false, 1, 142},
        {960, 360, true, true, 1, 112},     // too low for the full panel
        {1280, 380, true, true, 1, 112},    // 380 / 200 = 1.9
        {960, 600, true, false, 1, 142},
        {320, 200, false, true, 1, 0},      // no keyboard: no keyboard column
        {100, 50, true, true, 1, 112},      // smaller than the panel still gets scale 1
    };
    for (const Case &c : cases) {
        int scale = 0;
        const OptionsLayout l = options_layout(c.w, c.h, c.keyboard, &scale);
        EXPECT_EQ(l.compact, c.compact) << c.w << " x " << c.h;
        EXPECT_EQ(scale, c.scale) << c.w << " x " << c.h;
        EXPECT_EQ(l.keyboard_x, c.keyboard_x) << c.w << " x " << c.h;
    }
}

TEST_F(OptionsTest, ConfirmStillHeldOnEntryChangesNothing) {
    options_init(&screen);
    for (int t = 0; t < 3; t++) {
        input_inject_press(ACTION_ACTION);
        input_update();
        EXPECT_TRUE(input_held(ACTION_ACTION));
        EXPECT_FALSE(options_update(&screen, values).finished);
    }
    EXPECT_EQ(values.difficulty, 0);
    EXPECT_EQ(read_text(ini), "[input]\n");
    // Let go, then a fresh confirm changes the difficulty and saves it.
    tick();
    tick({ACTION_ACTION});
    EXPECT_EQ(values.difficulty, 1);
    EXPECT_NE(read_text(ini).find("difficulty = medium"), std::string::npos) << read_text(ini);
    tick({ACTION_LEFT});
    tick({ACTION_LEFT});
    EXPECT_EQ(values.difficulty, 2);  // wraps below High
    EXPECT_NE(read_text(ini).find("difficulty = low"), std::string::npos);
}

TEST_F(OptionsTest, PadUpSettingsWrap) {
    input_set_pad_up(95, 0);
    select(PAD_UP_PUSH);
    tick({ACTION_RIGHT});
    EXPECT_EQ(input_pad_up_threshold(), 30);
    tick({ACTION_LEFT});
    EXPECT_EQ(input_pad_up_threshold(), 95);
    EXPECT_NE(read_text(ini).find("pad_up_threshold = 95"), std::string::npos);
    select(PAD_UP_HOLD);
    tick({ACTION_LEFT});
    EXPECT_EQ(input_pad_up_delay(), 12);
    tick({ACTION_RIGHT});
    EXPECT_EQ(input_pad_up_delay(), 0);
    tick({ACTION_JUMP});  // a confirm counts as right
    EXPECT_EQ(input_pad_up_delay(), 1);
    EXPECT_NE(read_text(ini).find("pad_up_delay = 1"), std::string::npos);
}

TEST_F(OptionsTest, ScreenModeTogglesAndLeftRightDoNothingBelowTheSettings) {
    video_set_view_size_setting(0, 0);
    select(SCREEN);
    tick({ACTION_RIGHT});
    int w = 0, h = 0;
    video_view_size_setting(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_NE(read_text(ini).find("view_size = 320x200"), std::string::npos);
    tick({ACTION_LEFT});
    video_view_size_setting(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_NE(read_text(ini).find("view_size = auto"), std::string::npos);

    select(RESET_CONTROLLER);
    const std::string before = read_text(ini);
    tick({ACTION_RIGHT});
    tick({ACTION_LEFT});
    EXPECT_EQ(read_text(ini), before);
    EXPECT_EQ(screen.message_timer, 0);
}

TEST_F(OptionsTest, BackAndMenuLeave) {
    EXPECT_TRUE(tick({ACTION_MENU}));
    options_init(&screen);
    tick();
    select(BACK);
    EXPECT_TRUE(tick({ACTION_ACTION}));
}

TEST_F(OptionsTest, UnsavableSettingKeepsTheChange) {
    config_set_save_path(dir.file("missing/engine.ini").c_str());
    tick({ACTION_RIGHT});
    EXPECT_EQ(values.difficulty, 1);
    EXPECT_STREQ(screen.message, "Couldn't save engine.ini: the change lasts until you quit.");
    EXPECT_EQ(screen.message_timer, OPTIONS_MESSAGE_TICKS);
    // A reset that cannot be saved says so for the layout.
    select(RESET_CONTROLLER);
    tick({ACTION_ACTION});
    EXPECT_STREQ(screen.message, "Couldn't save engine.ini.");  // no binding changed
}

TEST_F(OptionsTest, MappingAllEightRows) {
    select(MAP_CONTROLLER);
    tick({ACTION_ACTION});
    ASSERT_EQ(screen.mapping_step, 0);
    EXPECT_TRUE(input_capture_mode());

    const SDL_GamepadButton order[8] = {
        SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDL_GAMEPAD_BUTTON_DPAD_UP,
        SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_BUTTON_WEST,       SDL_GAMEPAD_BUTTON_SOUTH,
        SDL_GAMEPAD_BUTTON_START,     SDL_GAMEPAD_BUTTON_EAST,
    };
    send_button(order[0]);
    tick();
    EXPECT_EQ(screen.mapping_step, 1);
    // The same button again is refused and the row keeps waiting.
    send_button(order[0]);
    tick();
    EXPECT_EQ(screen.mapping_step, 1);
    EXPECT_STREQ(screen.message, "D-Pad Left is already on Left.");
    for (int row = 1; row < 8; row++) {
        send_button(order[row]);
        tick();
    }
    EXPECT_EQ(screen.mapping_step, -1);
    EXPECT_FALSE(input_capture_mode());
    EXPECT_TRUE(screen.wait_for_release);
    EXPECT_STREQ(screen.message, "Controller mapped and saved.");

    // Direction rows keep their default stick push; jump and action swapped their buttons.
    EXPECT_EQ(pad_names(ACTION_LEFT), "D-Pad Left, L-Stick Left");
    EXPECT_EQ(pad_names(ACTION_UP), "D-Pad Up, L-Stick Up");
    EXPECT_EQ(pad_names(ACTION_JUMP), "X");
    EXPECT_EQ(pad_names(ACTION_ACTION), "A");
    EXPECT_EQ(pad_names(ACTION_MENU), "B");
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        PadControl controls[6];
        const int count = input_pad_controls(a, controls);
        for (int k = 0; k < count; k++) {
            if (a == ACTION_LEFT) continue;
            EXPECT_FALSE(!controls[k].is_axis && controls[k].code == SDL_GAMEPAD_BUTTON_DPAD_LEFT) << a;
        }
    }
    const std::string text = read_text(ini);
    char jump[OPTIONS_BINDING_TEXT];
    input_binding_string(ACTION_JUMP, jump, sizeof jump);
    EXPECT_NE(text.find(std::string("jump = ") + jump), std::string::npos) << text;

    // The reset brings back every default binding and the pad-up defaults.
    input_set_pad_up(50, 9);
    tick();
    select(RESET_CONTROLLER);
    tick({ACTION_ACTION});
    EXPECT_STREQ(screen.message, "Controller reset to the default layout.");
    EXPECT_EQ(input_pad_up_threshold(), 75);
    EXPECT_EQ(input_pad_up_delay(), 3);
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        PadControl now[6], defaults[6];
        const int count = input_pad_controls(a, now);
        ASSERT_EQ(count, input_default_pad_controls(a, defaults)) << a;
        for (int k = 0; k < count; k++) {
            EXPECT_EQ(now[k].is_axis, defaults[k].is_axis) << a;
            EXPECT_EQ(now[k].code, defaults[k].code) << a;
            EXPECT_EQ(now[k].direction, defaults[k].direction) << a;
        }
    }
    EXPECT_NE(read_text(ini).find("pad_up_delay = 3"), std::string::npos);
}

TEST_F(OptionsTest, EscapeCancelsTheMappingWithoutChanges) {
    char before[INPUT_ACTION_COUNT][OPTIONS_BINDING_TEXT];
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) input_binding_string(a, before[a], OPTIONS_BINDING_TEXT);
    select(MAP_CONTROLLER);
    tick({ACTION_ACTION});
    send_button(SDL_GAMEPAD_BUTTON_NORTH);
    tick();
    SDL_Event esc{};
    esc.type = SDL_EVENT_KEY_DOWN;
    esc.key.scancode = SDL_SCANCODE_ESCAPE;
    esc.key.down = true;
    input_handle_event(&esc);
    tick();
    EXPECT_EQ(screen.mapping_step, -1);
    EXPECT_FALSE(input_capture_mode());
    EXPECT_STREQ(screen.message, "Mapping cancelled: nothing changed.");
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        char now[OPTIONS_BINDING_TEXT];
        input_binding_string(a, now, sizeof now);
        EXPECT_STREQ(now, before[a]) << a;
    }
    EXPECT_EQ(read_text(ini), "[input]\n");
}

TEST_F(OptionsTest, DrawsThePanelCentredOnTheView) {
    SDL_Renderer *renderer = video_renderer();
    ASSERT_NE(renderer, nullptr);
    const SDL_FRect view = video_view_rect();
    ASSERT_GT(view.w, 0.0f);
    int scale = 1;
    const OptionsLayout l = options_layout(view.w, view.h, SDL_HasKeyboard(), &scale);
    const int ox = (int)SDL_floorf((view.w / (float)scale - (float)l.panel_width) / 2 + view.x / (float)scale);
    const int oy = (int)SDL_floorf((view.h / (float)scale - (float)l.panel_height) / 2 + view.y / (float)scale);

    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    const uint32_t accent = 0xFF2080C0;  // red C0, green 80, blue 20
    for (int step : {-1, 3}) {
        screen.mapping_step = step;
        options_draw(&screen, OptionsValues{2, true, 2, 8, true, true, 50}, renderer, accent, 255);
    }
    // The keyboard mapping at its last key, over the list scrolled to its end.
    screen.mapping_keys = true;
    screen.mapping_step = OPTIONS_KEY_ROWS - 1;
    screen.first_shown = OPTIONS_ENTRY_COUNT - OPTIONS_VISIBLE_ENTRIES;
    options_draw(&screen, OptionsValues{2, true, 2, 8, true, true, 50}, renderer, accent, 255);
    SDL_Surface *shot = SDL_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(shot, nullptr);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    // The outline's corner in the accent colour at 80 %, inside the panel its dark fill.
    ASSERT_TRUE(SDL_ReadSurfacePixel(shot, ox * scale, oy * scale, &r, &g, &b, &a));
    EXPECT_EQ(r, 0xC0 * 204 / 255);
    EXPECT_EQ(g, 0x80 * 204 / 255);
    EXPECT_EQ(b, 0x20 * 204 / 255);
    ASSERT_TRUE(SDL_ReadSurfacePixel(shot, (ox + l.panel_width - 2) * scale, (oy + l.panel_height / 2) * scale,
                                     &r, &g, &b, &a));
    EXPECT_LE(r, 14);
    EXPECT_LE(b, 20);
    // Nothing outside the panel.
    if (ox > 0) {
        ASSERT_TRUE(SDL_ReadSurfacePixel(shot, ox * scale - 1, oy * scale, &r, &g, &b, &a));
        EXPECT_EQ(r + g + b, 0);
    }
    SDL_DestroySurface(shot);
    float sx = 0, sy = 0;
    SDL_GetRenderScale(renderer, &sx, &sy);
    EXPECT_EQ(sx, 1.0f);
}

// The screen only says what changed; nothing is applied or saved until the session does it.
TEST_F(OptionsTest, ChangesAreReturnedNotApplied) {
    const std::string before = read_text(ini);
    update({ACTION_RIGHT});
    OptionsChanges c = options_update(&screen, DEFAULT_VALUES);
    EXPECT_EQ(c.effect, OPTIONS_DIFFICULTY);
    EXPECT_EQ(c.difficulty, 1);
    ASSERT_EQ(c.save_count, 1);
    EXPECT_STREQ(c.saves[0].section, "player");
    EXPECT_STREQ(c.saves[0].key, "difficulty");
    EXPECT_STREQ(c.saves[0].value, "medium");
    EXPECT_EQ(read_text(ini), before);

    video_set_view_size_setting(0, 0);
    while (screen.menu.selected != SCREEN) {
        update({ACTION_DOWN});
        options_update(&screen, DEFAULT_VALUES);
    }
    update({ACTION_RIGHT});
    c = options_update(&screen, DEFAULT_VALUES);
    EXPECT_EQ(c.effect, OPTIONS_VIEW_SIZE);
    EXPECT_EQ(c.view_width, 320);
    EXPECT_EQ(c.view_height, 200);
    int w = -1, h = -1;
    video_view_size_setting(&w, &h);
    EXPECT_EQ(w, 0);  // not applied by the screen itself
    EXPECT_STREQ(c.saves[0].value, "320x200");
    EXPECT_EQ(read_text(ini), before);
}

namespace {
void key_down(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.scancode = code;
    e.key.down = true;
    input_handle_event(&e);
}
std::string key_names(int action) {
    char text[128];
    input_key_names(action, text, sizeof text);
    return text;
}
}  // namespace

// "Map all keys" asks for the game actions but "menu" (Escape stays back) and the two quick-save
// keys in turn; a key another action had is swapped; the new keys are saved. Escape cancels with
// nothing changed.
TEST_F(OptionsTest, MappingTheKeyboard) {
    select(MAP_ALL_KEYS);
    tick({ACTION_ACTION});
    ASSERT_EQ(screen.mapping_step, 0);
    ASSERT_TRUE(screen.mapping_keys);
    const SDL_Scancode keys[OPTIONS_KEY_ROWS] = {
        SDL_SCANCODE_A, SDL_SCANCODE_D,      SDL_SCANCODE_W,  SDL_SCANCODE_S,  SDL_SCANCODE_K,
        SDL_SCANCODE_J, SDL_SCANCODE_RETURN, SDL_SCANCODE_F6, SDL_SCANCODE_F7,
    };
    for (int row = 0; row < 7; ++row) {
        key_down(keys[row]);
        tick();
        EXPECT_EQ(screen.mapping_step, row + 1);
    }
    // Escape cancels, whatever row is asked for.
    key_down(SDL_SCANCODE_ESCAPE);
    tick();
    EXPECT_EQ(screen.mapping_step, -1);
    EXPECT_STREQ(screen.message, "Mapping cancelled: nothing changed.");
    EXPECT_EQ(key_names(ACTION_LEFT), "Left");
    EXPECT_EQ(read_text(ini), "[input]\n");

    tick();
    tick({ACTION_ACTION});
    ASSERT_EQ(screen.mapping_step, 0);
    for (int row = 0; row < OPTIONS_KEY_ROWS; ++row) {
        key_down(keys[row]);
        tick();
    }
    EXPECT_EQ(screen.mapping_step, -1);
    EXPECT_FALSE(input_capture_mode());
    EXPECT_STREQ(screen.message, "Keyboard mapped and saved.");
    EXPECT_EQ(key_names(ACTION_LEFT), "A");
    EXPECT_EQ(key_names(ACTION_JUMP), "K");
    EXPECT_EQ(key_names(ACTION_ACTION), "J");
    EXPECT_EQ(key_names(ACTION_PAUSE), "Return");  // one key each: action let Return go for J
    EXPECT_EQ(key_names(ACTION_MENU), "Escape");
    EXPECT_EQ(key_names(ACTION_QUICK_SAVE), "F6");
    EXPECT_EQ(key_names(ACTION_DEBUG_SFX), "Down");  // S went to "down", whose Down came here
    const std::string text = read_text(ini);
    EXPECT_NE(text.find("left = A, pad:dpleft, pad:-leftx"), std::string::npos) << text;
    EXPECT_NE(text.find("quick_load = F7"), std::string::npos) << text;
    EXPECT_NE(text.find("debug_sfx = Down"), std::string::npos) << text;
}

// The volumes step by ten and stop at both ends (a player hammering Left to mute never gets full
// volume); the status line toggles; each change is saved.
TEST_F(OptionsTest, VolumesAndTheStatusLine) {
    audio_set_volumes(100, 10);
    select(MUSIC_VOLUME);
    tick({ACTION_RIGHT});
    EXPECT_EQ(audio_music_volume(), 100);  // Right at 100 stays 100
    EXPECT_NE(read_text(ini).find("music_volume = 100"), std::string::npos);
    tick({ACTION_LEFT});
    EXPECT_EQ(audio_music_volume(), 90);
    EXPECT_NE(read_text(ini).find("music_volume = 90"), std::string::npos);
    select(EFFECTS_VOLUME);
    tick({ACTION_LEFT});
    EXPECT_EQ(audio_effects_volume(), 0);
    tick({ACTION_LEFT});
    EXPECT_EQ(audio_effects_volume(), 0);  // Left at 0 stays 0
    EXPECT_EQ(audio_music_volume(), 90);
    EXPECT_NE(read_text(ini).find("effects_volume = 0"), std::string::npos);
    tick({ACTION_ACTION});  // a confirm counts as Right
    EXPECT_EQ(audio_effects_volume(), 10);
    select(STATUS_LINE);
    tick({ACTION_ACTION});
    EXPECT_TRUE(values.status_line);
    EXPECT_NE(read_text(ini).find("status_line = on"), std::string::npos);
    tick({ACTION_RIGHT});
    EXPECT_FALSE(values.status_line);
    EXPECT_NE(read_text(ini).find("status_line = off"), std::string::npos);
    audio_set_volumes(100, 100);
}

namespace {
// Every key the binding table lists, row by row, as the player reads it.
std::vector<std::string> listed_keys(const OptionsValues &values) {
    std::vector<std::string> keys;
    for (int row = 0; row < OPTIONS_TABLE_ROWS; ++row) {
        char text[128];
        options_row_keys(row, values, text, sizeof text);
        std::string rest = text;
        while (!rest.empty()) {
            const size_t comma = rest.find(", ");
            const std::string one = rest.substr(0, comma);
            if (one != "-" && one[0] != '(') keys.push_back(one);
            rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
        }
    }
    return keys;
}
}  // namespace

// "Map a key": a row of the table is chosen with up and down ("Menu / back" is skipped), its
// key pressed, and only that action's line of engine.ini changes; a key another action had is
// swapped. Escape cancels the key, a second Escape leaves the rows.
TEST_F(OptionsTest, MappingOneKey) {
    select(MAP_A_KEY);
    tick({ACTION_ACTION});
    ASSERT_TRUE(screen.choosing_key_row);
    EXPECT_FALSE(input_capture_mode());
    tick();
    for (int row = 0; row < 5; ++row) tick({ACTION_DOWN});
    EXPECT_EQ(screen.chosen_row, 5);  // Pick up / throw
    tick({ACTION_ACTION});
    ASSERT_EQ(screen.mapping_step, 0);
    ASSERT_TRUE(input_capture_mode());
    key_down(SDL_SCANCODE_SPACE);
    tick();
    EXPECT_EQ(screen.mapping_step, -1);
    EXPECT_FALSE(input_capture_mode());
    EXPECT_TRUE(screen.choosing_key_row);  // back on the rows, for the next key
    EXPECT_STREQ(screen.message, "Key mapped and saved.");
    EXPECT_EQ(key_names(ACTION_ACTION), "Space");
    EXPECT_EQ(read_text(ini), "[input]\naction = Space, pad:b\n");

    // Down from Pause skips Menu / back; up from Left wraps to Quick load.
    tick();
    tick({ACTION_DOWN});
    EXPECT_EQ(screen.chosen_row, 6);
    tick({ACTION_DOWN});
    EXPECT_EQ(screen.chosen_row, 8);
    for (int row = 0; row < 7; ++row) tick({ACTION_UP});
    EXPECT_EQ(screen.chosen_row, 0);
    tick({ACTION_UP});
    EXPECT_EQ(screen.chosen_row, 9);

    // Left takes Right's key: the two swap, and both lines are written.
    for (int row = 0; row < 1; ++row) tick({ACTION_DOWN});
    ASSERT_EQ(screen.chosen_row, 0);
    tick({ACTION_ACTION});
    key_down(SDL_SCANCODE_RIGHT);
    tick();
    EXPECT_EQ(key_names(ACTION_LEFT), "Right");
    EXPECT_EQ(key_names(ACTION_RIGHT), "Left");
    EXPECT_EQ(read_text(ini),
              "[input]\naction = Space, pad:b\nleft = Right, pad:dpleft, pad:-leftx\nright = Left, pad:dpright, pad:+leftx\n");

    // Escape cancels the key with nothing changed; another leaves the rows for the list.
    const std::string before = read_text(ini);
    tick();
    tick({ACTION_ACTION});
    ASSERT_EQ(screen.mapping_step, 0);
    key_down(SDL_SCANCODE_ESCAPE);
    tick();
    EXPECT_EQ(screen.mapping_step, -1);
    EXPECT_STREQ(screen.message, "Mapping cancelled: nothing changed.");
    EXPECT_EQ(read_text(ini), before);
    tick();
    EXPECT_FALSE(tick({ACTION_MENU}));
    EXPECT_FALSE(screen.choosing_key_row);
    EXPECT_EQ(screen.menu.selected, MAP_A_KEY);
    tick();
    EXPECT_TRUE(tick({ACTION_MENU}));  // and the next leaves the screen
}

// Whatever keys are given to whichever rows, the table never lists a key twice, and the quick
// save keys are in it.
TEST_F(OptionsTest, AKeySwapNeverListsAKeyTwice) {
    EXPECT_EQ(listed_keys(values), (std::vector<std::string>{"Left", "Right", "Up", "Down", "Space", "Return", "P",
                                                              "Escape", "F5", "F9"}));
    const SDL_Scancode pool[] = {SDL_SCANCODE_UP, SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN, SDL_SCANCODE_P,
                                 SDL_SCANCODE_F5, SDL_SCANCODE_F9,    SDL_SCANCODE_LEFT,   SDL_SCANCODE_K};
    select(MAP_A_KEY);
    tick({ACTION_ACTION});
    tick();
    uint32_t random = 12345;
    for (int round = 0; round < 60; ++round) {
        random = random * 1103515245u + 12345u;
        const int steps = (int)(random >> 16) % 9;
        for (int k = 0; k < steps; ++k) tick({ACTION_DOWN});
        tick({ACTION_ACTION});
        ASSERT_EQ(screen.mapping_step, 0) << round;
        key_down(pool[(random >> 8) % 8]);
        tick();
        tick();
        ASSERT_EQ(screen.mapping_step, -1) << round;
        for (bool separate : {false, true}) {
            OptionsValues shown = values;
            shown.separate_jump = separate;
            std::vector<std::string> keys = listed_keys(shown);
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "round " << round;
        }
    }

    // "Map all keys" refuses a key already given in the same round.
    tick({ACTION_MENU});
    tick();
    select(MAP_ALL_KEYS);
    tick({ACTION_ACTION});
    key_down(SDL_SCANCODE_A);
    tick();
    key_down(SDL_SCANCODE_A);
    tick();
    EXPECT_EQ(screen.mapping_step, 1);
    EXPECT_STREQ(screen.message, "A is already on Left.");
}

// The list shows a window of its entries that always holds the selected one, in both layouts,
// moving only as far as it must.
TEST_F(OptionsTest, TheListScrollsToKeepTheSelectionInView) {
    const auto in_view = [&](const char *when) {
        const int selected = screen.menu.selected;
        for (int visible : {OPTIONS_VISIBLE_ENTRIES, OPTIONS_COMPACT_VISIBLE_ENTRIES}) {
            const int first = options_first_entry(&screen, visible);
            EXPECT_LE(first, selected) << when << ", " << visible << " rows";
            EXPECT_LT(selected, first + visible) << when << ", " << visible << " rows";
            EXPECT_GE(first, 0) << when;
            EXPECT_LE(first + visible, OPTIONS_ENTRY_COUNT) << when;
        }
        return options_first_entry(&screen, OPTIONS_VISIBLE_ENTRIES);
    };
    std::vector<int> firsts;
    for (int k = 0; k < OPTIONS_ENTRY_COUNT; ++k) {
        firsts.push_back(in_view("down"));
        tick({ACTION_DOWN});
    }
    // Down from the top: still until the ninth entry, then one at a time; the wrap shows the top.
    EXPECT_EQ(firsts[7], 0);
    EXPECT_EQ(firsts[8], 1);
    EXPECT_EQ(firsts[OPTIONS_ENTRY_COUNT - 1], OPTIONS_ENTRY_COUNT - OPTIONS_VISIBLE_ENTRIES);
    EXPECT_EQ(screen.menu.selected, 0);
    EXPECT_EQ(in_view("wrapped down"), 0);
    // Up across the top: the end at once, then still until the window's first row.
    tick({ACTION_UP});
    EXPECT_EQ(in_view("wrapped up"), OPTIONS_ENTRY_COUNT - OPTIONS_VISIBLE_ENTRIES);
    for (int k = 0; k < OPTIONS_VISIBLE_ENTRIES - 1; ++k) tick({ACTION_UP});
    EXPECT_EQ(in_view("up"), OPTIONS_ENTRY_COUNT - OPTIONS_VISIBLE_ENTRIES);
    tick({ACTION_UP});
    EXPECT_EQ(in_view("up"), OPTIONS_ENTRY_COUNT - OPTIONS_VISIBLE_ENTRIES - 1);
}

// "Back" says where it goes.
TEST_F(OptionsTest, BackNamesTheMenuItReturnsTo) {
    select(BACK);
    EXPECT_STREQ(options_help(&screen, values), "Return to the main menu.");
    options_init(&screen, true);
    tick();
    select(BACK);
    EXPECT_STREQ(options_help(&screen, values), "Return to the pause menu.");
    EXPECT_TRUE(tick({ACTION_ACTION}));
}

// The camera and the assists: each change returned for the session and saved.
TEST_F(OptionsTest, CameraAndAssistRows) {
    struct Case {
        int entry;
        int action;
        const char *line;
    };
    const Case cases[] = {
        {CAMERA, ACTION_RIGHT, "mode = tiles"},      {CAMERA, ACTION_LEFT, "mode = original"},
        {CAMERA, ACTION_LEFT, "mode = smooth"},      {CAMERA_SPEED, ACTION_RIGHT, "speed = 12"},
        {CAMERA_SPEED, ACTION_LEFT, "speed = 8"},    {JUMP_BUFFER, ACTION_ACTION, "jump_buffer = on"},
        {JUMP_BUFFER, ACTION_RIGHT, "jump_buffer = off"},     {JUMP_BUFFER, ACTION_LEFT, "jump_buffer = on"},
        {SEPARATE_JUMP, ACTION_RIGHT, "separate_jump = on"}, {SEPARATE_JUMP, ACTION_LEFT, "separate_jump = off"},
        {GAME_SPEED, ACTION_RIGHT, "game_speed = 100"},  // held at 100
        {GAME_SPEED, ACTION_LEFT, "game_speed = 90"},
    };
    for (const Case &c : cases) {
        select(c.entry);
        tick({c.action});
        EXPECT_NE(read_text(ini).find(c.line), std::string::npos) << c.line << "\n" << read_text(ini);
    }
    EXPECT_EQ(values.camera_mode, 2);
    EXPECT_EQ(values.camera_speed, 8);
    EXPECT_TRUE(values.jump_buffer);
    EXPECT_FALSE(values.separate_jump);
    EXPECT_EQ(values.game_speed, 90);
    const std::string text = read_text(ini);
    EXPECT_NE(text.find("[camera]\nmode = smooth\nspeed = 8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[assist]\n"), std::string::npos) << text;
    // Game speed stops at 50; camera speed at 1 and 64.
    values.game_speed = 50;
    values.camera_speed = 64;
    select(GAME_SPEED);
    tick({ACTION_LEFT});
    EXPECT_EQ(values.game_speed, 50);
    select(CAMERA_SPEED);
    tick({ACTION_RIGHT});
    EXPECT_EQ(values.camera_speed, 64);
    values.camera_speed = 1;
    tick({ACTION_LEFT});
    EXPECT_EQ(values.camera_speed, 1);
}

// "Own jump key" leaves the keyboard's jump to jump's own keys: turned on while jump has none, the
// screen says so (the keyboard would have no jump at all); with a key of its own, it needs no word.
TEST_F(OptionsTest, OwnJumpKeyWithoutAKeyForJumpSaysSo) {
    select(SEPARATE_JUMP);
    tick({ACTION_RIGHT});
    EXPECT_TRUE(values.separate_jump);
    EXPECT_STREQ(screen.message, "Jump has no key yet: give it one with Map a key.");
    tick({ACTION_LEFT});
    EXPECT_FALSE(values.separate_jump);
    ASSERT_TRUE(input_config_key("input", "jump", "K, pad:a"));
    screen.message[0] = 0;
    tick({ACTION_RIGHT});
    EXPECT_TRUE(values.separate_jump);
    EXPECT_STREQ(screen.message, "");
}

// In the compact layout the list shows six entries: the selected one is among them even where
// the eight-row window would start higher.
TEST_F(OptionsTest, TheCompactListDrawsTheSelectedEntry) {
    SDL_Window *window = video_window();
    int old_w = 0, old_h = 0;
    SDL_GetWindowSize(window, &old_w, &old_h);
    SDL_SetWindowSize(window, 640, 360);
    SDL_SyncWindow(window);
    video_begin_frame();
    video_end_frame();
    SDL_Renderer *renderer = video_renderer();
    const SDL_FRect view = video_view_rect();
    int scale = 1;
    const OptionsLayout l = options_layout(view.w, view.h, SDL_HasKeyboard(), &scale);
    ASSERT_TRUE(l.compact) << view.w << " x " << view.h;
    const int ox = (int)SDL_floorf((view.w / (float)scale - (float)l.panel_width) / 2 + view.x / (float)scale);
    const int oy = (int)SDL_floorf((view.h / (float)scale - (float)l.panel_height) / 2 + view.y / (float)scale);
    const int list_y = l.title_y + 8 * l.title_scale + l.gap_after_title + l.gap_before_options;
    const int bar_x = l.margin - SDL_min(l.margin - 2, 6) + 1;  // inside the band's solid bar
    const uint32_t accent = 0xFF2080C0;
    for (int selected : {0, 5, 6, 7}) {
        screen.menu.selected = selected;
        screen.first_shown = 0;  // where the eight-row list starts for these
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        options_draw(&screen, values, renderer, accent, 255);
        SDL_Surface *shot = SDL_RenderReadPixels(renderer, nullptr);
        ASSERT_NE(shot, nullptr);
        int bar_rows = 0;
        for (int y = list_y - 1; y < list_y + l.visible_entries * l.option_row_height; ++y) {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_ReadSurfacePixel(shot, (ox + bar_x) * scale, (oy + y) * scale, &r, &g, &b, &a);
            if (r == 0xC0 && g == 0x80 && b == 0x20) ++bar_rows;
        }
        SDL_DestroySurface(shot);
        EXPECT_EQ(bar_rows, l.option_row_height) << "entry " << selected;
    }
    SDL_SetWindowSize(window, old_w, old_h);
    SDL_SyncWindow(window);
    video_begin_frame();
    video_end_frame();
}

// The Sound row names the device that plays: "AdLib", the music card, unless the speaker was chosen.
TEST_F(OptionsTest, TheSoundRowNamesTheDeviceThatPlays) {
    ASSERT_EQ(audio_device(), 0);  // the sound never started: the music card
    video_begin_frame();
    video_end_frame();
    SDL_Renderer *renderer = video_renderer();
    const SDL_FRect view = video_view_rect();
    int scale = 1;
    const OptionsLayout l = options_layout(view.w, view.h, SDL_HasKeyboard(), &scale);
    const int ox = (int)SDL_floorf((view.w / (float)scale - (float)l.panel_width) / 2 + view.x / (float)scale);
    const int oy = (int)SDL_floorf((view.h / (float)scale - (float)l.panel_height) / 2 + view.y / (float)scale);
    const int row_y = l.title_y + 8 * l.title_scale + l.gap_after_title + l.gap_before_options + l.option_row_height;
    screen.menu.selected = 0;  // Difficulty: the Sound row below it is drawn as "   VALUE"
    screen.first_shown = 0;
    // The lit pixels of the row's value, as the panel draws it or as the text alone would be.
    auto lit = [&](const char *alone) {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (!alone) {
            options_draw(&screen, values, renderer, 0xFFFFFFFF, 255);
        } else {
            SDL_SetRenderScale(renderer, (float)scale, (float)scale);
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            SDL_RenderDebugText(renderer, (float)(ox + l.value_x), (float)(oy + row_y), alone);
            SDL_SetRenderScale(renderer, 1.0f, 1.0f);
        }
        SDL_Surface *shot = SDL_RenderReadPixels(renderer, nullptr);
        std::vector<bool> mask;
        for (int y = (oy + row_y) * scale; shot && y < (oy + row_y + 8) * scale; ++y)
            for (int x = (ox + l.value_x) * scale; x < (ox + l.value_x + 8 * 16) * scale; ++x) {
                Uint8 r = 0, g = 0, b = 0, a = 0;
                SDL_ReadSurfacePixel(shot, x, y, &r, &g, &b, &a);
                mask.push_back(r > 60 || g > 60 || b > 60);
            }
        SDL_DestroySurface(shot);
        return mask;
    };
    const std::vector<bool> drawn = lit(nullptr);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn == lit("   AdLib"));
    EXPECT_FALSE(drawn == lit("   PC speaker"));
}
