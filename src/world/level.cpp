// The level list from the GameImage and the loader of level files.
#include "world/level.h"

#include <SDL3/SDL.h>

#include "data/assets.h"
#include "data/game_files.h"
#include "data/sqz.h"

namespace {

// The position in this string is the index used by the per-level tables, so index 12 gives the
// letter c.
constexpr const char LETTERS[] = "0123456789abcdefghij";

// Per-level tables in the GameImage, indexed by letter.
constexpr uint16_t LEVEL_TITLES = 0x5104;     // 20 zero-ended strings
constexpr uint16_t LEVEL_PLAY_ORDER = 0x523C;  // 255 = no such level
constexpr uint16_t LEVEL_SONGS = 0x508C;
constexpr uint16_t LEVEL_ROWS = 0x50A0;
constexpr uint16_t LEVEL_BOSS_HIT_POINTS = 0x50B4;
constexpr uint16_t LEVEL_PALETTE_ENTRY_14 = 0x50C8;  // 3 bytes per level
constexpr uint16_t GAME_PALETTE = 0x5057;           // 16 x 3 bytes; entry 14 is the level's own

// The level file: the map, the 256 tiles, then the tail block.
constexpr size_t LEVEL_FIXED_SIZE = 35828;  // everything but the map
constexpr size_t TILE_BYTES = 128;
constexpr size_t TILES_SIZE = LEVEL_TILE_COUNT * TILE_BYTES;
constexpr size_t TAIL_WALL = 0x000;
constexpr size_t TAIL_FLOOR = 0x100;
constexpr size_t TAIL_CEILING = 0x200;
constexpr size_t TAIL_OBJECTS = 0x300;  // 40 x 6
constexpr size_t TAIL_CAMERA_ROWS = 0x3F0;
constexpr size_t TAIL_START_X = 0x3F2;
constexpr size_t TAIL_START_Y = 0x3F4;
constexpr size_t TAIL_ENEMIES = 0x3F6;  // 50 x 26
constexpr size_t TAIL_BONUSES = 0x90A;  // 100 x 4
constexpr size_t TAIL_CAMERA_COLUMNS = 0xA9A;
constexpr size_t TAIL_GATES = 0xA9C;      // 20 x 7
constexpr size_t TAIL_ELEVATORS = 0xB28;  // 10 x 20
constexpr size_t TAIL_FINISH_X = 0xBF0;
constexpr size_t TAIL_FINISH_Y = 0xBF2;
// Ties the offsets to the file size: 256 tiles of 128 bytes make 32768, the tail ends at 0xBF4
// (3060), and together they give 35828. An edit to the last offset or the tile size that breaks
// this sum stops the build.
static_assert(TILES_SIZE + TAIL_FINISH_Y + 2 == LEVEL_FIXED_SIZE);

// The existing levels, sorted by play order. entries and positions are parallel, so they must be
// shifted together, and only the first count elements are in use.
struct LevelList {
    LevelEntry entries[LEVEL_LETTER_COUNT];
    int32_t positions[LEVEL_LETTER_COUNT];
    int32_t count;
};

LevelList g_list;

}  // namespace

// Rebuilds the list from scratch, so calling it again leaves no old entries. Returns false when no
// letter has a level. The other list functions see an empty list until this has run.
bool level_list_build() {
    g_list = LevelList{};
    uint32_t at = LEVEL_TITLES;
    for (int i = 0; i < LEVEL_LETTER_COUNT; i++) {
        // Every title is passed over, whether its level exists or not.
        char title[48] = {};
        size_t length = 0;
        while (at < GAME_IMAGE_SIZE) {
            uint8_t c = assets_byte((uint16_t)at++);
            if (c == 0) break;
            // A title longer than 47 characters is cut, but its bytes are still read up to the
            // zero, or the next title would start in the middle of this one.
            if (length + 1 < sizeof title) title[length++] = (char)c;
        }
        uint8_t position = assets_byte((uint16_t)(LEVEL_PLAY_ORDER + i));
        if (position == 255) continue;

        // Insertion in play order.
        int32_t slot = g_list.count;
        // Entries with a higher position move up one slot to open a gap. With 1, 4, 6 stored, a
        // new 3 moves 6 and 4 and lands in slot 1. Equal positions stay in letter order because
        // the comparison is strict.
        while (slot > 0 && g_list.positions[slot - 1] > position) {
            g_list.entries[slot] = g_list.entries[slot - 1];
            g_list.positions[slot] = g_list.positions[slot - 1];
            slot--;
        }
        LevelEntry &entry = g_list.entries[slot];
        entry = LevelEntry{};
        SDL_snprintf(entry.name, sizeof entry.name, "level%c", LETTERS[i]);
        SDL_strlcpy(entry.title, title, sizeof entry.title);
        entry.letter_index = i;
        entry.song = assets_byte((uint16_t)(LEVEL_SONGS + i));
        g_list.positions[slot] = position;
        g_list.count++;
    }
    return g_list.count > 0;
}

