// Writing level files, the level list and the level palette.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "kit/art_writer.h"
#include "kit/image_builder.h"
#include "world/enemy_fields.h"

// One enemy spawn: the fields every enemy has, by name, and the kind's parameters (bytes 15 to
// 25, params[0] is byte 15) set through the names of world/enemy_fields.h, as the engine reads
// them: set_word(ENEMY_PATROL_RANGE, 40).
struct KitEnemy {
    int16_t x = 0, y = 0;
    uint16_t appearance = 0;  // sprite number - 101
    uint16_t kind = ENEMY_KIND_PATROL;
    int16_t speed = 0;
    int16_t knock = 0;
    uint8_t state = 0;
    std::array<uint8_t, ENEMY_RECORD_SIZE - ENEMY_PARAMS> params{};
    void set_word(int offset, uint16_t value);  // offset 15..24 within the record
    void set_byte(int offset, uint8_t value);   // offset 15..25
    // The 26 bytes the level file holds.
    EnemyRecord record() const;
};

struct KitElevator {
    uint16_t sprite;  // the spawn's sprite; the picture shown is sprite + 30 (bit 13 = carries)
    int8_t speed;
    uint16_t travel;
    int16_t x, y;
    uint8_t direction;  // 0 up, 1 right, 2 down, 3 left
};

struct KitGate {
    uint8_t column, row, camera_column, camera_row, exit_column, exit_row;
    bool camera_locked;
};

// A level as its file stores it. Empty slots are all 0xFF.
struct KitLevel {
    int rows = 0;
    std::vector<uint8_t> map;                           // rows x 256
    std::array<std::array<uint8_t, 256>, 256> tiles{};  // tile n: 16 x 16 indices
    std::array<uint8_t, 256> wall{}, floor{}, ceiling{};
    std::array<uint8_t, 40 * 6> objects;
    std::array<uint8_t, 50 * 26> enemies;
    std::array<uint8_t, 100 * 4> bonuses;
    std::array<uint8_t, 20 * 7> gates;
    std::array<uint8_t, 10 * 20> elevators;
    uint16_t camera_row_limit = 0, camera_column_limit = 0;
    uint16_t start_x = 0, start_y = 0, finish_x = 0, finish_y = 0;
    int object_count = 0, enemy_count = 0, bonus_count = 0, gate_count = 0, elevator_count = 0;
    KitLevel();
};

// Fills the map from text rows: each character is looked up in the legend ("#=1" style pairs
// given as a character and a tile). Returns false on a character without a tile or too many rows.
struct KitLegendEntry {
    char symbol;
    uint8_t tile;
};
bool kit_level_map_from_text(KitLevel *level, std::span<const std::string_view> rows,
                             std::span<const KitLegendEntry> legend);

// Appends to the next free slot; false when the list is full.
bool kit_level_add_object(KitLevel *level, uint16_t sprite, uint16_t x, uint16_t y);
bool kit_level_add_enemy(KitLevel *level, const KitEnemy &enemy);
bool kit_level_add_bonus(KitLevel *level, uint8_t tile, uint8_t underneath, uint8_t column, uint8_t row);
bool kit_level_add_gate(KitLevel *level, const KitGate &gate);
bool kit_level_add_elevator(KitLevel *level, const KitElevator &elevator);

// The decoded level file: 35,828 + rows x 256 bytes.
std::vector<uint8_t> kit_level_file(const KitLevel &level);

// The level list: for each letter index 0..19 ("0123456789abcdefghij").
struct KitLevelSlot {
    bool present = false;
    uint8_t play_position = 255;
    std::string title;
    uint8_t song = 0;
    uint8_t rows = 0;
    uint8_t boss_hit_points = 0;
    KitColor color14{0, 0, 0};  // palette entry 14 of the level
};
// Titles, play positions, songs, rows, boss hit points and palette entries 14, and the shared
// level palette (entries 0-13 and 15; entry 14 of `palette` is not stored).
bool kit_put_level_list(KitImage *image, std::span<const KitLevelSlot, 20> slots,
                        std::span<const KitColor, 16> palette);
