// The demo game's levels, drawn as text maps with a legend, and the level list that puts them
// in order. The creatures placed here are made in demo_creatures.cpp.
#include <algorithm>
#include <cmath>
#include <iterator>
#include "kit/demo.h"

namespace {

// Map legend. Tiles: '.' sky (the level's own colour, dark in caves), 'G' grassy ground, '#' earth,
// 'S' stone, '=' planks (stood on, jumped through from below), '-' rope bridge (crouch to drop
// through), 'm' moss (slippery), 'w' wet rock (more slippery), 'i' ice, 'H' ladder, '^' spikes,
// 'L' lava, 'a' acid, 'v' stalactites (deadly from below), '_' a low beam, and scenery that nothing
// touches: 'b' bush, 'f' flower, 'c' 'C' cloud, 'k' dark wall, '>' signpost, 'V' signpost pointing
// down (crouch here: a door, a rope bridge to drop through), 'F' '|' the flag,
// 'D' door, 'K' cave earth, 'y' icicles, 't' torch, 'q' toadstools.
// Bonuses (each gives energy, or bonus when the energy is full): '$' gem, '*' coin, '+' heart;
// and '!' checkpoint, '?' this level's code, '%' the special code. Objects: 'x' crate, 'O' ball, 's' spring, 'u' the shade, 'n' heavy stone, 'e' 'E'
// shells to kick, 'g' the glow stone. 'P' is where Vokle starts, 'Z' the finish.
constexpr KitLegendEntry TILES[] = {
    {'.', 0},  {'G', 1},  {'#', 2},  {'S', 3},  {'=', 4},  {'-', 5},  {'m', 6},  {'w', 7},  {'i', 8},  {'H', 9},
    {'^', 10}, {'L', 11}, {'a', 14}, {'v', 15}, {'_', 16}, {'b', 20}, {'f', 21}, {'c', 22}, {'C', 23}, {'k', 24},
    {'>', 25}, {'F', 26}, {'|', 27}, {'D', 28}, {'K', 29}, {'y', 30}, {'t', 31}, {'q', 34},
    {'V', DEMO_SIGN_DOWN},
};
struct BonusSymbol {
    char symbol;
    uint8_t tile;
};
constexpr BonusSymbol BONUSES[] = {
    {'$', 254}, {'*', 255}, {'!', 248}, {'?', 250}, {'%', 251}, {'+', 253},
};
struct ObjectSymbol {
    char symbol;
    uint16_t sprite;
};
constexpr uint16_t ANIMATED = 0x2000;
constexpr ObjectSymbol OBJECTS[] = {
    {'x', 38}, {'O', 39}, {'s', 55 | ANIMATED}, {'u', 49}, {'n', 73}, {'e', 83}, {'E', 94}, {'g', 56 | ANIMATED},
};

// Reads a text map: tiles by the legend; '$' and friends become bonus records over the sky,
// objects stand on the bottom of their cell, 'P' is where Vokle starts and 'Z' the finish
// (Vokle's feet in that cell's bottom row, or one cell to the right, finish the level).
bool read_map(KitLevel *level, std::vector<std::string_view> rows) {
    std::vector<std::string> plain;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string row(rows[r]);
        for (size_t c = 0; c < row.size(); ++c) {
            char ch = row[c];
            uint8_t col = static_cast<uint8_t>(c), rw = static_cast<uint8_t>(r);
            bool special = true;
            if (ch == 'P') {
                level->start_x = static_cast<uint16_t>(c * 16 + 8);
                level->start_y = static_cast<uint16_t>((r + 1) * 16);
            } else if (ch == 'Z') {
                level->finish_x = static_cast<uint16_t>(c * 16);
                level->finish_y = static_cast<uint16_t>(r * 16);
            } else {
                special = false;
                for (const BonusSymbol &b : BONUSES)
                    if (b.symbol == ch) special = kit_level_add_bonus(level, b.tile, 0, col, rw);
                for (const ObjectSymbol &o : OBJECTS)
                    if (o.symbol == ch)
                        special = kit_level_add_object(level, o.sprite, static_cast<uint16_t>(c * 16 + 8),
                                                       static_cast<uint16_t>((r + 1) * 16));
            }
            if (special) row[c] = '.';
        }
        plain.push_back(row);
    }
    std::vector<std::string_view> views(plain.begin(), plain.end());
    if (!kit_level_map_from_text(level, views, TILES)) return false;
    // Ground, earth, stone, moss, wet rock and ice take one of their three looks by place, so that
    // no stretch repeats.
    for (int r = 0; r < level->rows; ++r) {
        for (int c = 0; c < 256; ++c) {
            uint8_t &t = level->map[static_cast<size_t>(r * 256 + c)];
            const int look = (c * 7 + r * 5 + (c / 3) * (r + 1)) % 3;
            for (int v = 0; v < 6 && look > 0; ++v) {
                if (t == DEMO_VARIANT_OF[v]) {
                    t = DEMO_VARIANTS[v][look - 1];
                    break;
                }
            }
        }
    }
    return true;
}

// Whether a bonus record sits on the cell (its tile comes back as the cell's when it is taken).
bool has_bonus(const KitLevel &level, int column, int row) {
    for (int i = 0; i < 100; ++i) {
        const uint8_t *b = level.bonuses.data() + 4 * i;
        if (b[2] == column && b[3] == row && b[0] != 0xFF) return true;
    }
    return false;
}

