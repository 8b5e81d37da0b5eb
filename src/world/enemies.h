// Enemies and bosses: up to 50 records copied from the level's spawns that serve as the enemies'
// live state, their scripted animation and nineteen behaviour kinds, contacts with the hero, hits
// by thrown objects, and up to four enemy projectiles.
#pragma once
#include <cstdint>

struct Level;
struct Hero;
struct ObjectSet;
struct TickEvents;

constexpr int ENEMY_SLOTS = 50;
constexpr int ENEMY_RECORD_SIZE = 26;
constexpr int ENEMY_PROJECTILES = 4;
constexpr int ENEMY_KIND_COUNT = 19;
constexpr uint16_t ENEMY_NONE = 0xFFFF;      // appearance of an empty record
constexpr uint16_t ENEMY_VANISHED = 0x05AA;  // appearance of a vanished enemy
constexpr uint16_t ENEMY_ON_SCREEN = 0x2000; // appearance bit 13
constexpr uint16_t ENEMY_FLASH = 0x4000;     // bit 14 of a visible sprite: drawn flashing
// Byte 7 (the high byte of the kind word): state bits.
constexpr uint8_t ENEMY_SCRIPT_FLAG = 0x20;
constexpr uint8_t ENEMY_DEFEAT_HANDLED = 0x40;
constexpr uint8_t ENEMY_DEFEATED = 0x80;

// Byte offsets of the fields of an enemy record (little-endian words).
enum EnemyField : int32_t {
    ENEMY_X = 0,           // signed word
    ENEMY_Y = 2,           // signed word
    ENEMY_APPEARANCE = 4,  // word: bits 0-12 sprite number - 101, bit 13 on screen, bit 15 mirrored
    ENEMY_KIND = 6,        // word: bits 0-12 the kind, bits 13-15 state (byte 7)
    ENEMY_SPEED = 8,       // signed word: x -= speed each step
    ENEMY_SCRIPT = 10,     // word: GameImage address of the current script word
    ENEMY_KNOCK = 12,      // signed word: the hero's knock speed on contact; 0 = harmless
    ENEMY_STATE = 14,      // byte: behaviour state
    ENEMY_PARAMS = 15,     // bytes 15-25: kind parameters
};

struct EnemyRecord {
    uint8_t bytes[ENEMY_RECORD_SIZE];
};

// Field access, little-endian; offsets outside the record read 0 and write nothing.
int enemy_byte(const EnemyRecord &record, int offset);
void enemy_set_byte(EnemyRecord *record, int offset, int value);
int enemy_word(const EnemyRecord &record, int offset);         // unsigned 16-bit
int enemy_signed_word(const EnemyRecord &record, int offset);  // signed 16-bit
void enemy_set_word(EnemyRecord *record, int offset, int value);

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

// Copies the level's enemy spawns (a level start or a restart); keeps the camera fields.
void enemies_init(EnemySet *set, const Level *level);
// Moves the enemies and their projectiles, after the hero.
void enemies_update(EnemySet *set, const Level *level, Hero *hero, ObjectSet *objects, uint32_t tick,
                    TickEvents *events);
// Builds the visible list, animates it and settles contacts with the hero and hits by objects.
void enemies_collide(EnemySet *set, Hero *hero, ObjectSet *objects, TickEvents *events);
// One animation step of a record; stores the sprite value to show (0xFFFF when it vanished).
void enemy_animate(EnemyRecord *record, uint16_t *out);
