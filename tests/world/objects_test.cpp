// The objects' physics and animations on small levels drawn as text.
#include <gtest/gtest.h>

#include <vector>

#include "world_fixture.h"

namespace {

// These are plain sprite numbers. Flags such as SPRITE_ANIMATED are or-ed on top, so a check must
// either name the same flags or mask the sprite down to its number first.
constexpr uint16_t CRATE = 38, BALL = 39, SHADE = 49, PLATE = 55, GLOW = 56;
constexpr int FLOOR_Y = 80;  // the top of row 5

// The hero stands far left, out of the way; column 8 is open down to the floor of row 5.
const std::initializer_list<std::string_view> ROOM = {
    "................",
    "................",
    "................",
    "................",
    "P...............",
    "################",
};

// Owns a world whose object slots all start empty, so a test sees only what it places with put.
// The hook in extra can add to the level before the slots are emptied, and the destructor frees
// the world.
struct Room {
    World w;
    bool ok = false;
    uint32_t tick = 1;
    explicit Room(std::initializer_list<std::string_view> rows = ROOM,
                  const std::function<void(KitLevel *)> &extra = {}) {
        ok = world_fixture_level(&w, rows, extra);
        // On failure the slots are left alone and ok stays false, so each test checks it before
        // touching the world.
        if (!ok) return;
        for (WorldObject &o : w.objects.objects) o.sprite = SPRITE_EMPTY;
    }
    ~Room() { world_fixture_free(&w); }

    // Overwrites the whole slot, so nothing from an earlier object remains, and wakes the set. The
    // returned reference is to the slot itself: tests read it after each tick to see the result,
    // and a second put in that slot changes what it shows. The slot number is not checked.
    WorldObject &put(int slot, uint16_t sprite, int x, int y, int vx = 0, int vy = 0) {
        WorldObject &o = w.objects.objects[slot];
        o = WorldObject{};
        o.sprite = sprite;
        o.x = o.prev_x = x;
        o.y = o.prev_y = y;
        o.vx = vx;
        o.vy = vy;
        // The reset leaves load_index at 0, which would name slot 0 as the load, so it needs the
        // explicit value for no load.
        o.load_index = LOAD_NOTHING;
        w.objects.wake = OBJECT_WAKE_TICKS;
        return o;
    }
    // One tick of the physics alone, the set kept awake (ticks skip the multiples of 4 unless asked).
    TickEvents physics(bool keep_awake = true) {
        TickEvents events;
        events_clear(&events);
        if (keep_awake) w.objects.wake = OBJECT_WAKE_TICKS;
        // Starting from 1, the calls use ticks 2, 3, 5, 6, 7, 9 and so on. Animation steps that
        // run on multiples of 4 therefore do not mix with the movement being measured.
        if (++tick % 4 == 0) ++tick;
        objects_update(&w.objects, &w.level, &w.hero, tick, &events);
        return events;
    }
    // Rows are LEVEL_WIDTH tiles apart in the map, however short the text rows were. Column and
    // row are not checked.
    void set_tile(int column, int row, uint8_t tile) { w.level.map[row * LEVEL_WIDTH + column] = tile; }
};

TEST(Objects, ACrateFallsFasterUpToItsLimitAndLandsOnTheFloor) {
    Room r;
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(sprite_info(CRATE)->fall_limit, 8);
    WorldObject &crate = r.put(0, CRATE, 136, FLOOR_Y - 40);
    std::vector<int> ys, vys;
    for (int i = 0; i < 11; ++i) {
        r.physics();
        ys.push_back(crate.y);
        vys.push_back(crate.vy);
    }
    // Speeds are in sixteenths of a pixel, and each tick moves by the old speed before adding 16.
    // From 40 the crate first stays, then moves 16 / 16 = 1 to 41, then 2 to 43. The limit of 8
    // pixels is a speed of 128. The tenth tick would reach 84, so it is set on the floor at 80 and
    // its speed cleared.
    EXPECT_EQ(ys, (std::vector<int>{40, 41, 43, 46, 50, 55, 61, 68, 76, 80, 80}));
    EXPECT_EQ(vys, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 128, 0, 0}));
}

