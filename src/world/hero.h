// The hero, Vokle: one record updated once per play tick. The first half of the update chooses
// an action from the input and the hero's state; the second moves the hero, finds what it stands
// on, reacts to the tiles it touches, carries the held object and counts its timers down.
#pragma once
#include <cstdint>

#include "world/world_settings.h"

struct Level;
struct ObjectSet;
struct EnemySet;
struct ElevatorSet;
struct TickEvents;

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
};

// The six input flags of one tick.
struct HeroInput {
    bool left, right, up, down, jump, action;
};

// The six flags as bits: 1 left, 2 right, 4 up, 8 down, 16 jump, 32 action (replays, traces).
uint8_t hero_input_bits(const HeroInput &input);
HeroInput hero_input_from_bits(unsigned bits);

// Clears the hero and puts it at the level's start, which is also its respawn point.
void hero_init(Hero *hero, const Level *level);
// Clears the hero but its respawn point, and puts it there (a restart from the checkpoint).
void hero_respawn(Hero *hero);

// One tick: the action, the move, the tile reactions, the held object and the timers. Called
// after the elevators and objects have moved and before the enemies.
void hero_update(Hero *hero, Level *level, ObjectSet *objects, EnemySet *enemies, ElevatorSet *elevators,
                 const HeroInput &input, const PhysicsSettings &physics, TickEvents *events);

// Enemy contact: knocks the hero back away from enemy_x at knock_speed, unless it is immune.
void hero_hit(Hero *hero, ObjectSet *objects, int enemy_x, int knock_speed, TickEvents *events);
// Drops a held object where it is (the dying sequence starts).
void hero_drop_on_death(Hero *hero, ObjectSet *objects);
// Releases the held object into the first free object slot with the given speed (lost when all
// slots are taken); the object set remembers the slot. Nothing happens when nothing is held.
void hero_release(Hero *hero, ObjectSet *objects, int vx, int vy);
