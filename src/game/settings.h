// The session's own settings from engine.ini: interpolation, camera, difficulty, the hero's
// physics, the assists, invincibility, lives and what a death costs.
#pragma once
#include <cstdint>
#include <span>

#include "world/world_settings.h"

enum Difficulty : int32_t { DIFFICULTY_HIGH = 0, DIFFICULTY_MEDIUM = 1, DIFFICULTY_LOW = 2 };

struct SessionSettings {
    Difficulty difficulty;
    PhysicsSettings physics;
    CameraSettings camera;
    AssistSettings assists;
    bool interpolate;
    bool invincible;
    bool pad_up_jumps;
    int32_t start_lives;      // -1 = the game's own
    bool restart_on_death;    // false: continue from the checkpoint
    bool status_line;         // [video] status_line
    bool saves;               // quick saves and CONTINUE (not in headless runs)
    char save_dir[512];       // [engine] save_dir; "": SDL's per-user folder
};

// The names engine.ini and replays give difficulties and camera modes (read in any case): a name
// for a value (clamped to the known ones), and the value of a name (-1 when unknown).
const char *difficulty_name(int difficulty);
int difficulty_from_name(const char *name);
const char *camera_mode_name(int mode);

// A game speed as the assists allow it: the nearest of 100, 90, 80, 70, 60 and 50 percent.
int32_t assist_game_speed(int32_t percent);
int camera_mode_from_name(const char *name);

// The thirteen [player] physics settings by name, in the order engine.ini's table and a replay's
// physics line give them.
struct PhysicsField {
    const char *name;
    int32_t PhysicsSettings::*field;
};
std::span<const PhysicsField> session_physics_fields();

// The settings as engine.ini gives them, with their defaults for the keys it leaves out; a
// session takes its own copy when it starts.
SessionSettings *session_settings();

// What the session takes from the [video], [audio] and [engine] settings: the status line and
// where saves live (a run of the game in a window saves; tools and tests don't).
struct Config;
void session_settings_take_config(SessionSettings *settings, const Config &config);

// The engine.ini reader for the keys of [engine], [input], [camera] and [player] that the other
// readers leave; returns whether it took the key.
bool session_config_key(const char *section, const char *key, const char *value);
