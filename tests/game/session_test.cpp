#include "game/session.h"

#include <gtest/gtest.h>

#include "front_fixture.h"
#include "game/settings.h"

namespace {

Session session;  // large: kept out of the stack

class SessionTest : public FrontTest {
protected:
    void TearDown() override { session_free(&session); }

    static void tick(std::initializer_list<int> pressed = {}) {
        update(pressed);
        session_tick(&session);
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // Runs until the pending screen change is made.
    static int through_fade() {
        int n = 0;
        while (session.pending_transition != TRANSITION_NONE && n < 100) {
            tick();
            ++n;
        }
        return n;
    }
    static void to_main_menu() {
        ASSERT_TRUE(session_init(&session, *session_settings(), 0));
        to_main_menu_from_title();
    }
    static void to_main_menu_from_title() {
        tick({ACTION_ACTION});
        through_fade();
        tick({ACTION_ACTION});
        through_fade();
        ASSERT_EQ(session.state, STATE_MAIN_MENU);
    }
};

}  // namespace

TEST_F(SessionTest, TitleFadesInAndMovesOn) {
    ASSERT_TRUE(session_init(&session, *session_settings(), 0));
    EXPECT_EQ(session.state, STATE_TITLE);
    EXPECT_EQ(session.shown.brightness, 0);
    ticks(10);
    EXPECT_LT(session.shown.brightness, 255);
    tick();
    EXPECT_EQ(session.shown.brightness, 255);

    tick({ACTION_ACTION});
    EXPECT_EQ(session.pending_transition, TRANSITION_TITLE_PICTURE);
    EXPECT_EQ(through_fade(), 11);
    EXPECT_EQ(session.front.title_phase, 1);
    EXPECT_EQ(session.shown.current_song, SONG_MENU);

    // The title picture waits 720 ticks for a key, then the main menu comes by itself.
    ticks(720);
    EXPECT_EQ(session.pending_transition, TRANSITION_NONE);
    tick();
    EXPECT_EQ(session.pending_transition, TRANSITION_MAIN_MENU);
    tick({ACTION_ACTION});  // dropped: a change is already under way
    through_fade();
    EXPECT_EQ(session.state, STATE_MAIN_MENU);
    EXPECT_EQ(session.front.menu.selected, 0);
}

TEST_F(SessionTest, FirstPictureGivesWayAfter108Ticks) {
    ASSERT_TRUE(session_init(&session, *session_settings(), 0));
    ticks(108);
    EXPECT_EQ(session.pending_transition, TRANSITION_NONE);
    tick();
    EXPECT_EQ(session.pending_transition, TRANSITION_TITLE_PICTURE);
}

TEST_F(SessionTest, BackTwiceInTheMainMenuQuits) {
    to_main_menu();
    tick({ACTION_MENU});
    EXPECT_FALSE(session.quit_request);
    EXPECT_EQ(session.front.menu.selected, 3);
    tick({ACTION_MENU});
    EXPECT_TRUE(session.quit_request);
}

TEST_F(SessionTest, PasswordStartsThatLevelsIntroduction) {
    to_main_menu();
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});
    ASSERT_EQ(session.state, STATE_PASSWORD);
    for (SDL_Keycode k : {SDLK_9, SDLK_4, SDLK_D, SDLK_0}) key(k);
    tick({ACTION_ACTION});
    through_fade();
    EXPECT_EQ(session.state, STATE_INTRO);
    EXPECT_EQ(session.play.level_to_start, 1);
    EXPECT_EQ(session.shown.current_song, SONG_INTRO);

    // Leaving the password screen goes back with "PASSWORD" selected.
    session_free(&session);
    to_main_menu();
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});
    tick({ACTION_MENU});
    EXPECT_EQ(session.state, STATE_MAIN_MENU);
    EXPECT_EQ(session.front.menu.selected, 1);
}

TEST_F(SessionTest, BonusTallyGivesLives) {
    to_main_menu();
    tick({ACTION_ACTION});  // START GAME
    through_fade();
    ASSERT_EQ(session.state, STATE_INTRO);
    EXPECT_EQ(session.play.lives, 2);
    session.play.bonus = 25;
    ticks(20 * 15 - 1);
    EXPECT_EQ(session.play.bonus, 6);
    tick();
    EXPECT_EQ(session.play.bonus, 5);
    EXPECT_EQ(session.play.lives, 4);
    EXPECT_EQ(session.front.tally_step, 0);
    tick({ACTION_JUMP});
    EXPECT_EQ(session.pending_transition, TRANSITION_PLAY);
    through_fade();
    EXPECT_EQ(session.state, STATE_PLAYING);
    EXPECT_TRUE(session.play.level_loaded);
    EXPECT_EQ(session.play.world.level.list_index, 0);
}

