// The level list, the level loader and the world tables, from GameImage bytes and level files
// built here.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/assets.h"
#include "kit/sqz_writer.h"
#include "test_support.h"
#include "world/level.h"

namespace {

// A GameImage under construction.
struct ImageBuilder {
    // The image starts as zeros, so an entry that a test does not write reads as zero. table_image
    // relies on this for the zero word that ends its sprite list.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(GAME_IMAGE_SIZE, 0);
    void byte(uint32_t at, uint8_t v) { bytes[at] = v; }
    // Words go in low byte first. Neither helper checks the address, so `at + 1` must stay below
    // GAME_IMAGE_SIZE.
    void word(uint32_t at, uint16_t v) {
        bytes[at] = (uint8_t)v;
        bytes[at + 1] = (uint8_t)(v >> 8);
    }
    // Twenty level titles at 0x5104; levels whose play position is 255 do not exist.
    void levels(const std::array<uint8_t, 20> &positions, const std::array<uint8_t, 20> &rows) {
        // Titles are packed end to end with their zero bytes, so the address of one depends on the
        // lengths before it. Titles 0 to 9 take 8 bytes each and 10 to 19 take 9, 170 in total,
        // which ends at 0x51AE, short of the play positions at 0x523C. A reader has to step over a
        // missing level's title as well.
        uint32_t at = 0x5104;
        for (int i = 0; i < 20; i++) {
            std::string title = "Title " + std::to_string(i);
            std::memcpy(&bytes[at], title.c_str(), title.size() + 1);
            at += (uint32_t)title.size() + 1;
            // These tables hold one byte per level, indexed by the level's own number and not by
            // its place in the play order. Song and boss values are offset from the index (level 2
            // gets song 3 and 12 hit points), so reading the wrong table or index gives a
            // different number.
            byte(0x523C + i, positions[i]);
            byte(0x50A0 + i, rows[i]);
            byte(0x508C + i, (uint8_t)(i + 1));  // song
            byte(0x50B4 + i, (uint8_t)(10 + i));  // boss hit points
        }
    }
    void install() const { assets_set_image(bytes.data(), bytes.size()); }
};

// A decoded level file: map, 256 tiles of 128 bytes, then the tail block with empty slots.
struct LevelFileBuilder {
    int rows;
    std::vector<uint8_t> bytes;
    // The fixed part is 32768 bytes of tiles plus a tail of 3060 (0xBF4) bytes, and each map row
    // adds 256. `rows` is declared before `bytes`, so both are ready when the body calls tail(),
    // which needs them.
    explicit LevelFileBuilder(int rows_) : rows(rows_), bytes(35828 + (size_t)rows_ * 256, 0) {
        // 0xFF bytes mark a slot as empty; zeros do not, as gate slot 4 in LevelContents shows.
        // The words between the five slot arrays stay zero: 40 objects of 6 bytes end at 0x3F0,
        // where three level words stand before the enemies at 0x3F6.
        std::fill(tail(0x300), tail(0x300) + 40 * 6, 0xFF);
        std::fill(tail(0x3F6), tail(0x3F6) + 50 * 26, 0xFF);
        std::fill(tail(0x90A), tail(0x90A) + 100 * 4, 0xFF);
        std::fill(tail(0xA9C), tail(0xA9C) + 20 * 7, 0xFF);
        std::fill(tail(0xB28), tail(0xB28) + 10 * 20, 0xFF);
    }
    // Both pointers depend on the row count because the map in front varies in length: with 4 rows
    // the tiles start at byte 1024 and the tail at 33792.
    uint8_t *tiles() { return &bytes[(size_t)rows * 256]; }
    uint8_t *tail(size_t offset) { return &bytes[(size_t)rows * 256 + 32768 + offset]; }
    void tail_word(size_t offset, uint16_t v) {
        tail(offset)[0] = (uint8_t)v;
        tail(offset)[1] = (uint8_t)(v >> 8);
    }
    // A slot is three words. Slot 39 covers 0x3EA to 0x3EF and is the last that fits; a higher
    // number would overwrite the level words at 0x3F0, as nothing here checks the range.
    void object(int slot, uint16_t sprite, uint16_t x, uint16_t y) {
        tail_word(0x300 + slot * 6, sprite);
        tail_word(0x302 + slot * 6, x);
        tail_word(0x304 + slot * 6, y);
    }
    void bonus(int slot, uint8_t tile, uint8_t under, uint8_t column, uint8_t row) {
        uint8_t *p = tail(0x90A + slot * 4);
        p[0] = tile, p[1] = under, p[2] = column, p[3] = row;
    }
    void gate(int slot, std::array<uint8_t, 7> values) {
        std::memcpy(tail(0xA9C + slot * 7), values.data(), 7);
    }
};

bool write_level(const TempDir &dir, const char *name, const std::vector<uint8_t> &decoded) {
    // The bytes are packed first so that level_load has to decompress them. The vector may have
    // any length, which lets LevelSizeAndRowsAreChecked write files that are no level at all. A
    // false result means the file was not written, and callers assert on it.
    std::vector<uint8_t> stream = sqz_encode(decoded, SQZ_LZW);
    return kit_write_file(dir.file(name).c_str(), stream);
}

// SetUp passes nullptr as the callback's user data, so the callback cannot reach the fixture and
// messages gather in a global. It outlives each test and has to be emptied by hand.
std::vector<std::string> g_log;
void collect_log(void *, int, SDL_LogPriority, const char *message) { g_log.emplace_back(message); }

class World : public ::testing::Test {
protected:
    // The log is emptied before the hook goes in, so a test starts without its predecessor's
    // messages. gtest builds a new fixture for each test, which gives each one its own `dir` for
    // level files.
    void SetUp() override {
        g_log.clear();
        SDL_SetLogOutputFunction(collect_log, nullptr);
        assets_set_game_dir(dir.path.c_str());
    }
    // The log hook and the world tables belong to the whole process, so without this they would
    // carry over into tests outside this fixture.
    void TearDown() override {
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        world_tables_free();
    }
    TempDir dir;
};

// With these positions a level's list index equals its letter index, so level_load(&level, 2)
// opens level2.
constexpr std::array<uint8_t, 20> IN_ORDER = {0, 1, 2,  3,  4,  5,  6,  7,  8,  9,
                                              10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

}  // namespace

TEST_F(World, LevelListInPlayOrder) {
    ImageBuilder image;
    std::array<uint8_t, 20> positions;
    for (int i = 0; i < 20; i++) positions[i] = (uint8_t)(19 - i);  // played backwards
    // Taking out level 5 frees position 14 and the list closes the gap: level 6 (position 13)
    // stays at index 13, level 4 (position 15) comes to index 14 and level 0 (position 19) ends at
    // 18.
    positions[5] = 255;
    image.levels(positions, {});
    image.install();

    ASSERT_TRUE(level_list_build());
    ASSERT_EQ(level_count(), 19);
    for (int i = 0; i < level_count(); i++)
        EXPECT_STRNE(level_entry(i)->name, "level5");
    const LevelEntry *first = level_entry(0);
    // File names count through the digits and then the letters, so level 10 would be 'a', 12 is
    // 'c' and 19 is 'j'.
    EXPECT_STREQ(first->name, "levelj");
    EXPECT_STREQ(first->title, "Title 19");  // the title of missing level 5 was passed over
    EXPECT_EQ(first->letter_index, 19);
    // The song follows the letter index, not the list index: 19 + 1 = 20, where list index 0 would
    // have given 1.
    EXPECT_EQ(first->song, 20);
    EXPECT_STREQ(level_entry(18)->name, "level0");
    EXPECT_STREQ(level_entry(14)->name, "level4");
    EXPECT_STREQ(level_entry(13)->name, "level6");
    EXPECT_EQ(level_entry(19), nullptr);
    EXPECT_EQ(level_entry(-1), nullptr);

    // Levels that share a play position keep their letters' order.
    std::array<uint8_t, 20> shared;
    shared.fill(255);
    // Levels 2, 4 and 7 tie at position 1 and must come out in that order behind level 12 at
    // position 0. A sort that does not keep equal entries in order could break this.
    shared[7] = 1, shared[2] = 1, shared[12] = 0, shared[4] = 1;
    ImageBuilder tied;
    tied.levels(shared, {});
    tied.install();
    ASSERT_TRUE(level_list_build());
    ASSERT_EQ(level_count(), 4);
    EXPECT_STREQ(level_entry(0)->name, "levelc");
    EXPECT_STREQ(level_entry(1)->name, "level2");
    EXPECT_STREQ(level_entry(2)->name, "level4");
    EXPECT_STREQ(level_entry(3)->name, "level7");

    ImageBuilder none;
    std::array<uint8_t, 20> missing;
    missing.fill(255);
    none.levels(missing, {});
    none.install();
    // A build that finds no level reports failure and also drops the four entries of the build
    // before it, so no stale list remains.
    EXPECT_FALSE(level_list_build());
    EXPECT_EQ(level_count(), 0);
}

TEST_F(World, LevelSizeAndRowsAreChecked) {
    // A level loads when its decoded size is exactly 35828 + 256 * rows and the image's row byte
    // for it is at least 1. The second case has a valid size for one row but the image says two;
    // the third fits the formula with zero rows and is still refused.
    struct Case {
        size_t size;
        uint8_t rows_byte;
        bool loads;
    };
    const Case cases[] = {
        {35828 + 256, 1, true},
        {35828 + 256, 2, false},
        {35828, 0, false},
        {35828 + 2 * 256, 2, true},
        {35828 + 256 + 1, 1, false},
        {35828 - 256, 0, false},
        {100, 0, false},
    };
    for (const Case &c : cases) {
        ImageBuilder image;
        std::array<uint8_t, 20> rows = {};
        rows[0] = c.rows_byte;
        image.levels(IN_ORDER, rows);
        image.install();
        ASSERT_TRUE(level_list_build());
        // The name is in capitals here and in lower case in LevelContents, and both have to be
        // found. Each case replaces the file of the one before.
        ASSERT_TRUE(write_level(dir, "LEVEL0.SQZ", std::vector<uint8_t>(c.size, 0)));
        // Messages from building the list are dropped, so the comparisons below see what
        // level_load alone reports.
        g_log.clear();
        Level level;
        EXPECT_EQ(level_load(&level, 0), c.loads) << c.size;
        if (c.loads) {
            EXPECT_EQ(level.rows, c.rows_byte);
            EXPECT_TRUE(g_log.empty());
        } else {
            // A refused file leaves no half-filled level: the map is null and the row count 0, and
            // level_free is then called just as after a success.
            EXPECT_EQ(level.map, nullptr);
            EXPECT_EQ(level.rows, 0);
            std::string want = "level0.sqz: not a level of this VEQ.COM (" + std::to_string(c.size) + " bytes)";
            // Comparing the whole vector demands exactly one message. The byte count in it is the
            // decoded size, not that of the packed file on disk.
            EXPECT_EQ(g_log, std::vector<std::string>{want}) << c.size;
        }
        level_free(&level);
    }
}

TEST_F(World, MissingLevelOrIndexFails) {
    ImageBuilder image;
    image.levels(IN_ORDER, {});
    image.install();
    ASSERT_TRUE(level_list_build());
    Level level;
    // Index 3 is in the list but has no file in the directory; 20 and -1 are outside the list. The
    // three calls fail alike, and level_free takes the failed level as well as a null pointer.
    EXPECT_FALSE(level_load(&level, 3));
    EXPECT_EQ(level.map, nullptr);
    EXPECT_FALSE(level_load(&level, 20));
    EXPECT_FALSE(level_load(&level, -1));
    level_free(&level);
    level_free(nullptr);
}

TEST_F(World, LevelContents) {
    const int rows = 4;
    ImageBuilder image;
    std::array<uint8_t, 20> row_bytes = {};
    row_bytes[2] = rows;
    image.levels(IN_ORDER, row_bytes);
    // Palette components run from 0 to 63 and are widened to 8 bits by v * 4 + v / 16, so 63
    // reaches 255 and 16 becomes 65. The expected colours further down follow from this: entry 15
    // is (15, 30, 63) and turns into (60, 121, 255).
    for (int k = 0; k < 16; k++) {  // the game palette: entry k = (k, 2k, 63)
        image.byte(0x5057 + 3 * k, (uint8_t)k);
        image.byte(0x5057 + 3 * k + 1, (uint8_t)(2 * k));
        image.byte(0x5057 + 3 * k + 2, 63);
    }
    // Each level has three bytes here, which replace entry 14 of the game palette. Without them
    // the entry would be (14, 28, 63), or (56, 113, 255) when widened; with them it is (65, 130,
    // 195).
    image.byte(0x50C8 + 3 * 2, 16);  // level 2's own entry 14
    image.byte(0x50C8 + 3 * 2 + 1, 32);
    image.byte(0x50C8 + 3 * 2 + 2, 48);
    image.install();
    ASSERT_TRUE(level_list_build());

    LevelFileBuilder file(rows);
    // 251 does not divide 256, so each row starts 5 higher than the one above and a mixed-up row
    // shows. Cell 300 holds 49.
    for (int i = 0; i < rows * 256; i++) file.bytes[i] = (uint8_t)(i % 251);
    // Tile 17: pixel (0,0) gets colour 1 (plane 0), pixel (15,15) colour 8 (plane 3).
    file.tiles()[17 * 128 + 0] = 0x80;
    file.tiles()[17 * 128 + 3 * 32 + 31] = 0x01;
    // The wall, floor and ceiling tables get different contents, so swapped tables would show:
    // tile 200 has wall class 200 and floor class 55.
    for (int n = 0; n < 256; n++) {
        file.tail(0x000)[n] = (uint8_t)n;
        file.tail(0x100)[n] = (uint8_t)(255 - n);
        file.tail(0x200)[n] = 0;
    }
    // Bit 7 starts a group of three tiles, and the scan goes on after the group. That is why the
    // bit on tile 5 has no effect, while 253 starts the last group that still fits, 253 to 255.
    file.tail(0x200)[4] = 0x81;  // tiles 4, 5, 6 animate
    file.tail(0x200)[5] = 0x80;  // not looked at
    file.tail(0x200)[253] = 0x80;
    file.tail_word(0x3F0, 3);
    file.tail_word(0x3F2, 40);
    file.tail_word(0x3F4, 50);
    file.tail_word(0xA9A, 200);
    file.tail_word(0xBF0, 4000);
    file.tail_word(0xBF2, 60);
    file.object(3, 7, 100, 20);
    // This is the last slot and the last pixel of the map: 256 columns of 16 pixels end at 4095
    // and 4 rows at 63.
    file.object(39, 9, 4095, 63);
    // A bonus's tile is written into the map at its column and row, in slot order. Slots 0 and 7
    // share column 10 of row 2, so the cell ends as 32 and not 253.
    file.bonus(0, 253, 1, 10, 2);
    file.bonus(5, 30, 2, 255, 3);
    file.bonus(6, 31, 3, 11, 4);  // below the map: kept but not drawn
    file.bonus(7, 32, 4, 10, 2);  // same place as the first; written last
    file.gate(0, {1, 2, 3, 0, 5, 3, 1});
    // Exit row 3 is the last row of a four-row map and is kept; row 4 in the next slot is the
    // first one outside.
    file.gate(1, {1, 2, 3, 0, 5, 4, 0});  // exit row below the map: dropped
    file.gate(2, {1, 4, 3, 0, 5, 1, 0});  // entrance row below the map: dropped
    file.gate(3, {1, 0, 0, 0, 0, 0xFF, 0});  // partly empty counts as a gate; row 255 drops it
    // A gate of zeros is a real gate. It becomes gates[1], directly after slot 0, as the three
    // dropped gates leave no holes.
    file.gate(4, {0, 0, 0, 0, 0, 0, 0});
    // Distinct values from 1 to 26 let the checks on the first and last byte catch a record read
    // at the wrong offset or cut short.
    uint8_t *enemy = file.tail(0x3F6 + 26);
    for (int i = 0; i < 26; i++) enemy[i] = (uint8_t)(i + 1);
    uint8_t *empty_enemy = file.tail(0x3F6 + 2 * 26);
    // The loader hands an empty enemy slot on as 0xFF bytes, so this 7 must not be visible in
    // enemy_spawns[2].
    empty_enemy[0] = 7;  // a sprite word of 0xFFFF makes the slot empty whatever else it holds
    // Slot 9 is the last elevator record, and its last byte, 119, stands directly before the
    // finish words at 0xBF0.
    uint8_t *lift = file.tail(0xB28 + 20 * 9);
    for (int i = 0; i < 20; i++) lift[i] = (uint8_t)(100 + i);
    ASSERT_TRUE(write_level(dir, "level2.sqz", file.bytes));

    Level level;
    ASSERT_TRUE(level_load(&level, 2));
    EXPECT_EQ(level.list_index, 2);
    EXPECT_STREQ(level.title, "Title 2");
    EXPECT_EQ(level.rows, rows);
    EXPECT_EQ(level.map[0], 0);
    EXPECT_EQ(level.map[300], 300 % 251);
    EXPECT_EQ(level.map[2 * 256 + 10], 32);
    EXPECT_EQ(level.map[3 * 256 + 255], 30);

    // The 256 tiles lie in a sheet of 16 by 16 tiles with 256 pixels to a line. Tile 17 therefore
    // starts 16 lines down and 16 pixels in, and the next line of the same tile is 256 bytes
    // further on.
    const uint8_t *tile17 = level.tile_pixels + 16 * 256 + 16;  // row 1, column 1 of tiles
    EXPECT_EQ(tile17[0], 1);
    EXPECT_EQ(tile17[15 * 256 + 15], 8);
    EXPECT_EQ(tile17[1], 0);
    EXPECT_EQ(level.wall_class[200], 200);
    EXPECT_EQ(level.floor_class[200], 55);
    EXPECT_EQ(level.ceiling_class[4], 0x81);

    EXPECT_EQ(level.camera_row_limit, 3);
    EXPECT_EQ(level.start_x, 40);
    EXPECT_EQ(level.start_y, 50);
    EXPECT_EQ(level.camera_column_limit, 200);
    EXPECT_EQ(level.finish_x, 4000);
    EXPECT_EQ(level.finish_y, 60);
    EXPECT_EQ(level.boss_hit_points, 12);

    // Objects, bonuses and gates are packed without their empty slots, so objects[0] comes from
    // slot 3, which it remembers in `slot`. Enemy and elevator records keep their slot positions,
    // as the checks on slots 1 and 9 show.
    ASSERT_EQ(level.object_count, 2);
    EXPECT_EQ(level.objects[0].slot, 3);
    EXPECT_EQ(level.objects[0].sprite, 7);
    EXPECT_EQ(level.objects[1].slot, 39);
    EXPECT_EQ(level.objects[1].x, 4095);
    EXPECT_EQ(level.objects[1].y, 63);

    ASSERT_EQ(level.bonus_count, 4);
    EXPECT_EQ(level.bonuses[2].tile, 31);
    EXPECT_EQ(level.bonuses[2].row, 4);
    EXPECT_EQ(level.bonuses[1].column, 255);

    ASSERT_EQ(level.gate_count, 2);
    EXPECT_EQ(level.gates[0].exit_row, 3);
    EXPECT_TRUE(level.gates[0].camera_locked);
    EXPECT_EQ(level.gates[1].entrance_column, 0);
    EXPECT_FALSE(level.gates[1].camera_locked);

    EXPECT_EQ(level.enemy_spawns[0][0], 0xFF);
    EXPECT_EQ(level.enemy_spawns[1][0], 1);
    EXPECT_EQ(level.enemy_spawns[1][25], 26);
    EXPECT_EQ(level.enemy_spawns[2][0], 0xFF);
    EXPECT_EQ(level.elevator_spawns[9][19], 119);
    EXPECT_EQ(level.elevator_spawns[8][4], 0xFF);

    struct Colour { int k; uint8_t r, g, b; };
    const Colour colours[] = {{0, 0, 0, 255}, {1, 4, 8, 255}, {8, 32, 65, 255}, {14, 65, 130, 195}, {15, 60, 121, 255}};
    for (const Colour &c : colours) {
        EXPECT_EQ(level.palette[c.k].r, c.r) << c.k;
        EXPECT_EQ(level.palette[c.k].g, c.g) << c.k;
        EXPECT_EQ(level.palette[c.k].b, c.b) << c.k;
        EXPECT_EQ(level.palette[c.k].a, 255) << c.k;
    }

    // A tile in a group shows first + (own place + phase) % 3. Tile 6 is at place 2 of the group
    // starting at 4, so phase 1 gives 4 + 3 % 3 = 4. Tiles outside a group show themselves in each
    // phase.
    const int frames[][4] = {
        // tile, phase 0, phase 1, phase 2
        {4, 4, 5, 6}, {5, 5, 6, 4}, {6, 6, 4, 5}, {7, 7, 7, 7},
        {253, 253, 254, 255}, {254, 254, 255, 253}, {255, 255, 253, 254}, {0, 0, 0, 0},
    };
    for (const auto &f : frames)
        for (int phase = 0; phase < 3; phase++)
            EXPECT_EQ(level.tile_frames[phase][f[0]], f[phase + 1]) << f[0] << " phase " << phase;
    level_free(&level);
    EXPECT_EQ(level.map, nullptr);
    EXPECT_EQ(level.tile_pixels, nullptr);
}

TEST_F(World, TileGroupsNeverRunPastTheLastTile) {
    Level level = {};
    // Groups starting at 254 or 255 would need tiles 256 and 257, so these two keep their own
    // picture. The groups at 0 and 3 are direct neighbours, which checks that the scan resumes on
    // the tile right after a group.
    level.ceiling_class[254] = 0x80;
    level.ceiling_class[255] = 0x80;
    level.ceiling_class[0] = 0x80;
    level.ceiling_class[3] = 0x80;
    level_build_tile_frames(&level);
    for (int phase = 0; phase < 3; phase++) {
        EXPECT_EQ(level.tile_frames[phase][254], 254);
        EXPECT_EQ(level.tile_frames[phase][255], 255);
    }
    EXPECT_EQ(level.tile_frames[1][0], 1);
    EXPECT_EQ(level.tile_frames[2][3], 5);
}

namespace {

// A GameImage with world tables worth asking about.
ImageBuilder table_image() {
    ImageBuilder image;
    // Sprites: three described, then the ending zero word.
    for (int k = 0; k < 3; k++) {
        // Sizes, offsets and boxes are stored as byte pairs with x first, while flags and fall
        // limits are single bytes. Offsets are signed: sprite 1's -3 is stored as 0xFD and must be
        // read back as -3.
        image.byte(0x6665 + 2 * k, (uint8_t)(20 + k));  // width
        image.byte(0x6666 + 2 * k, (uint8_t)(30 + k));  // height
        image.byte(0x692F + 2 * k, (uint8_t)(k == 1 ? -3 : 5));
        image.byte(0x6930 + 2 * k, (uint8_t)(k == 1 ? -7 : 9));
        image.byte(0x6BF7 + 2 * k, (uint8_t)(12 + k));
        image.byte(0x6BF8 + 2 * k, (uint8_t)(14 + k));
        image.byte(0x6F19 + k, (uint8_t)(1 << k));
        image.byte(0x6F60 + k, (uint8_t)(6 + k));
    }
    // Hero animation: action 0 loops 1, 2; action 2 is 3 then jumps back to action 0's list;
    // action 1 has no list.
    image.word(0x6EBF + 0, 0x9000);
    image.word(0x6EBF + 4, 0x9006);
    image.word(0x9000, 1);
    image.word(0x9002, 2);
    image.word(0x9004, (uint16_t)-4);  // back two words
    image.word(0x9006, 3);
    image.word(0x9008, (uint16_t)-8);  // back four words, to index 0
    image.word(0x900A, (uint16_t)-100);  // below the stretch
    image.word(0x6EBF + 2 * 29, 0x900A);
    // Script words.
    image.word(0x87D5, 0x1234);
    image.word(0x87D5 + 2 * 10, 0x55AA);
    image.word(0x87D5 + 2 * 879, 0x0102);
    // Unlike the zeros around the table, this word would be noticed if a reader went one entry too
    // far.
    image.word(0x87D5 + 2 * 880, 0x7777);  // just past the table
    // Carry table, carried and falling forms.
    image.byte(0x6FDF, 0x2B);
    image.byte(0x6FDF + 254, 0x77);
    image.byte(0x6FDF + 255, 0x99);  // not part of the table
    for (int i = 0; i < 7; i++) image.word(0x6FC5 + 2 * i, (uint16_t)(200 + i));
    for (int i = 0; i < 6; i++) image.word(0x6FD3 + 2 * i, (uint16_t)(300 + i));
    // Bosses: 10..12, 250..254 (255 is never one), then the end.
    image.word(0x7255, 10);
    image.word(0x7257, 3);
    image.word(0x7259, 250);
    image.word(0x725B, 20);
    image.word(0x725D, 0xFFFD);
    image.word(0x7261, 40);
    image.word(0x7263, 1);
    // Harmful kinds: all but kind 4.
    for (int k = 0; k < 19; k++) image.word(0x8EDB + 2 * k, 1);
    image.word(0x8EDB + 8, 0x5A03);
    return image;
}

}  // namespace

TEST_F(World, SpriteDescriptions) {
    table_image().install();
    ASSERT_TRUE(world_tables_load());
    ASSERT_EQ(sprite_count(), 3);
    const SpriteInfo *s = sprite_info(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 21);
    EXPECT_EQ(s->height, 31);
    EXPECT_EQ(s->x_offset, -3);
    EXPECT_EQ(s->y_offset, -7);
    EXPECT_EQ(s->box_width, 13);
    EXPECT_EQ(s->box_height, 15);
    EXPECT_EQ(s->flags, SPRITE_FLAG_BOUNCY);
    EXPECT_EQ(s->fall_limit, 7);
    EXPECT_EQ(sprite_info(3), nullptr);
    EXPECT_EQ(sprite_info(-1), nullptr);

    // The drawing position is x minus the offset; mirrored, it is x minus width minus offset, 100
    // - 15 = 85 for sprite 0. Vertically one pixel is added: 100 - 9 + 1 = 92. An unknown sprite
    // returns the coordinate unchanged, without that pixel.
    EXPECT_EQ(sprite_draw_x(0, 100, false), 95);
    EXPECT_EQ(sprite_draw_x(0, 100, true), 100 - (20 - 5));
    EXPECT_EQ(sprite_draw_y(0, 100), 92);
    EXPECT_EQ(sprite_draw_x(1, 100, false), 103);
    EXPECT_EQ(sprite_draw_y(1, 100), 108);
    EXPECT_EQ(sprite_draw_x(3, 100, true), 100);
    EXPECT_EQ(sprite_draw_y(-5, 100), 100);
}

TEST_F(World, SpriteFlagsStopAfterSprite100) {
    ImageBuilder image;
    for (int k = 0; k < 120; k++) image.word(0x6665 + 2 * k, 0x0101);
    // The flag bytes of sprites 71 and up share addresses with the fall limits at 0x6F60. Flags
    // are read up to sprite 100; from 101 on a sprite gets flags 0 and fall limit 15, although the
    // image holds 0x1F and 0 at those places.
    for (int k = 0; k < 120; k++) image.byte(0x6F19 + k, 0x1F);  // runs into the fall table
    image.install();
    ASSERT_TRUE(world_tables_load());
    ASSERT_EQ(sprite_count(), 120);
    EXPECT_EQ(sprite_info(100)->flags, 0x1F);
    EXPECT_EQ(sprite_info(100)->fall_limit, 0);
    EXPECT_EQ(sprite_info(101)->flags, 0);
    EXPECT_EQ(sprite_info(101)->fall_limit, 15);
}

TEST_F(World, HeroAnimation) {
    table_image().install();
    ASSERT_TRUE(world_tables_load());
    EXPECT_EQ(anim_start(0), 0);
    EXPECT_EQ(anim_start(1), -1);
    EXPECT_EQ(anim_start(2), 3);
    EXPECT_EQ(anim_start(29), 5);
    EXPECT_EQ(anim_start(30), -1);
    EXPECT_EQ(anim_start(-1), -1);

    int cursor = anim_start(0);
    std::vector<int> shown;
    for (int i = 0; i < 5; i++) shown.push_back(anim_step(&cursor));
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 1, 2, 1}));

    cursor = anim_start(2);
    EXPECT_EQ(anim_step(&cursor), 3);
    // Peeking follows the jump without moving the cursor. The step after it takes the same jump,
    // returns the word at index 0 and leaves the cursor at 1.
    EXPECT_EQ(anim_peek(cursor), 1);  // the jump at index 4 leads to index 0
    EXPECT_EQ(anim_step(&cursor), 1);
    EXPECT_EQ(cursor, 1);

    cursor = -1;
    EXPECT_EQ(anim_step(&cursor), 0);
    EXPECT_EQ(cursor, -1);
    // The jump of -100 bytes is 50 words back from index 5, to index -45. Instead of leaving the
    // stretch, the step returns 0 and the cursor stays where it was.
    cursor = 5;  // a jump below the stretch
    EXPECT_EQ(anim_peek(cursor), 0);
    EXPECT_EQ(anim_step(&cursor), 0);
    EXPECT_EQ(cursor, 5);
    EXPECT_EQ(anim_peek(6), 0);
    EXPECT_EQ(anim_peek(100000), 0);
}

