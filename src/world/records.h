// The world's records: the hero, the objects and the enemy set, as plain data that the world's
// modules share. What each record does lives in its module (hero, objects, enemies).
#pragma once
#include <cstdint>

#include "world/enemy_fields.h"

// --- The hero ---

constexpr int HERO_CARRYING = 16;  // added to the action number while an object is held
constexpr int HERO_AIRBORNE = 6;   // the air field while airborne

enum HeroAction : int32_t {
    HERO_STAND = 0,
    HERO_WALK = 1,
    HERO_JUMP = 2,
    HERO_CRAWL = 3,
    HERO_SKID = 4,
    HERO_CROUCH = 5,
    HERO_CLIMB = 6,
    HERO_PICK_UP = 7,
    HERO_THROW = 8,
    HERO_SNEAK_STAND = 9,
    HERO_SNEAK = 10,
    HERO_STUNNED = 11,
    HERO_KNOCKED = 12,
    HERO_KNOCKED_FAR = 13,
};

struct Hero {
    int32_t x, y;            // x the middle of the body, y the row of the feet
    int32_t prev_x, prev_y;  // position at the start of the tick
    uint16_t sprite;         // bits 0-12 the sprite number, bit 15 mirrored (facing left)
    int32_t vx, vy;          // sixteenths of a pixel per tick; vy < 0 is upward
    int32_t surface;         // 0-3: acceleration and friction are shifted right by this
    int16_t facing;          // 1 right key, -1 left key or facing left, 0 facing right
    int32_t action;          // 0-29 (HeroAction, plus HERO_CARRYING while carrying)
    int32_t anim_cursor;
    int32_t carrying;        // HERO_CARRYING while an object is held, else 0
    bool throwing;           // the held object flies as a missile
    bool button_armed;
    bool button_used;
    bool climbing;
    bool low_ceiling;
    int32_t air;             // HERO_AIRBORNE while airborne, counts down after landing
    int32_t drop_timer;
    int32_t sneak_timer;
    int32_t stun_timer;
    int32_t knock_timer;
    int32_t knock_kind;
    bool on_floor;
    int32_t jump_frames;
    int32_t frames_in_action;
    int32_t support;         // 0 no report, 1 nothing underneath, 2 supported, 255 above the map
    bool moving_key;
    int32_t respawn_x, respawn_y;
    int32_t immunity_timer;
    bool jump_held;          // jump was held at the last tick (a press is jump newly held)
    int32_t jump_buffer;     // the jump buffer assist: ticks a press made while no jump could start stays
};

// The six input flags of one tick.
struct HeroInput {
    bool left, right, up, down, jump, action;
};

// --- Objects ---

constexpr int OBJECT_SLOTS = 40;
constexpr uint16_t SPRITE_EMPTY = 0xFFFF;
constexpr uint16_t SPRITE_ANIMATED = 0x2000;  // bit 13 of an object's sprite value
constexpr int OBJECT_WAKE_TICKS = 4;

// Object sprites with rules of their own: the shade, the pressure plate and the glow stone.
constexpr int OBJECT_SHADE_FOLDED = 49, OBJECT_SHADE_OPENING = 50, OBJECT_SHADE_OPEN_A = 51, OBJECT_SHADE_OPEN_B = 52;
constexpr int OBJECT_PLATE_DOWN = 54, OBJECT_PLATE_UP = 55;
constexpr int OBJECT_GLOW_A = 56, OBJECT_GLOW_B = 57;

// Marks of an object.
constexpr uint8_t OBJECT_SPENT = 0x01;    // cannot be picked up, hits no enemy, no tile collision
constexpr uint8_t OBJECT_HARMFUL = 0x02;  // costs 1 energy when it drops on the hero
// Load bits: what stands on an object.
constexpr uint8_t LOAD_OBJECT = 0x01;
constexpr uint8_t LOAD_HERO = 0x02;
constexpr int LOAD_NOTHING = -1, LOAD_IS_HERO = -2;

struct WorldObject {
    int32_t x, y;            // x the middle, y the bottom row
    int32_t prev_x, prev_y;  // position at the start of the tick
    uint16_t sprite;         // SPRITE_EMPTY, or bits 0-12 number, bit 13 animated, bit 15 mirrored
    int32_t vx, vy;          // sixteenths of a pixel per tick
    int32_t fall_count;      // ticks of the current fall
    uint8_t load_bits;       // LOAD_OBJECT, LOAD_HERO
    int32_t load_index;      // LOAD_NOTHING, LOAD_IS_HERO or an object slot
    uint8_t marks;           // OBJECT_SPENT, OBJECT_HARMFUL
};

struct ObjectSet {
    WorldObject objects[OBJECT_SLOTS];
    WorldObject held;        // carried by the hero or flying as a missile
    int32_t wake;            // the physics runs while above 0
    int32_t hover_mode;      // 0, 1 or 2: the hovering object's state
    int32_t hover_timer;     // ticks left in hover mode 1
    int32_t spin_timer;      // animation of the held slot's effect sprite
    int32_t vanish_timer;    // ticks until the held slot empties
    int32_t last_released;   // slot of the object the hero released last, or -1
    bool special_saved;      // a checkpoint was reached holding sprite 56 or 57
    int32_t saved_x, saved_y;
    int32_t camera_x, camera_y, view_width, view_height;  // given by the session each tick
};

// --- The enemy set ---

constexpr int ENEMY_SLOTS = 50;
constexpr int ENEMY_PROJECTILES = 4;
constexpr uint16_t ENEMY_NONE = 0xFFFF;      // appearance of an empty record
constexpr uint16_t ENEMY_VANISHED = 0x05AA;  // appearance of a vanished enemy
constexpr uint16_t ENEMY_ON_SCREEN = 0x2000; // appearance bit 13
constexpr uint16_t ENEMY_FLASH = 0x4000;     // bit 14 of a visible sprite: drawn flashing
// Byte 7 (the high byte of the kind word): state bits.
constexpr uint8_t ENEMY_SCRIPT_FLAG = 0x20;
constexpr uint8_t ENEMY_DEFEAT_HANDLED = 0x40;
constexpr uint8_t ENEMY_DEFEATED = 0x80;

// A sprite of the enemy set: a visible enemy or a projectile.
struct EnemySprite {
    int32_t x, y;
    int32_t prev_x, prev_y;
    uint16_t sprite;  // the sprite value (+101 applied); 0xFFFF = none
    int32_t vx, vy;   // projectiles only
    int32_t index;    // the record a visible entry shows, -1 for none
};

struct EnemySet {
    EnemyRecord records[ENEMY_SLOTS];
    int32_t prev_x[ENEMY_SLOTS], prev_y[ENEMY_SLOTS];
    EnemySprite visible[ENEMY_SLOTS];
    int32_t visible_count;
    EnemySprite projectiles[ENEMY_PROJECTILES];
    int32_t boss_hit_points;
    int32_t boss_count;     // bosses left
    int32_t hit_flash;      // ticks during which a boss cannot be hit again
    int32_t walk_counter;   // the counter that timed walkers share
    int32_t camera_x, camera_y, view_width, view_height;  // given by the session each tick
};

