// The hero, Vokle: one record updated once per play tick.
#pragma once
#include <cstdint>

struct Level;

struct Hero {
    int32_t x, y;            // x the middle of the body, y the row of the feet
    int32_t prev_x, prev_y;  // position at the start of the tick
    uint16_t sprite;         // bits 0-12 the sprite number, bit 15 mirrored (facing left)
    int32_t vx, vy;          // sixteenths of a pixel per tick; vy < 0 is upward
    int32_t surface;         // 0-3: acceleration and friction are shifted right by this
    int16_t facing;          // 1 right key, -1 left key or facing left, 0 facing right
    int32_t action;          // 0-29
    int32_t anim_cursor;
    int32_t carrying;        // 16 while an object is held
    bool throwing;
    bool button_armed;
    bool button_used;
    bool climbing;
    bool low_ceiling;
    int32_t air;             // 6 while airborne, counts down after landing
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

// Clears the hero and puts it at the level's start, which is also its respawn point.
void hero_init(Hero *hero, const Level *level);
// Clears the hero but its respawn point, and puts it there (a restart from the checkpoint).
void hero_respawn(Hero *hero);