TEST_F(World, SmallTables) {
    table_image().install();
    ASSERT_TRUE(world_tables_load());

    EXPECT_EQ(script_word(0x87D5), 0x1234);
    EXPECT_EQ(script_word(0x87D5 + 2 * 879), 0x0102);
    EXPECT_EQ(script_word(0x87D5 + 2 * 880), 0);
    EXPECT_EQ(script_word(0x87D4), 0);
    // Odd addresses work too: the bytes there are 0x12 and 0x00. At the table's last byte the high
    // half counts as 0, so the result is 0x01 and not 0x7701 with the word behind mixed in.
    EXPECT_EQ(script_word(0x87D5 + 1), 0x12);
    EXPECT_EQ(script_word(0x87D5 + 2 * 879 + 1), 0x01);
    EXPECT_EQ(script_find(0x55AA), 0x87D5 + 20);
    // A value that is not found gives the table's start address, the same answer as a match on the
    // first word.
    EXPECT_EQ(script_find(0x7777), 0x87D5);

    EXPECT_EQ(carry_class(0), 0x2B);
    EXPECT_EQ(carry_class(254), 0x77);
    EXPECT_EQ(carry_class(255), 0);
    EXPECT_EQ(carry_class(256), 255);
    EXPECT_EQ(carry_class(-1), 255);
    // The low four bits of a class choose one of 7 carried forms and the high four bits one of 6
    // falling forms, both wrapping round. 0x2B gives 11 % 7 = 4, hence 204, and falling form 2,
    // hence 302.
    EXPECT_EQ(carry_sprite(0x2B), 200 + 11 % 7);
    EXPECT_EQ(fall_sprite(0x2B), 302);
    EXPECT_EQ(fall_sprite(0xF0), 300 + 15 % 6);
    EXPECT_EQ(carry_sprite(0xFF), 200 + 15 % 7);

    for (int n : {10, 11, 12, 250, 254}) EXPECT_TRUE(is_boss(n)) << n;
    for (int n : {9, 13, 40, 249, 255, 256, -1}) EXPECT_FALSE(is_boss(n)) << n;

    EXPECT_TRUE(kind_hurts(0));
    EXPECT_FALSE(kind_hurts(4));
    EXPECT_TRUE(kind_hurts(18));
    EXPECT_FALSE(kind_hurts(19));
    EXPECT_FALSE(kind_hurts(-1));

    GameRules rules = game_rules();
    EXPECT_EQ(rules.start_lives, 2);
    EXPECT_EQ(rules.start_energy, 16);
    EXPECT_EQ(rules.max_lives, 9);
    EXPECT_EQ(rules.max_energy, 16);
}

