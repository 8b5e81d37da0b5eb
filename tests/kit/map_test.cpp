// `lumbrel-kit map`: a level drawn as one picture with its markers, read back from the PNG file.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <utility>
#include "data/assets.h"
#include "kit/demo.h"
#include "kit/map_writer.h"
#include "kit/sqz_writer.h"
#include "test_support.h"
#include "world/elevators.h"
#include "world/enemies.h"
#include "world/level.h"
#include "world/tiles.h"

// Runs the kit's map command as a separate program, reads back the picture and compares single
// pixels with places and colours worked out here from the level data. marker_spots works out where
// the markers belong, tile_color gives the bare tile colour under a pixel, and sprite_shows uses
// that to tell whether a sprite left a trace. One test covers the levels of the built game, one a
// small level written over the demo's first, and one the exit codes and messages. assets_load and
// level_list_build must run before level_entry, level_count or level_load, which work on what they
// loaded.
static std::ostream &operator<<(std::ostream &out, const KitMapColor &c)
{
    // The casts make the channels print as numbers in a failed check; an 8-bit type would go to
    // the stream as a character.
    return out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ')';
}

namespace {

std::string built_game()
{
    return std::string(lumbrel_build_dir()) + "/game";
}

// Where the markers of a level must show, in the order they are drawn: a later marker on the
// same pixel replaces an earlier one.
struct Spot {
    const char *what;
    KitMapColor color;
};
using Spots = std::map<std::pair<int, int>, Spot>;

// Works out the expected pixels from the level alone, without looking at the picture. The order of
// the blocks matters: the map keeps one Spot per pixel, so where two markers meet, the last one
// marked here must also be the last one drawn.
Spots marker_spots(const Level &level, int width, int height)
{
    Spots spots;
    // Points outside the picture are dropped, because a level may hold positions past its edges
    // and the caller reads the picture at each key.
    auto mark = [&](int x, int y, const char *what, KitMapColor color) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            spots[{x, y}] = {what, color};
    };
    for (int row = 0; row < level.rows; ++row)
        for (int column = 0; column < LEVEL_WIDTH; ++column)
            if (tile_wall(&level, column, row) == WALL_CHECKPOINT || tile_floor(&level, column, row) == FLOOR_CHECKPOINT ||
                tile_ceiling(&level, column, row) == CEILING_CHECKPOINT) {
                // Two opposite corners of the 16 by 16 tile stand for its whole outline: offset 0
                // and offset 15.
                mark(column * 16, row * 16, "checkpoint corner", KIT_MAP_CHECKPOINT);
                mark(column * 16 + 15, row * 16 + 15, "checkpoint corner", KIT_MAP_CHECKPOINT);
            }
    ElevatorSet set{};
    // The start positions come from the engine's own elevators_init, so slots it leaves with
    // sprite 0xFFFF are empty and skipped below.
    elevators_init(&set, &level);
    for (const Elevator &e : set.elevators) {
        if (e.sprite == 0xFFFF)
            continue;
        mark(e.start_x, e.start_y, "elevator start", KIT_MAP_ELEVATOR);
        // The distance to the turning point is speed times travel length: speed 2 and length 20
        // give 40 pixels, so an elevator going up from y 90 turns at y 50 and has its halfway
        // point at y 70.
        const int length = e.speed * e.travel_length;
        // Indexed by start_direction: 0 is up, 1 right, 2 down, 3 left, with y growing downward.
        // The check for less than 4 keeps other values from reading past these arrays; such an
        // elevator gets only its start marked.
        const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
        if (e.start_direction < 4) {
            mark(e.start_x + dx[e.start_direction] * length, e.start_y + dy[e.start_direction] * length,
                 "elevator turning point", KIT_MAP_ELEVATOR);
            mark(e.start_x + dx[e.start_direction] * length / 2, e.start_y + dy[e.start_direction] * length / 2,
                 "elevator path", KIT_MAP_ELEVATOR);
        }
    }
    for (int i = 0; i < level.gate_count; ++i) {
        const LevelGate &g = level.gates[i];
        mark(g.entrance_column * 16, g.entrance_row * 16, "gate entrance", KIT_MAP_GATE);
        // The arrow runs between tile middles, hence the 8 added to both coordinates at the
        // entrance and at the exit.
        mark(g.entrance_column * 16 + 8, g.entrance_row * 16 + 8, "gate arrow tail", KIT_MAP_GATE);
        mark(g.exit_column * 16 + 8, g.exit_row * 16 + 8, "gate arrow head", KIT_MAP_GATE);
    }
    mark(level.finish_x, level.finish_y, "finish corner", KIT_MAP_FINISH);
    // The finish area is 32 pixels square, so its far corner is 31 away from finish_x and
    // finish_y.
    mark(level.finish_x + 31, level.finish_y + 31, "finish corner", KIT_MAP_FINISH);
    // One pixel above start_y: when start_y is the top row of the ground, the marker sits on the
    // last row of open space over it.
    mark(level.start_x, level.start_y - 1, "start", KIT_MAP_START);
    return spots;
}

