// The kit's writers read back through the engine's own readers.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>
#include <cstring>
#include "data/assets.h"
#include "data/sqz.h"
#include "kit/art_writer.h"
#include "kit/image_builder.h"
#include "kit/level_writer.h"
#include "kit/world_writer.h"
#include "kit/sqz_writer.h"
#include "test_support.h"
#include "world/level.h"
#include "world/tables.h"

namespace {

// A GameImage with room for a test: built on the heap, its tables as the test places them.
std::unique_ptr<KitImage> new_image()
{
    return std::make_unique<KitImage>();
}

// Has to run before world_tables_load, level_list_build or level_load, which take their tables
// from this image and their level files from this directory.
void use_image(const KitImage &image, const std::string &dir)
{
    assets_set_image(image.bytes.data(), image.bytes.size());
    assets_set_game_dir(dir.c_str());
}

}  // namespace

// The first four bytes fill 0x100 to 0x103. A region from 0x103 therefore clashes on its first
// byte, the address the message reports, while 0x104 is free. Four bytes from 0xFFFE would run
// past the end of the 64K image.
TEST(KitImage, RegionsMayNotOverlap)
{
    auto image = new_image();
    const uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_TRUE(kit_image_put(image.get(), 0x100, four, "first"));
    EXPECT_FALSE(kit_image_put(image.get(), 0x103, four, "second"));
    EXPECT_NE(image->error.find("second would overlap first at 0x0103"), std::string::npos) << image->error;
    EXPECT_FALSE(kit_image_put(image.get(), 0xFFFE, four, "tail"));
    EXPECT_TRUE(kit_image_put(image.get(), 0x104, four, "third"));  // right after is fine
}

TEST(KitImage, SharedTablesMustAgree)
{
    struct Case { uint8_t fall; bool ok; };
    // Sprite flags and fall limits may occupy the same address if their bytes match: 7 over 7 is
    // accepted, 8 over 7 is refused.
    for (const Case c : {Case{7, true}, Case{8, false}}) {
        auto image = new_image();
        const uint8_t flags[1] = {7};
        const uint8_t fall[1] = {c.fall};
        ASSERT_TRUE(kit_image_put(image.get(), 0x6F60, flags, "sprite flags"));
        EXPECT_EQ(kit_image_put(image.get(), 0x6F60, fall, "fall limits"), c.ok) << int(c.fall);
        // Tables that are not partners never share, even with equal bytes.
        EXPECT_FALSE(kit_image_put(image.get(), 0x6F60, flags, "carry table"));
    }
}

TEST(KitImage, AllocationSkipsTakenBytesAndHonoursTheLowByte)
{
    auto image = new_image();
    ASSERT_TRUE(kit_image_reserve(image.get(), 0x1000, 0x10, "taken"));
    // Starting at 0x0FF8, 0x20 bytes would run into the reserved 0x1000 to 0x100F, so the block
    // moves up to 0x1010 and ends at 0x102F. The next request wants a low byte of 0x37, and 0x1037
    // is the first such address with room. The last needs 0x100 bytes from a range of 0x80, which
    // gives -1.
    EXPECT_EQ(kit_image_alloc(image.get(), 0x20, "a", 0x0FF8, 0x2000), 0x1010);
    EXPECT_EQ(kit_image_alloc(image.get(), 11, "b", 0x1000, 0x2000, 0x37), 0x1037);
    EXPECT_EQ(kit_image_alloc(image.get(), 0x100, "c", 0x1000, 0x1080), -1);
}

TEST(KitArt, PlanarPicturesRoundTripThroughTheEngine)
{
    // The widths are multiples of 8, so a row fills whole bytes in each plane. The smallest case,
    // 8 by 1, packs into 4 bytes.
    for (auto [w, h] : {std::pair{8, 1}, std::pair{16, 16}, std::pair{24, 20}, std::pair{320, 200}}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7 + i / 5) % 16);
        std::vector<uint8_t> planar = kit_pixels_to_planar(pixels, w, h);
        // Sixteen colours take four bits, hence two pixels to the byte.
        ASSERT_EQ(planar.size(), pixels.size() / 2);
        std::vector<uint8_t> back(pixels.size());
        sqz_planar_to_pixels(planar.data(), w, h, back.data());
        EXPECT_EQ(back, pixels) << w << "x" << h;
    }
}

