// Objects: crates, balls, springs, pressure plates and the like that lie about in a level, plus
// the held slot (what the hero carries or has thrown as a missile). They slide, fall, land,
// bounce, rest on each other and drop on the hero; the set sleeps while nothing moves.
#pragma once
#include <cstdint>

struct Level;
struct Hero;
struct TickEvents;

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

// Fills the set from the level's object spawns (a level start or a restart). Keeps the
// special-saved flag with its position and the camera fields.
void objects_init(ObjectSet *set, const Level *level);
// Previous position = position for the 40 objects and the held slot.
void objects_begin_tick(ObjectSet *set);
// Sets the wake counter to OBJECT_WAKE_TICKS.
void objects_wake(ObjectSet *set);
// Copies a record into the first empty slot; the slot, or -1 when all are taken.
int object_add(ObjectSet *set, const WorldObject &object);
// The first solid object whose top band holds a body of picture width c and extent d standing at
// (x, y), skipping slot skip; stores its top. -1 when there is none.
int object_find_support(const ObjectSet *set, int x, int y, int c, int d, int skip, int *top);
// The physics, once per play tick after the elevators and before the hero.
void objects_update(ObjectSet *set, const Level *level, Hero *hero, uint32_t tick, TickEvents *events);
// The sprite animations, once per play tick after everything else.
void objects_animate(ObjectSet *set, Hero *hero, uint32_t tick);
