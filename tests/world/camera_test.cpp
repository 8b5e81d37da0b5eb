// The camera's placement, its axis steps in the three modes and its following of the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "world_fixture.h"

namespace {

// One call of camera_step moves a single axis and reports whether it has arrived. The original
// mode goes 16 pixels at a time and lands on the target when less is left, as from 90 to 100. The
// tiles mode lands on multiples of 16: 5 + 16 = 21 becomes 16. The smooth mode goes 100 / 50 = 2
// pixels with an ease of 50, and a hero at speed 12 raises its step from 8 to 13.
TEST(Camera, AxisStepsInTheThreeModes) {
    struct Case {
        CameraMode mode;
        int speed, ease;
        float from, target;
        int hero_speed;
        float want;
        bool arrived;
    };
    const Case cases[] = {
        {CAMERA_ORIGINAL, 8, 6, 0, 100, 0, 16, false},
        {CAMERA_ORIGINAL, 8, 6, 90, 100, 0, 100, true},
        {CAMERA_TILES, 8, 6, 5, 100, 0, 16, false},   // whole tiles
        {CAMERA_TILES, 8, 6, 95, 100, 0, 95, true},   // within 8: arrived, not moved
        {CAMERA_SMOOTH, 8, 0, 0, 100, 0, 8, false},   // ease 0: speed x scale
        {CAMERA_SMOOTH, 8, 0, 0, 100, 12, 13, false}, // at least 1 + the hero's speed
        {CAMERA_SMOOTH, 8, 50, 0, 100, 0, 2, false},  // eased: the distance / ease
        {CAMERA_SMOOTH, 8, 6, 0, -40, 0, 0, true},    // the target is clamped to 0
    };
    for (const Case &c : cases) {
        float value = c.from;
        const CameraSettings settings{c.mode, c.speed, c.ease};
        // The limit of 1000 lies well past the targets, so only the lower clamp to 0 plays a part.
        const bool arrived = camera_step(&value, c.target, 1000.0f, settings, 1.0f, c.hero_speed);
        EXPECT_FLOAT_EQ(value, c.want) << c.mode << " from " << c.from;
        EXPECT_EQ(arrived, c.arrived) << c.mode << " from " << c.from;
    }
}

TEST(Camera, TilesModeStaysOnTheGrid) {
    // Starting off the grid makes the first step bring the value onto it.
    float value = 37;
    const CameraSettings tiles{CAMERA_TILES, 8, 6};
    for (int i = 0; i < 10; ++i) {
        camera_step(&value, 300, 1000, tiles, 1.0f, 0);
        EXPECT_EQ(std::fmod(value, 16.0f), 0.0f) << value;
    }
}

TEST(Camera, ANarrowLevelIsCentredOnItsOwnWidth) {
    World w;
    ASSERT_TRUE(world_fixture_level(&w, {"..........", ".P........", "##########"}, [](KitLevel *level) {
        level->camera_column_limit = 0;  // the level ends at column 20
    }));
    // The level is 20 columns of 16 = 320 pixels wide, 106 less than the view, so the camera
    // stands at -53. It may not be clamped to 0 here, and the update that follows the hero must
    // leave it there.
    camera_init(&w.camera, &w.level, w.hero.x, w.hero.y, 426, 240);
    EXPECT_EQ(w.camera.x, static_cast<float>((320 - 426) / 2));
    camera_update(&w.camera, &w.level, &w.hero, &w.enemies, CAMERA_DEFAULTS, 426, 240);
    EXPECT_EQ(w.camera.x, static_cast<float>((320 - 426) / 2));
    world_fixture_free(&w);
}

TEST(Camera, WalkingRightAtFullSpeedScrollsPastColumnTwelve) {
    World w;
    std::string row(256, '.');
    std::string floor(256, '#');
    ASSERT_TRUE(world_fixture_level(&w, {row, row, row, row, row, row, row, row, row, row, row, row, floor}));
    for (int column : {12, 13}) {
        // A fresh camera for both columns, so that a scroll begun in one pass can't be taken for
        // one begun in the next.
        w.camera = Camera{};
        w.camera.x = 320;
        // Column 12 of the view is 320 + 192 + 4 = 516 and column 13 is 532; the extra 4 keeps the
        // hero clearly inside its column.
        w.hero.x = 320 + column * 16 + 4;
        w.hero.y = 192;
        w.hero.vx = 64;
        w.hero.action = HERO_WALK;
        w.hero.frames_in_action = 40;
        camera_update(&w.camera, &w.level, &w.hero, &w.enemies, CAMERA_DEFAULTS, 320, 192);
        EXPECT_EQ(w.camera.scrolling_x, column == 13) << column;
    }
    world_fixture_free(&w);
}

// A level of 40 rows of open space over a floor, the camera at its top-left corner.
struct Open {
    World w;
    bool ok = false;
    // A constructor can't use ASSERT, so the result is kept in ok and a test has to check it
    // before it relies on the level.
    Open() {
        static const std::string row(256, '.'), floor(256, '#');
        ok = world_fixture_level(&w, {row, row, row, row, row, row, row, row, row, row, row, row, row, row,
                                      row, row, row, row, row, row, row, row, row, row, row, row, row, row,
                                      row, row, row, row, row, row, row, row, row, row, row, floor});
        w.camera = Camera{};
        // Column 62 of 256 leaves room to scroll both ways. The hero at 1160 is 160 pixels into
        // the view, in column 10 of its 20, and at row 6 of 12.
        w.camera.x = 1000;
        w.hero.x = 1160;
        w.hero.y = 96;
    }
    ~Open() { world_fixture_free(&w); }
    void update() { camera_update(&w.camera, &w.level, &w.hero, &w.enemies, CAMERA_DEFAULTS, 320, 192); }
};

TEST(Camera, TheHeroIsGivenRoomToSeeAhead) {
    // Walking slower than full speed, or standing still for 33 ticks, the hero is taken toward the
    // side of the view behind it.
    struct Case {
        const char *what;
        int action, vx, frames;
        bool facing_left;
        int target;
    };
    // The targets are view columns and mirror each other round the middle: 2 + 18 and 3 + 17 both
    // make the 20 columns of the view.
    const Case cases[] = {
        {"walking right", HERO_WALK, 32, 40, false, 2},
        {"walking left", HERO_WALK, -32, 40, true, 18},
        {"standing, facing right", HERO_STAND, 0, 33, false, 3},
        {"standing, facing left", HERO_STAND, 0, 33, true, 17},
    };
    for (const Case &c : cases) {
        Open o;
        ASSERT_TRUE(o.ok);
        o.w.hero.action = c.action;
        o.w.hero.vx = c.vx;
        o.w.hero.frames_in_action = c.frames;
        o.w.hero.sprite = c.facing_left ? SPRITE_MIRRORED : 0;
        o.update();
        EXPECT_TRUE(o.w.camera.scrolling_x) << c.what;
        EXPECT_EQ(o.w.camera.target_column, c.target) << c.what;
    }
}

TEST(Camera, TheVerticalRulesStartAtTheirRows) {
    struct Case {
        const char *what;
        int row, vy;
        bool scrolls;
        int target;
    };
    // While standing, rows 3 to 10 leave the view alone. Falling starts the scroll one row
    // earlier, at row 10, and aims for row 3, so that more of what lies below comes into view.
    const Case cases[] = {
        {"standing on row 10", 10, 0, false, 0},
        {"standing on row 11", 11, 0, true, 10},
        {"standing on row 2", 2, 0, true, 9},
        {"standing on row 3", 3, 0, false, 0},
        {"falling through row 9", 9, 32, false, 0},
        {"falling through row 10", 10, 32, true, 3},
        {"rising through row 2", 2, -32, true, 9},
    };
    for (const Case &c : cases) {
        Open o;
        ASSERT_TRUE(o.ok);
        // Ten rows above the view and plenty below it let the camera go either way without meeting
        // a limit.
        o.w.camera.y = 160;
        // A value that none of the scrolling cases expects, so an untouched target can be told
        // from a new one.
        o.w.camera.target_row = 7;
        o.w.hero.y = 160 + c.row * 16 + 4;
        o.w.hero.vy = c.vy;
        o.update();
        // A scroll counts whether it is still under way or has already moved the camera in this
        // update.
        EXPECT_EQ(o.w.camera.scrolling_y || o.w.camera.y != 160, c.scrolls) << c.what;
        EXPECT_EQ(o.w.camera.target_row, c.scrolls ? c.target : 7) << c.what;
    }
}

TEST(Camera, TheBottomLimitFollowsTheLevelsRowLimit) {
    Open o;
    ASSERT_TRUE(o.ok);
    struct Case {
        int row_limit, bottom;
    };
    // The bottom is 13 rows past the limit, but not past the level's own 40 rows: 10 gives 23, 27
    // gives 40, and 28 would give 41 and is held at 40.
    const Case cases[] = {{27, 40 * 16}, {28, 40 * 16}, {26, 39 * 16}, {10, 23 * 16}};
    for (const Case &c : cases) {
        o.w.level.camera_row_limit = c.row_limit;
        EXPECT_EQ(camera_bottom(&o.w.level), c.bottom) << c.row_limit;
    }
}

TEST(Camera, PlacedAfterAGate) {
    World w;
    std::string row(256, '.');
    ASSERT_TRUE(world_fixture_level(&w, {row, row, row, row, row, row, row, row, row, row, row, row, row, row, row,
                                         row, row, row, row, row}));
    camera_place(&w.camera, &w.level, 30, 5, 426, 240);
    // The given column and row are the corner of a 320x192 view, and a larger view is spread
    // evenly round that one: 480 - 53 = 427 and 80 - 24 = 56. From column 0 and row 0 this would
    // be negative, so both are held at 0.
    EXPECT_EQ(w.camera.x, std::round(30 * 16 - (426 - 320) / 2.0f));
    EXPECT_EQ(w.camera.y, std::round(5 * 16 - (240 - 192) / 2.0f));
    camera_place(&w.camera, &w.level, 0, 0, 426, 240);
    EXPECT_EQ(w.camera.x, 0);
    EXPECT_EQ(w.camera.y, 0);
    world_fixture_free(&w);
}

}  // namespace
