// Enemies and bosses: their records, scripted animation, behaviours, contacts and defeats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/assets.h"
#include "world_fixture.h"

namespace {

// Appearances (sprite number - 101) of the demo's creatures.
constexpr int SNAPPER = 0, HOPPER = 4, SPITTER = 8, BOUNCER = 16, RAM = 53, BOSS = 144, SPIKY = 178;
constexpr int LOOSE = 30;  // a creature whose carry class is 0xFF: no falling form, it hops off
// The top of the floor in row 5 of FIELD, 5 * 16. An enemy or hero standing on it has this y.
constexpr int FLOOR_Y = 80;
constexpr int HERO_X = 72;

const std::initializer_list<std::string_view> FIELD = {
    "..........................",
    "..........................",
    "..........................",
    "..........................",
    "....P.....................",
    "##########################",
};

// A level emptied of its own enemies and objects, so that a test meets only what it puts in.
// Nothing moves the hero or the objects by themselves: a test calls the enemies' update and
// collide directly, in the order it needs.
struct Field {
    World w;
    bool ok = false;
    uint32_t tick = 0;
    explicit Field(std::initializer_list<std::string_view> rows = FIELD) {
        ok = world_fixture_level(&w, rows);
        // Without a level the sets below are left alone; the test has to check ok before it goes
        // on.
        if (!ok) return;
        for (EnemyRecord &r : w.enemies.records) enemy_set_word(&r, ENEMY_APPEARANCE, ENEMY_NONE);
        for (WorldObject &o : w.objects.objects) o.sprite = SPRITE_EMPTY;
        w.hero.x = HERO_X;
        w.hero.y = FLOOR_Y;
    }
    ~Field() { world_fixture_free(&w); }

