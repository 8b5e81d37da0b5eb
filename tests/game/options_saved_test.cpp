// Every row of the options screen, changed in a running session, is saved so that the next
// start reads it back from engine.ini through the program's own readers.
#include <gtest/gtest.h>

#include <string>

#include "audio/audio.h"
#include "front_fixture.h"
#include "game/session.h"
#include "game/settings.h"
#include "input/capture.h"

namespace {

// Shared by the tests, so each one calls session_init before its first tick, and TearDown frees it
// again.
Session session;  // large: kept out of the stack

class OptionsSaved : public FrontTest {
protected:
    // The save path, volumes and view size belong to the program, not to the session, so they
    // would carry over into the next test. The volumes and view size go back to the values the
    // first test starts from.
    void TearDown() override {
        input_capture_end();
        session_free(&session);
        config_set_save_path("");
        audio_set_volumes(100, 100);
        video_set_view_size_setting(0, 0);
    }
    // One step of the program: the input is updated with the given actions pressed, then the
    // session runs on it. Without arguments nothing is pressed.
    static void tick(std::initializer_list<int> pressed = {}) {
        update(pressed);
        session_tick(&session);
    }
    // Stops after 100 ticks, so a transition that never ends fails the caller's next state check
    // instead of hanging the test.
    static void through_fade() {
        for (int n = 0; session.pending_transition != TRANSITION_NONE && n < 100; ++n) tick();
    }
    // Moves the options' selection to the entry with this label.
    static void select(const char *label) {
        // Finds the row by its text, so the test does not depend on the order of rows. After 40
        // presses it gives up, and the ASSERT below names the label it missed.
        for (int n = 0; n < 40 && SDL_strcmp(session.front.options.menu.entries[session.front.options.menu.selected],
                                             label) != 0;
             ++n)
            tick({ACTION_DOWN});
        ASSERT_STREQ(session.front.options.menu.entries[session.front.options.menu.selected], label);
        tick();
    }
    // Sends a raw key event instead of an action, because mapping a key needs the scancode itself.
    static void key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.scancode = code;
        e.key.down = true;
        input_handle_event(&e);
    }
};

// Offers the key to the input reader first and to the session's reader if that one does not take
// it. True means one of them took it.
bool read_key(const char *section, const char *key, const char *value) {
    return input_config_key(section, key, value) || session_config_key(section, key, value);
}

}  // namespace