// A ridge of far hills along the backdrop of an open-air level: `ground` is the first row of the
// ground below them; empty sky without a bonus is painted, and scenery standing there takes its
// twin drawn over the hills, so nothing changes for play.
void far_hills(KitLevel *level, int ground, int first_column, int last_column) {
    int heights[256] = {};
    for (int c = first_column; c <= last_column; ++c) {
        const double wave = std::sin(c * 0.21) + 0.6 * std::sin(c * 0.53 + 1.0);
        heights[c] = 1 + static_cast<int>(std::lround(wave * 0.8 + 1.0));
    }
    // A bonus is drawn over the sky: the hills dip below it (and a little beside it), so that it
    // never shows a square of sky in front of them, nor leaves one when it is taken.
    for (int c = first_column; c <= last_column; ++c)
        for (int r = ground - heights[c]; r < ground; ++r)
            if (r >= 0 && has_bonus(*level, c, r)) {
                const int below = ground - 1 - r;
                for (int d = -1; d <= 1; ++d)
                    if (c + d >= first_column && c + d <= last_column)
                        heights[c + d] = std::min(heights[c + d], below + (d != 0));
            }
    for (int c = first_column; c <= last_column; ++c) {
        const int height = heights[c];
        for (int r = ground - height; r < ground; ++r) {
            if (r < 0) continue;
            uint8_t &t = level->map[static_cast<size_t>(r * 256 + c)];
            if (has_bonus(*level, c, r)) continue;
            const int body = r == ground - height ? 0 : 1;
            if (t == 0) {
                t = body ? DEMO_HILL : DEMO_HILL_TOP;
                continue;
            }
            for (size_t i = 0; i < std::size(DEMO_OVER_HILL_OF); ++i)  // scenery: its twin over the hill
                if (t == DEMO_OVER_HILL_OF[i]) {
                    t = static_cast<uint8_t>(DEMO_OVER_HILL + 2 * i + static_cast<size_t>(body));
                    break;
                }
        }
    }
}

// Windows in the inner stones of a stone mass (every stone of the cell's cross is stone).
void windows(KitLevel *level) {
    auto stone = [&](int c, int r) {
        if (c < 0 || c > 255 || r < 0 || r >= level->rows) return false;
        const uint8_t t = level->map[static_cast<size_t>(r * 256 + c)];
        return t == 3 || t == DEMO_VARIANTS[2][0] || t == DEMO_VARIANTS[2][1];
    };
    for (int r = 1; r < level->rows - 1; ++r)
        for (int c = 1; c < 255; ++c)
            if (c % 5 == 2 && r % 4 == 1 && stone(c, r) && stone(c - 1, r) && stone(c + 1, r) && stone(c, r - 1) &&
                stone(c, r + 1))
                level->map[static_cast<size_t>(r * 256 + c)] = DEMO_WINDOW;
}

KitLevel base_level(const std::array<std::array<uint8_t, 256>, 256> &tiles) {
    KitLevel level;
    level.tiles = tiles;
    demo_tile_classes(&level);
    return level;
}

// Where a creature standing in a cell of the map has its feet.
constexpr int at_x(int column) { return column * 16 + 8; }
constexpr int at_y(int row) { return (row + 1) * 16; }

// The camera may show the whole map: its last row and the column 20 before its right edge.
void camera_limits(KitLevel *level, int columns) {
    level->camera_row_limit = static_cast<uint16_t>(level->rows);
    level->camera_column_limit = static_cast<uint16_t>(columns > 20 ? columns - 20 : 0);
}

// 1. The meadow: walking and jumping, bonuses, a spring, a crate to climb on, a ladder, a
// checkpoint, a ball to throw, planks over spikes, and a door to a hidden room with the code.
bool green_hollow(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS......................................................................................................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS......................................................................................................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS...................cC......................................cC.......................................................cC................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS....cC....................................................................................cC..........................................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS..................................cC............................................................................................cC....SSSSSSSS...............SSSSSSSSSSSSS",
        "SS.................................................................$$...$$..............................................................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS................................................................====H====.............................................................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS....................................................................H.................................................................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS....................................................................H.................................................................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS................................................$.+.$...............H.................................................................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS...............................................=======..............H.....................$...........................................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS........$...........................$.....$....................b....H...................$...$.........$..$..$.....$...................SSSSSSSS...............SSSSSSSSSSSSS",
        "SS...$...$.$..................................................GGGGGGGGGGGGGGGG.......................................................F..SSSSSSSS....$$$$$$$....SSSSSSSSSSSSS",
        "SS..................................f.........................################.....................====..====..====..====............|..SSSSSSSS...............SSSSSSSSSSSSS",
        "SS..P...b.......f..........f....GGGGGGGGGGGGGGGG....s.....x..G################...!..O...........b..........................VD...+....|Z.SSSSSSSS...?....+...D..SSSSSSSSSSSSS",
        "SSGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG^^^^^^^^^^^^^^^^^^GGGGGGGGGGGGGGGGGSSSSSSSSGGGGGGGGGGGGGGGSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 141);  // the hidden room stays out of sight, even in the widest view
    far_hills(&level, 15, 24, 140);  // the first screen keeps a clear sky
    // Stone all the way to the map's edge, so that the widest view from inside the room shows
    // no sky beside it.
    for (int r = 0; r < level.rows; ++r)
        for (int c = 172; c < 256; ++c) level.map[static_cast<size_t>(r * 256 + c)] = 3;
    // The first enemy: a snapper that walks to and fro on the wide meadow.
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(21), at_y(14), DEMO_SNAPPER, 1, 40, 50));
    ok = ok && kit_level_add_enemy(&level, demo_leaper(at_x(43), at_y(13), DEMO_HOPPER, 2, 80, 60, 40));
    ok = ok && kit_level_add_enemy(&level, demo_still(at_x(74), at_y(5), DEMO_OWL, 0, ENEMY_KIND_STILL));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(91), at_y(14), DEMO_SPIKY, 1, 48, 40, ENEMY_KIND_PATROL_B));
    // The door to the hidden room and back.
    ok = ok && kit_level_add_gate(&level, {124, 15, 140, 2, 146, 15, true});
    ok = ok && kit_level_add_gate(&level, {156, 15, 114, 2, 125, 15, false});
    return ok;
}

