// The demo game's levels, drawn as text maps, and the world tables that give its sprites their
// parts: the hero's animations, the enemies' scripts, what can be carried, the boss and the
// final scene.
#include <cmath>
#include "kit/demo.h"
#include "kit/world_writer.h"

namespace {

// Map legend: tiles, and symbols that place bonuses, objects, the start and the finish.
constexpr KitLegendEntry TILES[] = {
    {'.', 0},  {'G', 1},  {'#', 2},  {'S', 3},  {'=', 4},  {'-', 5},  {'m', 6},  {'w', 7},
    {'i', 8},  {'H', 9},  {'^', 10}, {'L', 11}, {'a', 14}, {'v', 15}, {'_', 16}, {'b', 20},
    {'f', 21}, {'c', 22}, {'C', 23}, {'k', 24}, {'>', 25}, {'F', 26}, {'|', 27}, {'D', 28},
    {'K', 29},
};
struct BonusSymbol { char symbol; uint8_t tile; };
constexpr BonusSymbol BONUSES[] = {
    {'$', 240}, {'*', 241}, {'!', 248}, {'?', 250}, {'%', 251}, {'+', 253},
};
struct ObjectSymbol { char symbol; uint16_t sprite; };
constexpr uint16_t ANIMATED = 0x2000;
constexpr ObjectSymbol OBJECTS[] = {
    {'x', 38}, {'O', 39}, {'s', 55 | ANIMATED}, {'u', 49}, {'n', 73}, {'e', 83}, {'E', 94},
    {'g', 56 | ANIMATED},
};

// Reads a text map: tiles by the legend; '$' and friends become bonus records over the sky,
// objects stand on the bottom of their cell, 'P' is where Vokle starts and 'Z' the finish
// (Vokle's body in that cell or the one right of it finishes the level).
bool read_map(KitLevel *level, std::vector<std::string_view> rows)
{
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
                    if (b.symbol == ch)
                        special = kit_level_add_bonus(level, b.tile, 0, col, rw);
                for (const ObjectSymbol &o : OBJECTS)
                    if (o.symbol == ch)
                        special = kit_level_add_object(level, o.sprite, static_cast<uint16_t>(c * 16 + 8),
                                                       static_cast<uint16_t>((r + 1) * 16));
            }
            if (special)
                row[c] = '.';
        }
        plain.push_back(row);
    }
    std::vector<std::string_view> views(plain.begin(), plain.end());
    return kit_level_map_from_text(level, views, TILES);
}

KitLevel base_level(const std::array<std::array<uint8_t, 256>, 256> &tiles)
{
    KitLevel level;
    level.tiles = tiles;
    demo_tile_classes(&level);
    return level;
}

// Enemy makers, one per behaviour used, with their parameters named.
KitEnemy patrol(int x, int y, uint16_t look, int speed, int range, int knock, uint16_t kind = 0)
{
    KitEnemy e;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    e.appearance = look;
    e.kind = kind;
    e.speed = static_cast<int16_t>(speed);
    e.knock = static_cast<int16_t>(knock);
    e.set_word(15, static_cast<uint16_t>(x));      // centre
    e.set_word(17, static_cast<uint16_t>(range));  // how far from it
    return e;
}

KitEnemy leaper(int x, int y, uint16_t look, int speed, int reach, int pause, int knock)
{
    KitEnemy e = patrol(x, y, look, speed, 0, knock, 13);
    e.params[20 - 15] = static_cast<uint8_t>(pause);
    e.set_word(23, static_cast<uint16_t>(reach));
    return e;
}

KitEnemy shooter(int x, int y, uint16_t look, int reload, int reach, int knock)
{
    KitEnemy e = patrol(x, y, look, 0, 0, knock, 2);
    e.params[0] = 0;                                    // byte 15: the pause counts down from here
    e.params[1] = static_cast<uint8_t>(reload);         // byte 16: pause after a shot
    e.params[2] = static_cast<uint8_t>(reach & 0xFF);   // bytes 17, 18: reach (faces Vokle)
    e.params[3] = static_cast<uint8_t>((reach >> 8) & 0x3F);
    return e;
}