TEST_F(World, QueriesAreNeutralBeforeTheTablesExist) {
    // No load has run in this test, so this also shows that freeing absent tables is allowed.
    world_tables_free();
    EXPECT_EQ(sprite_count(), 0);
    EXPECT_EQ(sprite_info(0), nullptr);
    EXPECT_EQ(anim_start(0), -1);
    int cursor = 0;
    EXPECT_EQ(anim_step(&cursor), 0);
    EXPECT_EQ(script_word(0x87D5), 0);
    EXPECT_FALSE(is_boss(0));
    EXPECT_FALSE(kind_hurts(0));
}

TEST_F(World, AnyImageGivesBoundedTables) {
    // The fixed seed produces the same images on each run, so a failure can be repeated. Round 0
    // uses solid 0xFF instead, which also marks the levels as missing and leaves the list empty.
    std::mt19937 random(7);
    for (int round = 0; round < 4; round++) {
        ImageBuilder image;
        for (uint8_t &b : image.bytes) b = round == 0 ? 0xFF : (uint8_t)random();
        image.install();
        ASSERT_TRUE(world_tables_load());
        EXPECT_LE(sprite_count(), 32768);
        for (int a = 0; a < 30; a++) {
            int cursor = anim_start(a);
            // Random words may form jumps to other jumps, and anim_step has to return
            // nevertheless. Where an action has no list the cursor is -1, which the step accepts.
            for (int i = 0; i < 50; i++) anim_step(&cursor);
        }
        // The results do not matter here; the calls must cope with numbers on both sides of the
        // byte range.
        for (int n = -2; n < 300; n++) {
            carry_sprite(carry_class(n));
            fall_sprite(n);
            is_boss(n);
            sprite_draw_x(n, 0, true);
        }
        level_list_build();
        for (int i = 0; i < level_count(); i++) {
            // Random bytes may hold no zero for a long way, so a title has to be cut to at most 47
            // characters.
            EXPECT_LT(SDL_strlen(level_entry(i)->title), 48u);
        }
    }
}
