// The assists: the jump buffer's window, separate jump on a ladder and on the ground, and runs
// recorded with an assist on that play back the same from their replay's header alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/replay.h"
#include "game/session.h"
#include "input/input.h"
#include "play_fixture.h"
#include "test_support.h"
#include "world/tiles.h"

namespace {

constexpr HeroInput NONE = {};
constexpr HeroInput JUMP = {false, false, false, false, true, false};

bool jumping(const Hero &h) { return h.action % HERO_CARRYING == HERO_JUMP && h.vy < 0; }

// The hero jumps from the level's start (jump held while it rises) and lands again. Returns the
// number of the first tick after the start at which a held jump starts a new one.
int first_tick_a_jump_can_start(PlaySession &play) {
    for (int t = 0; t < 200; ++t) {
        if (t > 6 && hero_can_start_jump(play.world().hero)) return t;
        play.tick(t < 6 ? JUMP : NONE);
    }
    return -1;
}

// The same jump and landing, with one tap of jump `early` ticks before that first tick; whether
// the hero is jumping just after it.
bool tap_counts(bool buffer, int early, int first) {
    PlaySession play(1);
    play.s().settings.assists.jump_buffer = buffer;
    for (int t = 0; t <= first; ++t) play.tick(t < 6 ? JUMP : t == first - early ? JUMP : NONE);
    return jumping(play.world().hero);
}

// The same, with jump pressed `from` ticks before that first tick and held until `to` ticks before it.
bool hold_counts(int from, int to, int first) {
    PlaySession play(1);
    play.s().settings.assists.jump_buffer = true;
    for (int t = 0; t <= first; ++t) play.tick(t < 6 || (t >= first - from && t < first - to) ? JUMP : NONE);
    return jumping(play.world().hero);
}

}  // namespace

// A tap of jump up to 8 ticks before the hero can jump (in the air or in the landing pause)
// jumps at the first tick it can; 9 ticks before, it is lost, as every early tap is without the
// assist.
TEST(Assist, TheJumpBufferHoldsATapForEightTicks) {
    PlaySession probe(1);
    ASSERT_TRUE(probe.ok());
    probe.s().settings.assists.jump_buffer = true;
    const int first = first_tick_a_jump_can_start(probe);
    ASSERT_GT(first, 6 + 9) << "the tap 9 ticks early must come after the first jump's rise";
    EXPECT_FALSE(tap_counts(true, -1, first)) << "the hero jumps without a tap";
    EXPECT_TRUE(tap_counts(false, 0, first)) << "a tap on the first tick it can jumps";
    struct Case {
        int early;
        bool buffer, jumps;
    };
    const Case cases[] = {{1, true, true},  {7, true, true},  {8, true, true},   {9, true, false},
                          {1, false, false}, {7, false, false}, {8, false, false}};
    for (const Case &c : cases)
        EXPECT_EQ(tap_counts(c.buffer, c.early, first), c.jumps) << c.early << " ticks early, buffer " << c.buffer;
    // The window runs from the press, however long jump is held after it.
    EXPECT_TRUE(hold_counts(8, 1, first)) << "pressed 8 ticks early, held";
    EXPECT_FALSE(hold_counts(9, 1, first)) << "pressed 9 ticks early, held until the tick before";
}

// With separate jump, the keyboard's up climbs a ladder and does nothing on open ground; without
// it, the same up jumps there.
TEST(Assist, SeparateJumpLetsUpClimbAndNotJump) {
    auto up_ticks = [](PlaySession &play, bool separate, int n, bool pad_up_jumps = false) {
        for (int i = 0; i < n; ++i) {
            input_inject_press(ACTION_UP);  // the keyboard's up, held
            input_update();
            play.tick(session_hero_input(&play.world(), pad_up_jumps, separate));
        }
    };
    // With [input] pad_up_jumps on as well, the assist keeps up from jumping all the same.
    for (const bool pad_up_jumps : {false, true})
        for (const bool separate : {true, false}) {
            SCOPED_TRACE(std::string(separate ? "separate jump" : "up jumps") + (pad_up_jumps ? ", pad up jumps" : ""));
            PlaySession play(1);
            ASSERT_TRUE(play.ok());
            for (int i = 0; i < 5; ++i) play.tick();
            ASSERT_FALSE(world_ladder_near_hero(&play.world()));
            const int y = play.world().hero.y;
            bool left_the_ground = false;
            for (int i = 0; i < 20; ++i) {
                up_ticks(play, separate, 1, pad_up_jumps);
                left_the_ground = left_the_ground || play.world().hero.y != y;
            }
            EXPECT_EQ(left_the_ground, !separate);
        }

    // A ladder of the demo game's levels: the hero stands on one of its rungs.
    bool found = false;
    for (int level = 1; level <= 7 && !found; ++level) {
        PlaySession play(level);
        ASSERT_TRUE(play.ok());
        const Level &l = play.world().level;
        for (int r = 3; r < l.rows - 1 && !found; ++r)
            for (int c = 1; c < LEVEL_WIDTH - 1 && !found; ++c) {
                if (tile_floor(&l, c, r) != 6 || tile_floor(&l, c, r - 1) != 6 || tile_floor(&l, c, r - 2) != 6) continue;
                found = true;
                Hero &h = play.world().hero;
                h.x = h.prev_x = c * 16 + 8;
                h.y = h.prev_y = r * 16 + 8;
                h.vx = h.vy = 0;
                play.tick();
                play.tick();
                ASSERT_TRUE(h.climbing) << "level " << level << " column " << c << " row " << r;
                const int y = h.y;
                up_ticks(play, true, 6);
                EXPECT_LT(h.y, y) << "up on the ladder does not climb";
                EXPECT_TRUE(h.climbing);
            }
    }
    EXPECT_TRUE(found) << "the demo game has no ladder";
}

