// The engine.ini settings file: defaults, reading once at start-up, and writing single keys back.
#pragma once
#include <cstdint>

// The largest window scale and the widest and tallest aspect a display can use.
constexpr int CONFIG_MOST_SCALE = 16;
constexpr float CONFIG_WIDEST_ASPECT = 4.0f, CONFIG_TALLEST_ASPECT = 0.25f;

struct Config {
    int32_t scale;
    bool fullscreen;
    bool vsync;
    int32_t max_fps;
    float aspect;
    int32_t min_view_height;
    int32_t upscale;
    int32_t view_width, view_height;
    char renderer[32];  // SDL's renderer name, or "auto"
    int32_t speaker;  // 0 = AdLib music, 1 = PC speaker
    int32_t master_volume;
    int32_t music_volume;
    int32_t sfx_volume;    // [audio] effects_volume (sfx_volume, its older name, is read too)
    int32_t music_buffer_ms;
    double tick_hz;
    double logic_hz;
    char game_dir[512];
    bool status_line;      // [video] status_line: lives, energy and bonus along the top in play
    char save_dir[512];    // [engine] save_dir: where saves live; "": SDL's per-user folder
};

// Receives every key this module does not read itself; returns whether it knows the key.
using ConfigKeyFn = bool (*)(const char *section, const char *key, const char *value);

// Fills the defaults.
void config_defaults(Config *cfg);

// Reads the file at path into cfg; other keys go to on_key (may be null). Returns false only when
// the file cannot be read; on success the path becomes the save path. Bad lines are logged.
bool config_load(Config *cfg, const char *path, ConfigKeyFn on_key);

// The same, telling a file that is not there (or no regular file: a folder, a pipe, a device) from
// one that is there but cannot be read (no leave to read it, held by another program): that one is
// logged as "config: can't read PATH: REASON", cfg keeps what it had and the save path is left
// alone.
enum ConfigFound : int32_t { CONFIG_MISSING, CONFIG_READ, CONFIG_UNREADABLE };
ConfigFound config_read(Config *cfg, const char *path, ConfigKeyFn on_key);

// The file config_save writes to when no file was read.
void config_set_save_path(const char *path);
const char *config_save_path();

// Writes one key into the file at the save path, keeping the rest of the file as it is. A key with
// an older spelling (effects_volume, once sfx_volume) takes the place of the older line, which
// gets today's name, so one key never has two lines.
// Returns false (and logs) when there is no save path or the file cannot be written.
bool config_save(const char *section, const char *key, const char *value);
// The same for several keys at once, in one write of the file.
struct ConfigSetting {
    const char *section;
    const char *key;
    const char *value;
};
bool config_save_all(const ConfigSetting *settings, int count);

// The value readers, shared with the other engine.ini readers.
bool config_parse_bool(const char *value);
long config_parse_int(const char *value, long lo, long hi);
double config_parse_number(const char *value, double lo, double hi);
