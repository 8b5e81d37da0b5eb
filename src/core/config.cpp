#include "core/config.h"

#include <SDL3/SDL.h>

#include "core/platform.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ConfigState {
    char save_path[512];
};
ConfigState config;

constexpr double DEFAULT_TICK_HZ = 1193182.0 / 16384.0;
constexpr double DEFAULT_LOGIC_HZ = 1193182.0 / 32768.0;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

bool same(std::string_view a, const char *b) {
    const size_t n = SDL_strlen(b);
    return a.size() == n && SDL_strncasecmp(a.data(), b, n) == 0;
}

// A line as reading and saving both see it: up to a NUL byte (nothing after one can reach a
// reader), without its leading blanks and its trailing blanks and line ending.
std::string_view line_content(std::string_view line) { return trim(line.substr(0, line.find('\0'))); }

// The section named by a "[...]" line, or false when the line is not a complete header.
bool section_of(std::string_view content, std::string_view *section) {
    if (content.empty() || content.front() != '[') return false;
    const size_t close = content.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view name = content.substr(1, close - 1);
    while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
    if (name.size() > 63) name = name.substr(0, 63);
    *section = name;
    return true;
}

bool is_comment(std::string_view content) {
    return content.empty() || content.front() == ';' || content.front() == '#';
}

// The key of a "key = value" line (trimmed), or false when the line has no "=".
bool key_of(std::string_view content, std::string_view *key) {
    const size_t eq = content.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view k = content.substr(0, eq);
    while (!k.empty() && is_blank(k.back())) k.remove_suffix(1);
    *key = k;
    return true;
}

void store_video(Config *cfg, std::string_view key, const char *v, bool *known) {
    *known = true;
    if (same(key, "scale")) {
        const long n = config_parse_int(v, LONG_MIN, LONG_MAX);
        cfg->scale = static_cast<int32_t>(SDL_clamp(n, 1L, static_cast<long>(CONFIG_MOST_SCALE)));
        if (n > CONFIG_MOST_SCALE) SDL_Log("config: scale %ld is more than a display can show: %d", n, cfg->scale);
    } else if (same(key, "fullscreen")) {
        cfg->fullscreen = config_parse_bool(v);
    } else if (same(key, "vsync")) {
        cfg->vsync = config_parse_bool(v);
    } else if (same(key, "max_fps")) {
        cfg->max_fps = static_cast<int32_t>(config_parse_int(v, 0, 1000));
    } else if (same(key, "aspect")) {
        const char *colon = SDL_strchr(v, ':');
        if (SDL_strcasecmp(v, "auto") == 0) {
            cfg->aspect = 0;
        } else if (colon) {
            const double a = SDL_strtod(v, nullptr), b = SDL_strtod(colon + 1, nullptr);
            cfg->aspect = b > 0 ? static_cast<float>(a / b) : 0.0f;
        } else {
            cfg->aspect = static_cast<float>(config_parse_number(v, -HUGE_VAL, HUGE_VAL));
        }
        // A real display is no wider than 4:1 and no taller than 1:4; anything else is clamped
        // (a value that is no number or not above 0 means auto).
        const float asked = cfg->aspect;
        if (!std::isfinite(asked) || asked <= 0) cfg->aspect = asked > 0 ? CONFIG_WIDEST_ASPECT : 0;
        else cfg->aspect = SDL_clamp(asked, CONFIG_TALLEST_ASPECT, CONFIG_WIDEST_ASPECT);
        if (cfg->aspect != asked && asked > 0) SDL_Log("config: aspect %g is beyond any display: %g", asked, cfg->aspect);
    } else if (same(key, "min_view_height")) {
        cfg->min_view_height = static_cast<int32_t>(config_parse_int(v, 200, 1080));
    } else if (same(key, "view_size")) {
        const char *x = SDL_strpbrk(v, "xX");
        if (SDL_strcasecmp(v, "auto") == 0 || !x) {
            cfg->view_width = cfg->view_height = 0;
        } else {
            cfg->view_width = static_cast<int32_t>(config_parse_int(v, 320, 1920));
            cfg->view_height = static_cast<int32_t>(config_parse_int(x + 1, 200, 1080));
        }
    } else if (same(key, "upscale")) {
        cfg->upscale = SDL_strcasecmp(v, "auto") == 0 ? 0 : static_cast<int32_t>(config_parse_int(v, 1, 4));
    } else if (same(key, "status_line")) {
        cfg->status_line = config_parse_bool(v);
    } else if (same(key, "renderer")) {
        SDL_strlcpy(cfg->renderer, *v ? v : "auto", sizeof cfg->renderer);
    } else {
        *known = false;
    }
}

