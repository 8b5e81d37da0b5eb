// Quick saves: a save put back plays on exactly as the first run did, the file read back field by
// field, damaged and foreign files refused with their reason, and CONTINUE on the main menu. A save
// cut short by a killed program is in save_posix_test.cpp.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "game/replay.h"
#include "game/save.h"
#include "game/session.h"
#include "input/input.h"
#include "play_fixture.h"
#include "test_support.h"

namespace {

// A demo level's replay as world-tick inputs, handed to the session as a playback does; `next`
// rewinds it.
struct ReplayFeed {
    // Runs in step with ticks: entry i of both belongs to the same replay tick, and hand_to reads
    // both at next. An entry added to one alone would pair inputs with the wrong tick counts.
    std::vector<HeroInput> inputs;
    std::vector<uint32_t> ticks;
    // Counts up to inputs.size(), where the feed is used up. A test that stores this position and
    // puts it back later gets the same inputs again.
    size_t next = 0;

    // Copies the whole replay out up front, because the replay reader keeps its position outside
    // this struct. The entries are appended, so load is meant for a fresh feed. False means the
    // file could not be loaded or held no input.
    bool load(int level) {
        char error[256];
        const std::string path = std::string(LUMBREL_SOURCE_DIR) + "/tools/demo/replays/" + std::to_string(level) + ".replay";
        if (!replay_load(path.c_str(), error, sizeof error)) return false;
        HeroInput input;
        uint32_t tick = 0;
        while (replay_next(&input, &tick)) {
            inputs.push_back(input);
            ticks.push_back(tick);
        }
        // The reader has no more to give once its entries are copied, so it is reset before the
        // session ticks. From here on the feed works from its own vectors.
        replay_reset();
        return !inputs.empty();
    }
    // The session keeps a plain pointer to this feed, so the feed must stay at its address for as
    // long as the session ticks.
    void hand_to(Session *s) {
        s->input = PlayInput{};
        // The lambda captures nothing and finds its feed through the context pointer set below.
        s->input.next = [](void *context, const World &, HeroInput *input, uint32_t *tick_count) {
            ReplayFeed *feed = static_cast<ReplayFeed *>(context);
            // Past the end neither output is written, so the caller's values stand. A run that
            // outlasts its replay therefore gets the same treatment before and after a quick load.
            if (feed->next >= feed->inputs.size()) return;
            *input = feed->inputs[feed->next];
            *tick_count = feed->ticks[feed->next];
            ++feed->next;
        };
        s->input.context = this;
    }
};

// Bytes go in as they lie in memory, so the result compares only within one build and suits only
// plain records without pointers or owning members.
void add(std::vector<uint8_t> *out, const void *p, size_t n) {
    const uint8_t *bytes = static_cast<const uint8_t *>(p);
    out->insert(out->end(), bytes, bytes + n);
}

// The world's records and the session's play counters, as the bytes they are in memory.
std::vector<uint8_t> snapshot(const Session &s) {
    // Two snapshots are equal only if each byte below is. The flash text is left out, so "GAME
    // SAVED" and "GAME LOADED" don't make two otherwise equal moments differ.
    std::vector<uint8_t> b;
    const World &w = s.play.world;
    // The length follows the level's own row count, so levels of different heights give snapshots
    // of different sizes.
    add(&b, w.level.map, static_cast<size_t>(w.level.rows) * LEVEL_WIDTH);
    // Whole records are copied here, so a field added to one of them is compared without further
    // work. A new field of Play or Session has to be added by hand below.
    add(&b, &w.hero, sizeof w.hero);
    add(&b, &w.objects, sizeof w.objects);
    add(&b, &w.enemies, sizeof w.enemies);
    add(&b, &w.elevators, sizeof w.elevators);
    add(&b, &w.camera, sizeof w.camera);
    add(&b, &w.camera_locked, sizeof w.camera_locked);
    add(&b, &w.step_count, sizeof w.step_count);
    const Play &p = s.play;
    // The casts give the braced list a single element type, which the loop needs, and make each
    // value four bytes long.
    for (const int32_t v : {static_cast<int32_t>(s.state), static_cast<int32_t>(p.substate), p.substate_ticks, p.lives,
                            p.energy, p.bonus, p.energy_bar_timer, p.death_countdown, p.warp_counter,
                            s.shown.animation_phase, static_cast<int32_t>(s.settings.difficulty)})
        add(&b, &v, sizeof v);
    add(&b, &p.game_over_pending, sizeof p.game_over_pending);
    // With the tick count in the snapshot, a load that restored the world but not the clock would
    // fail the comparison.
    add(&b, &s.tick_count, sizeof s.tick_count);
    return b;
}

// Filled by position, as in the jump further down: the second field is right and the fifth is
// jump. Reordering HeroInput would change the meaning without a compile error.
constexpr HeroInput RIGHT = {false, true, false, false, false, false};

// The hero stands on a moving elevator.
bool riding(const World &w) {
    const Hero &h = w.hero;
    // 0xFFFF is ruled out first because with all sixteen bits set it would pass the flag test too.
    // The limits are inclusive: with the elevator at x 100 the hero counts from 37 to 163, and 8
    // units of height still pass where 9 do not. A resting elevator has speed 0 and does not
    // count.
    for (const Elevator &e : w.elevators.elevators)
        if (e.sprite != 0xFFFF && (e.sprite & ELEVATOR_CARRIES) && e.on_screen && e.speed > 0 &&
            std::abs(e.x - h.x) <= 63 && std::abs(e.y - h.y) <= 8 && h.on_floor)
            return true;
    return false;
}

// Plain play only: a moment that falls into a death or a pending screen change is passed over, and
// the caller keeps ticking until all four conditions hold.
bool saveable(const Session &s) {
    return s.state == STATE_PLAYING && s.play.substate == PLAY_PLAYING && s.play.death_countdown == 0 &&
           s.pending_transition == TRANSITION_NONE;
}

}  // namespace

