// The level list of this VEQ.COM and the level model: one level file read into a Level with its
// tile map, tiles, palette, class tables and spawn lists. Includes the world tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include "world/tables.h"

constexpr int LEVEL_WIDTH = 256;            // tiles per row
constexpr int TILE_SIZE = 16;               // pixels
constexpr int LEVEL_TILE_COUNT = 256;
constexpr int LEVEL_TILE_PICTURE_SIZE = 256;  // the tile picture is 256 x 256 pixels
constexpr int LEVEL_LETTER_COUNT = 20;
constexpr int LEVEL_OBJECT_SLOTS = 40;
constexpr int LEVEL_ENEMY_SLOTS = 50;
constexpr int LEVEL_ENEMY_SPAWN_SIZE = 26;
constexpr int LEVEL_BONUS_SLOTS = 100;
constexpr int LEVEL_GATE_SLOTS = 20;
constexpr int LEVEL_ELEVATOR_SLOTS = 10;
constexpr int LEVEL_ELEVATOR_SPAWN_SIZE = 20;
constexpr uint8_t CEILING_ANIMATED = 0x80;  // bit 7 of the ceiling class: first of three tiles

struct LevelEntry {
    char name[16];   // "level0" .. "levelj", the file name without extension
    char title[48];
    int32_t letter_index;
    int32_t song;
};

struct LevelColor {
    uint8_t r, g, b, a;
};

struct LevelBonus {
    uint8_t tile;        // shown until taken
    uint8_t underneath;  // put back when taken
    int32_t column, row;
};

struct LevelObjectSpawn {
    int32_t slot;  // object slot 0-39 that starts with this spawn
    int32_t sprite, x, y;
};

struct LevelGate {
    int32_t entrance_column, entrance_row;
    int32_t camera_column, camera_row;
    int32_t exit_column, exit_row;
    bool camera_locked;  // the camera does not scroll after the gate
};

struct Level {
    int32_t list_index;
    char title[64];
    int32_t rows;           // map height in tiles; the width is always 256
    uint8_t *map;           // rows x 256 tile numbers, owned
    uint8_t *tile_pixels;   // 256 x 256 colour indices, tile n at ((n % 16) * 16, (n / 16) * 16), owned
    uint8_t wall_class[256];
    uint8_t floor_class[256];
    uint8_t ceiling_class[256];  // with bit 7
    uint8_t tile_frames[3][256];  // the tile shown in animation phase 0, 1, 2
    LevelColor palette[16];
    int32_t start_x, start_y;
    int32_t finish_x, finish_y;
    int32_t camera_row_limit, camera_column_limit;
    LevelBonus bonuses[LEVEL_BONUS_SLOTS];
    int32_t bonus_count;
    uint8_t enemy_spawns[LEVEL_ENEMY_SLOTS][LEVEL_ENEMY_SPAWN_SIZE];  // empty slots all 0xFF
    uint8_t elevator_spawns[LEVEL_ELEVATOR_SLOTS][LEVEL_ELEVATOR_SPAWN_SIZE];
    int32_t boss_hit_points;
    LevelObjectSpawn objects[LEVEL_OBJECT_SLOTS];
    int32_t object_count;
    LevelGate gates[LEVEL_GATE_SLOTS];
    int32_t gate_count;
};

// Reads the level list from the GameImage, in play order. True when at least one level exists.
bool level_list_build();
int level_count();
// The entry at a list index, or nullptr out of range.
const LevelEntry *level_entry(int index);

// Loads the level at a list index into out (cleared first; on failure it stays cleared and
// nothing is allocated). The file is read from the game directory.
bool level_load(Level *out, int index);
// The same from a level file's decoded bytes (not taken over); file_name names it in the log.
bool level_load_data(Level *out, int index, const uint8_t *data, size_t size, const char *file_name);
// Frees the map and tile picture and clears the record.
void level_free(Level *level);

// Fills the three tile frame tables from the ceiling classes (done by level_load).
void level_build_tile_frames(Level *level);
