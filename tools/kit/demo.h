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
    std::string name;            // as on the DOS disk ("LEVEL3.SQZ")
    std::vector<uint8_t> data;   // decoded contents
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
void demo_tile_classes(KitLevel *level);
std::vector<std::array<uint8_t, 96>> demo_font();
std::array<KitColor, 16> demo_font_palette();
std::vector<DemoFile> demo_pictures();
// The levels with the level list; the enemy scripts and world tables go into the image.
bool demo_levels(KitImage *image, std::vector<DemoFile> *files);
bool demo_world_tables(KitImage *image);
KitMusic demo_music();