TEST_F(OptionsSaved, EveryRowIsReadBackFromEngineIni) {
    TempDir dir;
    const std::string ini = dir.file("engine.ini");
    // The file starts with no settings in it, so what is read back later was saved by the running
    // session.
    write_text(ini, "[input]\n");
    config_set_save_path(ini.c_str());
    // A copy, not a reference: it is written back over the shared settings before the file is read
    // and again at the end.
    const SessionSettings started = *session_settings();
    ASSERT_EQ(started.camera.mode, CAMERA_ORIGINAL);
    ASSERT_FALSE(started.assists.jump_buffer || started.assists.separate_jump);
    audio_set_volumes(100, 100);
    video_set_view_size_setting(0, 0);

    ASSERT_TRUE(session_init(&session, started, 0));
    // Two presses of action, each followed by its fade, lead from the start to the main menu.
    tick({ACTION_ACTION});
    through_fade();
    tick({ACTION_ACTION});
    through_fade();
    ASSERT_EQ(session.state, STATE_MAIN_MENU);
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});
    ASSERT_EQ(session.state, STATE_OPTIONS);
    tick();

    // Each row to a value other than its default.
    const struct {
        // One press moves a row one step. Volumes and game speed go left, from 100 to 90.
        const char *label;
        int action;
    } changes[] = {
        {"Difficulty", ACTION_RIGHT},          {"Sound", ACTION_RIGHT},
        {"Music volume", ACTION_LEFT},         {"Effects volume", ACTION_LEFT},
        {"Screen", ACTION_RIGHT},              {"Camera", ACTION_RIGHT},
        {"Camera speed", ACTION_RIGHT},        {"Assist: jump buffer", ACTION_RIGHT},
        {"Assist: own jump key", ACTION_RIGHT}, {"Assist: game speed", ACTION_LEFT},
        {"Assist: status line", ACTION_RIGHT}, {"Pad up: stick push", ACTION_LEFT},
        {"Pad up: hold time", ACTION_RIGHT},
    };
    for (const auto &c : changes) {
        select(c.label);
        tick({c.action});
    }
    // One key: Left's row gets A.
    select("Map a key");
    // The first press opens the list of keys with Left's row selected; the second starts waiting
    // for a key there.
    tick({ACTION_ACTION});
    tick();
    tick({ACTION_ACTION});
    ASSERT_TRUE(input_capture_mode());
    key(SDL_SCANCODE_A);
    tick();
    ASSERT_FALSE(input_capture_mode());

    // The running session took the camera and the assists.
    EXPECT_EQ(session.settings.camera.mode, CAMERA_TILES);
    EXPECT_EQ(session.settings.camera.speed, 12);
    EXPECT_TRUE(session.settings.assists.jump_buffer);
    EXPECT_TRUE(session.settings.assists.separate_jump);
    EXPECT_EQ(session.settings.assists.game_speed, 90);
    EXPECT_EQ(session.settings.difficulty, DIFFICULTY_MEDIUM);

    // The next start: every setting back to its default, then engine.ini read as the program does.
    *session_settings() = started;
    // Without these resets, values left in memory by the running session could pass the checks
    // below even if nothing had been saved.
    input_reset();
    Config cfg;
    config_defaults(&cfg);
    ASSERT_TRUE(config_load(&cfg, ini.c_str(), read_key)) << read_text(ini);
    // Comes after the load, yet the mapping read from the file has to survive it: Left must end up
    // with A and no default key beside it.
    input_init_defaults();
    // The results arrive in three places: difficulty, camera and assists in the shared settings,
    // sound, view and status line in cfg, and keys and pad values in the input module.
    const SessionSettings &read = *session_settings();
    EXPECT_EQ(read.difficulty, DIFFICULTY_MEDIUM);
    EXPECT_EQ(cfg.speaker, 1) << "the sound device";
    EXPECT_EQ(cfg.music_volume, 90);
    EXPECT_EQ(cfg.sfx_volume, 90);
    EXPECT_EQ(cfg.view_width, 320);
    EXPECT_EQ(cfg.view_height, 200);
    EXPECT_EQ(read.camera.mode, CAMERA_TILES);
    EXPECT_EQ(read.camera.speed, 12);
    EXPECT_TRUE(read.assists.jump_buffer);
    EXPECT_TRUE(read.assists.separate_jump);
    EXPECT_EQ(read.assists.game_speed, 90);
    EXPECT_TRUE(cfg.status_line);
    EXPECT_EQ(input_pad_up_threshold(), 70);
    EXPECT_EQ(input_pad_up_delay(), 4);
    char keys[64];
    input_key_names(ACTION_LEFT, keys, sizeof keys);
    EXPECT_STREQ(keys, "A");
    *session_settings() = started;
}

// From the pause menu, "Back" says it returns there, and does.
TEST_F(OptionsSaved, BackFromThePauseMenusOptionsNamesItAndGoesThere) {
    // Started with 1 instead of 0, the session can be paused on its first tick, with no front-end
    // screens to pass.
    ASSERT_TRUE(session_init(&session, *session_settings(), 1));
    tick({ACTION_PAUSE});
    ASSERT_EQ(session.state, STATE_PAUSE);
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});
    ASSERT_EQ(session.state, STATE_OPTIONS);
    tick();
    select("Back");
    // The help text depends on the selected row and on the screen the options were opened from, so
    // it is read while "Back" is selected.
    EXPECT_STREQ(options_help(&session.front.options, session_options_values(&session)), "Return to the pause menu.");
    tick({ACTION_ACTION});
    // No fade is run here: the pause menu must be back within the same tick.
    EXPECT_EQ(session.state, STATE_PAUSE);
}