TEST(Objects, ObjectsFallThroughLadders) {
    Room r({"........H.......", "........H.......", "........H.......", "........H.......",
            "P.......H.......", "################"});
    ASSERT_TRUE(r.ok);
    // The crate starts at the centre of column 8, 8 * 16 + 8 = 136, and has to pass the ladder
    // tiles of five rows before it reaches the floor.
    WorldObject &crate = r.put(0, CRATE, 136, 8);
    for (int i = 0; i < 30; ++i) r.physics();
    EXPECT_EQ(crate.y, FLOOR_Y);
    EXPECT_EQ(crate.vy, 0);
}

TEST(Objects, AnAnimatedObjectRaisesDustOnlyWhenTheHeldSlotIsFree) {
    for (bool holding : {false, true}) {
        Room r;
        ASSERT_TRUE(r.ok);
        if (holding) r.w.objects.held.sprite = CRATE;
        WorldObject &stone = r.put(0, GLOW | SPRITE_ANIMATED, 136, FLOOR_Y - 20);
        // Stops on the tick of the landing, because spin_timer must be read before later ticks can
        // count it down.
        for (int i = 0; i < 12 && stone.y != FLOOR_Y; ++i) r.physics();
        ASSERT_EQ(stone.y, FLOOR_Y);
        // The dust is shown in the held slot as sprite 46. When a crate is already there it must
        // stay, and no effect timer may start.
        EXPECT_EQ(r.w.objects.held.sprite, holding ? CRATE : 46) << holding;
        EXPECT_EQ(r.w.objects.spin_timer, holding ? 0 : 32) << holding;
    }
}

TEST(Objects, ABallBouncesOffTheFloorUnlessItLandsSoftly) {
    struct Case { int vy, want_vy; };
    // The rebound is 48 less than the landing speed: 96 gives -48 and 160 gives -112. At 48
    // nothing is left, and 32 also ends at rest instead of changing sign wrongly.
    const Case cases[] = {{96, -48}, {160, -112}, {48, 0}, {32, 0}};
    for (const Case &c : cases) {
        Room r;
        ASSERT_TRUE(r.ok);
        WorldObject &ball = r.put(0, BALL, 136, FLOOR_Y - 1, 0, c.vy);
        // A count other than 0 is set beforehand so that the check after the tick proves the
        // landing resets it.
        ball.fall_count = 7;
        r.physics();
        EXPECT_EQ(ball.y, FLOOR_Y) << c.vy;
        EXPECT_EQ(ball.vy, c.want_vy) << c.vy;
        EXPECT_EQ(ball.fall_count, 0) << c.vy;
    }
}

TEST(Objects, ACrateOnAnotherRestsOnItsTop) {
    Room r;
    ASSERT_TRUE(r.ok);
    r.put(0, CRATE, 136, FLOOR_Y);
    // The upper crate is 4 pixels off centre, so the two 16-pixel boxes overlap by 12. It must
    // stop at 80 - 16 = 64 and not slip past to the floor.
    WorldObject &upper = r.put(1, CRATE, 140, FLOOR_Y - 50);
    for (int i = 0; i < 30; ++i) r.physics();
    EXPECT_EQ(upper.y, FLOOR_Y - sprite_info(CRATE)->box_height);
    EXPECT_EQ(upper.vy, 0);
    EXPECT_EQ(r.w.objects.objects[0].y, FLOOR_Y);
}

TEST(Objects, SlidingOnTheFloorLosesThreePerTickAndStopsBelowSixteen) {
    Room r;
    ASSERT_TRUE(r.ok);
    WorldObject &crate = r.put(0, CRATE, 136, FLOOR_Y, 40);
    std::vector<int> vxs, xs;
    for (int i = 0; i < 10; ++i) {
        r.physics();
        vxs.push_back(crate.vx);
        xs.push_back(crate.x);
    }
    // Each tick takes 3 from 40. After 16 the next value would be 13, which is below 16, so the
    // crate stops at once.
    EXPECT_EQ(vxs, (std::vector<int>{37, 34, 31, 28, 25, 22, 19, 16, 0, 0}));
    // The move uses the speed before friction and drops the fraction: 40 / 16 gives 2 pixels, to
    // 138, while 31 / 16 gives only 1, from 142 to 143.
    EXPECT_EQ(xs, (std::vector<int>{138, 140, 142, 143, 144, 145, 146, 147, 148, 148}));
    // In the air, moving up or down faster than 15, it loses only 1 a tick.
    WorldObject &flying = r.put(1, CRATE, 40, 30, 40, 32);
    r.physics();
    EXPECT_EQ(flying.vx, 39);
}

