// The demo game: our own sprites, tiles, levels, font, pictures and tunes, built from readable
// content in the demo_*.cpp files and written as a complete game directory.
#pragma once
#include <array>
#include <string>
#include <vector>
#include "kit/art_writer.h"
#include "kit/image_builder.h"
#include "kit/level_writer.h"
#include "kit/music_writer.h"
#include "kit/sqz_writer.h"

// One file of the game directory before packing.
struct DemoFile {
    std::string name;           // as on the DOS disk ("LEVEL3.SQZ")
    std::vector<uint8_t> data;  // decoded contents
    SqzMethod method;
};

struct DemoGame {
    KitImage image;
    std::vector<DemoFile> files;  // the SQZ files (VEQ.COM is made from the image)
};

// Builds the whole game in memory; false (logged) when a table does not fit.
bool demo_build(DemoGame *game);
// Builds it and writes VEQ.COM and the SQZ files into dir (created when missing).
bool demo_write(const char *dir);

// The pieces, one per content file.
constexpr int DEMO_SKY = 14;  // palette entry that each level sets itself
std::array<KitColor, 16> demo_level_palette();
std::vector<KitSprite> demo_sprites();
std::array<std::array<uint8_t, 256>, 256> demo_tiles();
// The worlds: the meadow, the ice caves, the fire, the earth and the temple. Each recolours the
// solid surfaces of the tiles its own way.
constexpr int DEMO_WORLDS = 5;
std::array<std::array<uint8_t, 256>, 256> demo_world_tiles(int world);
// The other two looks of grass-topped ground (tile 1), earth (2) and stone (3), and of moss (6),
// wet rock (7) and ice (8).
constexpr uint8_t DEMO_VARIANT_OF[6] = {1, 2, 3, 6, 7, 8};
constexpr uint8_t DEMO_VARIANTS[6][2] = {{40, 41}, {42, 43}, {44, 45}, {50, 51}, {52, 53}, {54, 55}};
// Scenery drawn by the level builder rather than the text maps: the far hills (top, body), and
// stone with a lit window (which is stone to walk on).
constexpr uint8_t DEMO_HILL_TOP = 46, DEMO_HILL = 47, DEMO_WINDOW = 48;
// Scenery that may stand in front of the far hills (planks, rope bridge, ladder, bush, flower,
// signpost, flag, door, toadstools, the sign pointing down), and its twins with the hills behind
// it instead of the sky: DEMO_OVER_HILL + 2 * i over the hills' rounded top, DEMO_OVER_HILL + 2 * i
// + 1 over their body.
constexpr uint8_t DEMO_SIGN_DOWN = 59;  // a signpost whose arrow points down: crouch, or drop here
constexpr uint8_t DEMO_OVER_HILL_OF[] = {4, 5, 9, 20, 21, 25, 26, 27, 28, 34, DEMO_SIGN_DOWN};
constexpr uint8_t DEMO_OVER_HILL = 60;
void demo_tile_classes(KitLevel *level);
std::vector<std::array<uint8_t, 96>> demo_font();
std::array<KitColor, 16> demo_font_palette();
std::vector<DemoFile> demo_pictures();
// The levels with the level list; the enemy scripts and world tables go into the image.
bool demo_levels(KitImage *image, std::vector<DemoFile> *files);
bool demo_world_tables(KitImage *image);

// The demo's creatures: appearances (sprite number - 101) of their first frames, as the levels
// place them and the scripts and pictures know them.
constexpr uint16_t DEMO_SNAPPER = 0, DEMO_HOPPER = 4, DEMO_SPITTER = 8, DEMO_BUZZER = 12, DEMO_BOUNCER = 16;
constexpr uint16_t DEMO_BEETLE = 24, DEMO_FROG = 32, DEMO_FIREFISH = 36, DEMO_BAT = 40, DEMO_MOLE = 44;
constexpr uint16_t DEMO_RAM = 53, DEMO_CLOCKWORK = 56, DEMO_BEAR = 60, DEMO_ARCHER = 66, DEMO_GOLEM = 72;
constexpr uint16_t DEMO_CLOUD = 76, DEMO_WISP = 80, DEMO_THORN = 84, DEMO_OWL = 88, DEMO_BOSS = 144;
constexpr uint16_t DEMO_SPIKY = 178, DEMO_CARRIED_FORMS = 200, DEMO_FALLING_FORMS = 210;

// The enemy kinds, one maker each, with the kind's parameters named. x and y are the creature's
// feet (the middle of its bottom row); speed moves it by x -= speed each tick.
KitEnemy demo_patrol(int x, int y, uint16_t look, int speed, int range, int knock, uint16_t kind = ENEMY_KIND_PATROL);
KitEnemy demo_shooter(int x, int y, uint16_t look, int reload, int reach, int knock);
KitEnemy demo_riser(int x, int y, uint16_t look, int speed, int range, int height, int knock, uint16_t kind = ENEMY_KIND_RISER);
KitEnemy demo_diver(int x, int y, uint16_t look, int speed, int range, int depth, int knock, uint16_t kind = ENEMY_KIND_DIVER);
KitEnemy demo_chaser(int x, int y, uint16_t look, int pace, int reach, int knock);
KitEnemy demo_lurker(int x, int y, uint16_t look, int pace, int knock, uint16_t kind = ENEMY_KIND_LURKER);
KitEnemy demo_timed_walker(int x, int y, uint16_t look, int pace, int reach, int knock);
KitEnemy demo_sleeper(int x, int y, uint16_t look, int pace, int reach, int knock);
KitEnemy demo_walking_shooter(int x, int y, uint16_t look, int pace, int reach, int pause, int knock);
KitEnemy demo_bouncer(int x, int y, uint16_t look, int height_step, int pause, int knock);
KitEnemy demo_leaper(int x, int y, uint16_t look, int speed, int reach, int pause, int knock);
KitEnemy demo_still(int x, int y, uint16_t look, int knock, uint16_t kind);
KitEnemy demo_dropper(int x, int y, uint16_t look, int side, int every, int below, int knock);
KitEnemy demo_guard(int x, int y, uint16_t look, int speed, int climb, int range_x, int range_y, int knock);

KitMusic demo_music();

// The areas meant to be found, not seen: a level's letter and the cells of the area. No camera
// position the level allows while Vokle is outside shows any of them.
struct DemoHiddenArea {
    int letter;
    int first_column, first_row, last_column, last_row;
};
std::vector<DemoHiddenArea> demo_hidden_areas();
