// The demo game written by the build, checked by the file formats and through the engine.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include "data/assets.h"
#include "kit/demo.h"
#include "kit/game_check.h"
#include "menu/password.h"
#include "test_support.h"
#include "video/gfx.h"
#include "world/camera.h"
#include "world/level.h"
#include "world/tables.h"

namespace {

// The demo levels' letters in play order.
constexpr int DEMO_LETTERS[] = {3, 1, 0, 5, 2, 4, 7, 6, 8, 12, 11, 13, 9, 14, 16};

std::string built_game()
{
    return std::string(lumbrel_build_dir()) + "/game";
}

}  // namespace

TEST(DemoGame, TheBuiltGameHasNoFault)
{
    GameCheck check;
    kit_check_game(built_game().c_str(), &check);
    for (const std::string &f : check.faults)
        ADD_FAILURE() << f;
    EXPECT_EQ(check.sprite_count, 356);
    // Every tile class, enemy kind, kind of elevator, gates and boss halls, each in two levels or
    // more, and no bonus that gives nothing.
    for (const std::string &f : kit_check_uses(check.uses, 2))
        ADD_FAILURE() << f;
    // Played in another order than their letters, with the boss's hall (g) last.
    const auto &letters = DEMO_LETTERS;
    ASSERT_EQ(check.levels.size(), std::size(letters));
    std::set<int> songs;
    for (size_t i = 0; i < std::size(letters); ++i) {
        EXPECT_EQ(check.levels[i].letter_index, letters[i]) << "level " << i + 1;
        songs.insert(check.levels[i].song);
    }
    EXPECT_GE(songs.size(), 4u);  // a tune of its own for every world
    for (int s = 0; s < 16; ++s) {
        EXPECT_GE(check.song_channels[s], 2) << "song " << s;
        EXPECT_TRUE(check.speaker_song[s]) << "song " << s;
    }
}

TEST(DemoGame, CheckFindsAWrongLevelFile)
{
    TempDir dir;
    ASSERT_TRUE(demo_write(dir.path.c_str()));
    std::vector<uint8_t> other = read_bytes(dir.file("LEVELG.SQZ"));
    ASSERT_TRUE(write_bytes(dir.file("LEVEL1.SQZ"), other));  // 12 rows where 18 are listed
    GameCheck check;
    kit_check_game(dir.path.c_str(), &check);
    ASSERT_EQ(check.faults.size(), 1u);
    EXPECT_NE(check.faults[0].find("level1.sqz has 38900 bytes, 18 rows are listed"), std::string::npos)
        << check.faults[0];
}

TEST(DemoGame, EngineReadsItsTablesAndLevels)
{
    ASSERT_TRUE(assets_load(built_game().c_str()));
    ASSERT_TRUE(world_tables_load());
    ASSERT_TRUE(level_list_build());
    EXPECT_EQ(sprite_count(), 356);
    // The roles the world gives to sprite numbers.
    EXPECT_EQ(sprite_info(38)->flags & SPRITE_FLAG_THROWN_OBJECT, 0);  // a crate flies as a missile
    EXPECT_NE(sprite_info(39)->flags & SPRITE_FLAG_THROWN_OBJECT, 0);  // a ball rolls away
    EXPECT_NE(sprite_info(39)->flags & SPRITE_FLAG_BOUNCY, 0);
    EXPECT_NE(sprite_info(55)->flags & (SPRITE_FLAG_SOLID | SPRITE_FLAG_BOUNCY), 0);
    EXPECT_GT(sprite_info(38)->fall_limit, 0);
    EXPECT_TRUE(is_boss(147));
    EXPECT_FALSE(is_boss(0));
    EXPECT_NE(carry_class(25) & 15, 15);
    EXPECT_NE(script_find(25), SCRIPT_FIRST_ADDRESS);
    EXPECT_TRUE(kind_hurts(0));
    EXPECT_FALSE(kind_hurts(15));
    for (int action = 0; action < HERO_ACTION_COUNT; ++action)
        EXPECT_GE(anim_start(action), 0) << "action " << action;
    ASSERT_EQ(level_count(), static_cast<int>(std::size(DEMO_LETTERS)));
    for (int i = 0; i < level_count(); ++i) {
        Level level{};
        ASSERT_TRUE(level_load(&level, i)) << level_entry(i)->name;
        EXPECT_GT(level.object_count + level.enemy_spawns[0][4], 0);
        EXPECT_LT(level.start_x, 4096);
        level_free(&level);
    }
    world_tables_free();
}

