// The play rules a player would notice, on the session record of a headless session: lives,
// energy, deaths and game over, the checkpoint, restarts and the order of the levels.
#include <gtest/gtest.h>

#include "game/settings.h"
#include "input/input.h"
#include "play_fixture.h"
#include "world/tables.h"

namespace {

// Ticks until the dying or game-over substate has run its course and the next screen is there.
bool play_until_state(PlaySession &p, SessionState state) {
    return p.until([&] { return p.s().state == state && p.s().pending_transition == TRANSITION_NONE; });
}

TEST(PlayRules, ALifeIsLostPerDeathAndTheGameEndsWhenNoneIsLeft) {
    struct Case {
        int lives;
        int lives_after;
        PlaySubstate substate;
    };
    const Case cases[] = {{2, 1, PLAY_DYING}, {1, 0, PLAY_DYING}, {0, 0, PLAY_GAME_OVER}};
    for (const Case &c : cases) {
        PlaySession p;
        ASSERT_TRUE(p.ok());
        p.tick();
        p.s().play.lives = c.lives;
        p.fall_out();
        p.tick();
        EXPECT_EQ(p.s().play.substate, c.substate) << c.lives;
        EXPECT_EQ(p.s().play.lives, c.lives_after) << c.lives;
    }
    // debug_die costs a life as a death does.
    PlaySession p;
    ASSERT_TRUE(p.ok());
    p.s().play.lives = 0;
    p.tick({}, {ACTION_DEBUG_DIE});
    EXPECT_EQ(p.s().play.substate, PLAY_GAME_OVER);
    EXPECT_EQ(p.s().shown.current_song, SONG_GAME_OVER);
}

TEST(PlayRules, NoDamageCountsOnceADeathIsUnderWay) {
    PlaySession p;
    ASSERT_TRUE(p.ok());
    TickEvents hit;
    events_clear(&hit);
    hit.damage = 3;
    p.s().play.energy = 10;
    p.s().play.death_countdown = 2;
    session_apply_events(&p.s(), hit);
    EXPECT_EQ(p.s().play.energy, 10);
    EXPECT_EQ(p.s().play.energy_bar_timer, 50);  // the bar still shows
    p.s().play.death_countdown = 0;
    session_apply_events(&p.s(), hit);
    EXPECT_EQ(p.s().play.energy, 7);
}

TEST(PlayRules, ALostLifeRefillsTheEnergyAtTheCheckpointOrTheRestart) {
    for (bool restart : {false, true}) {
        PlaySession p(2);
        ASSERT_TRUE(p.ok());
        p.s().settings.restart_on_death = restart;
        World &w = p.world();
        p.tick();
        w.hero.respawn_x = w.level.start_x + 48;  // a checkpoint further on
        p.s().play.energy = 3;
        p.fall_out();
        p.tick();
        ASSERT_EQ(p.s().play.substate, PLAY_DYING) << restart;
        ASSERT_TRUE(play_until_state(p, STATE_INTRO)) << restart;
        ASSERT_TRUE(play_until_state(p, STATE_PLAYING)) << restart;
        EXPECT_EQ(p.s().play.substate, PLAY_PLAYING) << restart;
        EXPECT_EQ(p.s().play.energy, 16) << restart;
        EXPECT_EQ(p.s().play.lives, 1) << restart;
        // The level of the death, at its checkpoint or from its start.
        EXPECT_EQ(w.level.list_index, 1) << restart;
        EXPECT_EQ(w.hero.x, restart ? w.level.start_x : w.level.start_x + 48) << restart;
        EXPECT_FALSE(p.s().play.resume_at_checkpoint) << restart;
    }
}

TEST(PlayRules, ARestartOrANewLevelNeverResumesAnOldCheckpoint) {
    // The resume flag is left set, as if a checkpoint restart were still due: a restart from the
    // pause menu and the next level both begin at their level's start all the same.
    {
        PlaySession p(2);
        ASSERT_TRUE(p.ok());
        World &w = p.world();
        p.tick();
        w.hero.respawn_x = w.level.start_x + 48;
        HeroInput right{};
        right.right = true;
        for (int i = 0; i < 20; ++i) p.tick(right);
        p.s().play.resume_at_checkpoint = true;
        p.tick({}, {ACTION_PAUSE});
        ASSERT_EQ(p.s().state, STATE_PAUSE);
        p.tick({}, {ACTION_DOWN});
        p.tick({}, {ACTION_ACTION});  // "restart the level"
        ASSERT_TRUE(play_until_state(p, STATE_PLAYING));
        EXPECT_EQ(w.level.list_index, 1);
        EXPECT_EQ(w.hero.x, w.level.start_x);
        EXPECT_FALSE(p.s().play.resume_at_checkpoint);
    }
    {
        PlaySession p(1);
        ASSERT_TRUE(p.ok());
        p.tick();
        p.s().play.resume_at_checkpoint = true;
        ASSERT_TRUE(p.finish_level());
        ASSERT_TRUE(play_until_state(p, STATE_INTRO));
        ASSERT_TRUE(play_until_state(p, STATE_PLAYING));
        EXPECT_EQ(p.world().level.list_index, 1);
        EXPECT_EQ(p.world().hero.x, p.world().level.start_x);
    }
}

TEST(PlayRules, EveryLevelButTheLastLeadsToTheNext) {
    int count = 0;
    {
        PlaySession first;
        ASSERT_TRUE(first.ok());
        count = level_count();
    }
    ASSERT_GE(count, 3);
    for (int level = 1; level < count; ++level) {
        PlaySession p(level);
        ASSERT_TRUE(p.ok());
        p.tick();
        ASSERT_TRUE(p.finish_level()) << level;
        ASSERT_TRUE(play_until_state(p, STATE_INTRO)) << level;
        EXPECT_EQ(p.s().play.level_to_start, level) << level;
        ASSERT_TRUE(play_until_state(p, STATE_PLAYING)) << level;
        EXPECT_EQ(p.world().level.list_index, level) << level;
    }
}

}  // namespace
