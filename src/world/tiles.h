// What the simulation asks of the tile map: the wall, floor and ceiling class of a place, taking
// bonuses, whether two sprites touch, and the record through which a tick reports what happened.
#pragma once
#include <cstdint>

struct Level;

// Wall classes: what happens when something runs into a tile sideways.
enum WallClass : int32_t {
    WALL_NONE = 0,
    WALL_SOLID = 1,
    WALL_BONUS = 2,
    WALL_DEADLY = 3,
    WALL_CODE = 4,
    WALL_CHECKPOINT = 5,
    WALL_SPECIAL_CODE = 6,
};

// Floor classes: what a tile does to whoever stands or lands on it.
enum FloorClass : int32_t {
    FLOOR_NONE = 0,
    FLOOR_SOLID = 1,
    FLOOR_SLIPPERY = 2,
    FLOOR_MORE_SLIPPERY = 3,
    FLOOR_ICE = 4,
    FLOOR_DROP_THROUGH = 5,
    FLOOR_LADDER = 6,
    FLOOR_BONUS = 7,
    FLOOR_DEADLY = 8,  // 8, 9 and 10
    FLOOR_DEADLY_9 = 9,
    FLOOR_DEADLY_10 = 10,
    FLOOR_CODE = 11,
    FLOOR_CHECKPOINT = 12,
    FLOOR_SPECIAL_CODE = 13,
};

// Ceiling classes (bits 0-6 of the ceiling table): what a tile does to whoever hits it from below.
enum CeilingClass : int32_t {
    CEILING_NONE = 0,
    CEILING_SOLID = 1,
    CEILING_LADDER = 2,
    CEILING_CHECKPOINT = 3,
    CEILING_DEADLY = 4,
};

// A bonus tile above this is an energy bonus.
constexpr int BONUS_ENERGY_ABOVE = 252;
constexpr int EVENT_SOUND_LIMIT = 6;

// Songs and sound effects that the world asks for.
constexpr int SONG_CHECKPOINT = 5, SONG_ENERGY = 6, SONG_CODE = 7;
constexpr int SOUND_ENEMY_HIT = 1, SOUND_THROW = 3, SOUND_HERO_HIT = 4, SOUND_OBJECT_ON_HERO = 5,
              SOUND_PICK_UP = 9, SOUND_SPRING = 12;

// What one tick of the world reports to the session.
struct TickEvents {
    int32_t song;          // -1 = none
    int32_t energy_gains;  // energy bonuses taken
    int32_t damage;        // hits that cost 1 energy whatever the difficulty
    int32_t hits;          // enemy hits (their cost depends on the difficulty)
    bool death;
    bool code_notice;
    bool special_code;     // the code notice is for list index 13
    bool checkpoint;
    int32_t sounds[EVENT_SOUND_LIMIT];
    int32_t sound_count;
};

// The cleared record: song -1, everything else 0.
void events_clear(TickEvents *events);
// Whether the record differs from a cleared one.
bool events_any(const TickEvents &events);
// Appends a sound request; dropped when six are queued already.
void events_add_sound(TickEvents *events, int number);

// The tile number at a column and row; 0 outside the map (either side, above or below).
int tile_at(const Level *level, int column, int row);
int tile_wall(const Level *level, int column, int row);
int tile_floor(const Level *level, int column, int row);
int tile_ceiling(const Level *level, int column, int row);  // without bit 7
// The tile to draw for a tile number in an animation phase (taken mod 3).
int tile_frame(const Level *level, int tile, int phase);

// Takes the bonus recorded at a column and row: the first such record puts its tile underneath
// back into the map. Returns the bonus tile, or -1 when no record has that place.
int bonus_take(Level *level, int column, int row);

// Whether two sprites at their positions touch (only bits 0-12 of the sprite values count).
bool sprite_overlap(int x1, int y1, int sprite1, int x2, int y2, int sprite2);