// 2. The marsh: slippery moss, a beetle to carry off and throw, a thorn plant that only a throw
// clears, a rope bridge over a frog, lifts over acid, a tunnel to crawl through, a bouncer, and a
// well to go down by dropping through its rope bridges.
bool willow_marsh(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS..................................................................................................................................................................................",
        "SS.....................................................cC...................................................................................cC......................................",
        "SS......cC..........................................................................cC...............................................................................cC.............",
        "SS............................cC..............................................................................cC....................................................................",
        "SS..................................................................................................................................................................................",
        "SS...............................................................................................................................................+..................................",
        "SS....................................................................................................................................HSSSS--------------SSSS.......................",
        "SS....................................................................................................................................HSS..................SS.......................",
        "SS.................................b..................................................................................................HSS..................SS.......................",
        "SS...........................GGGGGGGGGGG..........................................................f.....b....................$........HSS........?.........SS.......................",
        "SS...........................###########......................................................GGGGGGGGGGGGGG..........................HSS------------------SS.......................",
        "SS...........................###########..............................$...$...$...............##############.................$........HSS..................SS.......................",
        "SS................$..........###########..........$..$..$.....................................##############..........................HSS....$.......$.....SS.......................",
        "SS.............$.....$.......###########......................................................##############..........................HSS------------------SS.................F.....",
        "SS...........................###########....GGG----------GGGGG......................GGGGG.....##############..........................HSS..................SS.................|.....",
        "SS..........mmmmmmmmmmmmm...................###............###......................#####.....______________..........GGGG.......GGGG.HSS...................................$.|.Z...",
        "SS..P..f....#############.x..........*.*...####.....+....==###......................######.......$...$...$....!.......####.......####.HSS......................#..........##########",
        "SSGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGaaaaaaaaaaaaaaaaaaaaaaGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGaaaaaaaaaaGGGGGGGGGG",
    });
    // clang-format on
    camera_limits(&level, 180);
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(18), at_y(14), DEMO_BEETLE, 1, 40, 40));
    ok = ok && kit_level_add_enemy(&level, demo_still(at_x(34), at_y(16), DEMO_THORN, 40, ENEMY_KIND_STILL_B));
    ok = ok && kit_level_add_enemy(&level, demo_riser(at_x(52), at_y(16), DEMO_FROG, 1, 40, 60, 40));
    ok = ok && kit_level_add_enemy(&level, demo_diver(at_x(114), 216, DEMO_BUZZER, 1, 40, 56, 40));
    ok = ok && kit_level_add_enemy(&level, demo_bouncer(at_x(125), at_y(16), DEMO_BOUNCER, 10, 20, 50));
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 2, 160, 62 * 16, 14 * 16, 1});
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 2, 64, 170 * 16 - 32, 16 * 16, 3});
    return ok;
}

// 4. The ice caves: ice and wet rock, a shell to kick, a spitter, a bat, a corridor under
// stalactites where a jump is the end, lifts up and down, a sleeping bear to sneak past, a mole
// that paces its run, and a secret in the wall of the last shaft.
bool frost_caves(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS..y....ySSSSSSSSSSSSSSSSSSSSS..y....y.....y......SSSSSSSSSSSSSSSSSSSSSSSSSSSSS....SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.............y...................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSS....SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSS....SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS...................................................y...y....y...SSSSSSSSSSSSSSSSSS...........y.....y.......y............y.....y......y...........y............y.....y.......SS",
        "SS................................................................SSSSSSSSSSSSSSSSSS...................$......................................................................SS",
        "SS................................................................SSSSSSSSSSSSSSSSSS...............$.......$................$.....+.....$.....................................SS",
        "SS................................................................SSSSSSSSSSSSSSSSSS..........................................................................................SS",
        "SS................................................................SSSSSSSSSSSSSSSSSS.........?........................S.......................S...............................SS",
        "SS................................................................SSSSSSSSSSSSSSSSSS....wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.....................SS",
        "SS................................................................SSSSSSSSSSSSSSSSSS....SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS.....................SS",
        "SS........................................$.................$.....SSSSSSSSSSSSSSSSSS....SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS.....................SS",
        "SS..............$...$...............$...................$.......$.vvvvvvvvvvvvvvSSSS....SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SS",
        "SS..........$...........$...................e...................................SSSS....SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS%................F....SS",
        "SS......................................SSSSS...SSS.....................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS................|....SS",
        "SS..P.........................wwwwwwwww.SSSSS...SSS..................$..$..$..!.........SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS........+....>..|Z...SS",
        "SSiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiSSSSSS..SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSiiiiiiiiiiiiiiiiiiiiiSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 176);
    ok = ok && kit_level_add_enemy(&level, demo_shooter(at_x(46), at_y(16), DEMO_SPITTER, 60, 160, 40));
    ok = ok && kit_level_add_enemy(&level, demo_diver(at_x(58), 216, DEMO_BAT, 1, 48, 56, 40, ENEMY_KIND_DIVER_B));
    ok = ok && kit_level_add_enemy(&level, demo_sleeper(at_x(106), at_y(9), DEMO_BEAR, 2, 96, 60));
    ok = ok && kit_level_add_enemy(&level, demo_lurker(at_x(130), at_y(9), DEMO_MOLE, 1, 40));
    // Up from the ice to the gallery, and down again at its far end.
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 1, 112, 86 * 16, 17 * 16, 0});
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 1, 112, 153 * 16, 10 * 16, 2});
    return ok;
}