TEST(Objects, AWallTurnsASlidingCrateRound) {
    Room r({
        "................",
        "................",
        "................",
        "................",
        "P.........#.....",
        "################",
    });
    ASSERT_TRUE(r.ok);
    // The crate is 16 pixels wide, so at x 152 its right side already touches the wall's edge at
    // 160. Its speed of 64 would carry it 4 pixels in on the first tick.
    WorldObject &crate = r.put(0, CRATE, 152, FLOOR_Y, 64);
    int rightmost = crate.x;
    for (int i = 0; i < 8; ++i) {
        r.physics();
        rightmost = std::max(rightmost, crate.x);
    }
    EXPECT_LT(rightmost, 160);  // never inside the wall's column
    EXPECT_LT(crate.vx, 0);
    EXPECT_LT(crate.x, 152);
}

TEST(Objects, TheMapsSideEdgesPushObjectsBack) {
    struct Case { int x, want_x, want_vx; };
    // The crates start at rest, so the movement comes from the edge alone. The numbers fit a push
    // of 32: 32 / 16 = 2 pixels in that tick, then 3 lost to friction leaves 29. The right edge
    // mirrors this.
    const Case cases[] = {{5, 7, 29}, {8, 10, 29}, {4090, 4088, -29}};
    for (const Case &c : cases) {
        Room r;
        ASSERT_TRUE(r.ok);
        WorldObject &crate = r.put(0, CRATE, c.x, FLOOR_Y, 0, 0);
        r.physics();
        EXPECT_EQ(crate.x, c.want_x) << c.x;
        EXPECT_EQ(crate.vx, c.want_vx) << c.x;
    }
}

TEST(Objects, DeadlyFloorsSwallowObjectsButABallLandsOnClassEight) {
    struct Case { uint8_t tile; uint16_t sprite; bool stays; };
    const Case cases[] = {
        {12, CRATE, false},  // floor class 9
        {12, BALL, false},
        {10, CRATE, false},  // floor class 8
        {10, BALL, true},
    };
    for (const Case &c : cases) {
        Room r;
        ASSERT_TRUE(r.ok);
        r.set_tile(8, 5, c.tile);
        // Confirms the floor class of each tile number first, so a change in the tile table fails
        // here and not as a puzzling physics result.
        ASSERT_EQ(tile_floor(&r.w.level, 8, 5), c.tile == 12 ? 9 : 8);
        WorldObject &o = r.put(0, c.sprite, 136, FLOOR_Y);
        r.physics();
        // The tile is cast to int for the message because a uint8_t would be printed as a
        // character.
        EXPECT_EQ(o.sprite != SPRITE_EMPTY, c.stays) << int(c.tile) << " " << c.sprite;
    }
    // Falling onto class 9 from above ends the object on the way down.
    Room r;
    ASSERT_TRUE(r.ok);
    r.set_tile(8, 5, 12);
    // A speed of 64 is 4 pixels a tick, enough to cross the floor's top from 2 pixels above it.
    // The crate must be gone in that same tick.
    WorldObject &crate = r.put(0, CRATE, 136, FLOOR_Y - 2, 0, 64);
    r.physics();
    EXPECT_EQ(crate.sprite, SPRITE_EMPTY);
}

TEST(Objects, SpentObjectsIgnoreTilesAndDroppingsVanishAtOnce) {
    Room r;
    ASSERT_TRUE(r.ok);
    // A spent dropping without bit 13 goes the first time the physics looks at it.
    WorldObject &dropping = r.put(0, CRATE | SPRITE_MIRRORED, 136, FLOOR_Y - 30);
    dropping.marks = OBJECT_SPENT | OBJECT_HARMFUL;
    // A spent object with bit 13 falls through the floor and is gone four rows below the map.
    WorldObject &thrown = r.put(1, CRATE | SPRITE_ANIMATED, 40, FLOOR_Y);
    thrown.marks = OBJECT_SPENT;
    r.physics();
    EXPECT_EQ(dropping.sprite, SPRITE_EMPTY);
    int ticks = 0;
    while (thrown.sprite != SPRITE_EMPTY && ticks < 100) {
        // Checked before every tick so that a lift back above the floor is noticed on the way. The
        // limit of 100 ticks ends the loop if the object never disappears, and the check for more
        // than 5 shows that it did not vanish at once.
        EXPECT_GE(thrown.y, FLOOR_Y);
        r.physics();
        ++ticks;
    }
    EXPECT_EQ(thrown.sprite, SPRITE_EMPTY);
    EXPECT_GT(ticks, 5);
}

