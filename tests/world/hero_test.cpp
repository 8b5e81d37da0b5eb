// The hero's actions and movement on small levels drawn as text.
#include <gtest/gtest.h>

#include <vector>

#include "world_fixture.h"

namespace {

// Starts from an input with every key up and sets one flag per letter, so order and repeats do not
// matter. Unknown letters are skipped and "" means no key: "DA" holds down and action together.
// The pointer is read at once, so it must not be null.
HeroInput keys(const char *which) {
    HeroInput in{};
    for (const char *c = which; *c; ++c) {
        switch (*c) {
        case 'L': in.left = true; break;
        case 'R': in.right = true; break;
        case 'U': in.up = true; break;
        case 'D': in.down = true; break;
        case 'J': in.jump = true; break;
        case 'A': in.action = true; break;
        default: break;
        }
    }
    return in;
}

// Owns a world built from text rows and frees it when the test's scope ends. The constructor body
// sets ok after its default of false has been applied, so the fixture's answer is what remains.
// Check ok before the first step.
struct Level_ {
    World w;
    explicit Level_(std::initializer_list<std::string_view> rows) { ok = world_fixture_level(&w, rows); }
    ~Level_() { world_fixture_free(&w); }
    bool ok = false;
    // Keys last for this one tick only. Holding a key means passing it in each call, and letting
    // go means a call without it, which the jump and throw tests depend on.
    TickEvents step(const char *input = "") { return world_step(&w, keys(input), PHYSICS_DEFAULTS); }
    // Samples the chosen field after each tick, so the first entry is the value one tick later and
    // not the starting value. The member pointer lets one loop serve any int32_t field of the
    // hero.
    std::vector<int> record(int n, const char *input, int32_t Hero::*field) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            step(input);
            out.push_back(w.hero.*field);
        }
        return out;
    }
};

// Rows are 16 pixels high, so the floor in row 5 has its top at 5 * 16 = 80. A standing hero has y
// 80, because y is measured at the feet.
const std::initializer_list<std::string_view> FLAT = {
    "................",
    "................",
    "................",
    "................",
    "..P.............",
    "################",
};

TEST(HeroMovement, WalkAccelerationAndFriction) {
    Level_ l(FLAT);
    ASSERT_TRUE(l.ok);
    l.step();
    // Each tick with the key adds 16 until the limit: 16, 32, 48, 64. The fifth sample is there to
    // show that the speed stays at 64.
    EXPECT_EQ(l.record(5, "R", &Hero::vx), (std::vector<int>{16, 32, 48, 64, 64}));
    // Friction takes 12 a tick: 64, 52, 40 and so on down to 4. The last step ends at 0 instead of
    // 4 - 12 = -8, so friction never turns the hero round.
    EXPECT_EQ(l.record(6, "", &Hero::vx), (std::vector<int>{52, 40, 28, 16, 4, 0}));
}