// 7. The tower: a lava pool with a firefish, a ladder, a ram to deal with (a crate, or carry it
// off from behind), a spring up through the planks, a lift to the top under a smoke cloud, and
// the shade that opens when thrown up and carries Vokle gliding down over the lava lake.
bool cinder_tower(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS............................................................SS",
        "SS............................................................SS",
        "SS............................................................SS",
        "SS............................................................SS",
        "SS............................................................SS",
        "SS............................................................SS",
        "SS....t.......t.........t.....................................SS",
        "SS............................................................SS",
        "SS............................................................SS",
        "SS....$.$.+.........u.........................................SS",
        "SSSSSSSSSSSSS..SSSSSSSSSSSSSSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS....................t....SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS..?..$..$................SSSS...............................SS",
        "SS===========..............SSSS...............................SS",
        "SS.........................SSSS...............................SS",
        "SS......t.......t..........SSSS...........................F...SS",
        "SS.........................SSSS...........................|...SS",
        "SS..s.............x..x.!...SSSS........................$..|Z..SS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSHSSSS.....................SSSSSSSSSSSS",
        "SS........................HSSSS.....................SSSSSSSSSSSS",
        "SS........................HSSSS.....................SSSSSSSSSSSS",
        "SS........................HSSSS.....................SSSSSSSSSSSS",
        "SS....t....$....$...t.....HSSSS.....................SSSSSSSSSSSS",
        "SS........................HSSSS.....................SSSSSSSSSSSS",
        "SS.........==...==........HSSSS.....................SSSSSSSSSSSS",
        "SS.P..................+...HSSSS.....................SSSSSSSSSSSS",
        "SSSSSSSSSLLLLLLLLLLLLSSSSSSSSSSLLLLLLLLLLLLLLLLLLLLLSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 64);
    ok = ok && kit_level_add_enemy(&level, demo_riser(at_x(14), 552, DEMO_FIREFISH, 1, 40, 64, 40, ENEMY_KIND_RISER_B));
    ok = ok && kit_level_add_enemy(&level, demo_chaser(at_x(8), at_y(25), DEMO_RAM, 2, 120, 60));
    ok = ok && kit_level_add_enemy(&level, demo_dropper(at_x(24), 104, DEMO_CLOUD, 24, 40, 80, 40));
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 1, 176, 13 * 16, 21 * 16, 0});
    return ok;
}

// 10. The warren: rooms under the earth joined by doors (crouch on a door to go through), a
// clockwork soldier, a boulder that rolls its run, a beam to crawl under, a wisp that guards its
// post, a spring up to a ledge door, and a long last room. The password table gives level 5 the
// code of level 2, so this level shows no code.
bool deep_warren(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "################################################################################################################",
        "################################################################################################################",
        "################################################################################################################",
        "##.......................................###........................................###########......###########",
        "##.......................................###........................................###########......###########",
        "##.......................................###......................+.................###########......###########",
        "##............$..........................###................$...........$...........###########......###########",
        "##........$.......$......................###........................................###########......###########",
        "##.........................###...........###........................................___________......###########",
        "##.P....q.............q....###...q....D..###...D....#....q.................q....#......$...$......D..###########",
        "################################################################################################################",
        "################################################################################################################",
        "################################################################################################################",
        "##..............................$....................................................................###########",
        "##............................$...$..................................................................###########",
        "##...................................................................................................###########",
        "##...........................................$....$....$.............................................###########",
        "##...D..................................---------------------........................................###########",
        "##GGGGGGGGG..........................................................................................###########",
        "###########..........................................................................................###########",
        "###########.......................................+..................................................###########",
        "###########..s..q.......q.........................................q.............!.......q........D...###########",
        "################################################################################################################",
        "################################################################################################################",
        "################################################################################################################",
        "##............................................................................................................##",
        "##............................................................................................................##",
        "##......................$.....................................................................................##",
        "##..................$.......$...............................$...........................................F.....##",
        "##..................................................................................+...................|.....##",
        "##................................................###.................###...............................|.....##",
        "##..D.......q.......................q.......q.....###.................###.....q.................q.......|Z....##",
        "################################################################################################################",
        "################################################################################################################",
    });
    // clang-format on
    camera_limits(&level, 112);
    ok = ok && kit_level_add_enemy(&level, demo_timed_walker(at_x(20), at_y(9), DEMO_CLOCKWORK, 1, 120, 40));
    ok = ok && kit_level_add_enemy(&level, demo_lurker(at_x(66), at_y(9), DEMO_GOLEM, 2, 60, ENEMY_KIND_LURKER_B));
    ok = ok && kit_level_add_enemy(&level, demo_guard(at_x(50), 296, DEMO_WISP, 1, 1, 96, 48, 40));
    ok = ok && kit_level_add_enemy(&level, demo_timed_walker(at_x(62), at_y(31), DEMO_CLOCKWORK, 2, 160, 50));
    ok = ok && kit_level_add_enemy(&level, demo_lurker(at_x(90), at_y(31), DEMO_MOLE, 1, 40));
    // The doors: room A to B, B down to C, and the ledge door in C down to D.
    ok = ok && kit_level_add_gate(&level, {38, 10, 44, 2, 46, 10, false});
    ok = ok && kit_level_add_gate(&level, {98, 10, 84, 12, 96, 22, false});
    ok = ok && kit_level_add_gate(&level, {5, 18, 0, 21, 6, 32, false});
    return ok;
}