// Each demo level along its replay: a quick save at a moment that matters, 200 ticks on, the quick
// load, and the same input again gives the same world and session at every tick.
TEST(QuickSave, LoadingPlaysOnExactlyAsTheFirstRun) {
    // level is the number counted from 1 that names the replay and starts the session; list_index
    // in the world counts from 0.
    struct Case {
        int level;
        const char *moment;
        std::function<bool(const Session &)> when;
    };
    const Case cases[] = {
        {1, "carrying", [](const Session &s) { return s.play.world.hero.carrying != 0; }},
        {2, "on an elevator", [](const Session &s) { return riding(s.play.world); }},
        {4, "on an elevator", [](const Session &s) { return riding(s.play.world); }},
        {7, "carrying", [](const Session &s) { return s.play.world.hero.carrying != 0; }},
        {10, "well into the level", [](const Session &s) { return s.tick_count > 700; }},
        {14, "at the boss", [](const Session &s) { return s.play.world.enemies.boss_count > 0; }},
        {15, "fighting the boss",
         [](const Session &s) { return s.play.world.enemies.boss_count > 0 && s.play.world.hero.carrying != 0; }},
    };
    // Shared by all the cases, so from the second one on the session opens a folder that has
    // already been saved into.
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.moment);
        PlaySession play(c.level);
        ASSERT_TRUE(play.ok());
        ReplayFeed feed;
        ASSERT_TRUE(feed.load(c.level));
        feed.hand_to(&play.s());
        session_open_saves(&play.s(), dir.path.c_str());

        // The moment and saveable must hold on the same tick, and the search gives up after 6000
        // ticks. The message then names the moment that did not come.
        ASSERT_TRUE(play.until([&] { return c.when(play.s()) && saveable(play.s()); }, 6000)) << "never " << c.moment;
        play.tick({}, {ACTION_QUICK_SAVE});
        ASSERT_STREQ(play.s().shown.flash, "GAME SAVED");
        const std::vector<uint8_t> saved = snapshot(play.s());
        // Taken after the save's own tick, so it points at the first input that follows the saved
        // state.
        const size_t input_at = feed.next;

        // At least 200 ticks on, to a tick where the quick load key works (play or a notice).
        std::vector<std::vector<uint8_t>> first;
        // Can run past 200: if tick 200 falls into a screen change, the loop goes on until that is
        // over, say to tick 230, and all 230 snapshots are compared later. The limit of 3000 ends
        // a run that does not get back to play.
        while (first.size() < 200 || (play.s().state != STATE_PLAYING && play.s().state != STATE_NOTICE) ||
               play.s().pending_transition != TRANSITION_NONE) {
            play.tick();
            first.push_back(snapshot(play.s()));
            ASSERT_LT(first.size(), 3000u);
        }
        // Only the feed is rewound by hand, since its position is not part of the save. The tick
        // that loads must not take an input, or the second run would be one input ahead of the
        // first.
        feed.next = input_at;
        play.tick({}, {ACTION_QUICK_LOAD});
        ASSERT_STREQ(play.s().shown.flash, "GAME LOADED");
        ASSERT_TRUE(snapshot(play.s()) == saved) << "the quick load is not the quick save";
        // Stops at the first tick that differs, so the number in the message is where the two runs
        // part.
        for (size_t i = 0; i < first.size(); ++i) {
            play.tick();
            ASSERT_TRUE(snapshot(play.s()) == first[i]) << "tick " << i + 1 << " after loading";
        }
    }
}