    // Writes a record straight into a slot and returns a reference to it, so later checks see the
    // live enemy. Setting the kind as a word also clears the flags in its high byte, and a test
    // that wants a flag sets it afterwards.
    EnemyRecord &put(int slot, int x, int y, int appearance, int kind, int speed = 0, int knock = 0) {
        EnemyRecord &r = w.enemies.records[slot];
        std::memset(r.bytes, 0, sizeof r.bytes);
        enemy_set_word(&r, ENEMY_X, x);
        enemy_set_word(&r, ENEMY_Y, y);
        enemy_set_word(&r, ENEMY_APPEARANCE, appearance);
        enemy_set_word(&r, ENEMY_KIND, kind);
        enemy_set_word(&r, ENEMY_SPEED, speed);
        // Animation starts at the first word of the sequence that belongs to the appearance.
        enemy_set_word(&r, ENEMY_SCRIPT, script_find(appearance));
        enemy_set_word(&r, ENEMY_KNOCK, knock);
        // The previous place has to match as well, or the slot would keep that of an enemy from
        // before.
        w.enemies.prev_x[slot] = x;
        w.enemies.prev_y[slot] = y;
        return r;
    }
    // A crate in object slot `slot`, flying right at the enemy stood at x 150, the objects awake.
    WorldObject &throw_crate(int slot) {
        WorldObject &crate = w.objects.objects[slot];
        crate = WorldObject{};
        crate.sprite = 38;
        crate.x = 146;
        crate.y = FLOOR_Y;
        crate.vx = 168;
        crate.load_index = LOAD_NOTHING;
        w.objects.wake = OBJECT_WAKE_TICKS;
        return crate;
    }
    TickEvents update() {
        TickEvents events;
        events_clear(&events);
        // The tick number goes up before the call, so the first update runs as tick 1. The events
        // are cleared first, so the result holds those of this call alone.
        enemies_update(&w.enemies, &w.level, &w.hero, &w.objects, ++tick, &events);
        return events;
    }
    TickEvents collide() {
        TickEvents events;
        events_clear(&events);
        enemies_collide(&w.enemies, &w.hero, &w.objects, &events);
        return events;
    }
    // Both halves of the enemies' tick, with the hero and the objects standing still.
    TickEvents both() {
        // The update comes before the contacts, so the contacts are judged at the new places. Only
        // the sounds and hits of the second half are added to the first.
        TickEvents a = update();
        TickEvents b = collide();
        for (int i = 0; i < b.sound_count; ++i) events_add_sound(&a, b.sounds[i]);
        a.hits += b.hits;
        return a;
    }
};

int x_of(const EnemyRecord &r) { return enemy_signed_word(r, ENEMY_X); }
int y_of(const EnemyRecord &r) { return enemy_signed_word(r, ENEMY_Y); }
// A positive speed moves an enemy left and a negative one right: a chaser with speed 3 goes from
// 200 to 197.
int speed_of(const EnemyRecord &r) { return enemy_signed_word(r, ENEMY_SPEED); }
// The flags share the kind's word and fill its high byte.
int flags_of(const EnemyRecord &r) { return enemy_byte(r, ENEMY_KIND + 1); }

bool has_sound(const TickEvents &e, int number) {
    for (int i = 0; i < e.sound_count; ++i)
        if (e.sounds[i] == number) return true;
    return false;
}

// Replaces the demo's script words (the rest of the demo's tables stay). The next fixture level
// puts the demo's image back.
void install_script(const std::vector<uint16_t> &words) {
    // Works on a copy of the whole image, since only the script words are to change. Words beyond
    // the given ones become 0, so nothing of the demo's script is left to run into.
    std::vector<uint8_t> image(assets_image(), assets_image() + 65536);
    for (size_t i = 0; i < SCRIPT_WORD_COUNT; ++i) {
        const uint16_t w = i < words.size() ? words[i] : 0;
        // The low byte comes first: 0x2006 is stored as 06 20.
        image[SCRIPT_FIRST_ADDRESS + 2 * i] = static_cast<uint8_t>(w);
        image[SCRIPT_FIRST_ADDRESS + 2 * i + 1] = static_cast<uint8_t>(w >> 8);
    }
    assets_set_image(image.data(), image.size());
    // The tables are read from the image, so they have to be loaded again. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(world_tables_load());
}

TEST(EnemyRecord, FieldsAreLittleEndianAndBounded) {
    EnemyRecord r{};
    enemy_set_word(&r, ENEMY_SPEED, -3);
    // -3 is 0xFFFD as a word, with its low byte at offset 8.
    EXPECT_EQ(r.bytes[8], 0xFD);
    EXPECT_EQ(r.bytes[9], 0xFF);
    EXPECT_EQ(enemy_signed_word(r, ENEMY_SPEED), -3);
    EXPECT_EQ(enemy_word(r, ENEMY_SPEED), 0xFFFD);
    enemy_set_word(&r, 24, 0x1234);
    EXPECT_EQ(enemy_byte(r, 25), 0x12);
    // A record has 26 bytes, so 24 is the last offset for a word. Outside the record a write is
    // dropped and a read gives 0.
    for (int offset : {-1, 25, 26, 1000}) {  // a word at 25 would run past the record
        enemy_set_word(&r, offset, 0xFFFF);
        EXPECT_EQ(enemy_word(r, offset), 0) << offset;
    }
    for (int offset : {-1, 26, 1000}) {
        enemy_set_byte(&r, offset, 0xFF);
        EXPECT_EQ(enemy_byte(r, offset), 0) << offset;
    }
    EXPECT_EQ(enemy_word(r, 24), 0x1234);  // nothing was written past the record's end
}

TEST(Enemies, InitCopiesTheSpawnsAndCountsTheBosses) {
    World w;
    ASSERT_TRUE(world_fixture_level(&w, FIELD, [](KitLevel *level) {
        KitEnemy snapper;
        snapper.x = 100;
        snapper.y = 80;
        snapper.appearance = SNAPPER;
        kit_level_add_enemy(level, snapper);
        KitEnemy boss = snapper;
        boss.x = 200;
        // Not the first boss appearance but one further on, which must still count as a boss.
        boss.appearance = BOSS + 2;
        kit_level_add_enemy(level, boss);
    }));
    const EnemySet &set = w.enemies;
    EXPECT_EQ(set.boss_count, 1);
    EXPECT_EQ(set.boss_hit_points, w.level.boss_hit_points);
    EXPECT_EQ(enemy_word(set.records[0], ENEMY_SCRIPT), script_find(SNAPPER));
    EXPECT_EQ(enemy_word(set.records[1], ENEMY_SCRIPT), script_find(BOSS + 2));
    EXPECT_EQ(set.prev_x[1], 200);
    // Slots without a spawn have to be marked empty, as do the lists of visible enemies and
    // projectiles.
    EXPECT_EQ(enemy_word(set.records[2], ENEMY_APPEARANCE), ENEMY_NONE);
    EXPECT_EQ(set.visible[0].sprite, ENEMY_NONE);
    EXPECT_EQ(set.visible[0].index, -1);
    EXPECT_EQ(set.projectiles[3].sprite, ENEMY_NONE);
    enemies_init(&w.enemies, &w.level);
    EXPECT_EQ(set.view_width, 320);  // the camera fields survive a restart
    world_fixture_free(&w);
}

TEST(Enemies, AnimationFollowsTheScriptItsJumpsAndItsFlag) {
    Field f;
    ASSERT_TRUE(f.ok);
    const uint16_t A = SCRIPT_FIRST_ADDRESS;
    // A negative word is a jump in bytes, counted from its own address: -6 at A + 6 leads back to
    // A, and -2 at A + 8 leads to A + 6. The 0x2000 bit is not part of the frame; it shows up as
    // the enemy's script flag.
    install_script({5, 6 | 0x2000, 7, static_cast<uint16_t>(-6),  // a loop of three frames
                    static_cast<uint16_t>(-2),                       // a jump onto the jump before it
                    0x55AA});
    EnemyRecord &r = f.put(0, 100, FLOOR_Y, 5, 0, -1);
    enemy_set_word(&r, ENEMY_SCRIPT, A);
    std::vector<int> shown, flag;
    for (int i = 0; i < 5; ++i) {
        uint16_t out = 0;
        enemy_animate(&r, &out);
        shown.push_back(out);
        flag.push_back((flags_of(r) & ENEMY_SCRIPT_FLAG) != 0);
    }
    const int M = SPRITE_MIRRORED;  // the speed is negative: facing right
    // The sprite shown is the frame plus 101, so 5, 6 and 7 become 106, 107 and 108, and the
    // fourth call starts the loop again.
    EXPECT_EQ(shown, (std::vector<int>{M | 106, M | 107, M | 108, M | 106, M | 107}));
    EXPECT_EQ(flag, (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(enemy_word(r, ENEMY_APPEARANCE), M | ENEMY_ON_SCREEN | 6);
    // The script address already points past the frame shown, to the word for the next call.
    EXPECT_EQ(enemy_word(r, ENEMY_SCRIPT), A + 4);

    // Jumps are followed before a frame is shown, even one onto another jump.
    enemy_set_word(&r, ENEMY_SCRIPT, A + 8);
    enemy_set_word(&r, ENEMY_SPEED, 1);
    uint16_t out = 0;
    enemy_animate(&r, &out);
    // Two jumps in one call, from A + 8 to A + 6 to A, and then frame 5. The speed is positive
    // now, so the mirror bit is gone.
    EXPECT_EQ(out, 106);

    // The vanishing word.
    enemy_set_word(&r, ENEMY_SCRIPT, A + 10);
    enemy_animate(&r, &out);
    EXPECT_EQ(out, ENEMY_NONE);
    EXPECT_EQ(enemy_word(r, ENEMY_APPEARANCE), ENEMY_VANISHED);

    // A defeated enemy shows its appearance and stays on its frame.
    EnemyRecord &d = f.put(1, 100, FLOOR_Y, 9 | SPRITE_MIRRORED, 0);
    enemy_set_byte(&d, ENEMY_KIND + 1, ENEMY_DEFEATED);
    // Kept from before the call, to show that a defeated enemy does not move on in its script.
    const int script = enemy_word(d, ENEMY_SCRIPT);
    enemy_animate(&d, &out);
    EXPECT_EQ(out, (9 | SPRITE_MIRRORED) + 101);
    EXPECT_EQ(enemy_word(d, ENEMY_SCRIPT), script);
    EXPECT_TRUE(enemy_word(d, ENEMY_APPEARANCE) & ENEMY_ON_SCREEN);
}

TEST(Enemies, ContactKnocksTheHeroBackAndTurnsTheEnemy) {
    struct Case { const char *what; int kind, appearance, knock, immunity, knock_timer; int hits, speed; };
    // A hit and a turn are separate results. Without knock strength the enemy turns but does no
    // harm, while kind 11 and the spiky one hurt and keep their direction. An immune or already
    // knocked hero, or a harmless kind, leaves both unchanged.
    const Case cases[] = {
        {"harmful", 0, SNAPPER, 50, 0, 0, 1, -1},
        {"immune", 0, SNAPPER, 50, 10, 0, 0, 1},
        {"already knocked", 0, SNAPPER, 50, 0, 5, 0, 1},
        {"harmless kind", 15, SNAPPER, 50, 0, 0, 0, 1},
        {"no knock strength", 0, SNAPPER, 0, 0, 0, 0, -1},
        {"walking shooter keeps going", 11, SNAPPER, 50, 0, 0, 1, 1},
        {"the spiky one keeps going", 0, SPIKY, 50, 0, 0, 1, 1},
    };
    for (const Case &c : cases) {
        Field f;
        ASSERT_TRUE(f.ok);
        f.w.hero.immunity_timer = c.immunity;
        f.w.hero.knock_timer = c.knock_timer;
        // Two pixels to the hero's right is close enough to touch, and it fixes the direction of
        // the push: to the left.
        EnemyRecord &r = f.put(0, HERO_X + 2, FLOOR_Y, c.appearance, c.kind, 1, c.knock);
        const TickEvents e = f.collide();
        EXPECT_EQ(e.hits, c.hits) << c.what;
        EXPECT_EQ(speed_of(r), c.speed) << c.what;
        if (c.hits) {
            EXPECT_TRUE(has_sound(e, SOUND_HERO_HIT));
            EXPECT_EQ(f.w.hero.knock_timer, 24);
            EXPECT_EQ(f.w.hero.vy, -128);
            EXPECT_EQ(f.w.hero.vx, -50);  // away from the enemy on its right
        }
    }
}

TEST(Enemies, AThrownCrateDefeatsAnEnemyAndBouncesBack) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, 150, FLOOR_Y, SNAPPER, 0, 1, 50);
    WorldObject &crate = f.throw_crate(2);
    f.w.hero.throwing = true;
    // The contact only sets the flag and turns the crate round; the enemy changes its form in the
    // next update.
    const TickEvents e = f.collide();
    EXPECT_TRUE(has_sound(e, SOUND_ENEMY_HIT));
    EXPECT_EQ(flags_of(r) & ENEMY_DEFEATED, ENEMY_DEFEATED);
    EXPECT_EQ(crate.vx, -168);
    EXPECT_FALSE(f.w.hero.throwing);
    // The snapper has a falling form: it stays where it is, in that form.
    f.update();
    EXPECT_EQ(enemy_word(r, ENEMY_APPEARANCE) & SPRITE_NUMBER_MASK, fall_sprite(carry_class(SNAPPER)));
    EXPECT_EQ(enemy_byte(r, ENEMY_STATE), 255);
    EXPECT_EQ(speed_of(r), 0);
    // The fallen form already stands on the floor, so another update must not move it.
    f.update();
    EXPECT_EQ(y_of(r), FLOOR_Y);
    // It is gone for good once off screen.
    f.collide();
    EXPECT_NE(enemy_word(r, ENEMY_APPEARANCE), ENEMY_NONE);
    // Moving the camera away puts the enemy off screen. The collide step is the one that notices
    // this and frees the slot, which is why it runs once before the move and once after it.
    f.w.enemies.camera_x = 1000;
    f.collide();
    EXPECT_EQ(enemy_word(r, ENEMY_APPEARANCE), ENEMY_NONE);
}

TEST(Enemies, ADefeatedEnemyWithoutAFallingFormHopsAndDropsAway) {
    Field f;
    ASSERT_TRUE(f.ok);
    // The test depends on the demo's data: the high half of the class must be 15 for no falling
    // form, and the sprite has to exist.
    ASSERT_EQ(carry_class(LOOSE) >> 4, 15);
    ASSERT_NE(sprite_info(LOOSE + 101), nullptr);
    EnemyRecord &r = f.put(0, 150, FLOOR_Y, LOOSE, 0);
    enemy_set_byte(&r, ENEMY_KIND + 1, ENEMY_DEFEATED);
    f.w.objects.vanish_timer = 3;  // the impact star follows the enemy
    f.w.objects.held.y = 70;
    std::vector<int> ys;
    for (int i = 0; i < 6; ++i) {
        f.update();
        ys.push_back(y_of(r));
    }
    // The first step is 10 up and shrinks by one a tick, 10 + 9 + 8 + 7 + 6 + 5 = 45 in all, so y
    // goes from 80 to 35. The star has to make the same steps.
    EXPECT_EQ(ys, (std::vector<int>{70, 61, 53, 46, 40, 35}));
    EXPECT_EQ(f.w.objects.held.y, 70 - 10 - 9 - 8 - 7 - 6 - 5);
    for (int i = 0; i < 40; ++i) f.update();
    // The speed word now holds the vertical step. After 46 updates it would be 35 if it kept
    // growing.
    EXPECT_EQ(speed_of(r), 20);  // falls at most 20 pixels a tick
}

TEST(Enemies, ABossTakesOneHitPerFlash) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, 150, FLOOR_Y, BOSS, 16);
    f.w.enemies.boss_hit_points = 3;
    f.w.enemies.boss_count = 1;
    std::vector<int> points;
    bool flashed = false;
    for (int t = 1; t <= 21; ++t) {
        // The crate bounces off when it strikes, so it is put back in front of the boss for the
        // next tick.
        f.throw_crate(0);  // a crate keeps flying into the boss
        f.both();
        points.push_back(f.w.enemies.boss_hit_points);
        // Looked at between two hits, while the flash from the first one is still running.
        if (t == 4) flashed = (f.w.enemies.visible[0].sprite & ENEMY_FLASH) != 0;
        if (t < 21) {
            EXPECT_EQ(flags_of(r) & ENEMY_DEFEATED, 0) << t;
        }
    }
    EXPECT_TRUE(flashed);
    // Hits count on ticks 1, 11 and 21: a flash lasts ten ticks, and crates that arrive meanwhile
    // take nothing. The third hit uses up the last point and defeats the boss.
    const std::vector<int> want = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    EXPECT_EQ(points, want);
    EXPECT_EQ(flags_of(r) & ENEMY_DEFEATED, ENEMY_DEFEATED);
    // Defeating the boss also has to lower the count of bosses left.
    EXPECT_EQ(f.w.enemies.boss_count, 0);
}

