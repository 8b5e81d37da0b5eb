// Replays: reading, writing, recording, playing back and checking headless.
#include "game/replay.h"

#include <SDL3/SDL.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/version.h"
#include "data/assets.h"
#include "game/settings.h"
#include "world/level.h"

namespace {

constexpr int MOST_TICKS = 10'000'000;  // about three days of play
constexpr int DEFAULT_VIEW_WIDTH = 426, DEFAULT_VIEW_HEIGHT = 240;
// The first line of a file has to equal this exactly, and replay_write puts out the same text, so
// changing it makes existing recordings unreadable.
constexpr const char *MAGIC = "lumbrel replay 1";
constexpr const char *FLAG_LETTERS = "LRUDJA";

// World ticks in a row with the same input flags (bit k = FLAG_LETTERS[k]): the session's tick
// count at the first of them, each next one a tick later.
struct ReplayRun {
    uint8_t flags;
    uint32_t first_tick;
    uint32_t count;
};

// One state serves both playback and recording. Starting either replaces the whole of it, so
// playing and recording are not both set. total is the sum of the runs' counts, kept by add_run,
// and (run, in_run) is the place of the next tick to play.
struct ReplayState {
    ReplayHeader header;
    std::vector<ReplayRun> runs;
    size_t total;      // world ticks in all runs
    size_t run;        // playback: the run of the next tick, and how far into it
    uint32_t in_run;
    size_t played;     // world ticks played back so far
    bool playing;
    bool recording;
    std::string record_path;
};

// Adds one run, or lengthens the last one when it goes on with the same flags.
void add_run(ReplayState *r, uint8_t flags, uint32_t first_tick, uint32_t count) {
    if (!r->runs.empty()) {
        ReplayRun &last = r->runs.back();
        // Runs join only when the ticks follow on without a gap: a run of 4 from tick 1 takes the
        // same flags at tick 5, but not at tick 6. The last test keeps count from wrapping.
        if (last.flags == flags && last.first_tick + last.count == first_tick && last.count <= UINT32_MAX - count) {
            last.count += count;
            r->total += count;
            return;
        }
    }
    r->runs.push_back({flags, first_tick, count});
    r->total += count;
}

ReplayState g_replay;

// A header line missing from a file keeps its value from here. replay_write leaves out the
// physics, assist and on_death lines when they hold the defaults, so a changed default changes how
// such recordings play back.
ReplayHeader default_header() {
    return ReplayHeader{1,        DEFAULT_VIEW_WIDTH, DEFAULT_VIEW_HEIGHT, CAMERA_DEFAULTS, DIFFICULTY_HIGH,
                        PHYSICS_DEFAULTS, ASSIST_DEFAULTS, false};
}

// A whole decimal number that fits an int.
bool read_number(const char *word, int *value) {
    char *end = nullptr;
    const long v = std::strtol(word, &end, 10);
    // The number has to use up the whole word: "12x" stops at the x and is refused, and a word
    // without digits leaves end at its start.
    if (end == word || *end != 0 || v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

// Letters in either case and in any order, "-" for no input. "rj" gives 2 | 16 = 18; a letter
// given twice sets the same bit again. An empty word is refused.
bool read_flags(const char *word, uint8_t *flags) {
    *flags = 0;
    if (std::strcmp(word, "-") == 0) return true;
    for (const char *c = word; *c; ++c) {
        const char *at = std::strchr(FLAG_LETTERS, SDL_toupper(static_cast<unsigned char>(*c)));
        if (!at || !*c) return false;
        *flags = static_cast<uint8_t>(*flags | 1 << (at - FLAG_LETTERS));
    }
    return *word != 0;
}

// Reads one line after the first; false with the reason in error.
bool read_line(char *line, ReplayState *r, uint32_t *tick, char *error, size_t capacity) {
    char whole[256];
    // SDL_strtok_r cuts line up by writing zeros into it, so the error message needs this copy.
    // replay_parse passes at most 200 characters, which fit.
    SDL_strlcpy(whole, line, sizeof whole);
    char *save = nullptr;
    const char *key = SDL_strtok_r(line, " \t", &save);
    // Empty lines and comment lines are accepted and change nothing.
    if (!key || key[0] == '#') return true;
    const char *a = SDL_strtok_r(nullptr, " \t", &save);
    const char *b = a ? SDL_strtok_r(nullptr, " \t", &save) : nullptr;
    const char *c = b ? SDL_strtok_r(nullptr, " \t", &save) : nullptr;
    ReplayHeader &h = r->header;
    // The version is there for people to read; playback does not depend on it.
    if (std::strcmp(key, "engine") == 0) return true;
    if (std::strcmp(key, "level") == 0 && a && !b) {
        int level = 0;
        if (read_number(a, &level) && level >= 1) {
            // The game's own levels where its list is known; no game has more than its letters.
            const int most = level_count() > 0 ? level_count() : LEVEL_LETTER_COUNT;
            if (level > most) {
                SDL_snprintf(error, capacity, "the game has no level %d", level);
                return false;
            }
            h.level = level;
            return true;
        }
    } else if (std::strcmp(key, "view") == 0 && a && !b) {
        int w = 0, height = 0;
        if (std::sscanf(a, "%dx%d", &w, &height) == 2 && w >= 320 && w <= 1920 && height >= 200 && height <= 1080) {
            h.view_width = w;
            h.view_height = height;
            return true;
        }
    } else if (std::strcmp(key, "camera") == 0 && a && b && c && !SDL_strtok_r(nullptr, " \t", &save)) {
        const int mode = camera_mode_from_name(a);
        if (mode >= 0) {
            // Numbers out of range are brought into it and not refused: a speed of 100 becomes 64,
            // a speed of 0 becomes 1.
            h.camera = {static_cast<CameraMode>(mode), SDL_clamp(std::atoi(b), 1, 64), SDL_clamp(std::atoi(c), 0, 64)};
            return true;
        }
    } else if (std::strcmp(key, "difficulty") == 0 && a && !b) {
        const int difficulty = difficulty_from_name(a);
        if (difficulty >= 0) {
            h.difficulty = static_cast<Difficulty>(difficulty);
            return true;
        }
    } else if (std::strcmp(key, "on_death") == 0 && a && !b) {
        h.restart_on_death = SDL_strcasecmp(a, "checkpoint") != 0;  // as engine.ini reads it
        return true;
    } else if (std::strcmp(key, "physics") == 0 && a) {
        // The [player] values in the order of their table, every one of them.
        const std::span<const PhysicsField> fields = session_physics_fields();
        // Filled as a copy, so a line with too few or too many values leaves the header alone.
        PhysicsSettings physics = h.physics;
        size_t n = 0;
        size_t words = 0;
        // words counts a surplus word too, while n stops at the last field. A line one word too
        // long ends with words at fields.size() + 1 and fails the test below without writing past
        // the table.
        auto take = [&](const char *word) {
            if (!word) return;
            ++words;
            if (n < fields.size()) physics.*fields[n++].field = SDL_clamp(std::atoi(word), 0, 1000);
        };
        for (const char *word : {a, b, c}) take(word);
        for (const char *word = SDL_strtok_r(nullptr, " \t", &save); word && words <= fields.size();
             word = SDL_strtok_r(nullptr, " \t", &save))
            take(word);
        if (words == fields.size()) {
            h.physics = physics;
            return true;
        }
    } else if (std::strcmp(key, "assist") == 0 && a) {
        // The assists turned on, by name; the game speed with its percent.
        const char *words[6] = {a, b, c};
        int count = c ? 3 : b ? 2 : 1;
        // The longest line without repeats has four words: both names, game_speed and its percent.
        // A sixth word fills the array, ends the loop with count at 6 and gets the line refused.
        for (const char *w = c ? SDL_strtok_r(nullptr, " \t", &save) : nullptr; w && count <= 5;
             w = SDL_strtok_r(nullptr, " \t", &save))
            words[count++] = w;
        AssistSettings assists = ASSIST_DEFAULTS;
        bool known = count <= 5;
        // game_speed uses the word after it as its percent and steps over it; the percent is taken
        // only if assist_game_speed gives it back unchanged. One unknown word refuses the whole
        // line, and the header keeps its assists.
        for (int k = 0; k < count && known; ++k) {
            int percent = 0;
            if (std::strcmp(words[k], "jump_buffer") == 0) assists.jump_buffer = true;
            else if (std::strcmp(words[k], "separate_jump") == 0) assists.separate_jump = true;
            else if (std::strcmp(words[k], "game_speed") == 0 && k + 1 < count && read_number(words[k + 1], &percent) &&
                     assist_game_speed(percent) == percent)
                assists.game_speed = percent, ++k;
            else known = false;
        }
        if (known) {
            h.assists = assists;
            return true;
        }
    } else if (key[0] == '@' && !a) {
        // Sets the tick count for the next run. After "@120", the line "5 R" covers ticks 120 to
        // 124 and the run after it starts at 125.
        char *end = nullptr;
        const long long t = std::strtoll(key + 1, &end, 10);
        if (end != key + 1 && *end == 0 && t >= 0 && t <= 0xFFFFFFFFLL) {
            *tick = static_cast<uint32_t>(t);
            return true;
        }
    } else {
        char *end = nullptr;
        const long count = std::strtol(key, &end, 10);
        uint8_t flags = 0;
        if (end != key && *end == 0 && count >= 1 && a && read_flags(a, &flags) && !b) {
            // total never goes above MOST_TICKS, so the difference can't be negative. With
            // 9,999,990 ticks read, a run of 10 still fits and one of 11 is refused.
            if (count > MOST_TICKS - static_cast<long>(r->total)) {
                SDL_snprintf(error, capacity, "more than %d ticks", MOST_TICKS);
                return false;
            }
            add_run(r, flags, *tick, static_cast<uint32_t>(count));
            *tick += static_cast<uint32_t>(count);
            return true;
        }
    }
    // The key's offset in line is the same in whole, so the message shows the line uncut but
    // without its leading blanks.
    SDL_snprintf(error, capacity, "can't read '%s'", whole + (key - line));
    return false;
}

}  // namespace

bool replay_parse(const char *text, size_t size, const char *path, char *error, size_t capacity) {
    // Everything is read into fresh, and g_replay is replaced only after the last line was
    // accepted. A file that fails leaves the current replay or recording as it was.
    ReplayState fresh{};
    fresh.header = default_header();
    std::string all(text ? text : "", text ? size : 0);
    size_t start = 0;
    int number = 0;
    // Has to match the first expected tick in replay_write, which writes no "@" line for a
    // recording that begins at tick 1.
    uint32_t tick = 1;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        ++number;
        // Files with Windows line ends are read the same; without this the first line would not
        // equal MAGIC.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != MAGIC) {
                SDL_snprintf(error, capacity, "%s: not a replay file (it should begin with \"%s\")", path, MAGIC);
                return false;
            }
            continue;
        }
        char reason[160] = "";
        // The length is tested first, so read_line is not called for a line that is too long.
        // reason is then still empty, which is how the message below tells the two cases apart.
        if (line.size() > 200 || !read_line(line.data(), &fresh, &tick, reason, sizeof reason)) {
            SDL_snprintf(error, capacity, "%s:%d: %s", path, number, reason[0] ? reason : "line too long");
            return false;
        }
        if (end == all.size()) break;
    }
    if (number < 1 || all.empty()) {
        SDL_snprintf(error, capacity, "%s: not a replay file (it is empty)", path);
        return false;
    }
    fresh.playing = true;
    g_replay = std::move(fresh);
    return true;
}