TEST_F(SessionTest, TallyNeverPassesNineLives) {
    to_main_menu();
    tick({ACTION_ACTION});
    through_fade();
    session.play.lives = 8;
    session.play.bonus = 40;
    ticks(40 * 15);
    EXPECT_EQ(session.play.lives, 9);
    EXPECT_EQ(session.play.bonus, 0);  // once a ten is begun, the tally counts it down to its end
}

TEST_F(SessionTest, IntroductionCanBeLeftFromTick12) {
    to_main_menu();
    tick({ACTION_ACTION});
    through_fade();
    session.play.bonus = 9;
    ticks(10);
    tick({ACTION_ACTION});  // tick 11: too early
    EXPECT_EQ(session.pending_transition, TRANSITION_NONE);
    tick({ACTION_ACTION});
    EXPECT_EQ(session.pending_transition, TRANSITION_PLAY);
    EXPECT_EQ(session.play.bonus, 9);
}

TEST_F(SessionTest, CommandLineLevelAndDebugLevelChanges) {
    ASSERT_TRUE(session_init(&session, *session_settings(), 2));
    EXPECT_EQ(session.state, STATE_PLAYING);
    EXPECT_EQ(session.play.world.level.list_index, 1);
    EXPECT_EQ(session.shown.brightness, 255);
    tick({ACTION_DEBUG_PREV_LEVEL});
    EXPECT_EQ(session.play.world.level.list_index, 0);
    tick({ACTION_DEBUG_PREV_LEVEL});
    EXPECT_EQ(session.play.world.level.list_index, level_count() - 1);  // wraps to the last
    tick({ACTION_DEBUG_NEXT_LEVEL});
    EXPECT_EQ(session.play.world.level.list_index, 0);
}

TEST_F(SessionTest, PauseMenu) {
    ASSERT_TRUE(session_init(&session, *session_settings(), 1));
    tick({ACTION_PAUSE});
    EXPECT_EQ(session.state, STATE_PAUSE);
    tick({ACTION_PAUSE});
    EXPECT_EQ(session.state, STATE_PLAYING);

    tick({ACTION_MENU});
    ASSERT_EQ(session.state, STATE_PAUSE);
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});  // RESTART LEVEL
    EXPECT_EQ(session.pending_transition, TRANSITION_PLAY);
    EXPECT_FALSE(session.play.resume_at_checkpoint);
    through_fade();
    EXPECT_EQ(session.state, STATE_PLAYING);

    // OPTIONS opens the options screen over the paused game; leaving it returns to the pause menu.
    tick({ACTION_PAUSE});
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});  // OPTIONS
    ASSERT_EQ(session.state, STATE_OPTIONS);
    EXPECT_TRUE(session.front.options_from_pause);
    tick();
    tick({ACTION_MENU});
    EXPECT_EQ(session.state, STATE_PAUSE);
    EXPECT_STREQ(session.front.menu.entries[session.front.menu.selected], "OPTIONS");
    EXPECT_EQ(session.pending_transition, TRANSITION_NONE);

    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_JUMP});  // QUIT GAME
    EXPECT_TRUE(session.quit_request);
}

TEST_F(SessionTest, DeathGoesThroughTheIntroductionAndGameOverToTheMenu) {
    ASSERT_TRUE(session_init(&session, *session_settings(), 1));
    const int lives = session.play.lives;
    tick({ACTION_DEBUG_DIE});
    EXPECT_EQ(session.play.substate, PLAY_DYING);
    EXPECT_EQ(session.play.lives, lives - 1);
    ticks(288);
    EXPECT_EQ(session.pending_transition, TRANSITION_INTRO);
    EXPECT_TRUE(session.play.resume_at_checkpoint);
    through_fade();
    EXPECT_EQ(session.state, STATE_INTRO);

    // With no lives left the next death is game over, and the menu follows.
    session.play.lives = 0;
    session.state = STATE_PLAYING;
    session.play.substate = PLAY_PLAYING;
    tick({ACTION_DEBUG_DIE});
    EXPECT_EQ(session.play.substate, PLAY_GAME_OVER);
    EXPECT_EQ(session.shown.current_song, SONG_GAME_OVER);
    ticks(181);  // without audio output the game over lasts 181 ticks
    EXPECT_EQ(session.pending_transition, TRANSITION_MAIN_MENU);

    // Invincible: debug_die does nothing.
    session_free(&session);
    ASSERT_TRUE(session_init(&session, *session_settings(), 1));
    session.settings.invincible = true;
    tick({ACTION_DEBUG_DIE});
    EXPECT_EQ(session.play.substate, PLAY_PLAYING);
}