TEST(Enemies, TheHerosMissileTurnsIntoAnImpactStar) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, 150, FLOOR_Y, BOSS, 16);
    f.w.enemies.boss_hit_points = 10;
    f.w.enemies.boss_count = 1;
    // With this flash a crate would do nothing; the held missile still costs the boss a point and
    // starts the flash again at 10.
    f.w.enemies.hit_flash = 4;  // a missile strikes whatever the flash
    f.w.hero.throwing = true;
    WorldObject &held = f.w.objects.held;
    held.sprite = 38;
    held.x = 148;
    held.y = FLOOR_Y - 8;
    held.vx = 224;
    const TickEvents e = f.collide();
    EXPECT_TRUE(has_sound(e, SOUND_ENEMY_HIT));
    EXPECT_EQ(held.sprite, 45);
    EXPECT_EQ(held.vx, 0);
    // The star stands still where the missile struck and is shown for as long as this timer runs.
    EXPECT_EQ(f.w.objects.vanish_timer, 5);
    EXPECT_FALSE(f.w.hero.throwing);
    EXPECT_EQ(f.w.enemies.boss_hit_points, 9);
    EXPECT_EQ(f.w.enemies.hit_flash, 10);
    EXPECT_EQ(flags_of(r) & ENEMY_DEFEATED, 0);
}