// The bytes of a quick save read back give every field; encoding them again gives the same bytes.
TEST(SaveFile, ReadBackFieldByField) {
    PlaySession play(4);
    ASSERT_TRUE(play.ok());
    // Jump is held on the first tick only and right on the last five, i = 3 to 7. The hero is then
    // in mid-air, with more of its fields in use than when standing.
    for (int i = 0; i < 8; ++i) play.tick(HeroInput{false, i > 2, false, false, i == 0, false});  // a jump, in the air
    ASSERT_TRUE(saveable(play.s())) << play.s().state << " " << play.s().play.substate << " " << play.s().play.death_countdown << " " << play.s().pending_transition;
    SaveFile f{};
    // Three different numbers, so two fields swapped between writing and reading would show below.
    f.progress = {3, 4, 7};
    f.has_quick_save = true;
    f.play = {1234, 2, 11, 5, 17, 3, 1, DIFFICULTY_LOW, PHYSICS_DEFAULTS, {true, false, 70}};
    f.play.physics.gravity = 21;
    f.world = save_world_of(play.world());
    // Changed by hand after the copy was taken, so the check of the map below wants the bytes of
    // the save and not a fresh copy of the level's tiles.
    f.world.map[5] = 0xAB;

    const std::vector<uint8_t> bytes = save_encode(f, 0x0123456789ABCDEFull);
    // Fixes the start of the format: eight bytes of name, then the version in four and the
    // identity in eight, both low byte first, so 0x0123456789ABCDEF begins with EF. The length is
    // given because zero bytes lie inside the string. Raising the version means changing the 02
    // here.
    ASSERT_EQ(std::memcmp(bytes.data(), "LUMBSAVE\x02\0\0\0\xEF\xCD\xAB\x89\x67\x45\x23\x01", 20), 0);
    SaveFile back{};
    ASSERT_EQ(save_decode(bytes.data(), bytes.size(), 0x0123456789ABCDEFull, &back), SAVE_OK) << save_refusal();
    EXPECT_EQ(back.progress.level, 3);
    EXPECT_EQ(back.progress.lives, 4);
    EXPECT_EQ(back.progress.bonus, 7);
    EXPECT_EQ(back.play.tick_count, 1234u);
    EXPECT_EQ(back.play.energy, 11);
    EXPECT_EQ(back.play.difficulty, DIFFICULTY_LOW);
    EXPECT_EQ(back.play.physics.gravity, 21);
    EXPECT_EQ(back.world.level, play.world().level.list_index);
    EXPECT_EQ(back.world.map, f.world.map);
    EXPECT_EQ(std::memcmp(&back.world.hero, &f.world.hero, sizeof(Hero)), 0);
    EXPECT_EQ(std::memcmp(&back.world.objects, &f.world.objects, sizeof(ObjectSet)), 0);
    EXPECT_EQ(std::memcmp(&back.world.enemies, &f.world.enemies, sizeof(EnemySet)), 0);
    EXPECT_EQ(std::memcmp(&back.world.elevators, &f.world.elevators, sizeof(ElevatorSet)), 0);
    EXPECT_EQ(std::memcmp(&back.world.camera, &f.world.camera, sizeof(Camera)), 0);
    EXPECT_EQ(back.world.step_count, f.world.step_count);
    // Covers the encoded fields that have no check of their own above: one lost in decoding would
    // come out different in the second encoding.
    EXPECT_EQ(save_encode(back, 0x0123456789ABCDEFull), bytes);

    // Any value the game cannot produce is refused even under a good checksum, with the field named.
    struct Bad {
        // Only the beginning of the expected refusal, so the text after it may vary. Entries
        // ending in "outside" leave the range open.
        std::string reason;
        void (*spoil)(SaveFile *);
    };
    // The level list's own length bounds both levels, whatever the game.
    const std::string levels = " outside 0.." + std::to_string(level_count() - 1);
    // Most values lie just past a limit. The camera's 1e6 is reported as 16384 and -1e30 as -8192,
    // so the message gives a clamped number, not the stored one. Game speed has two rules: 45 is
    // below the range, while 75 is inside it but leaves a step of 5, where the 70 in f is
    // accepted.
    const Bad bad[] = {
        {"hero surface 40 outside 0..3", [](SaveFile *g) { g->world.hero.surface = 40; }},
        {"hero action 300 outside 0..29", [](SaveFile *g) { g->world.hero.action = 300; }},
        {"object 3: 41 outside -2..39", [](SaveFile *g) { g->world.objects.objects[3].load_index = 41; }},
        {"visible enemies 51 outside 0..50", [](SaveFile *g) { g->world.enemies.visible_count = 51; }},
        {"visible enemy 0: 50 outside -1..49", [](SaveFile *g) { g->world.enemies.visible[0].index = 50; }},
        {"camera position (not a number)", [](SaveFile *g) { g->world.camera.x = NAN; }},
        {"camera position 16384 outside", [](SaveFile *g) { g->world.camera.y = 1e6f; }},
        {"camera position -8192 outside", [](SaveFile *g) { g->world.camera.prev_x = -1e30f; }},
        {"difficulty 3 outside 0..2", [](SaveFile *g) { g->play.difficulty = static_cast<Difficulty>(3); }},
        {"lives -1 outside 0..9", [](SaveFile *g) { g->play.lives = -1; }},
        {"lives 1000000 outside 0..9", [](SaveFile *g) { g->play.lives = 1000000; }},
        {"energy 17 outside 0..16", [](SaveFile *g) { g->play.energy = 17; }},
        {"bonus -1 outside 0..99999", [](SaveFile *g) { g->play.bonus = -1; }},
        {"accel 0: 1001 outside 0..1000", [](SaveFile *g) { g->play.physics.accel = 1001; }},
        {"max_fall 10: -1 outside 0..1000", [](SaveFile *g) { g->play.physics.max_fall = -1; }},
        {"game speed 45 outside 50..100", [](SaveFile *g) { g->play.assists.game_speed = 45; }},
        {"game speed step 5 outside 0..0", [](SaveFile *g) { g->play.assists.game_speed = 75; }},
        {"animation phase 3 outside 0..2", [](SaveFile *g) { g->play.animation_phase = 3; }},
        {"hero x 4096 outside 0..4095", [](SaveFile *g) { g->world.hero.x = 4096; }},
        {"hero y -2147483648 outside", [](SaveFile *g) { g->world.hero.y = INT32_MIN; }},
        {"hero speed 2000000 outside", [](SaveFile *g) { g->world.hero.vx = 2000000; }},
        {"hero air 7 outside 0..6", [](SaveFile *g) { g->world.hero.air = 7; }},
        {"hero jump buffer 9 outside 0..8", [](SaveFile *g) { g->world.hero.jump_buffer = 9; }},
        {"object 5: 99999 outside", [](SaveFile *g) { g->world.objects.objects[5].x = 99999; }},
        {"elevator speed 2: 8 outside 0..7", [](SaveFile *g) { g->world.elevators.elevators[2].speed = 8; }},
        {"enemy kind 0: 19 outside 0..18",
         [](SaveFile *g) {
             // The kind takes two bytes, low byte first, so 19 is written as 19 and 0. Setting
             // both makes the case independent of what the level put in this record.
             g->world.enemies.records[0].bytes[ENEMY_APPEARANCE] = 0;
             g->world.enemies.records[0].bytes[ENEMY_KIND] = 19;
             g->world.enemies.records[0].bytes[ENEMY_KIND + 1] = 0;
         }},
        {"level " + std::to_string(level_count()) + levels, [](SaveFile *g) { g->world.level = level_count(); }},
        {"continue level " + std::to_string(level_count()) + levels,
         [](SaveFile *g) { g->progress.level = level_count(); }},
        {"continue lives 10 outside 0..9", [](SaveFile *g) { g->progress.lives = 10; }},
    };
    for (const Bad &b : bad) {
        // A fresh copy for each case, so exactly one rule is broken. save_encode writes the bad
        // value without complaint and gives it a matching checksum, which leaves the range check
        // as the only ground for refusal.
        SaveFile spoilt = f;
        b.spoil(&spoilt);
        const std::vector<uint8_t> spoilt_bytes = save_encode(spoilt, 7);
        // Starts as the good save, so a decoder that wrote fields before it had checked them all
        // would leave -1 or 1000000 in the two lives cases.
        SaveFile kept = f;
        EXPECT_EQ(save_decode(spoilt_bytes.data(), spoilt_bytes.size(), 7, &kept), SAVE_DAMAGED) << b.reason;
        // rfind with position 0 is a test for a prefix: it gives 0 when the refusal starts with
        // the reason and npos otherwise.
        EXPECT_EQ(std::string(save_refusal()).rfind(b.reason, 0), 0u) << save_refusal();
        EXPECT_EQ(kept.play.lives, f.play.lives);  // what it was given stays as it was
    }
}

