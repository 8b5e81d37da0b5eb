// Tile queries outside and inside the map, bonuses, the overlap test and the six-sound rule.
#include <gtest/gtest.h>

#include "world/tables.h"
#include "world_fixture.h"

namespace {

// The map is 256 tiles wide, so column 256 of row 0 would land on the first tile of row 1, a solid
// 2, if it were only turned into an offset. Row 2 is the first one past the two rows drawn here.
TEST(Tiles, OutsideTheMapIsTileZeroOnEverySide) {
    World w;
    ASSERT_TRUE(world_fixture_level(&w, {"####", "####"}));
    const struct {
        int column, row;
    } outside[] = {{-1, 0}, {-16, 1}, {256, 0}, {0, -1}, {0, 2}, {3, 99}};
    for (const auto &p : outside) {
        EXPECT_EQ(tile_at(&w.level, p.column, p.row), 0) << p.column << "," << p.row;
        EXPECT_EQ(tile_floor(&w.level, p.column, p.row), w.level.floor_class[0]);
    }
    EXPECT_EQ(tile_at(&w.level, 0, 0), 2);
    EXPECT_EQ(tile_floor(&w.level, 3, 1), FLOOR_SOLID);
    world_fixture_free(&w);
}

TEST(Tiles, BonusTakenPutsTheTileUnderneathBackAndTheFirstRecordWins) {
    World w;
    // The fixture turns $ into a record of tile 240 over 0 before this callback adds 253 over 7 on
    // the same cell, so the 0 read back after the take comes from the first record.
    ASSERT_TRUE(world_fixture_level(&w, {"$...", "####"}, [](KitLevel *level) {
        kit_level_add_bonus(level, 253, 7, 0, 0);  // a second record at the same place
    }));
    EXPECT_EQ(tile_at(&w.level, 0, 0), 253);  // the later record was written last
    EXPECT_EQ(bonus_take(&w.level, 0, 0), 240);
    EXPECT_EQ(tile_at(&w.level, 0, 0), 0);
    EXPECT_EQ(bonus_take(&w.level, 0, 0), 240);  // the record stays
    EXPECT_EQ(bonus_take(&w.level, 1, 0), -1);
    world_fixture_free(&w);
}

TEST(Tiles, AnimatedGroupsCycleThroughTheirThreeTiles) {
    World w;
    ASSERT_TRUE(world_fixture_level(&w, {"####"}));
    w.level.ceiling_class[253] = 0x80;
    // 253 already carries 0x80 from the demo's classes; marking 254 as well checks that 253 to 255
    // still turn as one group. The frame table is built from the classes, so it is rebuilt after
    // the change.
    w.level.ceiling_class[254] = 0x80;
    level_build_tile_frames(&w.level);
    EXPECT_EQ(tile_frame(&w.level, 253, 1), 254);
    EXPECT_EQ(tile_frame(&w.level, 255, 1), 253);
    EXPECT_EQ(tile_frame(&w.level, 253, 5), 255);  // phase taken mod 3
    EXPECT_EQ(tile_frame(&w.level, 2, 2), 2);
    world_fixture_free(&w);
}

TEST(Tiles, SpritesOverlapOnlyWithinTheirBoxes) {
    world_fixture_tables();
    const SpriteInfo *crate = sprite_info(38);
    ASSERT_NE(crate, nullptr);
    // The crate's box is 16 high, so the vertical case below sets the two 13 apart; the guard
    // keeps that distance above zero.
    ASSERT_GT(crate->box_height, 3);
    EXPECT_FALSE(sprite_overlap(0, 100, 38, 64, 100, 38));  // 64 apart: never
    EXPECT_TRUE(sprite_overlap(100, 100, 38, 100, 100, 38));
    EXPECT_TRUE(sprite_overlap(100, 100, 38 | 0x8000, 104, 100, 0x2000 | 38));  // flag bits do not count
    EXPECT_FALSE(sprite_overlap(100, 100, 38, 100, 100 + crate->box_height - 3, 38));
    EXPECT_FALSE(sprite_overlap(100, 100, 38, 100, 100, 9999));
}

TEST(TickEvents, TheSeventhSoundOfATickIsDropped) {
    TickEvents e;
    events_clear(&e);
    EXPECT_FALSE(events_any(e));
    for (int i = 0; i < 7; ++i) events_add_sound(&e, i);
    EXPECT_EQ(e.sound_count, 6);
    EXPECT_EQ(e.sounds[5], 5);
    EXPECT_TRUE(events_any(e));
}

}  // namespace