bool replay_load(const char *path, char *error, size_t capacity) {
    // The level line is checked against the game's level list.
    if (assets_image() && level_count() == 0) level_list_build();
    size_t size = 0;
    void *data = SDL_LoadFile(path, &size);
    if (!data) {
        SDL_snprintf(error, capacity, "%s: can't read it: %s", path, SDL_GetError());
        return false;
    }
    const bool ok = replay_parse(static_cast<const char *>(data), size, path, error, capacity);
    // replay_parse works on its own copy of the text, so the data can go whatever the result.
    SDL_free(data);
    return ok;
}

const ReplayHeader *replay_header() { return &g_replay.header; }
bool replay_playing() { return g_replay.playing; }
bool replay_recording() { return g_replay.recording; }
// playing stays set after the last tick, which lets this turn true. A replay without any runs has
// ended at once.
bool replay_ended() { return g_replay.playing && g_replay.played >= g_replay.total; }
int replay_ticks_played() { return static_cast<int>(g_replay.played); }

// Once the runs are used up, the hero gets an empty input and tick is left untouched. The return
// value tells this from a recorded tick without input.
bool replay_next(HeroInput *input, uint32_t *tick) {
    ReplayState &r = g_replay;
    if (!r.playing || r.run >= r.runs.size()) {
        *input = HeroInput{};
        return false;
    }
    const ReplayRun &run = r.runs[r.run];
    *input = hero_input_from_bits(run.flags);
    *tick = run.first_tick + r.in_run;
    ++r.played;
    // in_run counts from 0: in a run of 10 from tick 1 the tenth call gives tick 10, then moves on
    // to the start of the next run.
    if (++r.in_run >= run.count) {
        ++r.run;
        r.in_run = 0;
    }
    return true;
}