// Every damaged file is refused with its reason; the checksum catches every flipped byte.
TEST(SaveFile, DamagedForeignAndNewerFilesAreRefused) {
    constexpr uint64_t GAME = 42;
    SaveFile f{};
    f.progress = {2, 3, 4};
    const std::vector<uint8_t> good = save_encode(f, GAME);
    // The untouched bytes must pass first, or the refusals below would prove nothing. A null
    // target asks for the verdict alone.
    ASSERT_EQ(save_decode(good.data(), good.size(), GAME, nullptr), SAVE_OK);

    // Lengths from 0 to one byte short of the whole. Even an empty file, or one ending inside the
    // name, counts as cut short and not as something else.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(save_decode(good.data(), n, GAME, nullptr), SAVE_CUT_SHORT) << n;
    for (size_t k = 0; k < good.size(); ++k) {
        std::vector<uint8_t> bad = good;
        bad[k] ^= 0x10;
        const SaveResult r = save_decode(bad.data(), bad.size(), GAME, nullptr);
        EXPECT_NE(r, SAVE_OK) << k;
        // The first eight bytes are the name. Bytes 8 to 23 hold the version, the identity and
        // four more, where the flipped bit may bring up another reason first, so there only the
        // refusal itself is required. From 24 on it must be the checksum that objects.
        if (k < 8) {
            EXPECT_EQ(r, SAVE_NOT_A_SAVE) << k;
        } else if (k >= 24) {
            EXPECT_EQ(r, SAVE_DAMAGED) << k;
        }
    }
    EXPECT_EQ(save_decode(good.data(), good.size(), GAME + 1, nullptr), SAVE_FOREIGN);
    // The checksum's place is at the end, so a surplus byte must be refused too, even though the
    // save before it is whole.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(save_decode(longer.data(), longer.size(), GAME, nullptr), SAVE_DAMAGED);

    // A newer version with a checksum of its own is still not read.
    std::vector<uint8_t> newer = good;
    // Byte 8 is the low byte of the version. Changing it alone would break the checksum, so that
    // is worked out anew below and the version remains the only ground for refusal.
    newer[8] = SAVE_VERSION + 1;
    // The common CRC-32, bit by bit, over all but the last four bytes. The term 0u - (crc & 1u) is
    // all ones when the low bit is set and 0 otherwise, so the polynomial is mixed in only for a
    // set bit.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i + 4 < newer.size(); ++i) {
        crc ^= newer[i];
        for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // Stored low byte first: 0x11223344 ends the file as 44 33 22 11.
    for (int b = 0; b < 4; ++b) newer[newer.size() - 4 + b] = static_cast<uint8_t>(crc >> (8 * b));
    EXPECT_EQ(save_decode(newer.data(), newer.size(), GAME, nullptr), SAVE_NEWER);
}