TEST(HeroMovement, IceDividesAccelerationAndFrictionByEight) {
    Level_ l({"........", "..P.....", "~~~~~~~~"});
    ASSERT_TRUE(l.ok);
    l.step();
    EXPECT_EQ(l.w.hero.surface, 3);
    // The normal gain of 16 becomes 16 / 8 = 2 a tick. Friction of 12 / 8 is cut to the whole
    // number 1, which gives 6, 5, 4 in the next check.
    EXPECT_EQ(l.record(3, "R", &Hero::vx), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(l.record(2, "", &Hero::vx), (std::vector<int>{5, 4}));
}

TEST(HeroMovement, HeldAndTappedJumps) {
    Level_ held(FLAT);
    ASSERT_TRUE(held.ok);
    held.step();
    // Negative speed is upward. The jump starts at -48 and each further tick with the key held
    // takes off another 32: -80, then -112.
    EXPECT_EQ(held.record(3, "J", &Hero::vy), (std::vector<int>{-48, -80, -112}));
    Level_ tapped(FLAT);
    ASSERT_TRUE(tapped.ok);
    tapped.step();
    tapped.step("J");
    EXPECT_EQ(tapped.w.hero.vy, -48);
    // With the key up the speed gains 16 instead, -48 + 16 = -32, so letting go early gives a
    // lower jump.
    tapped.step();
    EXPECT_EQ(tapped.w.hero.vy, -32);  // falling from the first tick without the key
}

TEST(HeroMovement, FallAndLandThenTheJumpWaitsFiveTicks) {
    Level_ l(FLAT);
    ASSERT_TRUE(l.ok);
    // Lifts the hero 40 pixels above the floor. Both the current and the previous position are
    // set, so the first tick does not start from a stale previous height.
    l.w.hero.y = l.w.hero.prev_y = 80 - 40;
    int ticks = 0;
    // The body runs before the test because the hero may not be marked as airborne until a tick
    // has seen the gap under it. The limit of 60 ends the loop if it never lands.
    do {
        l.step();
        ++ticks;
    } while ((l.w.hero.air == HERO_AIRBORNE || l.w.hero.vy != 0) && ticks < 60);
    EXPECT_EQ(l.w.hero.y, 80);
    EXPECT_EQ(l.w.hero.air, 5);
    // Landing leaves air at 5, and five ticks with the jump key leave the speed at 0. The sixth
    // jumps, although the key was never let go, so no fresh press is needed here.
    for (int i = 0; i < 5; ++i) {
        l.step("J");
        EXPECT_EQ(l.w.hero.vy, 0) << "refused while air is above 0, tick " << i;
    }
    l.step("J");
    EXPECT_EQ(l.w.hero.vy, -48);
}

TEST(HeroMovement, WallsAndMapEdgesStopTheHero) {
    Level_ wall({"..........#.....", "..P.......#.....", "################"});
    ASSERT_TRUE(wall.ok);
    int greatest = 0;
    // The wall is column 10, whose left edge is at 160. Keeping the greatest x also catches a hero
    // that enters the wall and is pushed out again, which the final position would hide. With 8
    // pixels in front of x, it may reach 151 at most.
    for (int i = 0; i < 60; ++i) {
        wall.step("R");
        greatest = std::max(greatest, wall.w.hero.x);
    }
    EXPECT_LT(greatest + 8, 160);
    EXPECT_EQ(wall.w.hero.vx, 0);

    Level_ edge({"P...............", "################"});
    ASSERT_TRUE(edge.ok);
    for (int i = 0; i < 20; ++i) edge.step("L");
    // At x 8 the hero's left half just fits between its centre and the map's edge at 0.
    EXPECT_EQ(edge.w.hero.x, 8);
}

TEST(HeroMovement, FallingOutOfTheMapIsDeathEveryTick) {
    Level_ l({"..P.....", "........"});
    ASSERT_TRUE(l.ok);
    int deaths = 0;
    // More than 20 deaths in 40 ticks leaves at most 19 ticks for the fall itself and shows that
    // the event repeats. A death reported only on leaving the map would count 1.
    for (int i = 0; i < 40; ++i) deaths += l.step().death ? 1 : 0;
    EXPECT_GT(deaths, 20);
    EXPECT_TRUE(l.step().death);
}

TEST(HeroMovement, DeadlyFloorAndDeadlyCeiling) {
    Level_ floor({"..P.....", "^^^^^^^^"});
    ASSERT_TRUE(floor.ok);
    // A single tick without keys is enough: standing on the deadly row counts as contact. In the
    // second level the row directly above the hero does the same without a jump.
    EXPECT_TRUE(floor.step().death);
    Level_ ceiling({"vvvvvvvv", "..P.....", "########"});
    ASSERT_TRUE(ceiling.ok);
    EXPECT_TRUE(ceiling.step().death);
}

TEST(HeroMovement, BonusesCheckpointsAndCodes) {
    Level_ l({"................", "..P$+!?%........", "################"});
    ASSERT_TRUE(l.ok);
    std::vector<TickEvents> seen;
    for (int i = 0; i < 60; ++i) {
        const TickEvents e = l.step("R");
        // Keeps the ticks that reported something. The totals below must each be exactly 1,
        // although the hero needs several ticks to pass a tile, so a tile may not report twice.
        if (events_any(e)) seen.push_back(e);
    }
    int gains = 0, checkpoints = 0, codes = 0, special = 0;
    for (const TickEvents &e : seen) {
        gains += e.energy_gains;
        checkpoints += e.checkpoint;
        // The two code counters exclude each other through special_code, so an ordinary notice
        // cannot hide a missing special one.
        codes += e.code_notice && !e.special_code;
        special += e.code_notice && e.special_code;
    }
    EXPECT_EQ(gains, 1);
    EXPECT_EQ(checkpoints, 1);
    EXPECT_EQ(codes, 1);
    EXPECT_EQ(special, 1);
    // The checkpoint is in column 5. The division accepts a respawn x from 72 to 87, since (72 +
    // 8) / 16 = 5 and (87 + 8) / 16 = 5.
    EXPECT_EQ((l.w.hero.respawn_x + 8) / 16, 5);  // touched with the hero's front

    // The respawn point is where the hero stood when it touched the checkpoint.
    Level_ low({"..P.............", "................", ".....!..........", "################"});
    ASSERT_TRUE(low.ok);
    bool touched = false;
    // Stops on the very tick of the touch. One more step would move the hero on, and its x would
    // no longer equal the respawn x.
    for (int i = 0; i < 40 && !touched; ++i) touched = low.step("R").checkpoint;
    ASSERT_TRUE(touched);
    // The floor in row 3 has its top at 48. The hero started in row 0, so this value cannot be
    // left over from its start.
    EXPECT_EQ(low.w.hero.respawn_y, 48);
    EXPECT_EQ(low.w.hero.respawn_x, low.w.hero.x);
    // This looks at the first level again: columns 3 to 7 held the five things walked through, and
    // each must now be the empty tile 0.
    for (int c = 3; c <= 7; ++c) EXPECT_EQ(tile_at(&l.w.level, c, 1), 0) << c;

    // A second touch finds the checkpoint gone and only asks for its song.
    Level_ twice({"..P!............", "################"});
    ASSERT_TRUE(twice.ok);
    Hero &h = twice.w.hero;
    // Places the hero at the centre of the checkpoint's column, 3 * 16 + 8 = 56, so it can touch
    // it without walking and stays there for the second tick.
    h.x = h.prev_x = 3 * 16 + 8;
    TickEvents first = twice.step();
    for (int i = 0; i < 3 && !first.checkpoint; ++i) first = twice.step();
    EXPECT_TRUE(first.checkpoint);
    const TickEvents second = twice.step();
    EXPECT_FALSE(second.checkpoint);
}

TEST(HeroMovement, CrouchingDropsThroughOnceAfterFifteenTicks) {
    Level_ l({"..P.....", "--------", "........", "########"});
    ASSERT_TRUE(l.ok);
    int drops = 0, previous = 0;
    for (int i = 0; i < 30; ++i) {
        l.step("D");
        // A rise of the timer marks the start of a drop, while its countdown does not count. Down
        // stays held for all 30 ticks, so a second drop would show up as a second rise.
        if (l.w.hero.drop_timer > previous) ++drops;
        previous = l.w.hero.drop_timer;
    }
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(l.w.hero.y, 48);  // through the drop-through floor onto the floor below
}

TEST(HeroMovement, LaddersAndLadderTops) {
    Level_ l({"........", "..P.....", "##H#####", "..H.....", "..H.....", "########"});
    ASSERT_TRUE(l.ok);
    l.step();
    EXPECT_EQ(l.w.hero.y, 32);  // standing on the ladder's top tile
    // One tick with down moves the feet from 32 to 40, into the top tile, and starts the climb.
    // The 20 ticks after that are more than the 40 pixels to the floor need, so y must stop at 80.
    l.step("D");
    EXPECT_EQ(l.w.hero.y, 40);
    EXPECT_EQ(l.w.hero.sprite, 14);
    EXPECT_TRUE(l.w.hero.climbing);
    for (int i = 0; i < 20; ++i) l.step("D");
    EXPECT_EQ(l.w.hero.y, 80);  // at the bottom
}

TEST(HeroMovement, JumpingStraightUpCatchesALadderAbove) {
    // The up key is not pressed in either case. Only the sideways run differs, and it must keep
    // the hero from catching the ladder.
    for (const char *input : {"J", "RJ"}) {
        Level_ l({"..H.....", "..H.....", "........", "..P.....", "########"});
        ASSERT_TRUE(l.ok);
        if (input[0] == 'R') l.w.hero.vx = 32;  // already running
        bool climbing = false;
        for (int i = 0; i < 3; ++i) {  // rising, the feet still below the ladder
            l.step(input);
            // Remembers a catch from any of the three ticks, so the result does not depend on the
            // hero still climbing at the last one.
            climbing = climbing || l.w.hero.climbing;
        }
        EXPECT_EQ(climbing, input[0] == 'J') << input;
    }
}

TEST(HeroMovement, ALowCeilingForcesCrawling) {
    struct Case {
        const char *input;
        int action, facing;
    };
    const Case cases[] = {{"R", HERO_CRAWL, 1}, {"L", HERO_CRAWL, -1}, {"", HERO_CROUCH, 0}};
    for (const Case &c : cases) {
        Level_ l({"........", "...P____", "........", "########"});
        ASSERT_TRUE(l.ok);
        // Moves the hero from column 3 to x 88, under the low row of columns 4 to 7. That row ends
        // at 32 and the floor is at 48, which leaves a gap of 16 pixels. No case holds down, so
        // the crouch must come from the ceiling.
        l.w.hero.x = l.w.hero.prev_x = 88;
        l.w.hero.y = l.w.hero.prev_y = 48;
        l.step();
        for (int i = 0; i < 6; ++i) l.step(c.input);
        EXPECT_EQ(l.w.hero.action, c.action) << c.input;
        EXPECT_EQ(l.w.hero.facing, c.facing) << c.input;
        EXPECT_LE(std::abs(l.w.hero.vx), PHYSICS_DEFAULTS.max_crawl) << c.input;
    }
}

TEST(HeroMovement, AWallAtTheFeetPushesTheHeroOutToTheOpenSide) {
    // The hero stands with its left foot in a wall tile: each tick it is pushed 2 pixels toward
    // the open column, the right one first, the left one when the right is a wall too.
    struct Case {
        const char *row;
        int x, step;
    };
    // Column 3 spans 48 to 63, so both starts are inside the wall. The first goes 52, 54, 56 and
    // the second 58, 56, 54. Two ticks are checked because the push must repeat, not happen once.
    const Case cases[] = {
        {"...#....", 52, 2},   // open on the right
        {"...##...", 58, -2},  // walled on the right, open on the left
    };
    for (const Case &c : cases) {
        Level_ l({"........", c.row, "########"});
        ASSERT_TRUE(l.ok) << c.row;
        l.w.hero.x = l.w.hero.prev_x = c.x;
        l.w.hero.y = l.w.hero.prev_y = 32;
        l.step();
        EXPECT_EQ(l.w.hero.x, c.x + c.step) << c.row;
        l.step();
        EXPECT_EQ(l.w.hero.x, c.x + 2 * c.step) << c.row;
    }
}

TEST(HeroMovement, ClimbingTakesTheFacingOfTheRightKey) {
    Level_ l({"..H.....", "..H.....", "..H.....", "..P.....", "########"});
    ASSERT_TRUE(l.ok);
    l.step("L");  // face left
    // The tick to the left may have moved the hero. It is put back under the ladder at 2 * 16 + 8
    // = 40 with no sideways speed, since a running jump does not catch a ladder.
    l.w.hero.x = l.w.hero.prev_x = 40;
    l.w.hero.vx = 0;
    for (int i = 0; i < 4 && !l.w.hero.climbing; ++i) l.step("UJ");
    ASSERT_TRUE(l.w.hero.climbing);
    // Makes sure the hero still faces left on the ladder. Otherwise the check after the right key
    // could pass without any turn.
    ASSERT_EQ(l.w.hero.facing, -1);
    l.step("UR");
    EXPECT_EQ(l.w.hero.facing, 1);
    EXPECT_EQ(l.w.hero.action, HERO_CLIMB);
}

TEST(HeroMovement, AFloorBonusKeepsTheFallSpeed) {
    Level_ l({"..P.....", "........", "########"});
    ASSERT_TRUE(l.ok);
    // The table is indexed by tile number and empty tiles are number 0, so this one entry changes
    // the floor class of all the open space.
    l.w.level.floor_class[0] = FLOOR_BONUS;  // every empty tile
    l.w.hero.vy = 32;
    l.step();
    EXPECT_EQ(l.w.hero.vy, 32);
}

TEST(HeroHit, KnockBackAwayFromTheEnemyUnlessImmune) {
    Level_ l(FLAT);
    ASSERT_TRUE(l.ok);
    TickEvents e;
    // The events must be cleared before use because hero_hit adds to them. The same record serves
    // both calls, so a total of 1 hit also proves that the immune call added none.
    events_clear(&e);
    l.w.hero.immunity_timer = 5;
    hero_hit(&l.w.hero, &l.w.objects, 100, 50, &e);
    EXPECT_EQ(e.hits, 0);
    EXPECT_EQ(l.w.hero.knock_timer, 0);
    l.w.hero.immunity_timer = 0;
    hero_hit(&l.w.hero, &l.w.objects, 100, 50, &e);
    EXPECT_EQ(e.hits, 1);
    EXPECT_EQ(l.w.hero.knock_timer, 24);
    EXPECT_EQ(l.w.hero.vy, -128);
    EXPECT_EQ(l.w.hero.vx, -50);  // the enemy is to the right
    EXPECT_EQ(e.sounds[0], SOUND_HERO_HIT);
}

TEST(HeroCarrying, PickUpAheadThrowAsMissileOrObject) {
    Level_ l({"................", "..P.x...........", "################"});
    ASSERT_TRUE(l.ok);
    // Puts the crate 12 pixels ahead, within reach. The tick with down alone comes first so that
    // the hero is already crouching when the action key arrives.
    l.w.objects.objects[0].x = l.w.objects.objects[0].prev_x = l.w.hero.x + 12;
    l.step("D");
    TickEvents picked = l.step("DA");
    EXPECT_EQ(l.w.hero.carrying, HERO_CARRYING);
    EXPECT_EQ(l.w.objects.held.sprite & SPRITE_NUMBER_MASK, 38);
    EXPECT_EQ(picked.sounds[0], SOUND_PICK_UP);
    l.step("A");  // the button was not let go since the pick-up: no throw
    EXPECT_EQ(l.w.hero.carrying, HERO_CARRYING);
    // This tick without keys counts as the release. Only then does the next press of the action
    // key throw.
    l.step();
    l.step("A");
    EXPECT_EQ(l.w.hero.carrying, 0);
    EXPECT_TRUE(l.w.hero.throwing);  // a crate flies as a missile
    EXPECT_EQ(l.w.objects.held.vx, 224);

    Level_ ball({"................", "..P.O...........", "################"});
    ASSERT_TRUE(ball.ok);
    ball.w.objects.objects[0].x = ball.w.objects.objects[0].prev_x = ball.w.hero.x + 12;
    ball.step("D");
    ball.step("DA");
    ball.step();
    ball.step("A");
    EXPECT_FALSE(ball.w.hero.throwing);  // a ball goes into the object set
    // last_released is -1 when nothing was released, so it must be checked before it is used as an
    // index.
    ASSERT_GE(ball.w.objects.last_released, 0);
    EXPECT_EQ(ball.w.objects.objects[ball.w.objects.last_released].vx, 168);
}

TEST(HeroCarrying, CrawlKeysWhileCarryingWalk) {
    Level_ l({"................", "..P.x...........", "################"});
    ASSERT_TRUE(l.ok);
    l.w.objects.objects[0].x = l.w.objects.objects[0].prev_x = l.w.hero.x + 12;
    l.step("D");
    l.step("DA");
    ASSERT_EQ(l.w.hero.carrying, HERO_CARRYING);
    l.step("D");
    std::vector<int> speeds = l.record(5, "RD", &Hero::vx);
    // Carrying adds HERO_CARRYING to the plain action number, so crawling with a load is an action
    // value of its own.
    EXPECT_EQ(l.w.hero.action, HERO_CARRYING + HERO_CRAWL);
    EXPECT_EQ(speeds, (std::vector<int>{16, 32, 48, 64, 64}));  // at walking speed, not crawling
    EXPECT_NE(l.w.hero.sprite & SPRITE_NUMBER_MASK, 6);          // and not the slow crawl's picture
}

TEST(HeroCarrying, AnObjectBehindIsNotTaken) {
    Level_ l({"................", "..x.P...........", "################"});
    ASSERT_TRUE(l.ok);
    // One pixel to the left of the hero already counts as behind, so the same keys that pick up a
    // crate ahead must take nothing.
    l.w.objects.objects[0].x = l.w.objects.objects[0].prev_x = l.w.hero.x - 1;
    l.step("D");
    l.step("DA");
    EXPECT_EQ(l.w.hero.carrying, 0);
}

TEST(HeroCarrying, APickUpStopsTheHeldSlotsEffectTimers) {
    Level_ l({"................", "..P.x...........", "################"});
    ASSERT_TRUE(l.ok);
    l.w.objects.objects[0].x = l.w.objects.objects[0].prev_x = l.w.hero.x + 12;
    l.step("D");
    // The timers are set after the crouch tick, so the pick-up is the very next tick and must be
    // what clears them. The held slot also shows landing effects, so a timer left running could
    // act on the crate just taken.
    l.w.objects.spin_timer = 20;  // a landing effect still running
    l.w.objects.vanish_timer = 3;
    l.step("DA");
    EXPECT_EQ(l.w.objects.spin_timer, 0);
    EXPECT_EQ(l.w.objects.vanish_timer, 0);
    // Twelve ticks outlast the 3 that were left on vanish_timer, time enough for a surviving timer
    // to replace the crate's sprite.
    for (int i = 0; i < 12; ++i) l.step();
    EXPECT_EQ(l.w.objects.held.sprite & SPRITE_NUMBER_MASK, 38);  // still the crate
}

TEST(HeroCarrying, StunnedWhileCarryingDropsTheObject) {
    Level_ l({"................", "..P.x...........", "################"});
    ASSERT_TRUE(l.ok);
    l.w.objects.objects[0].x = l.w.objects.objects[0].prev_x = l.w.hero.x + 12;
    l.step("D");
    l.step("DA");
    ASSERT_EQ(l.w.hero.carrying, HERO_CARRYING);
    // The stun is set directly, without an enemy. One tick without keys must then empty both the
    // hero's carrying state and the held slot.
    l.w.hero.stun_timer = 10;
    l.step();
    EXPECT_EQ(l.w.hero.carrying, 0);
    EXPECT_EQ(l.w.objects.held.sprite, SPRITE_EMPTY);
}

}  // namespace
