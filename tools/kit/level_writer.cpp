/*
 * Collects a level in the byte layout of its file and writes the tables that list the levels into
 * the game image. A new KitLevel has its record lists filled with 0xFF, the mark of an empty slot;
 * the kit_level_add functions find the first such slot, encode a record there and count it.
 * kit_level_file then copies map, tiles and lists to their fixed places. kit_put_level_list works
 * apart from that, turning the level slots into parallel tables placed through kit_image_put.
 */
#include "kit/level_writer.h"

#include <SDL3/SDL.h>
#include <algorithm>
#include <cstring>

void KitEnemy::set_word(int offset, uint16_t value) {
    // Offsets count from the start of the record, so 15 is params[0]. A word at 25 would need byte
    // 26, past the record's end, and is ignored like an offset below 15.
    if (offset < ENEMY_PARAMS || offset + 1 >= ENEMY_RECORD_SIZE) return;
    params[offset - ENEMY_PARAMS] = static_cast<uint8_t>(value & 0xFF);
    params[offset - ENEMY_PARAMS + 1] = static_cast<uint8_t>(value >> 8);
}

void KitEnemy::set_byte(int offset, uint8_t value) {
    if (offset < ENEMY_PARAMS || offset >= ENEMY_RECORD_SIZE) return;
    params[offset - ENEMY_PARAMS] = value;
}

EnemyRecord KitEnemy::record() const {
    EnemyRecord r{};
    enemy_set_word(&r, ENEMY_X, x);
    enemy_set_word(&r, ENEMY_Y, y);
    enemy_set_word(&r, ENEMY_APPEARANCE, appearance);
    enemy_set_word(&r, ENEMY_KIND, kind);
    enemy_set_word(&r, ENEMY_SPEED, speed);
    enemy_set_word(&r, ENEMY_SCRIPT, 0);  // the script position is found when the level starts
    enemy_set_word(&r, ENEMY_KNOCK, knock);
    enemy_set_byte(&r, ENEMY_STATE, state);
    std::memcpy(r.bytes + ENEMY_PARAMS, params.data(), params.size());
    return r;
}

// The struct gives these arrays no initial values, and free_slot takes a zeroed slot for a used
// one, so the fill must come before the first add.
KitLevel::KitLevel() {
    objects.fill(0xFF);
    enemies.fill(0xFF);
    bonuses.fill(0xFF);
    gates.fill(0xFF);
    elevators.fill(0xFF);
}

bool kit_level_map_from_text(KitLevel *level, std::span<const std::string_view> rows,
                             std::span<const KitLegendEntry> legend) {
    // The level list stores the row count in one byte, hence the limit of 255.
    if (rows.empty() || rows.size() > 255) {
        SDL_Log("kit: a level needs 1 to 255 rows, not %llu", static_cast<unsigned long long>(rows.size()));
        return false;
    }
    level->rows = static_cast<int>(rows.size());
    // Starting from tile 0 means that a text row shorter than 256 is filled up with tile 0 on its
    // right.
    level->map.assign(rows.size() * 256, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() > 256) {
            SDL_Log("kit: map row %llu is wider than 256 tiles", static_cast<unsigned long long>(r));
            return false;
        }
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // The first matching entry wins if a symbol is listed twice. A space has no special
            // meaning and needs an entry too.
            auto found = std::find_if(legend.begin(), legend.end(),
                                      [&](const KitLegendEntry &e) { return e.symbol == rows[r][c]; });
            if (found == legend.end()) {
                SDL_Log("kit: map row %llu column %llu: '%c' is not in the legend", static_cast<unsigned long long>(r), static_cast<unsigned long long>(c), rows[r][c]);
                return false;
            }
            level->map[r * 256 + c] = found->tile;
        }
    }
    return true;
}