namespace {

bool empty_cell(const Level &l, int c, int r, bool floor_too = true)
{
    uint8_t t = (c < 0 || c > 255 || r < 0 || r >= l.rows) ? 0 : l.map[r * 256 + c];
    return (!floor_too || l.floor_class[t] == 0) && l.wall_class[t] == 0 && (l.ceiling_class[t] & 0x7F) == 0;
}

int floor_at(const Level &l, int c, int r)
{
    uint8_t t = (c < 0 || c > 255 || r < 0 || r >= l.rows) ? 0 : l.map[r * 256 + c];
    return l.floor_class[t];
}

int wall_at(const Level &l, int c, int r)
{
    uint8_t t = (c < 0 || c > 255 || r < 0 || r >= l.rows) ? 0 : l.map[r * 256 + c];
    return l.wall_class[t];
}

// The physics self-test's open floor: `half` columns either side with floor below and four
// empty rows above.
bool find_spot(const Level &l, int half, int *column, int *row)
{
    for (int r = l.rows - 2; r >= 4; --r) {
        for (int k = 3 + half; k <= 252 - half; ++k) {
            bool ok = true;
            for (int c = k - half; c <= k + half && ok; ++c) {
                ok = floor_at(l, c, r + 1) == 1;
                for (int j = 0; j < 4 && ok; ++j)
                    ok = empty_cell(l, c, r - j);
            }
            if (ok) {
                *column = k;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(DemoGame, FirstLevelHasWhatThePhysicsSelfTestNeeds)
{
    ASSERT_TRUE(assets_load(built_game().c_str()));
    ASSERT_TRUE(world_tables_load());
    ASSERT_TRUE(level_list_build());
    Level l{};
    ASSERT_TRUE(level_load(&l, 0));
    int k = 0, r = 0;
    ASSERT_TRUE(find_spot(l, 1, &k, &r));
    // Room for a full jump (50 pixels) above the spot.
    for (int j = 4; j <= 6; ++j)
        EXPECT_TRUE(empty_cell(l, k, r - j)) << "row " << r - j;
    // Scenarios that keep Vokle 64 pixels left of the spot find open floor there too.
    int left = k * 16 + 8 - 64;
    EXPECT_TRUE(empty_cell(l, (left - 12) / 16, r) && floor_at(l, (left - 12) / 16, r + 1) == 1);
    ASSERT_TRUE(find_spot(l, 4, &k, &r));
    // The wall spot: a wall at the end of six floor tiles with nothing above them.
    bool wall = false;
    for (int v = 3; v < l.rows && !wall; ++v) {
        for (int w = 8; w <= 255 && !wall; ++w) {
            if (wall_at(l, w, v - 1) != 1)
                continue;
            bool ok = true;
            for (int c = w - 6; c < w && ok; ++c)
                ok = floor_at(l, c, v) == 1 && empty_cell(l, c, v - 1) && empty_cell(l, c, v - 2);
            wall = ok;
        }
    }
    EXPECT_TRUE(wall);
    // The first enemy: a harmful kind with knock strength 50, standing on a wide open floor.
    const uint8_t *e = l.enemy_spawns[0];
    int x = e[0] | e[1] << 8, y = e[2] | e[3] << 8, kind = (e[6] | e[7] << 8) & 0x1FFF;
    EXPECT_TRUE(kind_hurts(kind));
    EXPECT_EQ(e[12] | e[13] << 8, 50);
    EXPECT_EQ(floor_at(l, x / 16, y / 16), 1);
    for (int c = (x - 124) / 16; c <= x / 16; ++c)
        EXPECT_TRUE(empty_cell(l, c, y / 16 - 1)) << "column " << c;
    // A crate, a ball, a spring, a gate, bonuses, a checkpoint and a finish.
    std::set<int> sprites;
    for (int i = 0; i < l.object_count; ++i)
        sprites.insert(l.objects[i].sprite & 0x1FFF);
    EXPECT_TRUE(sprites.count(38) && sprites.count(39) && sprites.count(55));
    EXPECT_GE(l.gate_count, 1);
    bool checkpoint = false, energy = false;
    for (int i = 0; i < l.bonus_count; ++i) {
        checkpoint = checkpoint || l.wall_class[l.bonuses[i].tile] == 5;
        energy = energy || l.bonuses[i].tile > 252;
    }
    EXPECT_TRUE(checkpoint && energy);
    EXPECT_EQ(floor_at(l, l.finish_x / 16, l.finish_y / 16 + 1), 1);
    level_free(&l);
    world_tables_free();
}

TEST(DemoGame, TilesCoverEveryClass)
{
    KitLevel level;
    demo_tile_classes(&level);
    struct Case { const std::array<uint8_t, 256> *table; int first, last; const char *name; };
    const Case cases[] = {
        {&level.wall, 0, 6, "wall"}, {&level.floor, 0, 13, "floor"}, {&level.ceiling, 0, 4, "ceiling"}};
    for (const Case &c : cases) {
        for (int value = c.first; value <= c.last; ++value) {
            bool found = false;
            for (uint8_t v : *c.table)
                found = found || (v & 0x7F) == value;
            EXPECT_TRUE(found) << c.name << " class " << value;
        }
    }
    int groups = 0;
    for (int t = 0; t < 254; ++t)
        groups += (level.ceiling[t] & 0x80) ? 1 : 0;
    EXPECT_GE(groups, 1);
    EXPECT_EQ(level.wall[253] | level.wall[254] | level.wall[255], 2);  // energy bonuses
}

TEST(DemoGame, SpritesPackIntoTheEnginesAtlas)
{
    ASSERT_TRUE(assets_load(built_game().c_str()));
    gfx_set_art_scale(1);
    SpriteAtlas atlas{};
    ASSERT_TRUE(gfx_atlas_build(&atlas));  // fails when the table and SPREXP.SQZ disagree
    EXPECT_EQ(atlas.count, 356);
    EXPECT_EQ(atlas.rects[248].width, 48);  // the boss
    EXPECT_EQ(atlas.rects[0].height, 24);   // Vokle
    gfx_atlas_free(&atlas);
}

namespace {

struct LevelsLoaded {
    bool ok = false;
    LevelsLoaded() { ok = assets_load(built_game().c_str()) && world_tables_load() && level_list_build(); }
    ~LevelsLoaded() { world_tables_free(); }
};

int tile_of(const Level &l, int c, int r)
{
    return (c < 0 || c > 255 || r < 0 || r >= l.rows) ? 0 : l.map[r * 256 + c];
}

bool has_bonus_of_wall_class(const Level &l, int wall)
{
    for (int i = 0; i < l.bonus_count; ++i)
        if (l.wall_class[l.bonuses[i].tile] == wall)
            return true;
    return false;
}

}  // namespace

TEST(DemoGame, EveryLevelIsFinishedByItsReplay)
{
    ASSERT_TRUE(assets_load(built_game().c_str()));
    ASSERT_TRUE(level_list_build());
    for (int n = 1; n <= level_count(); ++n) {
        const std::string replay =
            std::string(LUMBREL_SOURCE_DIR) + "/tools/demo/replays/" + std::to_string(n) + ".replay";
        const ProgramResult r = run_program(lumbrel_binary(), {"--replay", replay, "--check"}, "", headless_env());
        EXPECT_EQ(r.exit_code, 0) << replay << ": " << r.out << r.err;
        EXPECT_EQ(r.out.rfind("level complete after ", 0), 0u) << replay << ": " << r.out;
    }
}

TEST(DemoGame, TheLevelsUseEveryMechanism)
{
    LevelsLoaded loaded;
    ASSERT_TRUE(loaded.ok);
    std::set<int> walls, floors, ceilings, kinds, objects, directions;
    int gates = 0;
    for (int i = 0; i < level_count(); ++i) {
        Level l{};
        ASSERT_TRUE(level_load(&l, i)) << level_entry(i)->name;
        for (int r = 0; r < l.rows; ++r) {
            for (int c = 0; c < 256; ++c) {
                const int t = tile_of(l, c, r);
                walls.insert(l.wall_class[t]);
                floors.insert(l.floor_class[t]);
                ceilings.insert(l.ceiling_class[t] & 0x7F);
            }
        }
        for (int o = 0; o < l.object_count; ++o)
            objects.insert(l.objects[o].sprite & 0x1FFF);
        for (const auto &e : l.enemy_spawns) {
            const int appearance = e[4] | e[5] << 8;
            if (appearance == 0xFFFF)
                continue;
            kinds.insert((e[6] | e[7] << 8) & 0x1FFF);
            // Each creature's script starts at its own first frame.
            EXPECT_EQ(script_word(script_find(appearance)), appearance) << level_entry(i)->name;
            EXPECT_NE(sprite_info(appearance + 101), nullptr);
        }
        for (const auto &e : l.elevator_spawns) {
            if ((e[4] | e[5] << 8) == 0xFFFF)
                continue;
            EXPECT_NE(e[5] & 0x20, 0) << level_entry(i)->name << ": a lift that carries nobody";
            directions.insert(e[16]);
        }
        gates += l.gate_count;
        level_free(&l);
    }
    for (int wall = 1; wall <= 6; ++wall)
        EXPECT_TRUE(walls.count(wall)) << "wall class " << wall;
    for (int floor = 1; floor <= 13; ++floor)
        EXPECT_TRUE(floors.count(floor)) << "floor class " << floor;
    for (int ceiling = 1; ceiling <= 4; ++ceiling)
        EXPECT_TRUE(ceilings.count(ceiling)) << "ceiling class " << ceiling;
    for (int kind = 0; kind <= 18; ++kind)
        EXPECT_TRUE(kinds.count(kind)) << "enemy kind " << kind;
    // Crate, ball, the hovering shade, spring, glow stone and a shell to kick.
    for (int sprite : {38, 39, 49, 55, 56, 83})
        EXPECT_TRUE(objects.count(sprite)) << "object " << sprite;
    EXPECT_EQ(directions, (std::set<int>{0, 1, 2, 3}));  // lifts start up, right, down and left
    EXPECT_GE(gates, 4);
}

TEST(DemoGame, ACodeFoundInALevelOpensThatLevel)
{
    LevelsLoaded loaded;
    ASSERT_TRUE(loaded.ok);
    bool special = false;
    for (int i = 0; i < level_count(); ++i) {
        Level l{};
        ASSERT_TRUE(level_load(&l, i));
        special = special || has_bonus_of_wall_class(l, 6);
        const bool code = has_bonus_of_wall_class(l, 4);
        level_free(&l);
        if (!code)
            continue;
        const char *shown = level_code(i);
        ASSERT_NE(shown, nullptr) << "level " << i + 1 << " shows a code it has none of";
        // The password screen opens the first level whose code matches.
        for (int j = 0; j < i; ++j)
            EXPECT_STRCASENE(level_code(j), shown) << "level " << i + 1 << "'s code opens level " << j + 1;
    }
    EXPECT_TRUE(special);  // the special code bonus is hidden somewhere
}

TEST(DemoGame, TheStoneLevelAndTheLastLevelKeepTheirRules)
{
    LevelsLoaded loaded;
    ASSERT_TRUE(loaded.ok);
    int stone_level = -1;
    for (int i = 0; i < level_count(); ++i)
        if (level_entry(i)->letter_index == 9)
            stone_level = i;
    ASSERT_GE(stone_level, 0);
    Level l{};
    ASSERT_TRUE(level_load(&l, stone_level));
    bool stone = false;
    for (int o = 0; o < l.object_count; ++o)
        stone = stone || (l.objects[o].sprite & 0x1FFF) == 56 || (l.objects[o].sprite & 0x1FFF) == 57;
    EXPECT_TRUE(stone) << "its finish wants the glow stone carried";
    level_free(&l);

    const int last = level_count() - 1;
    EXPECT_EQ(level_entry(last)->letter_index, 16);
    ASSERT_TRUE(level_load(&l, last));
    int bosses = 0;
    for (const auto &e : l.enemy_spawns)
        if ((e[4] | e[5] << 8) != 0xFFFF && is_boss((e[4] | e[5] << 8) & 0x1FFF))
            ++bosses;
    EXPECT_EQ(bosses, 1);  // with no boss the final scene would start at once
    EXPECT_GT(l.boss_hit_points, 1);
    // The final scene is drawn where the camera centres the level's used width: the pair meet
    // around x 160 on the ground at y 180, which a 426 x 240 view must show.
    int used = 1;
    for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < 256; ++c)
            if (tile_of(l, c, r) != 0)
                used = std::max(used, c + 1);
    const int view_x = (used * 16 - 426) / 2, view_y = (l.rows * 16 - 240) / 2;
    EXPECT_LE(view_x, 160 - 60);
    EXPECT_GE(view_x + 426, 160 + 60);
    EXPECT_LE(view_y, 180 - 40);
    EXPECT_GE(view_y + 240, 180);
    level_free(&l);
}

TEST(DemoGame, TheUsesCheckNamesWhatALevelSetLacks)
{
    GameCheckUses uses;
    for (int &n : uses.wall) n = 2;
    for (int &n : uses.floor) n = 2;
    for (int &n : uses.ceiling) n = 2;
    for (int &n : uses.enemy_kind) n = 2;
    for (int &n : uses.elevator) n = 2;
    uses.gates = uses.bosses = 2;
    EXPECT_TRUE(kit_check_uses(uses, 2).empty());
    uses.enemy_kind[7] = 1;
    uses.elevator[3] = 0;
    uses.floor[12] = 0;
    uses.bosses = 1;
    uses.empty_bonuses = 3;
    const std::vector<std::string> want = {"floor class 12 is never used", "enemy kind 7 is used in one level only",
                                           "an elevator setting off left is never used",
                                           "a boss hall is used in one level only", "3 bonuses give nothing"};
    EXPECT_EQ(kit_check_uses(uses, 2), want);
    EXPECT_EQ(kit_check_uses(uses, 1).size(), 3u);
}

// A hidden area is out of every view while Vokle is anywhere outside it: the camera's right edge
// (which does not depend on the view's width) stays left of the area for every open cell of the
// level, and the area lies wholly within the map.
TEST(DemoGame, HiddenAreasStayOutOfEveryView)
{
    LevelsLoaded loaded;
    ASSERT_TRUE(loaded.ok);
    const std::vector<DemoHiddenArea> areas = demo_hidden_areas();
    ASSERT_FALSE(areas.empty());
    for (const DemoHiddenArea &a : areas) {
        int index = -1;
        for (int i = 0; i < level_count(); ++i)
            if (level_entry(i)->letter_index == a.letter)
                index = i;
        ASSERT_GE(index, 0) << "letter " << a.letter;
        Level l{};
        ASSERT_TRUE(level_load(&l, index));
        ASSERT_LT(a.last_row, l.rows);
        for (int r = 0; r < l.rows; ++r) {
            for (int c = 0; c < 256; ++c) {
                const bool inside = c >= a.first_column && c <= a.last_column && r >= a.first_row && r <= a.last_row;
                if (inside || !empty_cell(l, c, r, false))
                    continue;
                EXPECT_LE(camera_right(&l, c * 16 + 8), a.first_column * 16)
                    << level_entry(index)->title << ": seen from column " << c << ", row " << r;
            }
        }
        level_free(&l);
    }
}