TEST(Enemies, SomeKindsCannotBeDefeated) {
    struct Case { int kind; bool defeated; };
    const Case cases[] = {{12, false}, {14, false}, {15, false}, {17, false}, {0, true}, {16, true}};
    for (const Case &c : cases) {
        Field f;
        ASSERT_TRUE(f.ok);
        EnemyRecord &r = f.put(0, 150, FLOOR_Y, SNAPPER, c.kind);
        // The flag is set by hand, so this tests the update, which takes it away again from kinds
        // 12, 14, 15 and 17.
        enemy_set_byte(&r, ENEMY_KIND + 1, ENEMY_DEFEATED);
        f.update();
        EXPECT_EQ((flags_of(r) & ENEMY_DEFEATED) != 0, c.defeated) << c.kind;
    }
}

TEST(Enemies, APatrolTurnsAtTheEndsOfItsRange) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, 200, FLOOR_Y, SNAPPER, 1, 3);
    // The bytes from 15 on depend on the kind. For a patrol, word 15 is the centre and word 17 the
    // range to either side.
    enemy_set_word(&r, 15, 200);
    enemy_set_word(&r, 17, 20);
    int least = 200, most = 200;
    for (int i = 0; i < 60; ++i) {
        f.update();
        least = std::min(least, x_of(r));
        most = std::max(most, x_of(r));
    }
    // It moves in whole steps of 3, so it passes the range of 20 and turns at 7 * 3 = 21. One full
    // round is 28 steps, so 60 updates reach both ends.
    EXPECT_EQ(least, 200 - 21);
    EXPECT_EQ(most, 200 + 21);
}