// In play, a refused file leaves the game as it was and says why.
TEST(QuickSave, ARefusedFileLeavesThePlayAsItWas) {
    TempDir dir;
    PlaySession play(1);
    ASSERT_TRUE(play.ok());
    session_open_saves(&play.s(), dir.path.c_str());
    for (int i = 0; i < 30; ++i) play.tick(RIGHT);
    const std::string path = play.s().saves.path;

    struct Case {
        const char *what;
        // Empty for the case without a file: the save is then removed instead of being rewritten.
        std::function<void(std::vector<uint8_t> *)> damage;
        const char *flash, *log;
    };
    // The last case flips a bit of the identity but leaves the checksum as it was, so it is
    // reported as damage. The refusal for another game needs a checksum that fits and is tried
    // after the loop.
    const Case cases[] = {
        {"none", nullptr, "NO QUICK SAVE", "no save"},
        {"cut", [](std::vector<uint8_t> *b) { b->resize(b->size() / 2); }, "SAVE CUT SHORT", "cut short"},
        {"flipped", [](std::vector<uint8_t> *b) { (*b)[b->size() / 2] ^= 1; }, "SAVE DAMAGED", "damaged"},
        {"another game", [](std::vector<uint8_t> *b) { (*b)[12] ^= 1; }, "SAVE DAMAGED", "damaged"},
    };
    ASSERT_TRUE(session_quick_save(&play.s()));
    const std::vector<uint8_t> good = read_bytes(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the good bytes again, so the damage of one case does not carry over into the
        // next.
        std::vector<uint8_t> bytes = good;
        if (c.damage) {
            c.damage(&bytes);
            write_bytes(path, bytes);
        } else {
            std::remove(path.c_str());
        }
        // Moves play away from the saved moment. Without this, a load that wrongly took effect
        // could leave the snapshot as it was and go unnoticed.
        for (int i = 0; i < 5; ++i) play.tick(RIGHT);
        const std::vector<uint8_t> before = snapshot(play.s());
        // New in each round, so a line logged for an earlier case can't satisfy this one.
        LogCapture log;
        EXPECT_FALSE(session_quick_load(&play.s()));
        EXPECT_STREQ(play.s().shown.flash, c.flash);
        EXPECT_TRUE(log.contains("save: " + path + ": " + c.log + ", not used ("));
        EXPECT_TRUE(snapshot(play.s()) == before);
    }
    // Another game's identity under a checksum of its own.
    SaveFile f{};
    f.progress = {0, 2, 0};
    // One bit off the session's own identity, but encoded as a save of its own, so the checksum
    // holds and only the identity is wrong.
    const std::vector<uint8_t> foreign = save_encode(f, play.s().saves.identity ^ 1);
    write_bytes(path, foreign);
    LogCapture log;
    EXPECT_FALSE(session_quick_load(&play.s()));
    EXPECT_STREQ(play.s().shown.flash, "SAVE OF ANOTHER GAME");
    EXPECT_TRUE(log.contains("save: " + path + ": made for another game, not used ("));
}