TEST(KitArt, PicturesHaveTheirFormatsSizes)
{
    std::vector<uint8_t> pixels(64000, 5);
    std::vector<KitColor> palette(256, KitColor{63, 32, 1});
    std::vector<uint8_t> vga = kit_picture_vga(palette, pixels);
    // 256 colours of three bytes make 768, and 64000 pixels bring that to 64768. The remaining
    // 1536 bytes are filler. Byte 3 is the red of colour 1, still in its 0 to 63 range.
    ASSERT_EQ(vga.size(), 66304u);
    EXPECT_EQ(vga[768], 5);
    EXPECT_EQ(vga[768 + 63999], 5);
    EXPECT_EQ(vga[64768], 0);  // past the pixels: nobody reads it
    EXPECT_EQ(vga[3], 63);
    EXPECT_EQ(kit_picture_planar(pixels).size(), 32000u);
}

TEST(KitWorld, SpriteTablesAndAnimationsReadBack)
{
    auto image = new_image();
    std::vector<KitSprite> sprites(120);
    // The fields repeat at different periods, so a table read at the wrong index or swapped with
    // another is likely to show up in the checks below.
    for (size_t k = 0; k < sprites.size(); ++k) {
        KitSprite &s = sprites[k];
        s.width = 8;
        s.height = static_cast<int>(2 + k % 5) * 2;
        s.pixels.assign(static_cast<size_t>(s.width * s.height), static_cast<uint8_t>(k % 16));
        s.hot_x = static_cast<int8_t>(-static_cast<int>(k % 3));
        s.hot_y = static_cast<int8_t>(s.height);
        s.box_width = static_cast<uint8_t>(k);
        s.box_height = 9;
        s.flags = static_cast<uint8_t>(k % 32);
        s.fall_limit = static_cast<uint8_t>(4 + k % 8);
    }
    ASSERT_TRUE(kit_put_sprite_tables(image.get(), sprites));
    std::array<std::vector<int16_t>, 30> hero;
    // Only animations 0 and 2 get frames. The empty list at 1 is what makes anim_start(1) return
    // -1 later.
    hero[0] = kit_loop({5, 6, 7});
    hero[2] = kit_loop({9});
    ASSERT_TRUE(kit_put_hero_animations(image.get(), hero));
    KitScript script;
    uint16_t walk = kit_script_sequence(&script, {3, 4});
    kit_script_sequence(&script, {8, 9, 10}, 1);
    ASSERT_TRUE(kit_put_script(image.get(), script));
    TempDir dir;
    use_image(*image, dir.path);
    ASSERT_TRUE(world_tables_load());

    EXPECT_EQ(sprite_count(), 120);
    // Sprite 44 was built with height (2 + 4) * 2 = 12, hot_x -(44 % 3) = -2, flags 12 and fall
    // limit 4 + 4 = 8.
    const SpriteInfo *s = sprite_info(44);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->height, 2 * (2 + 44 % 5));
    EXPECT_EQ(s->x_offset, -2);
    EXPECT_EQ(s->box_width, 44);
    EXPECT_EQ(s->flags, 44 % 32);
    EXPECT_EQ(s->fall_limit, 4 + 44 % 8);
    // The fall limits of sprites 0-29 are the flags of 71-100.
    EXPECT_EQ(sprite_info(3)->fall_limit, 74 % 32);
    EXPECT_EQ(sprite_info(101)->flags, 0);

    int cursor = anim_start(0);
    std::vector<int> shown;
    // Five steps through three frames carry the cursor past the loop word and back to the first
    // frame.
    for (int i = 0; i < 5; ++i)
        shown.push_back(anim_step(&cursor));
    EXPECT_EQ(shown, (std::vector<int>{5, 6, 7, 5, 6}));
    EXPECT_EQ(anim_start(1), -1);
    EXPECT_EQ(anim_peek(anim_start(2)), 9);

    // Script words are two bytes long. The first sequence puts 3 at walk + 0, 4 at walk + 2 and
    // its jump at walk + 4; the second puts 8, 9 and 10 at walk + 6 to walk + 10 and its jump at
    // walk + 12. A jump counts bytes from its own address, so -4 leads from walk + 12 to walk + 8,
    // the frame 9.
    EXPECT_EQ(script_find(4), walk + 2);
    EXPECT_EQ(script_word(walk + 4), -4);   // back to the first frame
    EXPECT_EQ(script_word(walk + 12), -4);  // the second sequence loops from its second frame
    world_tables_free();
}