void store_audio(Config *cfg, std::string_view key, const char *v, bool *known) {
    *known = true;
    if (same(key, "device")) cfg->speaker = SDL_strcasecmp(v, "adlib") == 0 ? 0 : 1;
    else if (same(key, "master_volume")) cfg->master_volume = static_cast<int32_t>(config_parse_int(v, 0, 100));
    else if (same(key, "music_volume")) cfg->music_volume = static_cast<int32_t>(config_parse_int(v, 0, 100));
    else if (same(key, "effects_volume") || same(key, "sfx_volume")) cfg->sfx_volume = static_cast<int32_t>(config_parse_int(v, 0, 100));
    else if (same(key, "music_buffer_ms")) cfg->music_buffer_ms = static_cast<int32_t>(config_parse_int(v, 100, 30000));
    else if (same(key, "tick_hz")) cfg->tick_hz = config_parse_number(v, 10, 500);
    else *known = false;
}

void store_engine(Config *cfg, std::string_view key, const char *v, bool *known) {
    *known = true;
    if (same(key, "logic_hz")) cfg->logic_hz = config_parse_number(v, 10, 500);
    else if (same(key, "game_dir")) SDL_strlcpy(cfg->game_dir, v, sizeof cfg->game_dir);
    else if (same(key, "save_dir")) SDL_strlcpy(cfg->save_dir, v, sizeof cfg->save_dir);
    else *known = false;
}

}  // namespace

bool config_parse_bool(const char *value) {
    return SDL_strcasecmp(value, "1") == 0 || SDL_strcasecmp(value, "true") == 0 ||
           SDL_strcasecmp(value, "yes") == 0 || SDL_strcasecmp(value, "on") == 0;
}

long config_parse_int(const char *value, long lo, long hi) {
    errno = 0;
    long n = std::strtol(value, nullptr, 10);  // stops at the first character that does not fit
    return n < lo ? lo : n > hi ? hi : n;
}

double config_parse_number(const char *value, double lo, double hi) {
    double n = std::strtod(value, nullptr);
    if (std::isnan(n)) n = 0;
    return n < lo ? lo : n > hi ? hi : n;
}

void config_defaults(Config *cfg) {
    *cfg = Config{};
    cfg->scale = 3;
    cfg->fullscreen = false;
    cfg->vsync = true;
    cfg->max_fps = 0;
    cfg->aspect = 0;
    cfg->min_view_height = 240;
    cfg->upscale = 0;
    SDL_strlcpy(cfg->renderer, "auto", sizeof cfg->renderer);
    cfg->view_width = cfg->view_height = 0;
    cfg->speaker = 0;
    cfg->master_volume = 80;
    cfg->music_volume = 100;
    cfg->sfx_volume = 100;
    cfg->music_buffer_ms = 2000;
    cfg->tick_hz = DEFAULT_TICK_HZ;
    cfg->logic_hz = DEFAULT_LOGIC_HZ;
    SDL_strlcpy(cfg->game_dir, "game", sizeof cfg->game_dir);
}

void config_set_save_path(const char *path) { SDL_strlcpy(config.save_path, path ? path : "", sizeof config.save_path); }
const char *config_save_path() { return config.save_path; }

bool config_load(Config *cfg, const char *path, ConfigKeyFn on_key) {
    return config_read(cfg, path, on_key) == CONFIG_READ;
}

