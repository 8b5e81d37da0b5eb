// Elevators: their paths, the on-screen test, and carrying the hero.
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace {

// The path is the speed times the number of ticks: 2 * 30 = 60 pixels, from 400 up to 340 and
// back. The record's fields are the sprite, speed, ticks, x, y and first direction.
TEST(Elevators, ShuttleAlongTheirPathForever) {
    World w;
    ASSERT_TRUE(world_fixture_level(&w, {"........", "........", "########"}, [](KitLevel *level) {
        kit_level_add_elevator(level, {62 | 0x2000, 2, 30, 100, 400, ELEVATOR_UP});
        kit_level_add_elevator(level, {62, -1, 30, 100, 400, ELEVATOR_UP});  // speed 255: no elevator
    }));
    // A reference to the live elevator, so the checks below see its place after the updates.
    const Elevator &e = w.elevators.elevators[0];
    EXPECT_EQ(e.sprite, (62 | 0x2000) + ELEVATOR_SPRITE_BASE);
    // The speed is kept as a byte, where -1 is 255; such a record leaves its slot marked empty by
    // this sprite.
    EXPECT_EQ(w.elevators.elevators[1].sprite, 0xFFFF);
    int highest = e.y;
    for (int i = 0; i < 30; ++i) {
        elevators_update(&w.elevators);
        // y grows downward, so the highest point is the smallest y.
        highest = std::min(highest, e.y);
    }
    EXPECT_EQ(highest, 340);
    for (int i = 0; i < 30; ++i) elevators_update(&w.elevators);
    EXPECT_EQ(e.y, 400);
    for (int i = 0; i < 30; ++i) elevators_update(&w.elevators);  // and up again
    EXPECT_EQ(e.y, 340);
    // The direction changes along the way, so a reset has to put back the one from the level.
    elevators_reset(&w.elevators);
    EXPECT_EQ(e.direction, ELEVATOR_UP);
    world_fixture_free(&w);
}

TEST(Elevators, OnScreenOnlyInsideTheView) {
    // The elevator stands at (64, 96); the view of 320 x 200 is moved round it.
    struct Case {
        const char *what;
        int dx, dy;  // the elevator's place in the view
        bool on_screen;
    };
    // On screen means from -16 to 336 across and from 0 to 216 down: 16 pixels past the view at
    // the left, right and bottom, and none at the top. Both sides of the four edges are tried.
    const Case cases[] = {
        {"left edge", -16, 50, true},     {"past the left edge", -17, 50, false},
        {"right edge", 336, 50, true},    {"past the right edge", 337, 50, false},
        {"top edge", 100, 0, true},       {"above the top edge", 100, -1, false},
        {"bottom edge", 100, 216, true},  {"below the bottom edge", 100, 217, false},
    };
    for (const Case &c : cases) {
        World w;
        ASSERT_TRUE(world_fixture_level(&w, {"................", "................", "................",
                                             "................", "................", "................",
                                             "................", "................", "................"},
                                        [](KitLevel *level) {
                                            // A speed of 0 keeps the elevator in place, so only
                                            // the view decides the result.
                                            kit_level_add_elevator(level, {62 | 0x2000, 0, 30, 64, 96, 9});
                                        }));
        // The view has to be set first, because elevators_update works out on_screen from it.
        world_set_view(&w, 64 - c.dx, 96 - c.dy, 320, 200);
        elevators_update(&w.elevators);
        EXPECT_EQ(w.elevators.elevators[0].on_screen, c.on_screen) << c.what;
        world_fixture_free(&w);
    }
}

TEST(Elevators, AnElevatorCarriesTheHeroDown) {
    World w;
    ASSERT_TRUE(world_fixture_level(&w, {"................", "................", "................",
                                         "................", "................", "................",
                                         "................", "................", "................",
                                         "################"},
                                    [](KitLevel *level) {
                                        // The hero starts at the elevator's height, and below it
                                        // there is nothing but the floor at y 144, so without
                                        // being carried it would fall.
                                        level->start_x = 72;
                                        level->start_y = 32;
                                        kit_level_add_elevator(level, {62 | 0x2000, 1, 60, 56, 32, ELEVATOR_DOWN});
                                    }));
    for (int i = 0; i < 3; ++i) world_step(&w, HeroInput{}, PHYSICS_DEFAULTS);
    const Elevator &e = w.elevators.elevators[0];
    EXPECT_EQ(w.hero.y, e.y + 1);  // carried down by its speed after standing at its top
    // Once the hero has settled, a further step must move it by just the elevator's speed of 1; a
    // fall would gain speed.
    const int before = w.hero.y;
    world_step(&w, HeroInput{}, PHYSICS_DEFAULTS);
    EXPECT_EQ(w.hero.y - before, 1);
    world_fixture_free(&w);
}

}  // namespace