// 13. The temple of the glow stone (letter 9: its finish counts only while Vokle carries the stone):
// carry it up a ladder, past a slinger (throw the stone at him and pick it up again), save it at
// the checkpoint, roll it through a tunnel too low to carry it in, ride the lift with it over the
// spikes, and bring it past the wisp and another slinger to the altar.
bool glow_temple(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS..................................................................................................................................................SS",
        "SS....................................................................cC............................................................................SS",
        "SS........cC......................................................SSSSSS............................cC..............................................SS",
        "SS......................................cC........................SSSSSS..........................................................cC................SS",
        "SS................................................................SSSSSS............................................................................SS",
        "SS................................................................SSSSSS............................................................................SS",
        "SS................................................................SSSSSS........................................................................F...SS",
        "SS............................................................$...SSSSSS..$.......................$...$.........................................|...SS",
        "SS......................t.........$.t...........t.........t.......SSSSSS........t...................................t...........t.......t.SSS...|...SS",
        "SS..........................$...........+...................!.........................................................?...................SSS...|Z..SS",
        "SS.................HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.................HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.................HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.................HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.............$...HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS..........t$.....HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.................HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.P....g..........HSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS^^^^^^^^^^^^^^^^^^^^^^SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 150);
    ok = ok && kit_level_add_enemy(&level, demo_walking_shooter(at_x(45), at_y(9), DEMO_ARCHER, 1, 160, 30, 40));
    ok = ok && kit_level_add_enemy(&level, demo_guard(at_x(125), 128, DEMO_WISP, 1, 1, 64, 48, 40));
    ok = ok && kit_level_add_enemy(&level, demo_walking_shooter(at_x(132), at_y(9), DEMO_ARCHER, 1, 120, 30, 40));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(14), at_y(17), DEMO_SPIKY, 1, 32, 40, ENEMY_KIND_PATROL_B));
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 2, 160, 89 * 16, 10 * 16, 1});
    return ok;
}

// 15. The Grumbold's hall (letter g, the last level): one screen, the boss that leaps at Vokle,
// crates and balls to throw at it (a ball comes back), and when it falls the final scene (with no
// bonus left in the hall to stay on the screen through it).
bool grumbold(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "S....................SSSSSS",
        "S....................SSSSSS",
        "S....................SSSSSS",
        "S....................SSSSSS",
        "S....................SSSSSS",
        "S...xx..........xx...SSSSSS",
        "S..====........====..SSSSSS",
        "S....................SSSSSS",
        "S....................SSSSSS",
        "S.Px..O........O..xZ.SSSSSS",
        "SGGGGGGGGGGGGGGGGGGGGSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 0);
    ok = ok && kit_level_add_enemy(&level, demo_leaper(at_x(14), at_y(10), DEMO_BOSS, 2, 240, 40, 60));
    return ok;
}

// 3. Crate hill: a cliff climbed by a crate put down before it (with a second crate in case the
// first is thrown away), a ball thrown along a low tunnel at the thorn plant that bars it (a crate
// does too), a spring up to the planks with the code, a pillar whose gems want two crates stacked,
// and a rope bridge over a spiky ditch.
bool crate_hill(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS..................................................SSSSSSSSSSS...................................................................SS",
        "SS..................................................SSSSSSSSSSS...................................................................SS",
        "SS...cC.............................................SSSSSSSSSSS.......................................................cC..........SS",
        "SS............................cC....................SSSSSSSSSSS.............................cC....................................SS",
        "SS..................................................SSSSSSSSSSS...................................................................SS",
        "SS..................................................SSSSSSSSSSS...................................................................SS",
        "SS..................................................SSSSSSSSSSS...................................................................SS",
        "SS..................................................SSSSSSSSSSS...................................................................SS",
        "SS..................................................SSSSSSSSSSS...................................................................SS",
        "SS........................$..$..$..$..$.............SSSSSSSSSSS.....$..?..$..+..........$$$$......................................SS",
        "SS.........$.$......................f...............SSSSSSSSSSS...=============.........SSSS......................................SS",
        "SS.......$.....$......GGGGGGGGGGGGGGGGGGG...........SSSSSSSSSSS.........................SSSS................$..$..$.......F.......SS",
        "SS....................###################.................................................................................|.......SS",
        "SS.P..>..f..b...x..x..###################...x..O.>....$.....$...!....s..........>.x.x.x.........b...............f....+....|Z.>....SS",
        "SSGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG------GGGGGGGGGGGGGGGGGGGGGGGGSS",
        "SS##################################################################################################^^^^^^########################SS",
    });
    // clang-format on
    camera_limits(&level, 132);
    far_hills(&level, 14, 2, 129);
    ok = ok && kit_level_add_enemy(&level, demo_lurker(at_x(89), at_y(9), DEMO_GOLEM, 1, 16, ENEMY_KIND_LURKER_B));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(31), at_y(10), DEMO_SNAPPER, 1, 40, 40));
    ok = ok && kit_level_add_enemy(&level, demo_still(at_x(57), at_y(13), DEMO_THORN, 40, ENEMY_KIND_STILL_B));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(76), at_y(13), DEMO_BEETLE, 1, 32, 40));
    ok = ok && kit_level_add_enemy(&level, demo_leaper(at_x(113), at_y(13), DEMO_HOPPER, 2, 80, 30, 40));
    return ok;
}

