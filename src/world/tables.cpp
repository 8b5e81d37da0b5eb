// The world tables, read once from the GameImage.
#include "world/tables.h"

#include "world/enemy_fields.h"

#include <SDL3/SDL.h>

#include "data/assets.h"

namespace {

// Where the tables lie in the GameImage.
constexpr uint16_t HERO_ANIM_ADDRESSES = 0x6EBF;
constexpr uint16_t SPRITE_SIZES = 0x6665;     // width, height per sprite; ends at a zero word
constexpr uint16_t SPRITE_OFFSETS = 0x692F;   // x offset, y offset
constexpr uint16_t SPRITE_BOXES = 0x6BF7;     // box width, box height
constexpr uint16_t SPRITE_FLAGS = 0x6F19;     // sprites 0-100
constexpr uint16_t SPRITE_FALL_LIMITS = 0x6F60;
constexpr int SPRITE_LISTED_LAST = 100;        // the flag and fall tables cover sprites 0-100
constexpr int FALL_LIMIT_DEFAULT = 15;
constexpr uint16_t CARRY_TABLE = 0x6FDF;      // 255 bytes
constexpr int CARRY_TABLE_COUNT = 255;
constexpr uint16_t CARRIED_SPRITES = 0x6FC5;  // 7 words
constexpr uint16_t FALLING_SPRITES = 0x6FD3;  // 6 words
constexpr uint16_t BOSS_RANGES = 0x7255;      // {first, count}, ended by first 0xFFFF or 0xFFFD
constexpr uint16_t KIND_HARM = 0x8EDB;        // a word per enemy kind
constexpr uint16_t HARMLESS_KIND = 0x5A03;

constexpr GameRules RULES = {.start_lives = 2, .start_energy = 16, .max_lives = 9, .max_energy = 16};

// Owns the two heap blocks, anim and sprites, which world_tables_free releases; the other tables
// are stored inline. anim_start holds indices into anim, or -1 for an action without a list.
struct WorldTables {
    bool loaded;
    int16_t *anim;  // the stretch of hero animation words, sign-extended
    int32_t anim_count;
    int32_t anim_start[HERO_ACTION_COUNT];
    SpriteInfo *sprites;
    int32_t sprite_count;
    int16_t script[SCRIPT_WORD_COUNT];
    uint8_t carry[256];
    uint16_t carried[7];
    uint16_t falling[6];
    bool boss[256];
    bool kind_hurts[ENEMY_KIND_COUNT];
};

WorldTables g_tables;

}  // namespace

static int16_t image_signed_word(uint32_t offset) { return (int16_t)assets_word((uint16_t)offset); }

// Finds the hero's animation lists and copies the stretch of words that holds them all.
static bool load_hero_animations() {
    uint32_t addresses[HERO_ACTION_COUNT];
    // One above the highest 16-bit address, so it is still 0x10000 after the loop only when the
    // address of each action was zero.
    uint32_t lowest = 0x10000;
    uint32_t end = 0;
    for (int a = 0; a < HERO_ACTION_COUNT; a++) {
        addresses[a] = assets_word((uint16_t)(HERO_ANIM_ADDRESSES + 2 * a));
        if (addresses[a] == 0) continue;
        if (addresses[a] < lowest) lowest = addresses[a];
        // Walk the list to its end word (bit 15 set), never past the end of the image.
        uint32_t at = addresses[a];
        while (at + 2 < GAME_IMAGE_SIZE && !(assets_word((uint16_t)at) & 0x8000)) at += 2;
        // end is the address of the last end word itself, not the one after it, which is why the
        // count below adds 1: lowest 0x7000 and end 0x7010 give 9 words.
        if (at > end) end = at;
    }
    // Done before the early return, so that actions without a list read as -1 even when nothing is
    // copied.
    for (int32_t &start : g_tables.anim_start) start = -1;
    if (lowest == 0x10000) return true;

    int32_t count = (int32_t)((end - lowest) / 2 + 1);
    g_tables.anim = (int16_t *)SDL_malloc(sizeof(int16_t) * (size_t)count);
    if (!g_tables.anim) return false;
    g_tables.anim_count = count;
    for (int32_t i = 0; i < count; i++) g_tables.anim[i] = image_signed_word(lowest + 2u * (uint32_t)i);
    for (int a = 0; a < HERO_ACTION_COUNT; a++) {
        if (addresses[a] == 0) continue;
        int32_t index = (int32_t)((addresses[a] - lowest) / 2);
        if (index < count) g_tables.anim_start[a] = index;
    }
    return true;
}