KitEnemy bouncer(int x, int y, uint16_t look, int height_step, int pause, int knock)
{
    KitEnemy e = patrol(x, y, look, 0, 0, knock, 12);
    e.set_word(15, static_cast<uint16_t>(height_step));  // first step up; the bounce slows by 1
    e.params[19 - 15] = static_cast<uint8_t>(pause);
    return e;
}

KitEnemy diver(int x, int y, uint16_t look, int speed, int range, int depth, int knock)
{
    KitEnemy e = patrol(x, y, look, speed, range, knock, 5);
    e.params[19 - 15] = static_cast<uint8_t>(depth);
    return e;
}

KitEnemy chaser(int x, int y, uint16_t look, int speed, int reach, int knock)
{
    KitEnemy e = patrol(x, y, look, 0, 0, knock, 7);
    e.set_word(15, static_cast<uint16_t>(x));  // home
    e.set_word(17, static_cast<uint16_t>(y));
    e.params[19 - 15] = static_cast<uint8_t>(speed);
    e.set_word(23, static_cast<uint16_t>(reach));
    return e;
}

// Appearances (sprite number - 101) of the demo's creatures.
constexpr uint16_t SNAPPER = 0, HOPPER = 4, SPITTER = 8, BUZZER = 12, BOUNCER = 16, BEETLE = 24;
constexpr uint16_t RAM = 53, BOSS = 144, SPIKY = 178;
constexpr uint16_t CARRIED_FORMS = 200, FALLING_FORMS = 210;

bool green_hollow(const std::array<std::array<uint8_t, 256>, 256> &tiles, std::vector<DemoFile> *files)
{
    KitLevel level = base_level(tiles);
    bool ok = read_map(&level, {
        "SS....................................................................................................SSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS....................................................................................................SSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS..................cC......................................cC........................................SSSSSSSSSSSSSSSSSSSSSSSSSS",
        "SS...cC...................................................................................cC..........SSSSSSS..................S",
        "SS...............................cC...................................................................SSSSSSS..................S",
        "SS....................................................................................................SSSSSSS..................S",
        "SS....................................................................................................SSSSSSS..................S",
        "SS....................................................................................................SSSSSSS..................S",
        "SS................................................+...................................................SSSSSSS..................S",
        "SS................................................................_____...............................SSSSSSS..................S",
        "SS........................................x...!.....................$.........................$$......SSSSSSS..................S",
        "SS...............$$$..................HGGGGGGGGGGGGGG........GmmmmGGGGGGwwii-----............e........SSSSSSS..................S",
        "SS...$................................H##############........###############................=====.F...SSSSSSS...$$$$$$$........S",
        "SS....................................H##############........###############......+...............|...SSSSSSS..................S",
        "SS.P....b........f.........xx..O...s..H##############........###############..?.....D.............Z.>.SSSSSSS..%....+...D......S",
        "SSGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG##############^^^^^^^^###############GGGGGGGGGGGGaaGGGGGGGGGGGGSSSSSSSGGGGGGGGGGGGGGGGGGS",
    });
    level.camera_row_limit = 16;
    level.camera_column_limit = 108;
    // The first enemy: a snapper that walks to and fro on the wide meadow.
    ok = ok && kit_level_add_enemy(&level, patrol(22 * 16 + 8, 240, SNAPPER, 1, 40, 50));
    ok = ok && kit_level_add_enemy(&level, patrol(48 * 16 + 8, 176, BEETLE, 1, 24, 40));
    ok = ok && kit_level_add_enemy(&level, leaper(91 * 16 + 8, 240, HOPPER, 2, 80, 20, 40));
    // A platform that carries Vokle over the spike pit, and the door to the hidden room and back.
    ok = ok && kit_level_add_elevator(&level, {62 | ANIMATED, 1, 112, 53 * 16, 176, 1});
    ok = ok && kit_level_add_gate(&level, {84, 15, 108, 4, 112, 15, true});
    ok = ok && kit_level_add_gate(&level, {120, 15, 76, 4, 86, 15, false});
    if (!ok)
        return false;
    files->push_back({"LEVEL3.SQZ", kit_level_file(level), SqzMethod::lzw});
    return true;
}