// 5. Icefall: a rope bridge to crouch on and drop through into the gallery below, stalactites
// that end a careless jump, a mole pacing the wet rock, a lift over the spikes, and a ladder up to
// the finish. Level 5 shares its code with level 2, so it shows none.
bool icefall(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS..y....y....y....y....y........y...y...................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.......................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS.......................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS..................SS",
        "SS.......................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS..................SS",
        "SS.......................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS..................SS",
        "SS..........$..$..$..$...................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS.............F....SS",
        "SS.......................................................SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS.............|....SS",
        "SS.P..>.......................+..............V......$.$..SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS......$.$.+..|Z...SS",
        "SSiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii--------iiiiiiiiSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSHSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS........SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSHSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS........SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSHSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS...y.....yvvvvvyv.................y...y......................H...............SS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS...............................................$..$..........H...............SS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS.............................................................H...............SS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS...................$..$..$..$................................H...............SS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS.........................................................!...H...............SS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.............iiiiiiiiiiiiiiiiiiiiiiSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS^^^^^^^^^^^^^SSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 120);
    ok = ok && kit_level_add_enemy(&level, demo_shooter(at_x(55), at_y(9), DEMO_SPITTER, 60, 64, 40));
    ok = ok && kit_level_add_enemy(&level, demo_diver(at_x(26), 104, DEMO_BAT, 1, 48, 40, 40, ENEMY_KIND_DIVER_B));
    ok = ok && kit_level_add_enemy(&level, demo_lurker(at_x(72), at_y(17), DEMO_MOLE, 1, 40));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(108), at_y(17), DEMO_SPIKY, 1, 40, 40, ENEMY_KIND_PATROL_B));
    // The lift starts over the last cell of the wet rock, so that Vokle can step onto it there.
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 2, 104, 82 * 16, 18 * 16, 1});
    return ok;
}

// 6. Crystal lake: a shell to kick at the hedgehog, a lift up a pillar, an ice bridge over the
// poison lake under a bat, a lift down, the code on a ledge, and a spring up a wall.
bool crystal_lake(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS........................................................................................................................................SS",
        "SS...cC.................................cC......................................cC......................................cC................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS..................................$..$..$..$..$.........................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS............................SSSSiiiiiiiiiiiiiiiiiiSSSS..................................................................................SS",
        "SS............................SSSS..................SSSS..................................................................................SS",
        "SS............................SSSS..................SSSS..................................................................................SS",
        "SS............................SSSS..................SSSS...........................................+......................................SS",
        "SS............$..$..$..$......SSSS..................SSSS............$.?.$.........................iiii....................................SS",
        "SS............................SSSS..................SSSS............=====.........................SSSS........$..$..$..$..$.......F.......SS",
        "SS............................SSSS..................SSSS..........................................SSSS............................|.......SS",
        "SS.P..>.....e.................SSSS..................SSSS..................................!....s..SSSS....>.......................|Z......SS",
        "SSiiiiiiiiiiiiiiiiiiiiiiiiii..SSSSaaaaaaaaaaaaaaaaaaSSSS..iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 140);
    far_hills(&level, 16, 2, 137);
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(22), at_y(15), DEMO_SPIKY, 1, 32, 40, ENEMY_KIND_PATROL_B));
    ok = ok && kit_level_add_enemy(&level, demo_diver(at_x(42), 72, DEMO_BAT, 1, 48, 40, 40, ENEMY_KIND_DIVER_B));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(78), at_y(15), DEMO_BEETLE, 1, 40, 40));
    ok = ok && kit_level_add_enemy(&level, demo_leaper(at_x(118), at_y(15), DEMO_HOPPER, 2, 80, 30, 40));
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 1, 128, 28 * 16, 8 * 16, 2});
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 1, 128, 56 * 16, 8 * 16, 2});
    return ok;
}

// 8. Ember bridge: a lava pit with a firefish, stepping planks over the lava, crates for the ram,
// a ladder up a wall under a smoke cloud with the code on top, and a lift over the lava lake.
bool ember_bridge(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS........................................................................................................................................SS",
        "SS..................................................................$.$.?.................................................................SS",
        "SS..............................................................HSSSSSSSSSSS..............................................................SS",
        "SS....t.............t.......................t...............t...HSSSSSSSSSSS..t.....................t.......................t.............SS",
        "SS......$.$...............$.....$.....$...........$..$..$.......HSSSSSSSSSSS........$...$...$.....................$...$...................SS",
        "SS..............................................................HSSSSSSSSSSS......................................................F.......SS",
        "SS.......................===...===...===........................HSSSSSSSSSSS......................................................|.......SS",
        "SS.P..>......................................x.x................HSSSSSSSSSSS.........................!...................+........|Z......SS",
        "SSSSSSSSSSSSSSLLLSSSSSSSLLLLLLLLLLLLLLLLLLSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS..................SSSSSSSSSS^^^SSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSLLLSSSSSSSLLLLLLLLLLLLLLLLLLSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSLLLLLLLLLLLLLLLLLLSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 140);
    ok = ok && kit_level_add_enemy(&level, demo_riser(at_x(15), 240, DEMO_FIREFISH, 1, 16, 56, 40, ENEMY_KIND_RISER_B));
    ok = ok && kit_level_add_enemy(&level, demo_chaser(at_x(56), at_y(13), DEMO_RAM, 2, 120, 60));
    ok = ok && kit_level_add_enemy(&level, demo_dropper(at_x(70), 40, DEMO_CLOUD, 24, 40, 80, 40));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(121), at_y(13), DEMO_SNAPPER, 1, 32, 40));
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 2, 128, 80 * 16, 14 * 16, 1});
    return ok;
}

