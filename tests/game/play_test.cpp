// Level play: the rules that turn what the world reports into energy, lives, bonus, notices and
// songs, the play substates, the finish and the hero's input from the actions.
#include <gtest/gtest.h>

#include "front_fixture.h"
#include "game/session.h"
#include "game/settings.h"

namespace {

// Shared by the tests below: SetUp() starts it afresh and TearDown() frees it, so no test sees
// another's lives, energy or position.
Session session;

class PlayTest : public FrontTest {
protected:
    void SetUp() override {
        // The settings are rebuilt from nothing after the base fixture's own setup, so a change
        // made by an earlier test can't reach the session started here.
        FrontTest::SetUp();
        *session_settings() = SessionSettings{};
        session_settings()->physics = PHYSICS_DEFAULTS;
        session_settings()->camera = CAMERA_DEFAULTS;
        session_settings()->interpolate = true;
        session_settings()->start_lives = -1;
        ASSERT_TRUE(session_init(&session, *session_settings(), 1));
    }
    void TearDown() override { session_free(&session); }

    static void tick(std::initializer_list<int> pressed = {}) {
        update(pressed);
        session_tick(&session);
    }
    // Events with nothing but damage and hits in them. Damage is taken from the energy point by
    // point, while the cost of a hit depends on the difficulty.
    static TickEvents hits(int damage, int hits_) {
        TickEvents e;
        events_clear(&e);
        e.damage = damage;
        e.hits = hits_;
        return e;
    }
};

TEST_F(PlayTest, SixteenEnergyLastsSixteenPointsOfDamage) {
    const int lives = session.play.lives;
    // The sixteenth point brings the energy to 0 and costs no life. Only the next one, taken at 0,
    // takes a life and starts the death countdown.
    for (int i = 0; i < 16; ++i) session_apply_events(&session, hits(1, 0));
    EXPECT_EQ(session.play.energy, 0);
    EXPECT_EQ(session.play.lives, lives);
    EXPECT_EQ(session.play.energy_bar_timer, 50);
    session_apply_events(&session, hits(1, 0));
    EXPECT_EQ(session.play.lives, lives - 1);
    EXPECT_EQ(session.play.death_countdown, 2);
}

TEST_F(PlayTest, AHitCostsWhatTheDifficultySays) {
    struct Case {
        Difficulty difficulty;
        int energy_left, immunity;
    };
    // From 16 energy a hit costs 2 on HIGH and 1 on MEDIUM and LOW; LOW also sets the immunity
    // timer to 72.
    const Case cases[] = {{DIFFICULTY_HIGH, 14, 0}, {DIFFICULTY_MEDIUM, 15, 0}, {DIFFICULTY_LOW, 15, 72}};
    for (const Case &c : cases) {
        // The cases share one session, so energy and immunity are put back before each hit.
        session.play.energy = 16;
        session.play.world.hero.immunity_timer = 0;
        session.settings.difficulty = c.difficulty;
        session_apply_events(&session, hits(0, 1));
        EXPECT_EQ(session.play.energy, c.energy_left) << c.difficulty;
        EXPECT_EQ(session.play.world.hero.immunity_timer, c.immunity) << c.difficulty;
    }
    // Invincible: no energy lost, the bar still shows.
    session.settings.invincible = true;
    // The timer is cleared so that the 50 below can only come from this damage. The 15 is the
    // energy left by the LOW case.
    session.play.energy_bar_timer = 0;
    session_apply_events(&session, hits(3, 0));
    EXPECT_EQ(session.play.energy, 15);
    EXPECT_EQ(session.play.energy_bar_timer, 50);
}

TEST_F(PlayTest, EnergyAtTheTopBecomesBonus) {
    TickEvents e;
    events_clear(&e);
    // The first gain fills the bar from 15 to 16; the second finds it full and becomes 1 bonus.
    e.energy_gains = 2;
    session.play.energy = 15;
    session_apply_events(&session, e);
    EXPECT_EQ(session.play.energy, 16);
    EXPECT_EQ(session.play.bonus, 1);
}

TEST_F(PlayTest, CheckpointAndCodeNoticesAreShown) {
    TickEvents e;
    events_clear(&e);
    e.code_notice = true;
    e.special_code = true;
    session_apply_events(&session, e);
    EXPECT_STREQ(session.play.notice[1], "LEVEL  14");
    // Searching backwards from position 0 can match only there, so this checks how the line begins
    // and leaves the code after it open.
    EXPECT_EQ(std::string(session.play.notice[0]).rfind("CODE  ", 0), 0u);
    tick();
    EXPECT_EQ(session.pending_transition, TRANSITION_NOTICE);
}

TEST_F(PlayTest, ANoticeHoldsTheWorldAndGivesWayToAKeyFromItsTwelfthTick) {
    const World &w = session.play.world;
    // Both rounds use the same session: the first notice has to end in play, with its text
    // cleared, before the second is raised.
    for (bool key : {true, false}) {
        TickEvents e;
        events_clear(&e);
        e.code_notice = true;
        session_apply_events(&session, e);
        // The limit makes a notice that never comes up fail the assertion below instead of hanging
        // the test.
        for (int i = 0; i < 100 && session.state != STATE_NOTICE; ++i) tick();
        ASSERT_EQ(session.state, STATE_NOTICE);
        // Taken once the notice is up, since the hero may still move in the ticks that lead to it.
        const int x = w.hero.x, y = w.hero.y;
        int shown = 0;
        while (session.state == STATE_NOTICE && shown < 200) {
            tick(key ? std::initializer_list<int>{ACTION_ACTION} : std::initializer_list<int>{});
            ++shown;
            EXPECT_EQ(w.hero.x, x);
            EXPECT_EQ(w.hero.y, y);
        }
        EXPECT_EQ(session.state, STATE_PLAYING);
        EXPECT_STREQ(session.play.notice[0], "");
        // The notice's own ticks plus the fade back to play.
        EXPECT_GE(shown, key ? 12 : 72) << key;
        // With the key the whole wait is 12 to 39 ticks, without it 72 to 99, so the two ranges
        // can't overlap.
        EXPECT_LT(shown, key ? 40 : 100) << key;
    }
}

TEST_F(PlayTest, StandingOnTheFinishCompletesTheLevelAndLeadsOn) {
    World &w = session.play.world;
    w.hero.x = w.hero.prev_x = w.level.finish_x + 20;
    w.hero.y = w.hero.prev_y = w.level.finish_y + 5;
    // Same spot, two ticks: with one boss left the finish does nothing, with none it completes the
    // level.
    w.enemies.boss_count = 1;
    tick();
    EXPECT_EQ(session.play.substate, PLAY_PLAYING);  // a boss is left
    w.enemies.boss_count = 0;
    // The hero is placed again because the tick in between may have moved it.
    w.hero.x = w.hero.prev_x = w.level.finish_x + 20;
    w.hero.y = w.hero.prev_y = w.level.finish_y + 5;
    tick();
    ASSERT_EQ(session.play.substate, PLAY_COMPLETE);
    EXPECT_EQ(session.shown.current_song, SONG_LEVEL_COMPLETE);
    for (int i = 0; i < 300 && session.pending_transition == TRANSITION_NONE; ++i) tick();
    EXPECT_EQ(session.pending_transition, TRANSITION_INTRO);
    // Levels are counted from 0 here, so 1 is the second level.
    EXPECT_EQ(session.play.level_to_start, 1);
}

TEST_F(PlayTest, TheLastLevelEndsInTheFinalSequenceAndTheEnding) {
    ASSERT_TRUE(session_start_level(&session, level_count() - 1));
    // The hero isn't moved to the finish: on this level, having no boss left is enough for the
    // next tick to enter the final sequence.
    session.play.world.enemies.boss_count = 0;
    tick();
    ASSERT_EQ(session.play.substate, PLAY_FINAL);
    EXPECT_TRUE(session.play.world.camera_locked);
    for (int i = 0; i < 3000 && session.pending_transition == TRANSITION_NONE; ++i) tick({ACTION_ACTION});
    EXPECT_EQ(session.pending_transition, TRANSITION_ENDING);
}

TEST_F(PlayTest, DeathContinuesAtTheCheckpointWithTheWorldReset) {
    World &w = session.play.world;
    // Stands in for a checkpoint reached two tiles (32) past the start; the hero must come back
    // there and not at start_x.
    w.hero.respawn_x = w.level.start_x + 32;
    w.objects.objects[0].x += 50;
    tick({ACTION_DEBUG_DIE});
    ASSERT_EQ(session.play.substate, PLAY_DYING);
    for (int i = 0; i < 400 && session.state != STATE_INTRO; ++i) tick();
    ASSERT_EQ(session.state, STATE_INTRO);
    // Position and energy are already restored during the introduction, before play resumes.
    EXPECT_EQ(w.hero.x, w.level.start_x + 32);
    EXPECT_EQ(session.play.energy, 16);
    for (int i = 0; i < 400 && session.state != STATE_PLAYING; ++i) tick({ACTION_JUMP});
    EXPECT_EQ(session.state, STATE_PLAYING);
    EXPECT_EQ(session.play.substate, PLAY_PLAYING);
}

TEST_F(PlayTest, WarpVisitsGatesElevatorsAndTheFinish) {
    const World &w = session.play.world;
    tick({ACTION_DEBUG_WARP});
    if (w.level.gate_count > 0) {
        // The middle of the entrance's tile: column 5 gives 5 * 16 + 8 = 88.
        EXPECT_EQ(w.hero.x, w.level.gates[0].entrance_column * 16 + 8);
    }
    int warps = 1;
    // Each warp goes on to another stop until the hero stands at the finish. The count starts at 1
    // for the warp above, and reaching 40 means the finish was never visited.
    while (warps < 40 && !(w.hero.x == w.level.finish_x + 8 && w.hero.y == w.level.finish_y)) {
        tick({ACTION_DEBUG_WARP});
        ++warps;
    }
    EXPECT_LT(warps, 40);
}

TEST_F(PlayTest, TheKeyboardsUpJumpsAGamepadsUpOnlyNearALadder) {
    tick();
    update({ACTION_UP});
    HeroInput in = session_hero_input(&session.play.world, false);
    EXPECT_TRUE(in.up);
    EXPECT_TRUE(in.jump);

    HeldPad pad;
    update();
    pad.button(SDL_GAMEPAD_BUTTON_DPAD_UP, true);
    // One update more than the delay: a delay of 3 gives 4 updates.
    for (int i = 0; i <= input_pad_up_delay(); ++i) update();  // the pad's up counts after its delay
    ASSERT_TRUE(input_held(ACTION_UP));
    in = session_hero_input(&session.play.world, false);
    EXPECT_TRUE(in.up);
    // Compared with the world's own answer, so the check holds whether or not the level starts the
    // hero by a ladder.
    EXPECT_EQ(in.jump, world_ladder_near_hero(&session.play.world));
    in = session_hero_input(&session.play.world, true);
    // With true as the last argument, the pad's up jumps without regard to ladders.
    EXPECT_TRUE(in.jump);
    // Released and updated before the test ends, so that the held direction isn't left in the
    // input state.
    pad.button(SDL_GAMEPAD_BUTTON_DPAD_UP, false);
    update();
}

TEST_F(PlayTest, TheEnergyBarShowsWhatIsLeft) {
    session.play.energy = 10;
    session.play.energy_bar_timer = 50;
    video_begin_frame();
    session_draw(&session, 1.0f);
    video_end_frame();
    // SDL hands over a new surface that the caller must destroy, as the end of the test does.
    SDL_Surface *shot = SDL_RenderReadPixels(video_renderer(), nullptr);
    ASSERT_NE(shot, nullptr);
    const SDL_FRect view = video_view_rect();
    const float scale = view.w / static_cast<float>(video_view_width());
    // Takes the middle of a view pixel and maps it into the window: at scale 3 with no offset, x =
    // 10 reads column 31 (10.5 * 3, cut down).
    auto lit = [&](int x, int y) {  // whether the view pixel shows the level's palette entry 1
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(shot, static_cast<int>(view.x + (x + 0.5f) * scale),
                             static_cast<int>(view.y + (y + 0.5f) * scale), &r, &g, &b, &a);
        const LevelColor &c = session.play.world.level.palette[1];
        return r == c.r && g == c.g && b == c.b;
    };
    // The bar is laid out on a 320-wide screen centred in the view: a 426-wide view gives 53 + 96
    // = 149.
    const int x0 = (video_view_width() - 320) / 2 + 96;
    // Units are 8 pixels apart. With 10 energy, units 0 to 9 are full and 10 to 15 empty, so the
    // two loops test the ends of both ranges.
    for (int unit : {0, 9}) {  // energy the hero has: a tall bar
        EXPECT_TRUE(lit(x0 + 8 * unit + 1, 10)) << unit;
        EXPECT_TRUE(lit(x0 + 8 * unit + 2, 23)) << unit;
    }
    for (int unit : {10, 15}) {  // energy it lacks: a small square
        // Row 10 is above the small square and row 16 inside it, which tells the square from a
        // tall bar.
        EXPECT_FALSE(lit(x0 + 8 * unit + 1, 10)) << unit;
        EXPECT_TRUE(lit(x0 + 8 * unit + 1, 16)) << unit;
    }
    SDL_DestroySurface(shot);
}

}  // namespace
