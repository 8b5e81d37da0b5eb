// The settings the world simulation takes from the player's engine.ini: the hero's physics, the
// camera's way of following and the assists.
#pragma once
#include <cstdint>

// The hero's physics, the same for every level. Velocities in sixteenths of a pixel per tick.
struct PhysicsSettings {
    int32_t accel;
    int32_t friction;
    int32_t max_walk;
    int32_t max_sneak;
    int32_t max_crawl;
    int32_t jump_step;
    int32_t jump_min;
    int32_t jump_frames;
    int32_t jump_cooldown;  // kept with the others; the landing pause is the air field's countdown
    int32_t gravity;
    int32_t max_fall;
    int32_t ladder_speed;
    int32_t drop_crouch_frames;
};

constexpr PhysicsSettings PHYSICS_DEFAULTS = {16, 12, 64, 48, 32, 32, 48, 3, 6, 16, 192, 64, 15};

enum CameraMode : int32_t { CAMERA_ORIGINAL = 0, CAMERA_TILES = 1, CAMERA_SMOOTH = 2 };

struct CameraSettings {
    CameraMode mode;
    int32_t speed;  // 1..64
    int32_t ease;   // 0..64
};

constexpr CameraSettings CAMERA_DEFAULTS = {CAMERA_ORIGINAL, 8, 6};

// The assists: each off by default, so the game plays as the DOS game did until the player turns
// it on ([assist] in engine.ini, a replay's header and a quick save carry them).
struct AssistSettings {
    bool jump_buffer;     // a jump pressed up to ASSIST_JUMP_BUFFER_TICKS early counts when it can
    bool separate_jump;   // the keyboard's Up only climbs and looks; only `jump` jumps
    int32_t game_speed;   // percent of the logic rate: 100, 90, 80, 70, 60 or 50
};

constexpr int32_t ASSIST_JUMP_BUFFER_TICKS = 8;
constexpr AssistSettings ASSIST_DEFAULTS = {false, false, 100};