static bool load_sprites() {
    int32_t count = 0;
    // The + 1 keeps both bytes of the size word inside the image. The number of sprites found here
    // also sets how far the offset and box tables are read.
    while (SPRITE_SIZES + 2u * (uint32_t)count + 1 < GAME_IMAGE_SIZE &&
           assets_word((uint16_t)(SPRITE_SIZES + 2 * count)) != 0)
        count++;
    // An empty table is not a failure: sprite_count stays 0 and sprite_info then gives nullptr for
    // any number.
    if (count == 0) return true;
    g_tables.sprites = (SpriteInfo *)SDL_calloc((size_t)count, sizeof(SpriteInfo));
    if (!g_tables.sprites) return false;
    g_tables.sprite_count = count;
    for (int32_t k = 0; k < count; k++) {
        SpriteInfo &s = g_tables.sprites[k];
        // Offsets are signed, unlike the sizes and boxes, so a byte of 0xFC means -4.
        s.x_offset = (int8_t)assets_byte((uint16_t)(SPRITE_OFFSETS + 2 * k));
        s.y_offset = (int8_t)assets_byte((uint16_t)(SPRITE_OFFSETS + 2 * k + 1));
        s.box_width = assets_byte((uint16_t)(SPRITE_BOXES + 2 * k));
        s.box_height = assets_byte((uint16_t)(SPRITE_BOXES + 2 * k + 1));
        s.width = assets_byte((uint16_t)(SPRITE_SIZES + 2 * k));
        s.height = assets_byte((uint16_t)(SPRITE_SIZES + 2 * k + 1));
        // Sprites above 100 must not index the flag and fall tables, which end there; they get no
        // flags and the default fall limit.
        bool listed = k <= SPRITE_LISTED_LAST;
        s.flags = listed ? assets_byte((uint16_t)(SPRITE_FLAGS + k)) : 0;
        s.fall_limit = listed ? assets_byte((uint16_t)(SPRITE_FALL_LIMITS + k)) : FALL_LIMIT_DEFAULT;
    }
    return true;
}

static void load_bosses() {
    for (uint32_t at = BOSS_RANGES; at + 3 < GAME_IMAGE_SIZE; at += 4) {
        uint16_t first = assets_word((uint16_t)at);
        if (first == 0xFFFF || first == 0xFFFD) break;
        uint32_t count = assets_word((uint16_t)(at + 2));
        // The sum is made in 32 bits so it cannot wrap, and the range is clipped to the table:
        // first 250 with count 10 marks 250 to 254. Entry 255 is never marked.
        for (uint32_t n = first; n < (uint32_t)first + count && n <= 254; n++) g_tables.boss[n] = true;
    }
}

bool world_tables_load() {
    // Releases the blocks of an earlier load and clears the boss marks, which load_bosses only
    // ever sets. The call on failure below drops the animations when only the sprites could not be
    // allocated.
    world_tables_free();
    if (!load_hero_animations() || !load_sprites()) {
        world_tables_free();
        return false;
    }
    for (int i = 0; i < SCRIPT_WORD_COUNT; i++)
        g_tables.script[i] = image_signed_word(SCRIPT_FIRST_ADDRESS + 2u * (uint32_t)i);
    for (int i = 0; i < CARRY_TABLE_COUNT; i++) g_tables.carry[i] = assets_byte((uint16_t)(CARRY_TABLE + i));
    // The image lists 255 bytes, so the last entry is filled in here.
    g_tables.carry[255] = 0;
    load_bosses();
    for (int i = 0; i < 7; i++) g_tables.carried[i] = assets_word((uint16_t)(CARRIED_SPRITES + 2 * i));
    for (int i = 0; i < 6; i++) g_tables.falling[i] = assets_word((uint16_t)(FALLING_SPRITES + 2 * i));
    for (int k = 0; k < ENEMY_KIND_COUNT; k++)
        g_tables.kind_hurts[k] = assets_word((uint16_t)(KIND_HARM + 2 * k)) != HARMLESS_KIND;
    g_tables.loaded = true;
    return true;
}

void world_tables_free() {
    SDL_free(g_tables.anim);
    SDL_free(g_tables.sprites);
    // Clearing leaves the starts at 0, which is a valid index, hence the loop that puts them back
    // to -1.
    g_tables = WorldTables{};
    for (int32_t &start : g_tables.anim_start) start = -1;
}

int anim_start(int action) {
    if (action < 0 || action >= HERO_ACTION_COUNT || !g_tables.anim) return -1;
    return g_tables.anim_start[action];
}

// The index of the word shown for a cursor (following a jump), or -1 when there is none.
static int32_t anim_shown(int cursor) {
    if (cursor < 0 || cursor >= g_tables.anim_count) return -1;
    int16_t word = g_tables.anim[cursor];
    if (word >= 0) return cursor;
    // A negative word is a jump in bytes relative to its own place, halved to count words: -8 at
    // cursor 12 leads to 8. The target cannot lie past the cursor, so only the lower bound needs a
    // check. A jump that lands on another negative word is not followed.
    int32_t target = cursor + word / 2;
    if (target < 0 || g_tables.anim[target] < 0) return -1;
    return target;
}