// Requires (x, y) to lie inside the level; callers check this or loop over the picture's own size.
KitMapColor tile_color(const Level &level, int x, int y)
{
    const int tile = tile_at(&level, x / 16, y / 16);
    // The tile sheet is 256 pixels wide with 16 tiles to a row. Tile 248 is in tile row 15 and
    // column 8, so its pixels begin at x 128, y 240. The divisions must stay ahead of the
    // multiplications, since tile / 16 * 16 drops the remainder on purpose.
    const uint8_t index = level.tile_pixels[(tile / 16 * 16 + y % 16) * 256 + tile % 16 * 16 + x % 16];
    return {level.palette[index].r, level.palette[index].g, level.palette[index].b};
}

// Whether a sprite with its hot spot at (x, y) changed any pixel of the bare tiles.
bool sprite_shows(const KitMapPicture &picture, const Level &level, int number, int x, int y, bool mirrored)
{
    // A number with no sprite behind it counts as not shown, which makes the caller's check fail
    // instead of reading a null pointer.
    const SpriteInfo *info = sprite_info(number);
    if (!info)
        return false;
    // The hot spot is not the top left corner. sprite_draw_x also needs the mirrored flag, since
    // mirroring can move the left edge.
    const int left = sprite_draw_x(number, x, mirrored), top = sprite_draw_y(number, y);
    // One differing pixel is enough. Parts outside the picture are passed over, so a sprite cut by
    // the edge still counts if some of it is visible.
    for (int py = top; py < top + info->height; ++py)
        for (int px = left; px < left + info->width; ++px)
            if (px >= 0 && py >= 0 && px < picture.width && py < picture.height &&
                !(picture.at(px, py) == tile_color(level, px, py)))
                return true;
    return false;
}

// Writes the demo game into dir and gives the path of the file of the level played first and its
// row count.
std::string demo_with_first_level(const std::string &dir, int *rows)
{
    // The three calls build on each other: write the files, load them, then list the levels. An
    // empty string reports failure, and callers must check for it before using rows.
    if (!demo_write(dir.c_str()) || !assets_load(dir.c_str()) || !level_list_build())
        return "";
    // This entry is the level that the command line calls number 1.
    const LevelEntry *first = level_entry(0);
    *rows = assets_byte(static_cast<uint16_t>(0x50A0 + first->letter_index));
    std::string name = first->name;
    // The file name is built in capitals. The cast to unsigned char is needed because toupper is
    // undefined for negative values other than EOF.
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return dir + "/" + name + ".SQZ";
}

}  // namespace