TEST_F(SessionTest, TheOptionsScreenChangesTheGameAndLeadsBackToItsMenuEntry) {
    TempDir dir;
    config_set_save_path(dir.file("engine.ini").c_str());
    to_main_menu();
    const Difficulty before = session.settings.difficulty;
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});  // OPTIONS
    ASSERT_EQ(session.state, STATE_OPTIONS);
    tick();  // the options wait for the chosen key to be let go
    tick({ACTION_RIGHT});
    const Difficulty after = session.settings.difficulty;
    EXPECT_EQ(after, (before + 1) % 3);
    EXPECT_NE(read_text(dir.file("engine.ini")).find("difficulty = "), std::string::npos);
    tick({ACTION_MENU});
    EXPECT_EQ(session.state, STATE_MAIN_MENU);
    EXPECT_EQ(session.front.menu.selected, 2);  // back on OPTIONS
    config_set_save_path("");
}

TEST_F(SessionTest, EndingReturnsToTheMenu) {
    ASSERT_TRUE(session_init(&session, *session_settings(), 1));
    session.state = STATE_ENDING;
    session.front.screen_ticks = 0;
    tick({ACTION_ACTION});  // too early: the first 35 ticks take no key
    EXPECT_EQ(session.pending_transition, TRANSITION_NONE);
    ticks(1078);
    EXPECT_EQ(session.pending_transition, TRANSITION_NONE);
    tick();  // screen tick 1080
    EXPECT_EQ(session.pending_transition, TRANSITION_MAIN_MENU);
}

TEST_F(SessionTest, MissingPicturesAndFontLeaveTheGameRunning) {
    // A copy of the demo game without its menu picture and font.
    TempDir game;
    const std::string demo = std::string(lumbrel_build_dir()) + "/game";
    int count = 0;
    char **names = SDL_GlobDirectory(demo.c_str(), "*", 0, &count);
    for (int i = 0; i < count; ++i) {
        const std::string name = names[i];
        if (name == "MENU.SQZ" || name == "FONTS.SQZ") continue;
        write_bytes(game.file(name), read_bytes(demo + "/" + name));
    }
    SDL_free(names);
    bool started = false;
    bool logged = false;
    {
        LogCapture log;
        assets_set_game_dir(game.path.c_str());
        started = session_init(&session, *session_settings(), 0);
        assets_set_game_dir(demo.c_str());
        logged = log.has("menu: some pictures or the font couldn't be loaded");
    }
    SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
    ASSERT_TRUE(started);
    EXPECT_TRUE(logged);
    EXPECT_EQ(session.shown.pictures.menu_picture, nullptr);
    EXPECT_NE(session.shown.pictures.title_picture, nullptr);
    EXPECT_STREQ(session.front.message, "Can't show fonts.sqz, menu.sqz");  // the player is told
    to_main_menu_from_title();
    video_begin_frame();
    session_draw(&session, 0.5f);  // draws what there is
    video_end_frame();
}

TEST_F(SessionTest, ALevelThatCannotBeLoadedIsNamedOnTheMenu) {
    to_main_menu();
    EXPECT_STREQ(session.front.message, "");
    const std::string demo = std::string(lumbrel_build_dir()) + "/game";
    TempDir empty;
    tick({ACTION_ACTION});  // START GAME
    through_fade();
    ASSERT_EQ(session.state, STATE_INTRO);
    assets_set_game_dir(empty.path.c_str());  // the level file is gone by now
    for (int i = 0; i < 300 && session.state == STATE_INTRO; ++i) tick({ACTION_ACTION});
    through_fade();
    assets_set_game_dir(demo.c_str());
    EXPECT_EQ(session.state, STATE_MAIN_MENU);
    EXPECT_EQ(std::string(session.front.message).rfind("Level 1 can't be loaded (level", 0), 0u) << session.front.message;
}

namespace {
const char *selected_entry() { return session.front.menu.entries[session.front.menu.selected]; }
}  // namespace