ConfigFound config_read(Config *cfg, const char *path, ConfigKeyFn on_key) {
    if (!path || !path[0] || !SDL_GetPathInfo(path, nullptr)) return CONFIG_MISSING;
    size_t size = 0;
    // A folder, a pipe or a device is not read (a pipe would wait for a writer forever): it counts
    // as no settings file, and a save refuses it.
    if (!platform_is_regular_file(path)) {
        SDL_Log("config: %s is not a regular file", path);
        return CONFIG_MISSING;
    }
    char *data = static_cast<char *>(SDL_LoadFile(path, &size));
    if (!data) {
        SDL_Log("config: can't read %s: %s", path, SDL_GetError());
        return CONFIG_UNREADABLE;
    }
    config_set_save_path(path);
    const std::string_view text(data, size);
    std::string section;
    int line_number = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t nl = text.find('\n', pos);
        const std::string_view content = line_content(text.substr(pos, nl - pos));
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++line_number;
        if (is_comment(content)) continue;
        if (content.front() == '[') {
            std::string_view name;
            if (section_of(content, &name)) section.assign(name);
            continue;
        }
        std::string_view key;
        if (!key_of(content, &key)) {
            SDL_Log("%s:%d: expected key = value", path, line_number);
            continue;
        }
        std::string_view value = content.substr(content.find('=') + 1);
        while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
        value = value.substr(0, value.find_first_of(";#"));
        while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
        const std::string key_text(key), value_text(value);

        bool known = false;
        if (same(section, "video")) store_video(cfg, key, value_text.c_str(), &known);
        else if (same(section, "audio")) store_audio(cfg, key, value_text.c_str(), &known);
        else if (same(section, "engine")) store_engine(cfg, key, value_text.c_str(), &known);
        if (!known && on_key) known = on_key(section.c_str(), key_text.c_str(), value_text.c_str());
        if (!known) SDL_Log("%s:%d: unknown setting [%s] %s", path, line_number, section.c_str(), key_text.c_str());
    }
    SDL_free(data);
    return CONFIG_READ;
}

namespace {

// One line of the file as saving sees it.
struct SavedLine {
    std::string_view line;     // with its ending
    std::string_view body;     // without it
    std::string_view ending;   // "\r\n", "\n" or none
    std::string_view content;  // as reading sees it
    std::string section;       // the section the line belongs to (a header: its own)
};

std::vector<SavedLine> split_lines(const std::string &text) {
    std::vector<SavedLine> lines;
    std::string section;
    for (size_t pos = 0; pos < text.size();) {
        const size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string::npos ? text.size() : nl + 1;
        SavedLine l;
        l.line = std::string_view(text.data() + pos, end - pos);
        pos = end;
        size_t body_len = l.line.size();
        if (body_len && l.line[body_len - 1] == '\n') --body_len;
        if (body_len && l.line[body_len - 1] == '\r') --body_len;
        l.body = l.line.substr(0, body_len);
        l.ending = l.line.substr(body_len);
        l.content = line_content(l.body);
        std::string_view name;
        if (!l.content.empty() && l.content.front() == '[' && section_of(l.content, &name)) section.assign(name);
        l.section = section;
        lines.push_back(l);
    }
    return lines;
}

// Keys that reading also takes under an older name.
struct OlderName {
    const char *section, *key, *older;
};
constexpr OlderName OLDER_NAMES[] = {{"audio", "effects_volume", "sfx_volume"}};

const char *older_name(const char *section_name, const char *key_name) {
    for (const OlderName &o : OLDER_NAMES)
        if (SDL_strcasecmp(o.section, section_name) == 0 && SDL_strcasecmp(o.key, key_name) == 0) return o.older;
    return nullptr;
}

// Whether reading takes the line as the key in the section.
bool sets_key(const SavedLine &l, const char *section_name, const char *key_name) {
    std::string_view key;
    return !is_comment(l.content) && l.content.front() != '[' && same(l.section, section_name) &&
           key_of(l.content, &key) && same(key, key_name);
}

// The line with the new value: its text up to "=" (the key renamed when it has an older
// spelling), the value, then its inline comment.
std::string rewritten(const SavedLine &l, const char *key_name, const char *value) {
    const std::string_view body = l.body;
    const size_t eq = body.find('=');
    std::string fresh(body.substr(0, eq + 1));
    std::string_view key;
    if (key_of(line_content(body), &key) && !same(key, key_name)) {
        // The older spelling: today's name in its place, the indent and the blanks before "=" kept.
        const size_t at = fresh.find(key);
        if (at != std::string::npos) fresh.replace(at, key.size(), key_name);
    }
    fresh += ' ';
    fresh += value;
    const size_t value_start = body.find_first_not_of(" \t", eq + 1);
    const size_t comment = value_start == std::string_view::npos ? std::string_view::npos
                                                                 : body.find_first_of(";#", value_start);
    if (comment != std::string_view::npos) {
        std::string_view tail = body.substr(comment);
        while (!tail.empty() && is_blank(tail.back())) tail.remove_suffix(1);
        if (fresh.size() < comment) fresh.append(comment - fresh.size(), ' ');
        else fresh += ' ';
        fresh += tail;
    }
    fresh += l.ending;
    return fresh;
}

}  // namespace

