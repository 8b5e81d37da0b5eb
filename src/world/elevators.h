// Elevators: moving platforms that shuttle back and forth along a fixed path and carry the hero.
#pragma once
#include <cstdint>

struct Level;

constexpr int ELEVATOR_SLOTS = 10;
constexpr uint16_t ELEVATOR_CARRIES = 0x2000;  // bit 13 of the sprite value
constexpr int ELEVATOR_SPRITE_BASE = 30;       // the picture is the spawn's sprite + 30

enum ElevatorDirection : uint8_t { ELEVATOR_UP = 0, ELEVATOR_RIGHT = 1, ELEVATOR_DOWN = 2, ELEVATOR_LEFT = 3 };

struct Elevator {
    int32_t x, y;            // x the left edge, y the top (the hero stands at y)
    int32_t prev_x, prev_y;
    uint16_t sprite;         // 0xFFFF = none; bit 13 set: it carries the hero
    uint8_t direction;       // ElevatorDirection; other values do not move
    int32_t speed;           // pixels per tick, 0-7
    int32_t travel_length;   // steps before turning round
    int32_t start_x, start_y;
    uint8_t start_direction;
    int32_t step_count;      // steps since the last turn
    bool on_screen;
};

struct ElevatorSet {
    Elevator elevators[ELEVATOR_SLOTS];
    int32_t camera_x, camera_y, view_width, view_height;  // given by the session each tick
};

// Fills the elevators from the level's spawns; keeps the camera fields.
void elevators_init(ElevatorSet *set, const Level *level);
// Puts every elevator back at its start (a restart from the checkpoint).
void elevators_reset(ElevatorSet *set);
void elevators_begin_tick(ElevatorSet *set);
// Moves every elevator one step, first of the world updates of a tick.
void elevators_update(ElevatorSet *set);