namespace {

struct Traced {
    std::vector<std::string> ticks;
    void add(const World &w) {
        const Hero &h = w.hero;
        char line[96];
        SDL_snprintf(line, sizeof line, "%d %d %d %d %d %d %u", h.x, h.y, h.vx, h.vy, h.action, h.air, w.step_count);
        ticks.emplace_back(line);
    }
};

// Right held and jump tapped every 11 ticks (many taps fall in the air or the landing pause).
HeroInput scripted(int t) { return HeroInput{false, t > 10, false, false, t % 11 == 0, false}; }

}  // namespace

// A run with each assist on, recorded, plays back tick for tick from a session that knows only
// the replay's header; the header names the assists. Played without them, the jump buffer's run
// goes another way.
TEST(Assist, ARunRecordedWithAnAssistPlaysBackTheSame) {
    TempDir dir;
    struct Case {
        const char *what;
        AssistSettings assists;
        const char *line;
    };
    const Case cases[] = {
        {"jump buffer", {true, false, 100}, "assist jump_buffer\n"},
        {"separate jump", {false, true, 100}, "assist separate_jump\n"},
        {"game speed", {false, false, 70}, "assist game_speed 70\n"},
        {"all", {true, true, 50}, "assist jump_buffer separate_jump game_speed 50\n"},
    };
    constexpr int TICKS = 400;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(std::string(c.what) + ".replay");
        Traced recorded;
        {
            PlaySession play(1);
            ASSERT_TRUE(play.ok());
            play.s().settings.assists = c.assists;
            replay_start_recording(path.c_str(), replay_header_of_settings(1, 426, 240, play.s().settings));
            play.s().input.taken = replay_recording_input().taken;
            for (int t = 0; t < TICKS && play.s().play.substate == PLAY_PLAYING; ++t) {
                play.tick(scripted(t));
                recorded.add(play.world());
            }
            ASSERT_TRUE(replay_finish_recording());
            replay_reset();
        }
        EXPECT_NE(read_text(path).find(c.line), std::string::npos) << read_text(path);

        auto play_back = [&](bool with_header) {
            Traced back;
            PlaySession play(1);
            char error[256];
            EXPECT_TRUE(replay_load(path.c_str(), error, sizeof error)) << error;
            if (with_header) replay_apply_settings(*replay_header(), &play.s().settings);
            EXPECT_EQ(play.s().settings.assists.game_speed, with_header ? c.assists.game_speed : 100);
            play.s().input = replay_playback_input();
            for (size_t t = 0; t < recorded.ticks.size(); ++t) {
                play.tick();
                back.add(play.world());
            }
            replay_reset();
            return back;
        };
        EXPECT_TRUE(play_back(true).ticks == recorded.ticks);
        if (c.assists.jump_buffer) {
            EXPECT_FALSE(play_back(false).ticks == recorded.ticks);
        }
    }
}

// Without a line of assists a replay has none: the old replays play as they always did.
TEST(Assist, AReplayWithoutTheLineHasNone) {
    char error[256];
    ASSERT_TRUE(replay_parse("lumbrel replay 1\nlevel 1\n5 R\n", 30, "a", error, sizeof error)) << error;
    EXPECT_FALSE(replay_header()->assists.jump_buffer);
    EXPECT_FALSE(replay_header()->assists.separate_jump);
    EXPECT_EQ(replay_header()->assists.game_speed, 100);
    for (const char *bad : {"assist jump\n", "assist game_speed 45\n", "assist game_speed\n", "assist game_speed 75\n"}) {
        const std::string text = std::string("lumbrel replay 1\n") + bad;
        EXPECT_FALSE(replay_parse(text.c_str(), text.size(), "a", error, sizeof error)) << bad;
    }
    replay_reset();
}