TEST(KitLevel, LevelFilesLoadThroughTheLevelReader)
{
    auto image = new_image();
    KitLevel level;
    const KitLegendEntry legend[] = {{'.', 0}, {'#', 1}, {'H', 9}};
    // The text is five columns wide but the map row is 256, so the H at column 2 of the second row
    // is checked at map[256 + 2].
    const std::string_view rows[] = {"#....", "..H..", "#####"};
    ASSERT_TRUE(kit_level_map_from_text(&level, rows, legend));
    level.floor[1] = 1;
    level.wall[1] = 1;
    level.ceiling[9] = 2 | 0x80;
    level.tiles[1].fill(7);
    level.start_x = 40;
    level.start_y = 32;
    level.finish_x = 64;
    level.finish_y = 16;
    // The bonus values are followed by a zero, the column and the row. This one lands at column 3
    // of row 1.
    ASSERT_TRUE(kit_level_add_bonus(&level, 253, 0, 3, 1));
    ASSERT_TRUE(kit_level_add_bonus(&level, 240, 0, 3, 9));  // below the map: stays out of it
    ASSERT_TRUE(kit_level_add_object(&level, 38, 24, 32));
    ASSERT_TRUE(kit_level_add_gate(&level, {1, 2, 0, 0, 4, 2, true}));
    ASSERT_TRUE(kit_level_add_gate(&level, {1, 2, 0, 0, 4, 7, false}));  // exit below: dropped
    KitEnemy e;
    e.x = 50;
    e.y = 32;
    e.appearance = 25;
    e.knock = 50;
    // A word takes two bytes, low first: 300 is 0x012C, so byte 17 gets 0x2C and byte 18 gets
    // 0x01. The reader's record is put together the same way below.
    e.set_word(17, 300);
    ASSERT_TRUE(kit_level_add_enemy(&level, e));
    ASSERT_TRUE(kit_level_add_elevator(&level, {62 | 0x2000, 2, 30, 16, 8, 1}));
    std::vector<uint8_t> file = kit_level_file(level);
    // The map is the only part that grows with the level, by 256 bytes a row: three rows give
    // 36596.
    ASSERT_EQ(file.size(), 35828u + 3 * 256);

    std::array<KitLevelSlot, 20> slots{};
    // The second value is the place in play order, so slot 7 comes before slot 2. Its row count of
    // 3 must agree with the file.
    slots[7] = {true, 0, "SEVEN", 4, 3, 5, {1, 2, 3}};
    slots[2] = {true, 1, "TWO", 5, 3, 0, {0, 0, 0}};
    std::array<KitColor, 16> palette{};
    palette[1] = {32, 0, 63};
    ASSERT_TRUE(kit_put_level_list(image.get(), slots, palette));
    TempDir dir;
    // Just one file is written although two levels are listed, so entry 0 is the one that can be
    // loaded here.
    ASSERT_TRUE(kit_write_file(dir.file("LEVEL7.SQZ").c_str(), sqz_encode(file, SQZ_LZW)));
    use_image(*image, dir.path);
    ASSERT_TRUE(world_tables_load());
    ASSERT_TRUE(level_list_build());
    ASSERT_EQ(level_count(), 2);
    EXPECT_STREQ(level_entry(0)->name, "level7");  // play order, not letter order
    EXPECT_STREQ(level_entry(1)->title, "TWO");
    EXPECT_EQ(level_entry(0)->song, 4);

    Level loaded{};
    ASSERT_TRUE(level_load(&loaded, 0));
    EXPECT_EQ(loaded.rows, 3);
    EXPECT_EQ(loaded.map[0], 1);
    EXPECT_EQ(loaded.map[256 + 2], 9);
    EXPECT_EQ(loaded.map[256 + 3], 253);  // the bonus is written into the map
    // The bonus at row 9 is outside the map but still keeps its record, hence two.
    EXPECT_EQ(loaded.bonus_count, 2);
    EXPECT_EQ(loaded.tile_pixels[16 + 3], 7);  // tile 1 sits at column 16 of the tile picture
    EXPECT_EQ(loaded.floor_class[1], 1);
    EXPECT_EQ(loaded.ceiling_class[9], 0x82);
    EXPECT_EQ(loaded.start_x, 40);
    EXPECT_EQ(loaded.finish_y, 16);
    EXPECT_EQ(loaded.object_count, 1);
    EXPECT_EQ(loaded.objects[0].sprite, 38);
    EXPECT_EQ(loaded.gate_count, 1);
    EXPECT_TRUE(loaded.gates[0].camera_locked);
    EXPECT_EQ(loaded.enemy_spawns[0][4], 25);
    EXPECT_EQ(loaded.enemy_spawns[0][12], 50);
    EXPECT_EQ(loaded.enemy_spawns[0][17] | loaded.enemy_spawns[0][18] << 8, 300);
    // The record after the one enemy is unused, which is marked by 0xFF at byte 4, where a used
    // record holds its appearance.
    EXPECT_EQ(loaded.enemy_spawns[1][4], 0xFF);
    EXPECT_EQ(loaded.elevator_spawns[0][7], 2);
    EXPECT_EQ(loaded.boss_hit_points, 5);
    // Colour channels are widened from 6 to 8 bits on loading: 1 becomes 4 and 32 becomes 130.
    // Entry 1 comes from the palette shared by the list.
    EXPECT_EQ(loaded.palette[14].r, 4);  // entry 14 is the level's own
    EXPECT_EQ(loaded.palette[1].r, 130);
    level_free(&loaded);

    // Listed with another row count, the same file is refused.
    std::array<KitLevelSlot, 20> wrong = slots;
    // Four rows would take 35828 + 1024 = 36852 bytes, 256 more than the file has.
    wrong[7].rows = 4;
    auto other = new_image();
    ASSERT_TRUE(kit_put_level_list(other.get(), wrong, palette));
    use_image(*other, dir.path);
    ASSERT_TRUE(level_list_build());
    EXPECT_FALSE(level_load(&loaded, 0));
    world_tables_free();
}