void replay_start_recording(const char *path, const ReplayHeader &header) {
    const ReplayHeader copy = header;  // it may be the one being replaced
    g_replay = ReplayState{};
    g_replay.header = copy;
    g_replay.recording = true;
    g_replay.record_path = path ? path : "";
}

// The level and the view size are not part of the settings; the caller takes them from the header.
void replay_apply_settings(const ReplayHeader &header, SessionSettings *settings) {
    settings->camera = header.camera;
    settings->difficulty = header.difficulty;
    settings->physics = header.physics;
    settings->assists = header.assists;
    settings->restart_on_death = header.restart_on_death;
}

// The counterpart of replay_apply_settings. A new setting that affects play has to go into both,
// and into read_line and replay_write, or a playback runs with a different value than the
// recording.
ReplayHeader replay_header_of_settings(int level, int view_width, int view_height, const SessionSettings &settings) {
    return ReplayHeader{level, view_width, view_height, settings.camera, settings.difficulty, settings.physics,
                        settings.assists, settings.restart_on_death};
}

void replay_record(const HeroInput &input, uint32_t tick) {
    // Ticks past the limit are dropped without a message, which keeps the file within what
    // read_line accepts.
    if (!g_replay.recording || g_replay.total >= static_cast<size_t>(MOST_TICKS)) return;
    add_run(&g_replay, hero_input_bits(input), tick, 1);
}