// The program under the offscreen driver: a quick save; then in new runs of the program some other
// play and the quick load, or CONTINUE on the main menu. Paused right after, every screenshot is
// the same picture.
TEST(QuickSave, TheShotAfterLoadingIsTheShotAfterSaving) {
    TempDir dir;
    // All the runs read this file and so share one save folder. The first run has to come first,
    // as the load and CONTINUE use the save it leaves there.
    write_text(dir.file("engine.ini"), "[engine]\nsave_dir = " + dir.file("saves") + "\n[audio]\ndevice = speaker\n");
    // Ticks per second, used to turn a tick into the time --at expects: 113.5 / 36.413 is about
    // 3.117 seconds. The half tick aims at the middle of tick 113, so the rounding to six decimals
    // can't move the shot to a neighbouring tick.
    const double logic_hz = 36.41302490234375;
    // Paused at 101, shown from 113, when a fade-in after CONTINUE is over and the pause menu's
    // blinking arrow stays put until 119.
    const std::string at = std::to_string(113.5 / logic_hz);
    auto run = [&](const std::string &shot, const std::string &presses) {
        return run_program(lumbrel_binary(), {"1", "--shot", dir.file(shot), "--at", at, "--press", presses, "--debug"},
                           dir.path, windowed_env());
    };
    ProgramResult saved = run("saved.bmp", "20:jump,40:right,41:right,42:right,100:quick_save,101:pause");
    ASSERT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_NE(saved.err.find("save: quick save of level 1 at tick 100"), std::string::npos) << saved.err;
    ProgramResult loaded = run("loaded.bmp", "10:left,12:left,60:quick_load,101:pause");
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
    EXPECT_NE(loaded.err.find("save: quick load of level 1 at tick 100"), std::string::npos) << loaded.err;
    // The control: the same presses as the run before, less the quick load.
    ProgramResult unloaded = run("unloaded.bmp", "10:left,12:left,101:pause");
    // The title, its second picture, the main menu: CONTINUE is the first entry and selected.
    ProgramResult continued = run_program(
        lumbrel_binary(), {"--shot", dir.file("continued.bmp"), "--at", at, "--press", "3:action,30:action,60:action,101:pause", "--debug"},
        dir.path, windowed_env());
    ASSERT_EQ(continued.exit_code, 0) << continued.err;
    EXPECT_NE(continued.err.find("save: quick load of level 1 at tick 100"), std::string::npos) << continued.err;

    // Gives no bytes when the picture can't be loaded. Otherwise the pixels are brought to four
    // bytes each, whatever the file's own format.
    auto pixels = [&](const std::string &name) {
        std::vector<uint8_t> bytes;
        SDL_Surface *shot = SDL_LoadBMP(dir.file(name).c_str());
        if (!shot) return bytes;
        SDL_Surface *rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_ABGR8888);
        SDL_DestroySurface(shot);
        // Copied row by row because the pitch may be larger than width times 4, and the padding at
        // a row's end is not part of the picture.
        for (int y = 0; y < rgba->h; ++y) {
            const uint8_t *row = static_cast<const uint8_t *>(rgba->pixels) + y * rgba->pitch;
            bytes.insert(bytes.end(), row, row + rgba->w * 4);
        }
        SDL_DestroySurface(rgba);
        return bytes;
    };
    const std::vector<uint8_t> a = pixels("saved.bmp"), b = pixels("loaded.bmp"), c = pixels("unloaded.bmp");
    // Two missing pictures would both be empty and compare as equal, so the first must be there.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the loaded game shows another picture";
    EXPECT_TRUE(a == pixels("continued.bmp")) << "the continued game shows another picture";
    EXPECT_FALSE(a == c) << "without the load the picture differs as well";
}

