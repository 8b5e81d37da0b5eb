// When a quick save may be made and when it lasts, and what it puts back beyond the world: the
// camera's lock, the assists, play from the game-over screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/save.h"
#include "game/session.h"
#include "input/input.h"
#include "play_fixture.h"
#include "test_support.h"

namespace {

constexpr HeroInput RIGHT = {false, true, false, false, false, false};

bool has_quick_save(const Session &s) {
    SaveFile f{};
    return save_read_file(s.saves.path, s.saves.identity, &f) == SAVE_OK && f.has_quick_save;
}

}  // namespace

// No quick save at a level's end, in the final sequence or while the hero dies: the file keeps
// the last one and the player is told.
TEST(QuickSaveRules, RefusedAtTheLevelsEndInTheFinalSequenceAndWhileDying) {
    TempDir dir;
    auto refused = [&](PlaySession &play, const char *what) {
        SCOPED_TRACE(what);
        Session &s = play.s();
        const std::vector<uint8_t> before = read_bytes(s.saves.path);
        ASSERT_FALSE(before.empty());
        s.shown.flash[0] = 0;
        play.tick({}, {ACTION_QUICK_SAVE});
        EXPECT_STREQ(s.shown.flash, "CANNOT SAVE NOW");
        EXPECT_EQ(read_bytes(s.saves.path), before);
    };
    {
        PlaySession play(1);
        ASSERT_TRUE(play.ok());
        session_open_saves(&play.s(), dir.path.c_str());
        for (int i = 0; i < 10; ++i) play.tick(RIGHT);
        play.tick({}, {ACTION_QUICK_SAVE});
        ASSERT_STREQ(play.s().shown.flash, "GAME SAVED");
        play.fall_out();
        play.tick();
        ASSERT_EQ(play.s().play.substate, PLAY_DYING);
        refused(play, "dying");
    }
    {
        PlaySession play(1);
        session_open_saves(&play.s(), dir.path.c_str());
        ASSERT_TRUE(play.finish_level());
        ASSERT_EQ(play.s().play.substate, PLAY_COMPLETE);
        refused(play, "the level's end");
    }
    bool final_seen = false;
    for (int level = 1; level <= level_count() && !final_seen; ++level) {
        PlaySession play(level);
        session_open_saves(&play.s(), dir.path.c_str());
        for (int i = 0; i < 3; ++i) play.tick();
        if (!play.finish_level() || play.s().play.substate != PLAY_FINAL) continue;
        final_seen = true;
        refused(play, "the final sequence");
    }
    EXPECT_TRUE(final_seen) << "no level of the demo game ends in the final sequence";
}

// A quick save made in any level outlives a restart of that level, from the pause menu or after a
// death that restarts it, and loads there.
TEST(QuickSaveRules, KeptThroughARestartOfItsLevel) {
    for (const int level : {1, 3, 6}) {
        for (const bool by_death : {false, true}) {
            SCOPED_TRACE("level " + std::to_string(level) + (by_death ? ", a death" : ", the pause menu"));
            TempDir dir;
            PlaySession play(level);
            ASSERT_TRUE(play.ok());
            Session &s = play.s();
            s.settings.restart_on_death = true;
            session_open_saves(&s, dir.path.c_str());
            for (int i = 0; i < 15; ++i) play.tick(RIGHT);
            ASSERT_TRUE(session_quick_save(&s));
            const uint32_t saved_at = s.tick_count;
            if (by_death) {
                play.fall_out();
            } else {
                play.tick({}, {ACTION_PAUSE});
                play.tick({}, {ACTION_DOWN});
                play.tick({}, {ACTION_ACTION});  // RESTART LEVEL
            }
            ASSERT_TRUE(play.until([&] {
                return s.pending_transition == TRANSITION_NONE && s.state == STATE_PLAYING &&
                       s.play.substate == PLAY_PLAYING && s.tick_count > saved_at + 30;
            }, 4000));
            EXPECT_EQ(s.play.world.level.list_index, level - 1);
            EXPECT_TRUE(s.saves.has_quick_save);
            EXPECT_TRUE(has_quick_save(s));
            ASSERT_TRUE(session_quick_load(&s));
            EXPECT_EQ(s.tick_count, saved_at);
        }
    }
}

// Quick load from the game-over screen: play goes on from the save, with its lives.
TEST(QuickSaveRules, LoadsFromTheGameOverScreen) {
    TempDir dir;
    PlaySession play(2);
    ASSERT_TRUE(play.ok());
    Session &s = play.s();
    session_open_saves(&s, dir.path.c_str());
    for (int i = 0; i < 12; ++i) play.tick(RIGHT);
    s.play.lives = 3;
    ASSERT_TRUE(session_quick_save(&s));
    const uint32_t saved_at = s.tick_count;
    const int hero_x = s.play.world.hero.x;
    s.play.lives = 0;
    play.tick({}, {ACTION_DEBUG_DIE});
    ASSERT_EQ(s.play.substate, PLAY_GAME_OVER);
    for (int i = 0; i < 60; ++i) play.tick();
    ASSERT_EQ(s.play.substate, PLAY_GAME_OVER);
    play.tick({}, {ACTION_QUICK_LOAD});
    EXPECT_STREQ(s.shown.flash, "GAME LOADED");
    EXPECT_EQ(s.state, STATE_PLAYING);
    EXPECT_EQ(s.play.substate, PLAY_PLAYING);
    EXPECT_EQ(s.tick_count, saved_at);
    EXPECT_EQ(s.play.lives, 3);
    EXPECT_EQ(s.play.world.hero.x, hero_x);
    for (int i = 0; i < 10; ++i) play.tick(RIGHT);
    EXPECT_GT(s.play.world.hero.x, hero_x);  // and play goes on
}

// A quick save in a locked room (a gate's room of one screen) loads with the camera locked where
// it was, and the assists the run was saved with.
TEST(QuickSaveRules, PutsBackTheCamerasLockAndTheAssists) {
    TempDir dir;
    PlaySession play(1);
    ASSERT_TRUE(play.ok());
    Session &s = play.s();
    session_open_saves(&s, dir.path.c_str());
    for (int i = 0; i < 10; ++i) play.tick(RIGHT);
    World &w = s.play.world;
    w.camera_locked = true;
    w.camera.x = w.camera.prev_x = 600;  // far from the hero: unlocked, the camera goes back to it
    w.camera.y = w.camera.prev_y = 16;
    s.settings.assists = {true, true, 60};
    ASSERT_TRUE(session_quick_save(&s));

    w.camera_locked = false;
    s.settings.assists = ASSIST_DEFAULTS;
    for (int i = 0; i < 40; ++i) play.tick(RIGHT);
    ASSERT_NE(w.camera.x, 600.0f);  // unlocked, it followed the hero
    ASSERT_TRUE(session_quick_load(&s));
    EXPECT_TRUE(w.camera_locked);
    EXPECT_TRUE(s.settings.assists.jump_buffer);
    EXPECT_TRUE(s.settings.assists.separate_jump);
    EXPECT_EQ(s.settings.assists.game_speed, 60);
    for (int i = 0; i < 40; ++i) play.tick(RIGHT);
    EXPECT_EQ(w.camera.x, 600.0f);  // locked, it stays
    EXPECT_EQ(w.camera.y, 16.0f);
}