// Finds the first empty record (all bytes 0xFF in the first `check` bytes at `key`).
template <size_t N>
static int free_slot(const std::array<uint8_t, N> &records, size_t size, size_t key, size_t check) {
    // The array's size sets the slot count: 240 bytes of objects at 6 bytes give slots 0 to 39.
    for (size_t slot = 0; slot * size < N; ++slot) {
        bool empty = true;
        for (size_t i = 0; i < check; ++i) empty = empty && records[slot * size + key + i] == 0xFF;
        if (empty) return static_cast<int>(slot);
    }
    return -1;
}

static void put16(uint8_t *at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>(v >> 8);
}

bool kit_level_add_object(KitLevel *level, uint16_t sprite, uint16_t x, uint16_t y) {
    int slot = free_slot(level->objects, 6, 0, 6);
    // An object made of three 0xFFFF words would look like an empty slot, and the next add would
    // overwrite it although it had been counted.
    if (slot < 0 || (sprite == 0xFFFF && x == 0xFFFF && y == 0xFFFF)) return false;
    uint8_t *at = level->objects.data() + slot * 6;
    put16(at, sprite);
    put16(at + 2, x);
    put16(at + 4, y);
    ++level->object_count;
    return true;
}

bool kit_level_add_enemy(KitLevel *level, const KitEnemy &e) {
    int slot = free_slot(level->enemies, ENEMY_RECORD_SIZE, ENEMY_APPEARANCE, 2);
    // Here the appearance word alone tells whether a slot is free, so 0xFFFF is refused whatever
    // the other fields hold.
    if (slot < 0 || e.appearance == 0xFFFF) return false;
    const EnemyRecord record = e.record();
    std::memcpy(level->enemies.data() + slot * ENEMY_RECORD_SIZE, record.bytes, ENEMY_RECORD_SIZE);
    ++level->enemy_count;
    return true;
}

bool kit_level_add_bonus(KitLevel *level, uint8_t tile, uint8_t underneath, uint8_t column, uint8_t row) {
    int slot = free_slot(level->bonuses, 4, 0, 4);
    if (slot < 0) return false;
    uint8_t *at = level->bonuses.data() + slot * 4;
    at[0] = tile;
    at[1] = underneath;
    at[2] = column;
    at[3] = row;
    ++level->bonus_count;
    return true;
}

bool kit_level_add_gate(KitLevel *level, const KitGate &g) {
    int slot = free_slot(level->gates, 7, 0, 7);
    if (slot < 0) return false;
    uint8_t *at = level->gates.data() + slot * 7;
    // The last byte is stored as 0 or 1, so a written gate can't be mistaken for an empty slot of
    // seven 0xFF bytes.
    const uint8_t bytes[7] = {g.column,
                              g.row,
                              g.camera_column,
                              g.camera_row,
                              g.exit_column,
                              g.exit_row,
                              static_cast<uint8_t>(g.camera_locked ? 1 : 0)};
    std::memcpy(at, bytes, 7);
    ++level->gate_count;
    return true;
}

bool kit_level_add_elevator(KitLevel *level, const KitElevator &e) {
    int slot = free_slot(level->elevators, 20, 4, 2);
    if (slot < 0 || e.sprite == 0xFFFF) return false;
    uint8_t *at = level->elevators.data() + slot * 20;
    // Clears the slot's 0xFF fill, so that the bytes not set below (0-3, 6, 8, 9 and 17-19) go
    // into the file as 0.
    std::memset(at, 0, 20);
    put16(at + 4, e.sprite);
    at[7] = static_cast<uint8_t>(e.speed);
    put16(at + 10, e.travel);
    put16(at + 12, static_cast<uint16_t>(e.x));
    put16(at + 14, static_cast<uint16_t>(e.y));
    at[16] = e.direction;
    ++level->elevator_count;
    return true;
}