TEST(Enemies, TheBouncerRisesFallsRestsAndStartsAgain) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, 200, FLOOR_Y, BOUNCER, 12);
    enemy_set_word(&r, 15, 3);     // the first step up
    enemy_set_byte(&r, 19, 2);     // the pause on the ground
    const int sits = script_find(BOUNCER);
    std::vector<int> ys, states;
    for (int i = 0; i < 11; ++i) {
        f.update();
        ys.push_back(y_of(r) - FLOOR_Y);
        states.push_back(enemy_byte(r, ENEMY_STATE));
        if (i == 0) {  // the sequence in the air
            // The sequence in the air starts 11 words after the sitting one, and offsets are in
            // bytes, hence 22.
            EXPECT_EQ(enemy_word(r, ENEMY_SCRIPT), sits + 22);
        }
        if (i == 7) {  // the last frame sitting
            EXPECT_EQ(enemy_word(r, ENEMY_SCRIPT), sits + 18);
        }
    }
    // The steps are 3, 2 and 1 up, 0 at the top, then 1, 2 and 3 down, which brings it back
    // exactly to the floor.
    EXPECT_EQ(ys, (std::vector<int>{0, -3, -5, -6, -6, -5, -3, 0, 0, 0, 0}));
    // State 1 is the way up, 2 the way down and 3 the rest of two ticks on the ground; one tick in
    // state 0 then leads to the next jump.
    EXPECT_EQ(states, (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 0, 1}));
}