bool cinder_tower(const std::array<std::array<uint8_t, 256>, 256> &tiles, std::vector<DemoFile> *files)
{
    KitLevel level = base_level(tiles);
    bool ok = read_map(&level, {
        "S..............................................................................................S",
        "S..............................................................................................S",
        "S.......cC............................................................cC.......................S",
        "S.......................................cC......+..............................................S",
        "S...........................................H======............................................S",
        "S...........................................H..................................................S",
        "S...........................................H..................................................S",
        "S........................................!..H...............................................F..S",
        "S................$$$...................=====H...........vvvvvvv.............................|..S",
        "S...............=====.........H========.....H...................................g.....?.....Z..S",
        "S.............................H.............H..............................GGGGGGGGGGGGGGGGGGGGS",
        "S.............................H.............H..........................wwww####################S",
        "S..P......u...e...........E...H.............H..n...................mmmm########################S",
        "SGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGLLLLLLLLGGGGGGGGGGGGiiiiiiiiiiiiiiii############################S",
    });
    level.camera_row_limit = 14;
    level.camera_column_limit = 76;
    ok = ok && kit_level_add_enemy(&level, shooter(24 * 16 + 8, 208, SPITTER, 60, 160, 40));
    ok = ok && kit_level_add_enemy(&level, bouncer(34 * 16 + 8, 200, BOUNCER, 12, 20, 50));
    ok = ok && kit_level_add_enemy(&level, chaser(48 * 16 + 8, 208, RAM, 2, 120, 60));
    ok = ok && kit_level_add_enemy(&level, diver(58 * 16 + 8, 150, BUZZER, 1, 60, 40, 40));
    ok = ok && kit_level_add_enemy(&level, patrol(82 * 16 + 8, 160, SPIKY, 1, 48, 40, 1));
    if (!ok)
        return false;
    files->push_back({"LEVEL1.SQZ", kit_level_file(level), SqzMethod::huffman});
    return true;
}

bool grumbold(const std::array<std::array<uint8_t, 256>, 256> &tiles, std::vector<DemoFile> *files)
{
    KitLevel level = base_level(tiles);
    bool ok = read_map(&level, {
        "SSSSSSSSSSSSSSSSSSSS",
        "S..................S",
        "S..................S",
        "S..................S",
        "S..................S",
        "S..................S",
        "S...xx........xx...S",
        "S..===........===..S",
        "S..................S",
        "S..................S",
        "S.P.x.O..+...O.x.Z.S",
        "SGGGGGGGGGGGGGGGGGGS",
    });
    level.camera_row_limit = 12;
    level.camera_column_limit = 0;
    ok = ok && kit_level_add_enemy(&level, patrol(160, 176, BOSS, 1, 90, 60));
    if (!ok)
        return false;
    files->push_back({"LEVELG.SQZ", kit_level_file(level), SqzMethod::lzw});
    return true;
}

// Repeats every frame n times (the script shows one word per tick).
std::vector<uint16_t> held(std::initializer_list<uint16_t> frames, int n)
{
    std::vector<uint16_t> out;
    for (uint16_t f : frames)
        for (int i = 0; i < n; ++i)
            out.push_back(f);
    return out;
}

uint16_t sequence(KitScript *s, const std::vector<uint16_t> &frames)
{
    uint16_t first = static_cast<uint16_t>(KIT_SCRIPT_ADDRESS + s->words.size() * 2);
    s->words.insert(s->words.end(), frames.begin(), frames.end());
    s->words.push_back(static_cast<uint16_t>(-2 * static_cast<int>(frames.size())));
    return first;
}

}  // namespace