TEST(KitLevel, MapTextMustUseTheLegend)
{
    KitLevel level;
    const KitLegendEntry legend[] = {{'.', 0}};
    const std::string_view bad[] = {"..x"};
    EXPECT_FALSE(kit_level_map_from_text(&level, bad, legend));
    // One column more than the 256 of a map row. The characters themselves are in the legend, so
    // the width alone is at fault.
    std::string wide(257, '.');
    const std::string_view too_wide[] = {wide};
    EXPECT_FALSE(kit_level_map_from_text(&level, too_wide, legend));
}

TEST(KitWorld, FinalSequenceHasEighteenPointsAndTheEndMark)
{
    auto image = new_image();
    const int16_t a[] = {343, 344, -4}, b[] = {337, -2}, m[] = {347, 348, 349, -6};
    // Five points are given, but the stored path has a fixed length: the end mark still goes to
    // offset 36, after 18 pairs. Offset 8 is the fifth pair, which must stay as given although it
    // equals the mark.
    std::vector<std::pair<uint8_t, uint8_t>> path(5, {10, 20});
    path[4] = {0xDC, 0xFF};  // an ordinary point before the 19th entry
    ASSERT_TRUE(kit_put_final_sequence(image.get(), a, b, m, path));
    EXPECT_EQ(image->bytes[0x663F + 8], 0xDC);
    EXPECT_EQ(image->bytes[0x663F + 36], 0xDC);
    EXPECT_EQ(image->bytes[0x663F + 37], 0xFF);
    EXPECT_EQ(kit_word(image->bytes, 0x6609), 343);
    // The first list starts at 0x6609 and the next one at 0x661D, which leaves 20 bytes or ten
    // words. These eleven don't fit.
    const int16_t too_long[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -20};
    EXPECT_FALSE(kit_put_final_sequence(new_image().get(), too_long, b, m, path));
}