int anim_peek(int cursor) {
    int32_t shown = anim_shown(cursor);
    return shown < 0 ? 0 : g_tables.anim[shown];
}

// Returns the shown word and leaves the cursor just after it: a jump from 12 to 8 returns word 8
// and sets the cursor to 9. When there is nothing to show it returns 0 and the cursor stays.
int anim_step(int *cursor) {
    if (!cursor) return 0;
    int32_t shown = anim_shown(*cursor);
    if (shown < 0) return 0;
    *cursor = shown + 1;
    return g_tables.anim[shown];
}

// Expects the bare number; a value with flag bits has to be masked first, as the box and flag
// helpers do. The pointer is valid until the tables are freed or loaded again.
const SpriteInfo *sprite_info(int sprite) {
    if (sprite < 0 || sprite >= g_tables.sprite_count) return nullptr;
    return &g_tables.sprites[sprite];
}

int sprite_box_width(int sprite, int missing) {
    const SpriteInfo *info = sprite_info(sprite & SPRITE_NUMBER_MASK);
    return info ? info->box_width : missing;
}

int sprite_box_height(int sprite, int missing) {
    const SpriteInfo *info = sprite_info(sprite & SPRITE_NUMBER_MASK);
    return info ? info->box_height : missing;
}

uint8_t sprite_flags(int sprite) {
    const SpriteInfo *info = sprite_info(sprite & SPRITE_NUMBER_MASK);
    return info ? info->flags : 0;
}

// Only the number advances and the flag bits stay, so an animated 49 (0x2031) becomes an animated
// 50 (0x2032). The last number wraps to 0 without carrying into the flags.
uint16_t sprite_plus_one(uint16_t sprite) {
    return static_cast<uint16_t>((sprite & ~SPRITE_NUMBER_MASK) | ((sprite + 1) & SPRITE_NUMBER_MASK));
}

int sprite_count() { return g_tables.sprite_count; }

int sprite_draw_x(int sprite, int x, bool mirrored) {
    const SpriteInfo *s = sprite_info(sprite);
    if (!s) return x;
    // Mirroring flips the picture about x: with width 16, offset 4 and x 100 the left edge is 96,
    // or 88 when mirrored.
    return mirrored ? x - (s->width - s->x_offset) : x - s->x_offset;
}

int sprite_draw_y(int sprite, int y) {
    const SpriteInfo *s = sprite_info(sprite);
    // y is the bottom row itself, hence the + 1: y 50 with offset 16 starts at 35 and row 50 is
    // the sixteenth.
    return s ? y + 1 - s->y_offset : y;
}

int script_word(int address) {
    int offset = address - SCRIPT_FIRST_ADDRESS;
    if (offset < 0 || offset >= 2 * SCRIPT_WORD_COUNT) return 0;
    if (offset % 2 == 0) return g_tables.script[offset / 2];
    // An odd address reads across two table words; past the last word the high byte is 0.
    int low = (uint16_t)g_tables.script[offset / 2] >> 8;
    // With the words 0x1234 and 0x5678, the address one past the first gives 0x7812.
    int high = offset / 2 + 1 < SCRIPT_WORD_COUNT ? (uint16_t)g_tables.script[offset / 2 + 1] & 0xFF : 0;
    return (int16_t)(uint16_t)(low | high << 8);
}

// Gives the address of the first match, or the first script address when there is none. The words
// are sign-extended, so 0xFFFF has to be looked up as -1.
int script_find(int value) {
    for (int i = 0; i < SCRIPT_WORD_COUNT; i++)
        if (g_tables.script[i] == value) return SCRIPT_FIRST_ADDRESS + 2 * i;
    return SCRIPT_FIRST_ADDRESS;
}

int carry_class(int n) { return n >= 0 && n <= 255 ? g_tables.carry[n] : 255; }

// The low four bits choose the carried sprite and the next four the falling one; the remainders
// keep both inside their tables. For 0x59 that is entry 9 % 7 = 2 here and 5 % 6 = 5 below.
int carry_sprite(int carry) { return g_tables.carried[((unsigned)carry & 15u) % 7u]; }

int fall_sprite(int carry) { return g_tables.falling[(((unsigned)carry >> 4) & 15u) % 6u]; }

bool is_boss(int n) { return n >= 0 && n <= 255 && g_tables.boss[n]; }

bool kind_hurts(int kind) { return kind >= 0 && kind < ENEMY_KIND_COUNT && g_tables.kind_hurts[kind]; }

GameRules game_rules() { return RULES; }