std::vector<uint8_t> kit_level_file(const KitLevel &level) {
    size_t tiles_at = static_cast<size_t>(level.rows) * 256;
    size_t tail = tiles_at + 32768;
    // 35,828 is 32,768 bytes of tiles plus a tail of 3,060, whose last word sits at 0xBF2. A level
    // of 50 rows gives 12,800 + 35,828 = 48,628 bytes.
    std::vector<uint8_t> out(35828 + tiles_at, 0);
    std::copy_n(level.map.begin(), std::min(level.map.size(), tiles_at), out.begin());
    for (size_t n = 0; n < 256; ++n) {
        // At four bits per pixel a 16 x 16 tile takes 128 bytes, and 256 tiles fill the 32,768
        // bytes before the tail.
        std::vector<uint8_t> planar = kit_pixels_to_planar(level.tiles[n], 16, 16);
        std::copy(planar.begin(), planar.end(), out.begin() + tiles_at + n * 128);
    }
    uint8_t *b = out.data() + tail;
    std::memcpy(b + 0x000, level.wall.data(), 256);
    std::memcpy(b + 0x100, level.floor.data(), 256);
    std::memcpy(b + 0x200, level.ceiling.data(), 256);
    // The lists end where the next field begins: 40 objects of 6 bytes run from 0x300 to 0x3F0, 50
    // enemies of 26 bytes from 0x3F6 to 0x90A. Changing a slot count would therefore break the
    // offsets after it.
    std::memcpy(b + 0x300, level.objects.data(), level.objects.size());
    put16(b + 0x3F0, level.camera_row_limit);
    put16(b + 0x3F2, level.start_x);
    put16(b + 0x3F4, level.start_y);
    std::memcpy(b + 0x3F6, level.enemies.data(), level.enemies.size());
    std::memcpy(b + 0x90A, level.bonuses.data(), level.bonuses.size());
    put16(b + 0xA9A, level.camera_column_limit);
    std::memcpy(b + 0xA9C, level.gates.data(), level.gates.size());
    std::memcpy(b + 0xB28, level.elevators.data(), level.elevators.size());
    put16(b + 0xBF0, level.finish_x);
    put16(b + 0xBF2, level.finish_y);
    return out;
}

bool kit_put_level_list(KitImage *image, std::span<const KitLevelSlot, 20> slots,
                        std::span<const KitColor, 16> palette) {
    std::vector<uint8_t> titles, positions, songs, rows, boss, colors;
    for (const KitLevelSlot &s : slots) {
        titles.insert(titles.end(), s.title.begin(), s.title.end());
        // Titles have no fixed length, so an absent level still adds its zero byte to keep the
        // later titles in step with their letter index. All twenty with their zeros must fit in
        // the 312 bytes from 0x5104 to 0x523C, or the positions table is refused below.
        titles.push_back(0);
        positions.push_back(s.present ? s.play_position : 255);
        songs.push_back(s.song);
        rows.push_back(s.rows);
        boss.push_back(s.boss_hit_points);
        // Keeps six bits per component, 0 to 63; a larger value wraps, so 64 becomes 0.
        colors.push_back(s.color14.r & 63);
        colors.push_back(s.color14.g & 63);
        colors.push_back(s.color14.b & 63);
    }
    std::vector<uint8_t> shared = kit_palette_bytes(palette);
    bool ok = kit_image_put(image, 0x5057, shared, "level palette");
    // The tables stand back to back: 20 songs from 0x508C end at 0x50A0, where the rows begin.
    // After a refusal the remaining puts are skipped, but tables already placed stay in the image.
    ok = ok && kit_image_put(image, 0x508C, songs, "level songs");
    ok = ok && kit_image_put(image, 0x50A0, rows, "level rows");
    ok = ok && kit_image_put(image, 0x50B4, boss, "boss hit points");
    ok = ok && kit_image_put(image, 0x50C8, colors, "level colours");
    ok = ok && kit_image_put(image, 0x5104, titles, "level titles");
    ok = ok && kit_image_put(image, 0x523C, positions, "level positions");
    return ok;
}