TEST(Objects, AnObjectFallingOnTheHeroStunsItAndAHarmfulOneHurtsOnce) {
    // The current tick counts toward the fall: a count of 9 becomes the tenth and stuns, while 8
    // becomes only the ninth. Immunity blocks the stun as well as the damage.
    struct Case { uint8_t marks; int immunity, fall_count; int want_stun, want_damage; };
    const Case cases[] = {
        {0, 0, 10, 24, 0},
        {OBJECT_HARMFUL, 0, 10, 24, 1},
        {OBJECT_HARMFUL, 5, 10, 0, 0},  // immune
        {0, 0, 9, 24, 0},               // the tenth tick of its fall
        {0, 0, 8, 0, 0},                // has not fallen long enough
    };
    for (const Case &c : cases) {
        Room r;
        ASSERT_TRUE(r.ok);
        Hero &hero = r.w.hero;
        // The hero stands in the crate's column with its feet on the floor at 80. The crate starts
        // 20 pixels higher, already level with the hero's body, and moves 4 pixels down in the
        // tick.
        hero.x = 136;
        hero.y = FLOOR_Y;
        hero.vx = hero.vy = 0;
        hero.stun_timer = 0;
        hero.immunity_timer = c.immunity;
        WorldObject &crate = r.put(0, CRATE, 136, FLOOR_Y - 20, 0, 64);
        crate.fall_count = c.fall_count;
        crate.marks = c.marks;
        TickEvents first = r.physics();
        EXPECT_EQ(hero.stun_timer, c.want_stun) << int(c.marks) << " " << c.immunity;
        EXPECT_EQ(first.damage, c.want_damage);
        EXPECT_EQ(first.sound_count, c.want_stun ? 1 : 0);
        if (c.want_stun) {
            EXPECT_EQ(first.sounds[0], SOUND_OBJECT_ON_HERO);
        }
        // Nothing is moved apart between the two ticks, so the crate may still overlap the hero,
        // and the damage must not be counted again.
        const TickEvents second = r.physics();
        EXPECT_EQ(second.damage, 0) << "only once";
    }
}

TEST(Objects, TheSetSleepsUntilAnEventWakesIt) {
    Room r;
    ASSERT_TRUE(r.ok);
    WorldObject &crate = r.put(0, CRATE, 136, FLOOR_Y);
    // The world is stepped directly because physics would refill the wake counter each time. A
    // resting crate does not renew it, so it runs from OBJECT_WAKE_TICKS down to 0.
    for (int i = 0; i < OBJECT_WAKE_TICKS; ++i) world_fixture_steps(&r.w, 1);
    EXPECT_EQ(r.w.objects.wake, 0);
    // Writing the position by hand does not wake the set, so the crate must hang there until
    // objects_wake is called.
    crate.y = FLOOR_Y - 20;  // left in the air while nothing moves
    world_fixture_steps(&r.w, 3);
    EXPECT_EQ(crate.y, FLOOR_Y - 20);
    objects_wake(&r.w.objects);
    world_fixture_steps(&r.w, 3);
    EXPECT_GT(crate.y, FLOOR_Y - 20);
}