TEST(Enemies, AChaserFallsLandsOnTheTileTopAndTurnsToTheHero) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, 200, 60, RAM, 7, 0);
    enemy_set_byte(&r, ENEMY_STATE, 1);
    enemy_set_byte(&r, 19, 3);  // its pace
    std::vector<int> ys;
    for (int i = 0; i < 7; ++i) {
        f.update();
        ys.push_back(y_of(r));
    }
    // It falls one pixel faster each tick, into the floor's row, then stands on the tile top.
    EXPECT_EQ(ys, (std::vector<int>{61, 63, 66, 70, 75, 81, 80}));
    EXPECT_EQ(enemy_byte(r, 21), 0);
    // The pace from byte 19 becomes its speed on landing, and it takes its first step to the left
    // in the same update.
    EXPECT_EQ(speed_of(r), 3);  // the hero is on its left
    EXPECT_EQ(x_of(r), 197);
    f.update();
    EXPECT_EQ(x_of(r), 194);
}

TEST(Enemies, AWalkerFallsAtMostSixteenPixelsATick) {
    // Deep enough to fall without landing: the 18 steps add up to 120 + 48 = 168 pixels, and the
    // floor is at 240.
    Field f({"....", "....", "....", "....", "....", "....", "....", "....", "....", "....", "....",
             "....", "....", "....", "...P", "####"});
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, 40, 0, RAM, 7, 0);
    enemy_set_byte(&r, ENEMY_STATE, 1);
    std::vector<int> steps;
    for (int i = 0; i < 18; ++i) {
        const int y = y_of(r);
        f.update();
        steps.push_back(y_of(r) - y);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 16}));
}

TEST(Enemies, AnObjectFallingLongEnoughDefeatsAnEnemyBelowIt) {
    // Straight down (vx 0): it strikes only after ten ticks of falling.
    for (int fall_count : {9, 10}) {
        Field f;
        ASSERT_TRUE(f.ok);
        EnemyRecord &r = f.put(0, 150, FLOOR_Y, SNAPPER, 0, 1, 50);
        WorldObject &crate = f.throw_crate(2);
        crate.x = 150;
        crate.y = FLOOR_Y - 8;
        crate.vx = 0;
        crate.vy = 96;
        crate.fall_count = fall_count;
        f.collide();
        EXPECT_EQ((flags_of(r) & ENEMY_DEFEATED) != 0, fall_count > 9) << fall_count;
    }
}

TEST(Enemies, AOneSidedShooterFiresOnlyAtAHeroOnItsSide) {
    struct Case {
        int side;    // byte 18, bits 6 and 7
        int hero_x;  // the shooter stands at 172
        bool fires;
    };
    // Both places of the hero are 100 pixels away and within reach, so only the side decides. Side
    // 3 sets both bits and acts like side 2.
    const Case cases[] = {
        {0, 72, true},  {0, 272, true},    // either side
        {1, 72, true},  {1, 272, false},   // only on its left
        {2, 72, false}, {2, 272, true},    // only on its right
        {3, 72, false}, {3, 272, true},
    };
    for (const Case &c : cases) {
        Field f;
        ASSERT_TRUE(f.ok);
        f.w.hero.x = c.hero_x;
        EnemyRecord &r = f.put(0, 172, FLOOR_Y, SPITTER, 2, 0, 40);
        enemy_set_byte(&r, 17, 200);  // reach
        enemy_set_byte(&r, 18, c.side << 6);
        // A shooter must have been seen on screen before it may fire, and the contact step is what
        // records that.
        f.collide();
        bool fired = false;
        // Firing is part of its animation and comes some ticks later, so it gets up to 40 ticks.
        for (int t = 0; t < 40 && !fired; ++t) {
            f.both();
            fired = f.w.enemies.projectiles[0].sprite != ENEMY_NONE;
        }
        EXPECT_EQ(fired, c.fires) << "side " << c.side << ", hero at " << c.hero_x;
    }
}