bool replay_write(FILE *out) {
    const ReplayHeader &h = g_replay.header;
    std::fprintf(out, "%s\nengine %s\nlevel %d\nview %dx%d\ncamera %s %d %d\ndifficulty %s\n", MAGIC,
                 LUMBREL_VERSION, h.level, h.view_width, h.view_height,
                 camera_mode_name(h.camera.mode), h.camera.speed, h.camera.ease,
                 difficulty_name(h.difficulty));
    const std::span<const PhysicsField> fields = session_physics_fields();
    bool defaults = true;
    // One value off its default writes the whole row, because read_line wants every field, in the
    // same table order.
    for (const PhysicsField &f : fields) defaults = defaults && h.physics.*f.field == PHYSICS_DEFAULTS.*f.field;
    if (!defaults) {
        std::fputs("physics", out);
        for (const PhysicsField &f : fields) std::fprintf(out, " %d", h.physics.*f.field);
        std::fputc('\n', out);
    }
    const AssistSettings &a = h.assists;
    // Only a speed from 50 up to just below the default is written; with any other value the line
    // leaves it out and playback uses the default.
    const bool slower = a.game_speed >= 50 && a.game_speed < ASSIST_DEFAULTS.game_speed;
    if (a.jump_buffer || a.separate_jump || slower) {
        std::fputs("assist", out);
        if (a.jump_buffer) std::fputs(" jump_buffer", out);
        if (a.separate_jump) std::fputs(" separate_jump", out);
        if (slower) std::fprintf(out, " game_speed %d", a.game_speed);
        std::fputc('\n', out);
    }
    if (h.restart_on_death) std::fputs("on_death restart\n", out);
    uint32_t expected = 1;
    for (const ReplayRun &run : g_replay.runs) {
        // With 10 ticks from tick 1 and then a run from tick 50, expected is 11 at the second run,
        // so "@50" goes before it. Runs that follow on need no such line.
        if (run.first_tick != expected) std::fprintf(out, "@%u\n", run.first_tick);
        // Room for six letters and the closing zero. The "-" stays when no flag is set; flags 18
        // overwrite it with "RJ".
        char letters[8] = "-";
        int n = 0;
        for (int k = 0; k < 6; ++k)
            if (run.flags & (1 << k)) letters[n++] = FLAG_LETTERS[k];
        if (n > 0) letters[n] = 0;
        std::fprintf(out, "%u %s\n", run.count, letters);
        expected = run.first_tick + run.count;
    }
    return std::ferror(out) == 0;
}

bool replay_finish_recording() {
    if (!g_replay.recording) return true;
    // Cleared before writing, so a second call returns true without writing the file again, even
    // when the first one failed.
    g_replay.recording = false;
    FILE *out = std::fopen(g_replay.record_path.c_str(), "wb");
    bool ok = out && replay_write(out);
    // Buffered output may reach the disk only on closing, so a full disk can show up here after
    // replay_write succeeded.
    if (out && std::fclose(out) != 0) ok = false;
    if (ok) SDL_Log("replay: %llu ticks recorded in %s", static_cast<unsigned long long>(g_replay.total), g_replay.record_path.c_str());
    else SDL_Log("replay: can't write %s", g_replay.record_path.c_str());
    return ok;
}

void replay_reset() { g_replay = ReplayState{}; }

// The functions work on g_replay and ignore context, which stays null. They capture nothing, as a
// plain function pointer requires.
PlayInput replay_playback_input() {
    PlayInput input{};
    input.next = [](void *, const World &, HeroInput *hero, uint32_t *tick_count) {
        uint32_t tick = *tick_count;
        // After the last recorded tick the session's own tick count is kept, and the hero stands
        // without input until the caller acts on replay_ended.
        if (replay_next(hero, &tick)) *tick_count = tick;
    };
    input.level_changed = [](void *) { replay_reset(); };
    return input;
}

// next stays absent, so the live actions drive the hero and the recording only watches.
PlayInput replay_recording_input() {
    PlayInput input{};
    input.taken = [](void *, const HeroInput &hero, uint32_t tick_count) { replay_record(hero, tick_count); };
    input.level_changed = [](void *) {
        // The file has to be written before the reset, which throws away the runs and the path.
        replay_finish_recording();
        replay_reset();
    };
    return input;
}