namespace {

// The file's text with the key set to the value, the rest kept as it is.
std::string with_key(const std::string &text, const char *section_name, const char *key_name, const char *value) {
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::vector<SavedLine> lines = split_lines(text);

    // Reading lets the last line of a key win, so that is the line rewritten; earlier ones stay.
    // A line of the key's older spelling counts as the key's: the last of either is rewritten
    // under today's name, and the other lines of both spellings go, so that no key has two lines.
    const char *older = older_name(section_name, key_name);
    size_t target = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i)
        if (sets_key(lines[i], section_name, key_name) || (older && sets_key(lines[i], section_name, older)))
            target = i;

    std::string out;
    out.reserve(text.size() + 64);
    bool section_seen = false;
    size_t insert_at = std::string::npos;  // end of the named section's last non-blank line
    bool insert_needs_eol = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const SavedLine &l = lines[i];
        if (i == target) {
            out += rewritten(l, key_name, value);
            continue;
        }
        if (older && (sets_key(l, section_name, older) || sets_key(l, section_name, key_name))) continue;
        out += l.line;
        if (same(l.section, section_name)) {
            section_seen = true;
            if (!l.content.empty()) {
                insert_at = out.size();
                // A lone "\r" at the end of the file ends no line for reading.
                insert_needs_eol = l.line.back() != '\n';
            }
        }
    }
    if (target == std::string::npos) {
        const std::string entry = std::string(key_name) + " = " + value + eol;
        if (section_seen && insert_at != std::string::npos) {
            out.insert(insert_at, (insert_needs_eol ? eol : std::string()) + entry);
        } else {
            if (!out.empty() && out.back() != '\n') out += eol;
            if (!out.empty()) out += eol;
            out += std::string("[") + section_name + "]" + eol + entry;
        }
    }
    return out;
}

}  // namespace

bool config_save_all(const ConfigSetting *settings, int count) {
    if (!config.save_path[0]) return false;
    std::string text;
    size_t size = 0;
    // What is no regular file is not read (a pipe would wait forever); saving refuses it.
    char *data = platform_is_regular_file(config.save_path)
                     ? static_cast<char *>(SDL_LoadFile(config.save_path, &size))
                     : nullptr;
    if (data) {
        text.assign(data, size);
        SDL_free(data);
    }
    for (int i = 0; i < count; ++i) text = with_key(text, settings[i].section, settings[i].key, settings[i].value);
    // Written to a new file beside it, then put in its place, so that a failed write never leaves
    // a truncated settings file behind.
    if (!platform_replace_file(config.save_path, text.data(), text.size())) {
        SDL_Log("config: can't save %s: %s", config.save_path, SDL_GetError());
        return false;
    }
    platform_files_changed();
    return true;
}

bool config_save(const char *section, const char *key, const char *value) {
    const ConfigSetting setting = {section, key, value};
    return config_save_all(&setting, 1);
}