TEST(Objects, SupportSearchFindsTheTopBandOfSolidObjects) {
    Room r;
    ASSERT_TRUE(r.ok);
    r.put(3, CRATE, 100, FLOOR_Y);  // box 16 x 16: left edge 92, top 64
    struct Case { int x, y, skip; int want; };
    // The searching box is 16 wide too. At x 115 its left side is at 107, inside the crate's right
    // side at 108, while at 116 they only touch, which does not count. On the left, 85 reaches to
    // 93 and 84 only to 92. Heights from 64 to 78 are accepted.
    const Case cases[] = {
        {100, 64, -1, 3},  {100, 63, -1, -1},  // the top band starts at the top
        {100, 78, -1, 3},  {100, 79, -1, -1},  // and ends an eighth of the height down
        {115, 70, -1, 3},  {116, 70, -1, -1},  // right edge
        {85, 70, -1, 3},   {84, 70, -1, -1},   // left edge
        {100, 70, 3, -1},                      // skipped
    };
    for (const Case &c : cases) {
        int top = -1;
        EXPECT_EQ(object_find_support(&r.w.objects, c.x, c.y, 16, 16, c.skip, &top), c.want) << c.x << "," << c.y;
        if (c.want >= 0) {
            EXPECT_EQ(top, 64);
        }
    }
    r.put(3, BALL, 100, FLOOR_Y);  // a ball is nothing to stand on
    // The height is not wanted here, and null is accepted for it.
    EXPECT_EQ(object_find_support(&r.w.objects, 100, 66, 16, 16, -1, nullptr), -1);
}

TEST(Objects, TheShadeOpensWhileFallingHoversAtTheHerosHeightThenFolds) {
    Room r;
    ASSERT_TRUE(r.ok);
    r.w.hero.y = FLOOR_Y;
    WorldObject &shade = r.put(0, SHADE, 136, 20, 0, 16);
    TickEvents events;
    events_clear(&events);
    // Calls the update directly with ticks 4 and 8, since physics leaves out multiples of 4. These
    // two steps take the sprite from 49 to 51 and start the hover.
    for (uint32_t tick = 4; tick <= 8; tick += 4) {
        objects_update(&r.w.objects, &r.w.level, &r.w.hero, tick, &events);
    }
    EXPECT_EQ(shade.sprite & 0xFF, 51);
    EXPECT_EQ(r.w.objects.hover_mode, 1);
    EXPECT_EQ(r.w.objects.hover_timer, 200);
    // Fewer ticks than the hover time of 200, so the shade is still open when its height is
    // compared with the hero's.
    for (int i = 0; i < 120; ++i) r.physics();
    EXPECT_EQ(shade.y, FLOOR_Y - 8);  // floats level with the hero
    // Ends the hover at once instead of waiting for the timer. The next tick folds the shade and
    // sets mode 2, and landing on the floor 8 pixels below brings the mode back to 0.
    r.w.objects.hover_timer = 0;
    r.physics();
    EXPECT_EQ(shade.sprite, SHADE);
    EXPECT_EQ(r.w.objects.hover_mode, 2);
    for (int i = 0; i < 20; ++i) r.physics();
    EXPECT_EQ(shade.y, FLOOR_Y);
    EXPECT_EQ(shade.sprite & 0xFF, SHADE);
    EXPECT_EQ(r.w.objects.hover_mode, 0);
}

TEST(Objects, AnimationsRunOnTheirOwnTicks) {
    // Each case is one call with a chosen tick and no physics. The wanted sprite includes its
    // flags, so a step that changed the picture but lost the mirrored or animated bit would fail.
    struct Case { uint16_t sprite; uint32_t tick; uint16_t want; };
    const Case cases[] = {
        {GLOW | SPRITE_ANIMATED, 8, 57 | SPRITE_ANIMATED},
        {GLOW | SPRITE_ANIMATED, 6, GLOW | SPRITE_ANIMATED},      // only every eighth tick
        {57 | SPRITE_ANIMATED, 8, 57 | SPRITE_ANIMATED},          // back only on multiples of 64
        {57 | SPRITE_ANIMATED, 64, GLOW | SPRITE_ANIMATED},
        {51 | SPRITE_ANIMATED | SPRITE_MIRRORED, 16, 52 | SPRITE_ANIMATED | SPRITE_MIRRORED},
        {52 | SPRITE_ANIMATED, 16, 51 | SPRITE_ANIMATED},
        {GLOW, 8, GLOW},                                          // not animated
        {54 | SPRITE_ANIMATED, 2, PLATE | SPRITE_ANIMATED},       // an unloaded plate springs up
        {54 | SPRITE_ANIMATED, 3, 54 | SPRITE_ANIMATED},          // odd ticks: nothing
    };
    for (const Case &c : cases) {
        Room r;
        ASSERT_TRUE(r.ok);
        WorldObject &o = r.put(0, c.sprite, 136, FLOOR_Y);
        objects_animate(&r.w.objects, &r.w.hero, c.tick);
        EXPECT_EQ(o.sprite, c.want) << std::hex << c.sprite << " tick " << std::dec << c.tick;
    }
}