TEST(Enemies, ADiverSwoopsTowardTheHero) {
    for (int hero_y : {FLOOR_Y - 20, FLOOR_Y + 20}) {
        Field f;
        ASSERT_TRUE(f.ok);
        f.w.hero.y = hero_y;
        EnemyRecord &r = f.put(0, HERO_X + 20, FLOOR_Y, SNAPPER, 5, 0);
        enemy_set_word(&r, ENEMY_PARAMS, HERO_X + 20);  // centre
        enemy_set_word(&r, 17, 100);                    // range
        enemy_set_byte(&r, 19, 30);                     // depth
        f.collide();
        for (int t = 0; t < 4; ++t) f.both();
        EXPECT_EQ(enemy_byte(r, ENEMY_STATE), 1) << hero_y;
        EXPECT_EQ(y_of(r) < FLOOR_Y, hero_y < FLOOR_Y) << hero_y;  // up to a hero above, down to one below
        EXPECT_NE(y_of(r), FLOOR_Y) << hero_y;
    }
}

TEST(Enemies, ASleeperSleepsThroughASneakingHero) {
    for (int sneak : {0, 50}) {
        Field f;
        ASSERT_TRUE(f.ok);
        // The only difference between the two runs: the hero is 40 pixels away and well within the
        // reach of 100 in both.
        f.w.hero.sneak_timer = sneak;
        EnemyRecord &r = f.put(0, HERO_X + 40, FLOOR_Y, SNAPPER, 10, 0);
        enemy_set_word(&r, ENEMY_PARAMS, HERO_X + 40);  // home
        enemy_set_word(&r, 23, 100);                    // reach
        for (int t = 0; t < 5; ++t) f.both();
        EXPECT_EQ(enemy_byte(r, ENEMY_STATE) != 0, sneak == 0) << sneak;  // awake, or still asleep
    }
}

TEST(Enemies, ARiserJumpsOnlyAtAHeroAheadOfIt) {
    // It moves left (speed 1): the hero is ahead on its left, behind on its right.
    for (int dx : {-30, 30}) {
        Field f;
        ASSERT_TRUE(f.ok);
        // Both places are equally far off and within the range, so the result depends on the
        // direction alone.
        f.w.hero.x = 160 + dx;
        f.w.hero.y = FLOOR_Y - 20;
        EnemyRecord &r = f.put(0, 160, FLOOR_Y, SNAPPER, 3, 1);
        enemy_set_word(&r, ENEMY_PARAMS, 160);  // centre
        enemy_set_word(&r, 17, 200);            // range
        enemy_set_byte(&r, 19, 40);             // how high it jumps
        f.collide();
        f.both();
        EXPECT_EQ(enemy_byte(r, ENEMY_STATE), dx < 0 ? 1 : 0) << dx;
    }
}