// A quick save outlives a restart of its level, and gives way to the continue point once its
// level is finished.
TEST(QuickSave, LastsUntilItsLevelIsFinished) {
    TempDir dir;
    PlaySession play(1);
    ASSERT_TRUE(play.ok());
    Session &s = play.s();
    session_open_saves(&s, dir.path.c_str());
    for (int i = 0; i < 20; ++i) play.tick(RIGHT);
    ASSERT_TRUE(session_quick_save(&s));

    play.tick({}, {ACTION_PAUSE});
    play.tick({}, {ACTION_DOWN});
    play.tick({}, {ACTION_ACTION});  // RESTART LEVEL
    // Waits for both conditions, since the menu choice only starts the restart and the screen
    // change still has to run.
    ASSERT_TRUE(play.until([&] { return s.pending_transition == TRANSITION_NONE && s.state == STATE_PLAYING; }));
    SaveFile f{};
    // Read from the disk and not from the session's own flag, which shows that the restart left
    // the file itself alone.
    ASSERT_EQ(save_read_file(s.saves.path, s.saves.identity, &f), SAVE_OK);
    EXPECT_TRUE(f.has_quick_save);

    ASSERT_TRUE(play.finish_level());
    // The index counts from 0, so 1 is the second level. Once it is in play, the continue point
    // for it has been written.
    ASSERT_TRUE(play.until([&] { return s.state == STATE_PLAYING && s.play.world.level.list_index == 1; }, 3000));
    EXPECT_FALSE(s.saves.has_quick_save);
    ASSERT_EQ(save_read_file(s.saves.path, s.saves.identity, &f), SAVE_OK);
    EXPECT_FALSE(f.has_quick_save);
    // The continue point names the level to begin, again counted from 0, with the lives the player
    // has on entering it.
    EXPECT_EQ(f.progress.level, 1);
    EXPECT_EQ(f.progress.lives, s.play.lives);
    // The file is there and reads as SAVE_OK, yet it holds only the continue point, so the quick
    // load is turned down with the same words as when there is no file.
    EXPECT_FALSE(session_quick_load(&s));
    EXPECT_STREQ(s.shown.flash, "NO QUICK SAVE");
}