TEST(KitMap, DrawsEveryDemoLevelWithItsMarkers)
{
    if (!kit_png_available()) GTEST_SKIP() << "this build of the kit writes no PNG pictures";
    // The test loads the same game in its own process, so that it can compare the program's
    // picture with the level data.
    ASSERT_TRUE(assets_load(built_game().c_str()));
    ASSERT_TRUE(world_tables_load());
    ASSERT_TRUE(level_list_build());
    TempDir dir;
    for (int index = 0; index < level_count(); ++index) {
        SCOPED_TRACE(level_entry(index)->title);
        const std::string png = dir.file("map" + std::to_string(index + 1) + ".png");
        // The command line counts levels from 1 and the level list from 0.
        ProgramResult r = run_program(lumbrel_kit_binary(), {"map", built_game(), std::to_string(index + 1), png});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        KitMapPicture picture;
        std::string error;
        ASSERT_TRUE(kit_png_read(png.c_str(), &picture, &error)) << error;
        // Freed at the end of each round, after the last use of its tiles, palette and spawns.
        Level level{};
        ASSERT_TRUE(level_load(&level, index));
        EXPECT_EQ(picture.width, 256 * 16);
        ASSERT_EQ(picture.height, level.rows * 16);

        for (const auto &[at, spot] : marker_spots(level, picture.width, picture.height))
            EXPECT_EQ(picture.at(at.first, at.second), spot.color) << spot.what << " at " << at.first << ", " << at.second;

        // Most of the picture is the tiles in the level's own colours.
        long long same = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                same += picture.at(x, y) == tile_color(level, x, y);
        // Markers and sprites may cover up to a tenth. For 16 rows the picture has 4096 * 256 =
        // 1,048,576 pixels, and more than 943,718 must match.
        EXPECT_GT(same, static_cast<long long>(picture.width) * picture.height * 9 / 10);

        // Every object and enemy shows where it starts.
        for (int i = 0; i < level.object_count; ++i) {
            const LevelObjectSpawn &o = level.objects[i];
            // The sprite word holds both the number and a mirrored flag, so the number has to be
            // masked out before the lookup.
            EXPECT_TRUE(sprite_shows(picture, level, o.sprite & SPRITE_NUMBER_MASK, o.x, o.y,
                                     (o.sprite & SPRITE_MIRRORED) != 0))
                << "object " << i;
        }
        for (int i = 0; i < LEVEL_ENEMY_SLOTS; ++i) {
            EnemyRecord e;
            // The spawn is raw bytes; copying it into an EnemyRecord lets the enemy_word accessors
            // read its fields.
            std::memcpy(e.bytes, level.enemy_spawns[i], sizeof e.bytes);
            if (enemy_word(e, ENEMY_APPEARANCE) == ENEMY_NONE)
                continue;
            // Enemy appearances count from SPRITE_ENEMY_BASE, which is added after masking so that
            // flag bits cannot disturb the sum.
            const int number = (enemy_word(e, ENEMY_APPEARANCE) & SPRITE_NUMBER_MASK) + SPRITE_ENEMY_BASE;
            // A negative speed stands for the mirrored picture here; enemies have no flag test
            // like the one for objects.
            EXPECT_TRUE(sprite_shows(picture, level, number, enemy_signed_word(e, ENEMY_X), enemy_signed_word(e, ENEMY_Y),
                                     enemy_signed_word(e, ENEMY_SPEED) < 0))
                << "enemy " << i;
        }
        level_free(&level);
    }
    world_tables_free();
}