int level_count() { return g_list.count; }

// The index counts in play order and is not the letter index. The pointer refers to the shared
// list, so the next level_list_build overwrites what it points to.
const LevelEntry *level_entry(int index) {
    return index >= 0 && index < g_list.count ? &g_list.entries[index] : nullptr;
}

// Low byte first: the bytes 34 12 (hex) give 0x1234, whatever the byte order of the machine.
static uint16_t file_word(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

static bool all_ff(const uint8_t *p, size_t count) {
    for (size_t i = 0; i < count; i++)
        if (p[i] != 0xFF) return false;
    return true;
}

// Spreads a 6-bit colour level over the full 8-bit range. Adding v / 16 is what makes 63 reach 255
// (252 + 3) instead of stopping at 252; 32 becomes 130.
static uint8_t vga_to_8bit(uint8_t v) {
    v &= 63;
    return (uint8_t)(v * 4 + v / 16);
}

static void build_palette(Level *level, int letter) {
    for (int k = 0; k < 16; k++) {
        uint16_t at = k == 14 ? (uint16_t)(LEVEL_PALETTE_ENTRY_14 + 3 * letter) : (uint16_t)(GAME_PALETTE + 3 * k);
        level->palette[k] = {vga_to_8bit(assets_byte(at)), vga_to_8bit(assets_byte((uint16_t)(at + 1))),
                             vga_to_8bit(assets_byte((uint16_t)(at + 2))), 255};
    }
}

// Needs ceiling_class filled in first. Tiles outside an animated group map to themselves in all
// three phases.
void level_build_tile_frames(Level *level) {
    if (!level) return;
    int n = 0;
    while (n < LEVEL_TILE_COUNT) {
        // Only the first tile of a group is tested; the two after it belong to the group whatever
        // their own flags say. The limit of 253 keeps n + 2 within the table. For a group at 10,
        // phase 0 shows 10, 11, 12, phase 1 shows 11, 12, 10 and phase 2 shows 12, 10, 11.
        if ((level->ceiling_class[n] & CEILING_ANIMATED) && n <= 253) {
            for (int j = 0; j < 3; j++) {
                for (int phase = 0; phase < 3; phase++)
                    level->tile_frames[phase][n + j] = (uint8_t)(n + (j + phase) % 3);
            }
            n += 3;
        } else {
            for (int phase = 0; phase < 3; phase++) level->tile_frames[phase][n] = (uint8_t)n;
            n++;
        }
    }
}

// Overwrites out without freeing its buffers, so a level already loaded there must go through
// level_free first. On failure out is left cleared.
bool level_load(Level *out, int index) {
    if (!out) return false;
    *out = Level{};
    const LevelEntry *entry = level_entry(index);
    if (!entry) return false;
    out->list_index = index;
    SDL_strlcpy(out->title, entry->title, sizeof out->title);

    char file_name[32];
    SDL_snprintf(file_name, sizeof file_name, "%s.sqz", entry->name);
    size_t size = 0;
    uint8_t *data = game_files_load_sqz(file_name, &size);
    if (!data) {
        *out = Level{};
        return false;
    }
    const bool ok = level_load_data(out, index, data, size, file_name);
    // The level keeps copies of what it needs, so the file buffer can go whether or not loading
    // worked.
    SDL_free(data);
    return ok;
}

bool level_load_data(Level *out, int index, const uint8_t *data, size_t size, const char *file_name) {
    if (!out) return false;
    *out = Level{};
    const LevelEntry *entry = level_entry(index);
    if (!entry || !data) return false;
    out->list_index = index;
    SDL_strlcpy(out->title, entry->title, sizeof out->title);
    int letter = entry->letter_index;
    size_t rows = 0;
    // The fixed part is 0x8BF4 bytes and a row is 256, so a valid size always ends in 0xF4. A file
    // of 48628 bytes has (48628 - 35828) / 256 = 50 rows. Any other ending leaves rows at 0, which
    // is refused below along with a count that differs from the game's own table.
    if (size > LEVEL_FIXED_SIZE && (size & 0xFF) == 0xF4) rows = (size - LEVEL_FIXED_SIZE) / 256;
    if (rows == 0 || rows != assets_byte((uint16_t)(LEVEL_ROWS + letter))) {
        SDL_Log("%s: not a level of this VEQ.COM (%llu bytes)", file_name ? file_name : "level", static_cast<unsigned long long>(size));
        *out = Level{};
        return false;
    }

    size_t map_size = rows * LEVEL_WIDTH;
    out->map = (uint8_t *)SDL_malloc(map_size);
    out->tile_pixels = (uint8_t *)SDL_malloc((size_t)LEVEL_TILE_PICTURE_SIZE * LEVEL_TILE_PICTURE_SIZE);
    if (!out->map || !out->tile_pixels) {
        // Either allocation may have succeeded alone; SDL_free ignores a null pointer.
        SDL_free(out->map);
        SDL_free(out->tile_pixels);
        *out = Level{};
        return false;
    }
    out->rows = (int32_t)rows;

    const uint8_t *tiles = data + map_size;
    const uint8_t *tail = tiles + TILES_SIZE;
    SDL_memcpy(out->map, data, map_size);
    for (int n = 0; n < LEVEL_TILE_COUNT; n++) {
        uint8_t pixels[TILE_SIZE * TILE_SIZE];
        sqz_planar_to_pixels(tiles + n * TILE_BYTES, TILE_SIZE, TILE_SIZE, pixels);
        // The tiles are laid out 16 to a row in one square picture: tile 35 goes to tile row 2,
        // column 3.
        uint8_t *corner = out->tile_pixels + (n / 16) * TILE_SIZE * LEVEL_TILE_PICTURE_SIZE + (n % 16) * TILE_SIZE;
        for (int y = 0; y < TILE_SIZE; y++)
            SDL_memcpy(corner + y * LEVEL_TILE_PICTURE_SIZE, pixels + y * TILE_SIZE, TILE_SIZE);
    }
    SDL_memcpy(out->wall_class, tail + TAIL_WALL, 256);
    SDL_memcpy(out->floor_class, tail + TAIL_FLOOR, 256);
    SDL_memcpy(out->ceiling_class, tail + TAIL_CEILING, 256);

    out->start_x = file_word(tail + TAIL_START_X);
    out->start_y = file_word(tail + TAIL_START_Y);
    out->finish_x = file_word(tail + TAIL_FINISH_X);
    out->finish_y = file_word(tail + TAIL_FINISH_Y);
    out->camera_row_limit = file_word(tail + TAIL_CAMERA_ROWS);
    out->camera_column_limit = file_word(tail + TAIL_CAMERA_COLUMNS);

    for (int slot = 0; slot < LEVEL_OBJECT_SLOTS; slot++) {
        const uint8_t *p = tail + TAIL_OBJECTS + slot * 6;
        if (all_ff(p, 6)) continue;
        // The list is packed, so the original slot number is stored with each object.
        out->objects[out->object_count++] = {slot, file_word(p), file_word(p + 2), file_word(p + 4)};
    }
    for (int i = 0; i < LEVEL_BONUS_SLOTS; i++) {
        const uint8_t *p = tail + TAIL_BONUSES + i * 4;
        if (all_ff(p, 4)) continue;
        out->bonuses[out->bonus_count++] = {p[0], p[1], p[2], p[3]};
    }
    for (int i = 0; i < LEVEL_GATE_SLOTS; i++) {
        const uint8_t *p = tail + TAIL_GATES + i * 7;
        if (all_ff(p, 7)) continue;
        // Bytes 1 and 5 are map rows, and a gate with either one below the map's last row is
        // dropped.
        if (p[1] >= rows || p[5] >= rows) continue;
        out->gates[out->gate_count++] = {p[0], p[1], p[2], p[3], p[4], p[5], p[6] != 0};
    }
    // Enemies and elevators are kept whole; a slot without a sprite is empty and all 0xFF.
    SDL_memcpy(out->enemy_spawns, tail + TAIL_ENEMIES, sizeof out->enemy_spawns);
    for (auto &spawn : out->enemy_spawns)
        if (file_word(spawn + 4) == 0xFFFF) SDL_memset(spawn, 0xFF, sizeof spawn);
    SDL_memcpy(out->elevator_spawns, tail + TAIL_ELEVATORS, sizeof out->elevator_spawns);
    for (auto &spawn : out->elevator_spawns)
        if (file_word(spawn + 4) == 0xFFFF) SDL_memset(spawn, 0xFF, sizeof spawn);

    build_palette(out, letter);
    out->boss_hit_points = assets_byte((uint16_t)(LEVEL_BOSS_HIT_POINTS + letter));

    // Must follow the copy of the map, since it writes each bonus tile over the cell there. A
    // bonus with a row outside the map stays in the list but changes no cell; if two share a cell,
    // the later one wins.
    for (int i = 0; i < out->bonus_count; i++) {
        const LevelBonus &b = out->bonuses[i];
        if (b.row < out->rows) out->map[b.row * LEVEL_WIDTH + b.column] = b.tile;
    }
    level_build_tile_frames(out);
    return true;
}

// Resetting the level also clears the pointers, so a second call does no harm.
void level_free(Level *level) {
    if (!level) return;
    SDL_free(level->map);
    SDL_free(level->tile_pixels);
    *level = Level{};
}
