// The world tables read once from the GameImage: sprite descriptions, the hero's animation
// lists, the enemy script words, the carry, boss and harm tables, and the fixed game rules.
// Every query is safe out of range: it answers with a neutral value and reads nothing outside.
#pragma once
#include <cstdint>

// Sprite numbers 0-100 are the hero's and the objects' pictures; enemies and other animated
// pictures are kept in the tables as (sprite number - 101).
constexpr int SPRITE_ENEMY_BASE = 101;
// A sprite value in the world: bits 0-12 the number, bit 15 mirrored, bits 13-14 the user's flags.
constexpr uint16_t SPRITE_NUMBER_MASK = 0x1FFF;
constexpr uint16_t SPRITE_MIRRORED = 0x8000;

constexpr int HERO_ACTION_COUNT = 30;

// Sprite flag bits.
constexpr uint8_t SPRITE_FLAG_SOLID = 0x01;      // something to stand on
constexpr uint8_t SPRITE_FLAG_BOUNCY = 0x02;     // springs and bouncing objects
constexpr uint8_t SPRITE_FLAG_THROWN_OBJECT = 0x04;  // thrown into the object set, not as a missile
constexpr uint8_t SPRITE_FLAG_RULE_3 = 0x08;
constexpr uint8_t SPRITE_FLAG_RULE_4 = 0x10;

struct SpriteInfo {
    int32_t x_offset;    // horizontal hot spot (signed)
    int32_t y_offset;    // vertical hot spot (signed)
    int32_t box_width;   // collision box
    int32_t box_height;
    int32_t width;       // picture size
    int32_t height;
    uint8_t flags;       // SPRITE_FLAG_*
    int32_t fall_limit;  // fastest fall in pixels per tick
};

struct GameRules {
    int32_t start_lives;
    int32_t start_energy;
    int32_t max_lives;
    int32_t max_energy;
};

// Builds the tables from the GameImage (assets_image). False when memory runs out; then
// nothing stays allocated. Loading again replaces the tables.
bool world_tables_load();
void world_tables_free();

// Hero animation: the start cursor of hero action 0-29 (-1 when it has no list or for other
// values); peek reads the sprite at a cursor, step reads it and moves the cursor past it,
// following the list's jump. Both give 0 for a cursor outside the lists.
int anim_start(int action);
int anim_peek(int cursor);
int anim_step(int *cursor);

// The description of a sprite number, or nullptr out of range.
const SpriteInfo *sprite_info(int sprite);
// A sprite value's box and flags, its number taken from the low bits; `missing` (or no flags)
// out of range.
int sprite_box_width(int sprite, int missing);
int sprite_box_height(int sprite, int missing);
uint8_t sprite_flags(int sprite);
// The next sprite number, the value's flag bits kept.
uint16_t sprite_plus_one(uint16_t sprite);
int sprite_count();
// Where a sprite's picture is drawn for a position (the position unchanged out of range).
int sprite_draw_x(int sprite, int x, bool mirrored);
int sprite_draw_y(int sprite, int y);

// The enemy script words, addressed by their GameImage address (0 outside the table).
constexpr int SCRIPT_FIRST_ADDRESS = 0x87D5;
constexpr int SCRIPT_WORD_COUNT = 880;
int script_word(int address);
// The address of the first script word equal to value, or the table's first address.
int script_find(int value);

// Carry class of (enemy sprite number - 101): low four bits the carried form, high four bits the
// falling form (15 = none). 255 out of range.
int carry_class(int n);
// The carried-form and falling-form sprites for a carry class, as (sprite number - 101).
int carry_sprite(int carry);
int fall_sprite(int carry);
// Whether (sprite number - 101) = n is a boss.
bool is_boss(int n);
// Whether enemy kind k hurts on contact.
bool kind_hurts(int kind);

GameRules game_rules();