// A small level of our own in place of the demo's first: elevators going each way (one of them
// far past the picture's edge), gates along a row both ways and one across, a checkpoint.
TEST(KitMap, ElevatorPathsAndGateArrowsGoWhereTheyLead)
{
    if (!kit_png_available()) GTEST_SKIP() << "this build of the kit writes no PNG pictures";
    TempDir dir;
    int rows = 0;
    const std::string file = demo_with_first_level(dir.path, &rows);
    ASSERT_FALSE(file.empty());
    // Eight rows make 128 pixels, which keeps the fixed heights used below, down to y 100, inside
    // the picture.
    ASSERT_GE(rows, 8);
    KitLevel level;
    level.tiles = demo_tiles();
    demo_tile_classes(&level);
    // Set after demo_tile_classes so that the general classes do not replace it. Tile 248 is
    // placed once, which gives the level a single checkpoint.
    level.wall[248] = WALL_CHECKPOINT;
    // The row count is taken over from the game's data, where it is stored apart from the level
    // file, so the new level has to match it.
    level.rows = rows;
    level.map.assign(static_cast<size_t>(rows) * 256, 0);
    for (int column = 0; column < 256; ++column)
        level.map[static_cast<size_t>(rows - 1) * 256 + column] = 1;  // solid ground
    const int checkpoint_column = 12, ground = (rows - 1) * 16;
    level.map[static_cast<size_t>(rows - 2) * 256 + checkpoint_column] = 248;
    level.start_x = 40;
    level.start_y = static_cast<uint16_t>(ground);
    level.finish_x = 200 * 16;
    // The area is 32 pixels high and ends right on the ground, so its bottom edge is at ground -
    // 1.
    level.finish_y = static_cast<uint16_t>(ground - 32);
    const uint16_t platform = 62 | 0x2000;
    // The values after the sprite are speed, travel length, start x, start y and direction.
    ASSERT_TRUE(kit_level_add_elevator(&level, {platform, 2, 20, 300, 90, 0}));   // up to y 50
    ASSERT_TRUE(kit_level_add_elevator(&level, {platform, 2, 20, 400, 60, 1}));   // right to x 440
    ASSERT_TRUE(kit_level_add_elevator(&level, {platform, 3, 10, 500, 20, 2}));   // down to y 50
    ASSERT_TRUE(kit_level_add_elevator(&level, {platform, 1, 40, 640, 70, 3}));   // left to x 600
    // 7 * 9000 is 63,000 pixels, more than a signed 16-bit coordinate can hold. The line must be
    // cut at x 0, where the cases look for it at y 40.
    ASSERT_TRUE(kit_level_add_elevator(&level, {platform, 7, 9000, 20, 40, 3}));  // far off the left edge
    ASSERT_TRUE(kit_level_add_gate(&level, {30, static_cast<uint8_t>(rows - 2), 0, 0, 60,
                                            static_cast<uint8_t>(rows - 2), false}));
    ASSERT_TRUE(kit_level_add_gate(&level, {60, static_cast<uint8_t>(rows - 2), 0, 0, 30,
                                            static_cast<uint8_t>(rows - 2), false}));  // and back
    ASSERT_TRUE(kit_level_add_gate(&level, {90, 1, 80, 0, 70, static_cast<uint8_t>(rows - 2), true}));
    // Replaces the demo's own file under the same name, so level 1 of the command is now this
    // level.
    ASSERT_TRUE(kit_write_file(file.c_str(), sqz_encode(kit_level_file(level), SQZ_LZW)));

    const std::string png = dir.file("fixture.png");
    ProgramResult r = run_program(lumbrel_kit_binary(), {"map", dir.path, "1", png});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    KitMapPicture picture;
    std::string error;
    ASSERT_TRUE(kit_png_read(png.c_str(), &picture, &error)) << error;
    ASSERT_EQ(picture.width, 4096);
    ASSERT_EQ(picture.height, rows * 16);
    const int gate_row_middle = (rows - 2) * 16 + 8;
    struct Case { int x, y; KitMapColor color; const char *what; };
    // Expected points are written out as numbers, not taken from marker_spots, so a mistake shared
    // by that function and the drawing would still show. Column 45 is midway between gates 30 and
    // 60, where the arc is 24 pixels above the row's middle.
    const Case cases[] = {
        {300, 90, KIT_MAP_ELEVATOR, "up: start"},
        {300, 70, KIT_MAP_ELEVATOR, "up: path"},
        {300, 50, KIT_MAP_ELEVATOR, "up: turning point"},
        {440, 60, KIT_MAP_ELEVATOR, "right: turning point"},
        {500, 50, KIT_MAP_ELEVATOR, "down: turning point"},
        {600, 70, KIT_MAP_ELEVATOR, "left: turning point"},
        {0, 40, KIT_MAP_ELEVATOR, "a path past the edge ends at the edge"},
        {30 * 16 + 8, gate_row_middle, KIT_MAP_GATE, "gate along a row: tail"},
        {45 * 16 + 8, gate_row_middle - 24, KIT_MAP_GATE, "gate along a row: the arc's top"},
        {60 * 16 + 8, gate_row_middle, KIT_MAP_GATE, "gate along a row: head"},
        {90 * 16, 16, KIT_MAP_GATE, "gate across: entrance outline"},
        {90 * 16 + 8, 24, KIT_MAP_GATE, "gate across: tail"},
        {70 * 16 + 8, gate_row_middle, KIT_MAP_GATE, "gate across: head"},
        {checkpoint_column * 16, (rows - 2) * 16, KIT_MAP_CHECKPOINT, "checkpoint outline"},
        {200 * 16 + 16, ground - 1, KIT_MAP_FINISH, "finish area, bottom edge"},
        {40, ground - 1, KIT_MAP_START, "start"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(picture.at(c.x, c.y), c.color) << c.what;
    // The way back bows the other way, down toward the picture's bottom.
    bool back_arc = false;
    // An arc mirrored downward would be lowest at (rows - 2) * 16 + 8 + 24 = rows * 16, just past
    // the last pixel row. The loop therefore accepts a gate pixel at any height in this column,
    // starting a little below the middle so that a straight arrow would not pass.
    for (int y = gate_row_middle + 2; y < picture.height; ++y)
        back_arc = back_arc || picture.at(45 * 16 + 8, y) == KIT_MAP_GATE;
    EXPECT_TRUE(back_arc);
    // Only the path is drawn: the far side of the up elevator's start, and the sky beyond the
    // right elevator's turning point, keep the level's colours.
    EXPECT_FALSE(picture.at(300, 100) == KIT_MAP_ELEVATOR);
    EXPECT_FALSE(picture.at(452, 60) == KIT_MAP_ELEVATOR);
}

TEST(KitMap, BadArgumentsGiveAMessageAndAnError)
{
    if (!kit_png_available()) {
        // A kit built without a PNG library says so and draws nothing.
        TempDir dir;
        // The command must still fail in an orderly way here, so this part is checked before the
        // test is skipped.
        ProgramResult r = run_program(lumbrel_kit_binary(), {"map", built_game(), "1", dir.file("out.png")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("map pictures are not available in this build"), std::string::npos) << r.err;
        GTEST_SKIP() << "this build of the kit writes no PNG pictures";
    }
    TempDir dir;
    const std::string game = built_game(), out = dir.file("out.png");
    // A game whose first level file is damaged.
    const std::string damaged = dir.file("damaged");
    int rows = 0;
    const std::string file = demo_with_first_level(damaged, &rows);
    ASSERT_FALSE(file.empty());
    // Only the level file is overwritten; the rest of that game stays whole, so the error must
    // come from reading the level.
    ASSERT_TRUE(write_text(file, "not a level"));
    // The count comes from the level list that demo_with_first_level built, so this line must
    // follow it. It is used against the built game, which therefore needs the same number of
    // levels.
    const std::string last_plus_one = std::to_string(level_count() + 1);

    struct Case { std::vector<std::string> args; int exit_code; const char *message; };
    // Exit code 1 is for arguments that are understood but cannot be used, 2 for a wrong command
    // form. The "1x" case makes sure that a number with trailing text is not read as 1.
    const Case cases[] = {
        {{"map", game, "0", out}, 1, "there is no level 0"},
        {{"map", game, last_plus_one, out}, 1, "there is no level"},
        {{"map", game, "two", out}, 1, "LEVEL must be a level number"},
        {{"map", game, "1x", out}, 1, "LEVEL must be a level number"},
        {{"map", dir.file("nowhere"), "1", out}, 1, "not found"},
        {{"map", damaged, "1", out}, 1, "can't read the level file"},
        {{"map", game, "1", dir.file("no/such/folder/out.png")}, 1, "can't write"},
        {{"map", game, "1"}, 2, "usage"},
    };
    for (const Case &c : cases) {
        ProgramResult r = run_program(lumbrel_kit_binary(), c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << ": " << r.err;
    }
}