TEST(Enemies, AShooterFiresAtTheHeroAndTheShotKnocksItBack) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, HERO_X + 100, FLOOR_Y, SPITTER, 2, 0, 40);
    enemy_set_byte(&r, 16, 50);   // reload pause
    enemy_set_byte(&r, 17, 200);  // reach
    f.collide();                  // seen once: on screen
    int fired_at = -1;
    for (int t = 0; t < 40 && fired_at < 0; ++t) {
        f.both();
        if (f.w.enemies.projectiles[0].sprite != ENEMY_NONE) fired_at = t;
    }
    ASSERT_GE(fired_at, 0);
    const EnemySprite &shot = f.w.enemies.projectiles[0];
    EXPECT_EQ(shot.sprite, 40);  // flies left: not mirrored
    EXPECT_EQ(shot.vx, -176);
    EXPECT_EQ(shot.y, FLOOR_Y - 10);  // the height its script gives
    // Speeds of shots are in sixteenths of a pixel: 176 / 16 = 11 pixels a tick. The shot is moved
    // in the update that fires it, so its previous place is already 11 pixels out and its present
    // one 22.
    EXPECT_EQ(shot.prev_x, HERO_X + 100 - 11);  // fired 11 pixels ahead, and already on its way
    EXPECT_EQ(shot.x, HERO_X + 100 - 22);
    // Byte 15 counts down to the next shot and is filled from the pause in byte 16.
    EXPECT_EQ(enemy_byte(r, 15), 50);
    EXPECT_EQ(enemy_byte(r, ENEMY_STATE), 0);
    EXPECT_FALSE(enemy_word(r, ENEMY_APPEARANCE) & SPRITE_MIRRORED);  // faces the hero on its left
    TickEvents hit;
    events_clear(&hit);
    // Shots move and strike in the update, so collide isn't needed. From 150 the shot has about 78
    // pixels to go, some 7 ticks.
    for (int t = 0; t < 20 && hit.hits == 0; ++t) hit = f.update();
    EXPECT_EQ(hit.hits, 1);
    EXPECT_EQ(f.w.hero.vx, -70);  // pushed along the shot's flight
    EXPECT_EQ(shot.sprite, ENEMY_NONE);
}

TEST(Enemies, ProjectilesLeaveTheViewAndSpareAnImmuneHero) {
    struct Case { const char *what; int x, vx, immunity; bool stays; int hits; };
    // The shot moves 11 pixels before it is tested, so 330 becomes 341, past the 320 of the view,
    // and 4 becomes -7. An immune hero lets it fly on.
    const Case cases[] = {
        {"past the right edge", 330, 176, 0, false, 0},
        {"past the left edge", 4, -176, 0, false, 0},
        {"on the hero", HERO_X + 8, -176, 0, false, 1},
        {"on an immune hero", HERO_X + 8, -176, 9, true, 0},
    };
    for (const Case &c : cases) {
        Field f;
        ASSERT_TRUE(f.ok);
        f.w.hero.immunity_timer = c.immunity;
        EnemySprite &shot = f.w.enemies.projectiles[1];
        shot = EnemySprite{};
        shot.sprite = 40;
        shot.x = c.x;
        shot.y = FLOOR_Y - 10;
        shot.vx = c.vx;
        shot.index = -1;
        const TickEvents e = f.update();
        EXPECT_EQ(shot.sprite != ENEMY_NONE, c.stays) << c.what;
        EXPECT_EQ(e.hits, c.hits) << c.what;
    }
}

TEST(Enemies, ADropperLetsAHarmfulDroppingFallWhenTheHeroPassesBelow) {
    Field f;
    ASSERT_TRUE(f.ok);
    EnemyRecord &r = f.put(0, HERO_X, 20, SNAPPER, 17);
    enemy_set_word(&r, 15, 30);   // how far to the side the hero may be
    enemy_set_word(&r, 17, 2);    // ticks between droppings
    enemy_set_word(&r, 21, 100);  // how far below
    const int script = enemy_word(r, ENEMY_SCRIPT);
    // Objects asleep at the start show that the dropping itself wakes them.
    f.w.objects.wake = 0;
    f.update();
    f.update();
    EXPECT_EQ(f.w.objects.objects[0].sprite, SPRITE_EMPTY);
    // Word 19 counts the ticks. With 2 ticks between droppings the third update is the one that
    // lets go, into the first empty object slot, and sets the count back to 0.
    f.update();
    const WorldObject &dropping = f.w.objects.objects[0];
    EXPECT_EQ(dropping.sprite, HOPPER | SPRITE_MIRRORED);  // the first word of the next sequence
    EXPECT_EQ(dropping.marks, OBJECT_SPENT | OBJECT_HARMFUL);
    EXPECT_EQ(dropping.x, HERO_X);
    EXPECT_EQ(dropping.y, 20);
    EXPECT_EQ(f.w.objects.wake, OBJECT_WAKE_TICKS);
    EXPECT_EQ(enemy_word(r, 19), 0);
    EXPECT_EQ(enemy_word(r, ENEMY_SCRIPT), script + 2 * 15);  // the last frame of its own sequence
    // With the hero away to the side the count starts again without a dropping.
    f.w.hero.x = HERO_X + 40;
    for (int i = 0; i < 3; ++i) f.update();
    EXPECT_EQ(f.w.objects.objects[1].sprite, SPRITE_EMPTY);
}

}  // namespace
