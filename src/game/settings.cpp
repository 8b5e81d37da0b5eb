/*
 * Keeps one settings record for the whole program, fills it key by key from text and hands it out
 * by pointer. The caller passes a section, key and value; the matching branch parses the value,
 * stores it in the record and reports whether the key was taken. The word lists and the table of
 * member pointers serve both reading and naming, so the two directions stay in step.
 */
#include "game/settings.h"

#include <SDL3/SDL.h>

#include <array>

#include "core/config.h"

namespace {

// A word's position is its enum value, so the order must follow Difficulty: "MEDIUM" at 1 is
// DIFFICULTY_MEDIUM.
constexpr std::array<const char *, 3> DIFFICULTY_NAMES = {"HIGH", "MEDIUM", "LOW"};
constexpr std::array<const char *, 3> CAMERA_MODE_NAMES = {"original", "tiles", "smooth"};

// Member pointers let one loop store any of these keys. session_physics_fields hands out this same
// table, so reordering it also changes the order its callers see.
constexpr std::array<PhysicsField, 13> PHYSICS_KEYS = {{
    {"accel", &PhysicsSettings::accel},
    {"friction", &PhysicsSettings::friction},
    {"max_walk", &PhysicsSettings::max_walk},
    {"max_sneak", &PhysicsSettings::max_sneak},
    {"max_crawl", &PhysicsSettings::max_crawl},
    {"jump_step", &PhysicsSettings::jump_step},
    {"jump_min", &PhysicsSettings::jump_min},
    {"jump_frames", &PhysicsSettings::jump_frames},
    {"jump_cooldown", &PhysicsSettings::jump_cooldown},
    {"gravity", &PhysicsSettings::gravity},
    {"max_fall", &PhysicsSettings::max_fall},
    {"ladder_speed", &PhysicsSettings::ladder_speed},
    {"drop_crouch_frames", &PhysicsSettings::drop_crouch_frames},
}};

// The values are matched to SessionSettings by position, so a field inserted there needs its value
// at the same place here.
SessionSettings settings = {DIFFICULTY_HIGH, PHYSICS_DEFAULTS, CAMERA_DEFAULTS, ASSIST_DEFAULTS, true, false, false, -1, false, false, false, ""};

bool is(const char *a, const char *b) { return SDL_strcasecmp(a, b) == 0; }

template <size_t N>
int word_index(const std::array<const char *, N> &words, const char *value) {
    for (size_t i = 0; i < N; ++i)
        if (is(words[i], value)) return static_cast<int>(i);
    return -1;
}

}  // namespace

SessionSettings *session_settings() { return &settings; }

std::span<const PhysicsField> session_physics_fields() { return PHYSICS_KEYS; }

// The clamp keeps the index inside the array: 7 gives "LOW" and -1 gives "HIGH".
const char *difficulty_name(int difficulty) { return DIFFICULTY_NAMES[SDL_clamp(difficulty, 0, 2)]; }
int difficulty_from_name(const char *name) { return word_index(DIFFICULTY_NAMES, name); }
int32_t assist_game_speed(int32_t percent) {
    // The nearest of 100, 90, ..., 50.
    const int32_t clamped = SDL_clamp(percent, 50, 100);
    // Adding 5 before the integer division rounds to the nearest ten, halves upward: 74 gives 79 /
    // 10 * 10 = 70, while 75 gives 80.
    return (clamped + 5) / 10 * 10;
}

const char *camera_mode_name(int mode) { return CAMERA_MODE_NAMES[SDL_clamp(mode, 0, 2)]; }
int camera_mode_from_name(const char *name) { return word_index(CAMERA_MODE_NAMES, name); }

void session_settings_take_config(SessionSettings *s, const Config &config) {
    if (!s) return;
    s->status_line = config.status_line;
    s->saves = true;
    // A path too long for save_dir is cut to 511 bytes and still ends in a zero.
    SDL_strlcpy(s->save_dir, config.save_dir, sizeof s->save_dir);
}

bool session_config_key(const char *section, const char *key, const char *value) {
    if (is(section, "engine")) {
        if (!is(key, "interpolate")) return false;
        settings.interpolate = config_parse_bool(value);
        return true;
    }
    if (is(section, "input")) {
        if (!is(key, "pad_up_jumps")) return false;
        settings.pad_up_jumps = config_parse_bool(value);
        return true;
    }
    if (is(section, "camera")) {
        if (is(key, "mode")) {
            const int mode = word_index(CAMERA_MODE_NAMES, value);
            // An unknown word leaves the mode as it was and reports the key as not taken.
            if (mode < 0) return false;
            settings.camera.mode = static_cast<CameraMode>(mode);
            return true;
        }
        if (is(key, "speed")) {
            const long speed = config_parse_int(value, -100000, 100000);
            // The speed stays within 1 to 64: 0 or -5 becomes 1, and 500 becomes 64.
            settings.camera.speed = speed <= 0 ? 1 : static_cast<int32_t>(SDL_min(speed, 64L));
            return true;
        }
        if (is(key, "ease")) {
            settings.camera.ease = static_cast<int32_t>(config_parse_int(value, 0, 64));
            return true;
        }
        return false;
    }
    if (is(section, "assist")) {
        if (is(key, "jump_buffer")) {
            settings.assists.jump_buffer = config_parse_bool(value);
            return true;
        }
        if (is(key, "separate_jump")) {
            settings.assists.separate_jump = config_parse_bool(value);
            return true;
        }
        if (is(key, "game_speed")) {
            settings.assists.game_speed = assist_game_speed(static_cast<int32_t>(config_parse_int(value, 0, 1000)));
            return true;
        }
        return false;
    }
    if (!is(section, "player")) return false;
    for (const PhysicsField &p : PHYSICS_KEYS) {
        if (is(key, p.name)) {
            settings.physics.*p.field = static_cast<int32_t>(config_parse_int(value, 0, 1000));
            return true;
        }
    }
    if (is(key, "difficulty")) {
        const int difficulty = word_index(DIFFICULTY_NAMES, value);
        if (difficulty < 0) return false;
        settings.difficulty = static_cast<Difficulty>(difficulty);
        return true;
    }
    if (is(key, "invincible")) {
        settings.invincible = config_parse_bool(value);
        return true;
    }
    if (is(key, "start_lives")) {
        settings.start_lives = static_cast<int32_t>(config_parse_int(value, 0, 9));
        return true;
    }
    if (is(key, "on_death")) {
        // Just "checkpoint", in any case, turns the restart off; any other word turns it on.
        settings.restart_on_death = !is(value, "checkpoint");
        return true;
    }
    return false;
}