// Without a save the menu of a first start is the game's own; with one, CONTINUE comes first and
// resumes the quick save; once the level is left, CONTINUE starts the furthest level reached with
// the lives and bonus the player had there.
TEST_F(SessionTest, TheMainMenuWithAndWithoutASave) {
    TempDir dir;
    SessionSettings settings = *session_settings();
    settings.saves = true;
    SDL_strlcpy(settings.save_dir, dir.path.c_str(), sizeof settings.save_dir);
    ASSERT_TRUE(session_init(&session, settings, 0));
    to_main_menu_from_title();
    EXPECT_EQ(session.front.menu.count, 4);
    EXPECT_STREQ(selected_entry(), "START GAME");

    // A quick save on the second level.
    session_free(&session);
    ASSERT_TRUE(session_init(&session, settings, 2));
    session.play.lives = 4;
    session.play.bonus = 6;
    ticks(30);
    tick({ACTION_QUICK_SAVE});
    const int hero_x = session.play.world.hero.x;
    const uint32_t saved_tick = session.tick_count;

    session_free(&session);
    ASSERT_TRUE(session_init(&session, settings, 0));
    to_main_menu_from_title();
    ASSERT_EQ(session.front.menu.count, 5);
    EXPECT_STREQ(session.front.menu.entries[0], "CONTINUE");
    EXPECT_STREQ(selected_entry(), "CONTINUE");
    tick({ACTION_ACTION});
    through_fade();
    ASSERT_EQ(session.state, STATE_PLAYING);
    EXPECT_EQ(session.play.world.level.list_index, 1);
    EXPECT_EQ(session.play.world.hero.x, hero_x);
    EXPECT_EQ(session.play.lives, 4);
    EXPECT_EQ(session.play.bonus, 6);
    EXPECT_EQ(session.tick_count, saved_tick);

    // Left for the main menu: the quick save no longer applies; CONTINUE starts the level again
    // with what the player had at its start.
    session.play.lives = 1;
    tick({ACTION_PAUSE});
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_ACTION});  // MAIN MENU
    through_fade();
    ASSERT_EQ(session.state, STATE_MAIN_MENU);
    EXPECT_STREQ(selected_entry(), "CONTINUE");
    EXPECT_FALSE(session.saves.has_quick_save);
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    tick({ACTION_DOWN});
    EXPECT_STREQ(selected_entry(), "OPTIONS");
    tick({ACTION_ACTION});
    tick();
    tick({ACTION_MENU});
    EXPECT_STREQ(selected_entry(), "OPTIONS");  // back from the options on their entry

    session_free(&session);
    ASSERT_TRUE(session_init(&session, settings, 0));
    to_main_menu_from_title();
    ASSERT_STREQ(selected_entry(), "CONTINUE");
    EXPECT_FALSE(session.saves.has_quick_save);
    EXPECT_EQ(session.saves.progress.level, 1);
    tick({ACTION_ACTION});
    through_fade();
    ASSERT_EQ(session.state, STATE_INTRO);
    EXPECT_EQ(session.play.level_to_start, 1);
    EXPECT_EQ(session.play.lives, session.saves.progress.lives);
    EXPECT_EQ(session.play.bonus, session.saves.progress.bonus);
}

// Game over leads to the main menu with CONTINUE on the level where the game ended.
TEST_F(SessionTest, GameOverOffersContinueAtThatLevel) {
    ASSERT_TRUE(session_init(&session, *session_settings(), 0));
    to_main_menu_from_title();
    tick({ACTION_ACTION});  // START GAME
    through_fade();
    ASSERT_EQ(session.state, STATE_INTRO);
    tick({ACTION_ACTION});
    ticks(12);
    tick({ACTION_ACTION});
    through_fade();
    ASSERT_EQ(session.state, STATE_PLAYING);
    const int lives = session.play.lives;
    session.play.lives = 0;
    tick({ACTION_DEBUG_DIE});
    ASSERT_EQ(session.play.substate, PLAY_GAME_OVER);
    ticks(181);
    through_fade();
    ASSERT_EQ(session.state, STATE_MAIN_MENU);
    EXPECT_STREQ(selected_entry(), "CONTINUE");
    tick({ACTION_ACTION});
    through_fade();
    ASSERT_EQ(session.state, STATE_INTRO);
    EXPECT_EQ(session.play.level_to_start, 0);
    EXPECT_EQ(session.play.lives, lives);
}