// 9. The furnace: the Grumbold's first stand, in a hall with crates and balls to throw at it; the
// flag counts only once it has fallen.
bool furnace(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SSSSSSSSSSSSSSSSSSSSSSSSSSS",
        "S....t.........t.....SSSSSS",
        "S....................SSSSSS",
        "S....................SSSSSS",
        "S.........$+$........SSSSSS",
        "S....................SSSSSS",
        "S...x............x...SSSSSS",
        "S..====........====..SSSSSS",
        "S....................SSSSSS",
        "S..t..............t..SSSSSS",
        "S.Px..O........O..xZ.SSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 0);
    ok = ok && kit_level_add_enemy(&level, demo_leaper(at_x(14), at_y(10), DEMO_BOSS, 2, 240, 40, 60));
    return ok;
}

// 11. Root tunnels: a beam to crawl under past a clockwork soldier, a door down to the lower
// tunnel, a bouncer, the code on the planks and a wisp at its post.
bool root_tunnels(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "####################################################################################################",
        "####################################################################################################",
        "####################################################################################################",
        "##...............................................................................###################",
        "##...............................................................................###################",
        "##..........................................................+....................###################",
        "##........$..$..$.......................$...$.......$...$........................###################",
        "##...............................................................................###################",
        "##..................___________..................................................###################",
        "##.P....q.....q....................q............q.............q.......q.....D....###################",
        "####################################################################################################",
        "####################################################################################################",
        "####################################################################################################",
        "####################################################################################################",
        "##................................................................................................##",
        "##................................................................................................##",
        "##................................................................................................##",
        "##.......................$..$..$..........................$..$..$...............$.................##",
        "##...........................................?..............................................F.....##",
        "##......................................===========...............................###.......|.....##",
        "##..D...............q.........q........................q....!....q......q.........###.......|Z....##",
        "####################################################################################################",
    });
    // clang-format on
    camera_limits(&level, 100);
    ok = ok && kit_level_add_enemy(&level, demo_timed_walker(at_x(45), at_y(9), DEMO_CLOCKWORK, 1, 120, 40));
    ok = ok && kit_level_add_enemy(&level, demo_bouncer(at_x(30), at_y(20), DEMO_BOUNCER, 10, 20, 50));
    ok = ok && kit_level_add_enemy(&level, demo_guard(at_x(66), 280, DEMO_WISP, 1, 1, 96, 32, 40));
    ok = ok && kit_level_add_gate(&level, {76, 10, 0, 12, 4, 21, false});
    return ok;
}

// 12. Mole mines: a ladder down into a mossy gallery, a lift that comes over the spikes to fetch
// Vokle, a rope bridge to drop through, and the way back under it all to the flag.
bool mole_mines(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "##############################################################################################################",
        "##############################################################################################################",
        "##.......................................#####################################################################",
        "##..........................%............#####################################################################",
        "##....................$..................#####################################################################",
        "##.P......$.....$........................#####################################################################",
        "######################################H#######################################################################",
        "######################################H#######################################################################",
        "######################################H#######################################################################",
        "######################################H#######################################################################",
        "##..........................................................................................................##",
        "##..........................................$...$...$...$...................................................##",
        "##..........................................................................................................##",
        "##..............................................................................?.....$........$............##",
        "##mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm..............#############------################",
        "#############################################################^^^^^^^^^^^^^^#############......################",
        "#######.....................................................................................................##",
        "#######.....................................................................................................##",
        "#######.....................................................................................................##",
        "#######.....F...........................$....$....$....$....................................................##",
        "#######.....|...............................................................................................##",
        "#######...q.|Z.!....q.........+...................q.........q.........q.....................................##",
        "##wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww##",
        "##############################################################################################################",
    });
    // clang-format on
    camera_limits(&level, 110);
    ok = ok && kit_level_add_enemy(&level, demo_riser(at_x(100), at_y(21), DEMO_FROG, 1, 16, 40, 40));
    ok = ok && kit_level_add_enemy(&level, demo_sleeper(at_x(102), at_y(13), DEMO_BEAR, 2, 96, 60));
    ok = ok && kit_level_add_enemy(&level, demo_lurker(at_x(24), at_y(13), DEMO_MOLE, 1, 40));
    ok = ok && kit_level_add_enemy(&level, demo_lurker(at_x(60), at_y(21), DEMO_MOLE, 2, 40));
    ok = ok && kit_level_add_enemy(&level, demo_patrol(at_x(36), at_y(21), DEMO_BEETLE, 1, 40, 40));
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 2, 96, 73 * 16, 14 * 16, 3});
    return ok;
}