bool demo_levels(KitImage *image, std::vector<DemoFile> *files)
{
    auto tiles = demo_tiles();
    if (!green_hollow(tiles, files) || !cinder_tower(tiles, files) || !grumbold(tiles, files))
        return false;
    std::array<KitLevelSlot, 20> slots{};
    // Letter index 3 is played first, then 1, then 16 (g) with the boss and the final scene.
    slots[3] = {true, 0, "GREEN HOLLOW", 3, 16, 0, {34, 48, 60}};
    slots[1] = {true, 1, "CINDER TOWER", 8, 14, 0, {44, 30, 40}};
    slots[16] = {true, 2, "THE GRUMBOLD", 10, 12, 3, {10, 12, 26}};
    return kit_put_level_list(image, slots, demo_level_palette());
}

bool demo_world_tables(KitImage *image)
{
    // The hero's animations, one list per action (see the hero pictures in demo_art.cpp).
    std::array<std::vector<int16_t>, 30> hero = {
        kit_loop({0}),                                 // 0 stand
        kit_loop({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}),  // 1 walk
        kit_loop({10}),                                // 2 jump
        kit_loop({7, 7, 7, 8, 8, 8}),                  // 3 crawl
        kit_loop({5}),                                 // 4 skid
        kit_loop({9}),                                 // 5 crouch
        kit_loop({12, 12, 12, 17, 17, 17}),            // 6 climb
        kit_loop({11}),                                // 7 pick up
        kit_loop({10}),                                // 8 throw
        kit_loop({28}),                                // 9 stand, sneaking
        kit_loop({28, 28, 28, 28, 1, 1, 1, 1}),        // 10 sneak
        kit_loop({16, 16, 16, 16, 19, 19, 19, 19}),    // 11 stunned
        kit_loop({18}),                                // 12 knocked back
        kit_loop({15}),                                // 13 knocked back far
        kit_loop({0}),                                 // 14
        kit_loop({0}),                                 // 15
        kit_loop({20}),                                // 16 stand, carrying
        kit_loop({25, 25, 25, 20, 20, 20, 22, 22, 22, 20, 20, 20}),  // 17 walk, carrying
        kit_loop({21}),                                // 18 jump, carrying
        kit_loop({25, 25, 25, 22, 22, 22}),            // 19 crawl keys, carrying
        kit_loop({20}),                                // 20
        kit_loop({23}),                                // 21 crouch, carrying
        kit_loop({26}),                                // 22 climb, carrying
        kit_loop({23}),                                // 23 put down
        kit_loop({24}),                                // 24 throw
        kit_loop({20}),                                // 25
        kit_loop({20}),                                // 26
        kit_loop({16, 16, 16, 16, 19, 19, 19, 19}),    // 27 stunned, carrying
        kit_loop({27}),                                // 28 knocked back, carrying
        kit_loop({27}),                                // 29
    };
    bool ok = kit_put_hero_animations(image, hero);

    // Enemy scripts: sequences follow each other; behaviours step from one to the next.
    KitScript s;
    sequence(&s, held({SNAPPER, SNAPPER + 1, SNAPPER + 2, SNAPPER + 3}, 4));
    sequence(&s, held({HOPPER, HOPPER + 1}, 6));          // waits
    sequence(&s, held({HOPPER + 2}, 1));                  // rises
    sequence(&s, held({HOPPER + 2, HOPPER + 3}, 4));      // falls
    sequence(&s, held({HOPPER + 3}, 1));                  // rests
    sequence(&s, held({SPITTER, SPITTER + 1}, 8));        // watches
    {
        std::vector<uint16_t> aim = held({SPITTER + 3}, 6);
        s.words.insert(s.words.end(), aim.begin(), aim.end());
        kit_script_shot_frame(&s, SPITTER + 2, 40, SPITTER + 2);  // fires; the pellet is sprite 40
        s.words.push_back(static_cast<uint16_t>(-2 * 9));
    }
    sequence(&s, held({BUZZER, BUZZER + 1}, 3));          // hovers
    sequence(&s, held({BUZZER + 2, BUZZER + 3}, 3));      // dives
    sequence(&s, held({BUZZER, BUZZER + 1}, 2));          // climbs back
    sequence(&s, held({BOUNCER, BOUNCER + 1}, 5));        // sits
    sequence(&s, held({BOUNCER + 2, BOUNCER + 3}, 4));    // in the air
    sequence(&s, held({BEETLE, BEETLE + 1, BEETLE + 2, BEETLE + 3}, 5));
    sequence(&s, held({RAM}, 4));                         // waits
    uint16_t run = sequence(&s, held({RAM + 1, RAM + 2}, 3));
    {
        std::vector<uint16_t> butt = held({RAM}, 4);      // butts, then runs on
        s.words.insert(s.words.end(), butt.begin(), butt.end());
        s.words.push_back(static_cast<uint16_t>(RAM | KIT_SCRIPT_FLAG));
        uint16_t jump_at = static_cast<uint16_t>(KIT_SCRIPT_ADDRESS + s.words.size() * 2);
        s.words.push_back(static_cast<uint16_t>(run - jump_at));
    }
    sequence(&s, held({BOSS, BOSS + 1, BOSS + 2, BOSS + 3}, 6));
    sequence(&s, held({BOSS + 4, BOSS + 5, BOSS + 6, BOSS + 7}, 6));
    sequence(&s, held({SPIKY}, 1));
    ok = ok && kit_put_script(image, s);

    // Who can be carried, and what they look like carried and falling.
    std::array<uint8_t, 255> carry;
    carry.fill(0xFF);
    auto family = [&](uint16_t first, int count, uint8_t value) {
        for (int i = 0; i < count; ++i)
            carry[first + i] = value;
    };
    family(SNAPPER, 4, 0x00);
    family(HOPPER, 4, 0x22);
    family(SPITTER, 4, 0x3F);
    family(BUZZER, 4, 0x4F);
    family(BEETLE, 4, 0x11);
    family(RAM, 3, 0x55);
    std::array<uint16_t, 7> carried{};
    std::array<uint16_t, 6> falling{};
    for (int i = 0; i < 7; ++i)
        carried[i] = static_cast<uint16_t>(CARRIED_FORMS + i);
    for (int i = 0; i < 6; ++i)
        falling[i] = static_cast<uint16_t>(FALLING_FORMS + i);
    ok = ok && kit_put_carry_tables(image, carry, carried, falling);
    const std::pair<uint16_t, uint16_t> bosses[] = {{BOSS, 8}};
    ok = ok && kit_put_bosses(image, bosses);
    std::array<uint16_t, 19> harm;
    harm.fill(1);
    harm[15] = KIT_HARMLESS_KIND;
    harm[16] = KIT_HARMLESS_KIND;
    ok = ok && kit_put_harmful_kinds(image, harm);

    // The final scene: Vokle walks in from the left, the bride from the right; after the
    // meeting a heart circles above them.
    const int16_t walk_a[] = {343, 343, 344, 344, 343, 343, 345, 345, -16};
    const int16_t walk_b[] = {337, 337, 337, 338, 338, 338, 339, 339, 339, 340, 340, 340, -24};
    const int16_t meeting[] = {347, 347, 348, 348, 349, 349, 350, 350, 351,
                               351, 352, 352, 353, 353, 354, 354, -32};
    std::vector<std::pair<uint8_t, uint8_t>> path;
    for (int k = 0; k < 18; ++k) {
        double a = k * 2 * 3.14159265358979 / 18;
        path.emplace_back(static_cast<uint8_t>(std::lround(150 + 36 * std::cos(a))),
                          static_cast<uint8_t>(std::lround(120 + 20 * std::sin(a))));
    }
    ok = ok && kit_put_final_sequence(image, walk_a, walk_b, meeting, path);
    return ok;
}