TEST(Objects, APressurePlateGoesDownUnderTheHeroAndTakesItAlong) {
    Room r;
    ASSERT_TRUE(r.ok);
    WorldObject &plate = r.put(0, PLATE | SPRITE_ANIMATED, 136, FLOOR_Y);
    plate.load_bits = LOAD_HERO;
    plate.load_index = LOAD_IS_HERO;
    // The plate's foot is at 80 and the hero stands 12 pixels above it. Going down from sprite 55
    // to 54 lowers the top by 5, so the hero must follow from 68 to 73.
    r.w.hero.y = 68;
    objects_animate(&r.w.objects, &r.w.hero, 2);
    EXPECT_EQ(plate.sprite, 54 | SPRITE_ANIMATED);
    EXPECT_EQ(r.w.hero.y, 73);
    EXPECT_EQ(r.w.objects.wake, 3);
    EXPECT_EQ(plate.load_bits, 0);  // the set was awake: the hero must stand on it again
    // A crate resting on a raised plate is pressed down with it.
    WorldObject &crate = r.put(1, CRATE, 136, 68);
    plate.sprite = PLATE | SPRITE_ANIMATED;
    plate.load_bits = LOAD_OBJECT;
    // For an object the load index is the slot number, here the crate in slot 1. The hero has the
    // special value LOAD_IS_HERO instead.
    plate.load_index = 1;
    // With only 1 left in wake the load bits are kept, unlike in the first call, which began with
    // the full wake time.
    r.w.objects.wake = 1;
    objects_animate(&r.w.objects, &r.w.hero, 4);
    EXPECT_EQ(crate.y, 73);
    EXPECT_EQ(plate.load_bits, LOAD_OBJECT);
}

TEST(Objects, InitFillsSlotsFromTheSpawnsAndKeepsTheSavedStone) {
    // Adds the spawns to the level before the world is built. Room then empties the slots, so what
    // objects_init puts there must come from the level's own list.
    Room r(ROOM, [](KitLevel *level) {
        kit_level_add_object(level, CRATE, 40, 80);
        kit_level_add_object(level, GLOW | SPRITE_ANIMATED, 200, 80);
    });
    ASSERT_TRUE(r.ok);
    ObjectSet &set = r.w.objects;
    objects_init(&set, &r.w.level);
    EXPECT_EQ(set.objects[0].sprite, CRATE);
    EXPECT_EQ(set.objects[1].sprite, GLOW | SPRITE_ANIMATED);
    EXPECT_EQ(set.objects[1].x, 200);
    EXPECT_EQ(set.objects[2].sprite, SPRITE_EMPTY);
    EXPECT_EQ(set.objects[2].load_index, LOAD_NOTHING);
    EXPECT_EQ(set.held.sprite, SPRITE_EMPTY);
    EXPECT_EQ(set.last_released, -1);
    EXPECT_EQ(set.wake, OBJECT_WAKE_TICKS);
    EXPECT_EQ(set.camera_x, 0);
    EXPECT_EQ(set.view_width, 320);  // the camera fields survive

    // A restart after the stone was carried to a checkpoint puts it there.
    set.special_saved = true;
    set.saved_x = 120;
    set.saved_y = 48;
    objects_init(&set, &r.w.level);
    EXPECT_EQ(set.objects[1].x, 120);
    EXPECT_EQ(set.objects[1].prev_y, 48);
    EXPECT_EQ(set.objects[0].x, 40);
    EXPECT_TRUE(set.special_saved);
}

TEST(Objects, AddTakesTheFirstEmptySlot) {
    Room r;
    ASSERT_TRUE(r.ok);
    r.put(0, CRATE, 40, FLOOR_Y);
    WorldObject o{};
    o.sprite = BALL;
    // Slot 0 is taken, so the object goes to slot 1 and that index is returned. With all slots
    // full the answer is -1, which callers must not use as an index.
    EXPECT_EQ(object_add(&r.w.objects, o), 1);
    for (WorldObject &slot : r.w.objects.objects) slot.sprite = CRATE;
    EXPECT_EQ(object_add(&r.w.objects, o), -1);
}

}  // namespace