// 14. Sky stair: a spring up to the planks, planks up to the archer's ledge with the checkpoint, the
// code and a crate to throw at him, and a ladder (or the lift beside it) up to the owl's roof and the flag.
bool sky_stair(KitLevel &level) {
    // clang-format off
    bool ok = read_map(&level, {
        "SS............................................................................SS",
        "SS............................................................................SS",
        "SS......cC....................cC..................cC..................cC......SS",
        "SS.......................................................................F....SS",
        "SS.......................................................................|....SS",
        "SS.............................................................$..$..$...|Z...SS",
        "SS..................................................HSSSSS..SSSSSSSSSSSSSSSSSSSS",
        "SS..................................................H.........................SS",
        "SS..................................................H.........................SS",
        "SS..................................................H.........................SS",
        "SS..................................................H.........................SS",
        "SS..................................................H.........................SS",
        "SS..................................................H.........................SS",
        "SS....................................t.?.x...!.....H.........................SS",
        "SS.................................SSSSSSSSSSSSSSSSSSSS.......................SS",
        "SS............................$..$............................................SS",
        "SS...........................=====............................................SS",
        "SS....................$..$....................................................SS",
        "SS...................=======..................................................SS",
        "SS..........$..$..$...........................................................SS",
        "SS........=========...........................................................SS",
        "SS............................................................................SS",
        "SS............................................................................SS",
        "SS.P..>...t.s...............t...............t.....................+...........SS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS..SSSSSSSSSSSSSSSSSSSS",
        "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
    });
    // clang-format on
    camera_limits(&level, 80);
    far_hills(&level, 24, 2, 77);
    ok = ok && kit_level_add_enemy(&level, demo_diver(at_x(20), 72, DEMO_BUZZER, 1, 40, 40, 40));
    ok = ok && kit_level_add_enemy(&level, demo_walking_shooter(at_x(48), at_y(13), DEMO_ARCHER, 1, 120, 30, 40));
    ok = ok && kit_level_add_enemy(&level, demo_still(at_x(68), at_y(5), DEMO_OWL, 0, ENEMY_KIND_STILL));
    ok = ok && kit_level_add_enemy(&level, demo_guard(at_x(30), 320, DEMO_WISP, 1, 1, 64, 32, 40));
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 2, 144, 58 * 16, 24 * 16, 0});
    return ok;
}

}  // namespace

std::vector<DemoHiddenArea> demo_hidden_areas() {
    return {{3, 144, 3, 158, 14}};  // Green Hollow's room behind the door
}

bool demo_levels(KitImage *image, std::vector<DemoFile> *files) {
    // In play order, three levels to a world: the meadow, the ice caves, the fire, the earth and
    // the temple. Letter 9 (the glow stone) wants the stone carried to its finish, letter g is the
    // last, with the boss and the final scene; letter a is the ending picture and stays free. A
    // world's levels share its song and its look; each level has a sky colour of its own. Levels 5
    // and 15 share their codes with levels 2 and 1, so they hold no code bonus.
    struct DemoLevel {
        int letter;
        SqzMethod method;
        const char *title;
        uint8_t song, boss_hit_points;
        int world;
        KitColor sky;
        bool (*build)(KitLevel &);
    };
    const DemoLevel levels[] = {
        {3, SQZ_LZW, "GREEN HOLLOW", 3, 0, 0, {34, 48, 60}, green_hollow},
        {1, SQZ_HUFFMAN, "WILLOW MARSH", 3, 0, 0, {30, 46, 44}, willow_marsh},
        {0, SQZ_LZW, "CRATE HILL", 3, 0, 0, {36, 50, 62}, crate_hill},
        {5, SQZ_LZW, "FROSTBITE CAVES", 10, 0, 1, {6, 10, 22}, frost_caves},
        {2, SQZ_HUFFMAN, "ICEFALL", 10, 0, 1, {8, 12, 26}, icefall},
        {4, SQZ_LZW, "CRYSTAL LAKE", 10, 0, 1, {20, 30, 44}, crystal_lake},
        {7, SQZ_HUFFMAN, "CINDER TOWER", 11, 0, 2, {40, 24, 22}, cinder_tower},
        {6, SQZ_LZW, "EMBER BRIDGE", 11, 0, 2, {44, 20, 14}, ember_bridge},
        {8, SQZ_HUFFMAN, "THE FURNACE", 14, 3, 2, {30, 12, 10}, furnace},
        {12, SQZ_LZW, "DEEP WARREN", 12, 0, 3, {14, 10, 8}, deep_warren},
        {11, SQZ_HUFFMAN, "ROOT TUNNELS", 12, 0, 3, {16, 12, 8}, root_tunnels},
        {13, SQZ_LZW, "MOLE MINES", 12, 0, 3, {12, 10, 10}, mole_mines},
        {9, SQZ_HUFFMAN, "THE GLOW STONE", 13, 0, 4, {26, 34, 50}, glow_temple},
        {14, SQZ_LZW, "SKY STAIR", 13, 0, 4, {32, 40, 56}, sky_stair},
        {16, SQZ_LZW, "THE GRUMBOLD", 14, 5, 4, {10, 12, 26}, grumbold},
    };
    std::vector<std::array<std::array<uint8_t, 256>, 256>> looks;
    for (int world = 0; world < DEMO_WORLDS; ++world) looks.push_back(demo_world_tiles(world));
    std::array<KitLevelSlot, 20> slots{};
    for (size_t k = 0; k < std::size(levels); ++k) {
        const DemoLevel &d = levels[k];
        KitLevel level = base_level(looks[static_cast<size_t>(d.world)]);
        if (!d.build(level)) return false;
        if (d.world == 4) windows(&level);  // the temple's walls
        const std::string name = std::string("LEVEL") + "0123456789ABCDEFGHIJ"[d.letter] + ".SQZ";
        files->push_back({name, kit_level_file(level), d.method});
        slots[static_cast<size_t>(d.letter)] = {true, static_cast<uint8_t>(k), d.title, d.song,
                                                static_cast<uint8_t>(level.rows), d.boss_hit_points, d.sky};
    }
    return kit_put_level_list(image, slots, demo_level_palette());
}
