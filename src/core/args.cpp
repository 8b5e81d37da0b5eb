/*
 * Turns the command line into a LaunchOptions, in two kinds of run. args_take_debug has to go
 * first, as it shifts argv and so decides what counts as the first argument. args_parse then
 * either finds a tool name there and leaves the rest to that tool, or walks the arguments as
 * options of a game run and checks at the end which of them go together. Problems are not printed
 * here, except bad press tokens: they land in the error text, and the caller acts on it.
 */
#include "core/args.h"

#include <SDL3/SDL.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/actions.h"

// Needs argv[*argc] to be the terminating null, since the shift copies it too: {prog, --debug, 3,
// null} with argc 3 becomes {prog, 3, null} with argc 2. A second "--debug" stays in place.
bool args_take_debug(int *argc, char **argv) {
    if (*argc <= 1) return false;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--debug") != 0) continue;
        for (int j = i; j < *argc; ++j) argv[j] = argv[j + 1];  // the terminating null moves too
        --*argc;
        return true;
    }
    return false;
}

static int action_by_name(const char *name) {
    for (int i = 0; i < ACTION_COUNT; ++i) {
        // The lengths are compared first, so that a mere beginning such as "le" does not match
        // "left"; case is ignored.
        if (ACTION_NAMES[i].size() == std::strlen(name) &&
            SDL_strncasecmp(name, ACTION_NAMES[i].data(), ACTION_NAMES[i].size()) == 0)
            return i;
    }
    return -1;
}

void args_parse_presses(const char *list, LaunchOptions *out) {
    // A copy, because SDL_strtok_r writes nulls into the text it splits. A list over 1023 bytes is
    // cut off.
    char buffer[1024];
    SDL_strlcpy(buffer, list, sizeof buffer);
    // A later --press therefore replaces the earlier list instead of adding to it.
    out->press_count = 0;
    char *save = nullptr;
    for (char *token = SDL_strtok_r(buffer, ",", &save); token; token = SDL_strtok_r(nullptr, ",", &save)) {
        // The size of the presses array; further tokens are dropped without a log line.
        if (out->press_count >= 64) break;
        const char *colon = std::strchr(token, ':');
        const bool key = colon && SDL_strncasecmp(colon + 1, "key:", 4) == 0;
        // For "12:key:Space" the colon is at index 2, so colon + 5 skips ":key:" and points at
        // "Space". A name SDL doesn't know gives 0, which is refused below.
        const int scancode = key ? static_cast<int>(SDL_GetScancodeFromName(colon + 5)) : 0;
        const int action = colon && !key ? action_by_name(colon + 1) : -1;
        if (action < 0 && scancode <= 0) {
            SDL_Log("--press: can't read '%s'", token);
            continue;
        }
        // atoi stops at the colon, so "12:jump" gives tick 12.
        out->presses[out->press_count++] = PressEntry{static_cast<int32_t>(std::atoi(token)), action, scancode};
    }
}

namespace {

struct ToolName {
    const char *name;
    Tool tool;
};
constexpr ToolName TOOLS[] = {
    {"--selftest", TOOL_SELFTEST},
    {"--dump-opl", TOOL_DUMP_OPL},
    {"--dump-pcspk", TOOL_DUMP_PCSPK},
    {"--dump-world", TOOL_DUMP_WORLD},
};

Tool tool_by_name(const char *arg) {
    for (const ToolName &t : TOOLS)
        if (std::strcmp(arg, t.name) == 0) return t.tool;
    return TOOL_NONE;
}

// The options of a game run; an argument that starts with "--" and is none of these is refused
// rather than read as a level number.
bool known_option(const char *arg) {
    // "--debug" is listed because args_take_debug removes only the first one.
    for (const char *name : {"--debug", "--shot", "--at", "--press", "--help", "--version", "--record", "--replay",
                             "--check", "--trace", "--timedemo", "--soak", "--frame-log"})
        if (std::strcmp(arg, name) == 0) return true;
    return tool_by_name(arg) != TOOL_NONE;
}

// A whole decimal integer that fits an int, nothing before or after it.
bool read_int(const char *text, int *value) {
    // strtol would skip leading blanks by itself, so they are refused here.
    if (!*text || std::isspace(static_cast<unsigned char>(*text))) return false;
    char *end = nullptr;
    // strtol sets errno only on failure, so an older ERANGE would otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // "12x" leaves end at the "x". Both range tests are needed: where long is wider than int, a
    // number can fit the one and not the other. On failure value is untouched.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

// --dump-opl SONG [TICKS] and --dump-pcspk SOUND [TICKS]: SONG is one of the game's songs; a song
// the game leaves empty is still dumped (the driver's own doing is what the tool shows).
void check_dump(int argc, char **argv, LaunchOptions *out) {
    const char *tool = argv[1];
    const char *noun = out->tool == TOOL_DUMP_OPL ? "song" : "sound";
    // Both numbers are only checked here; neither is stored in out.
    int song = 0, ticks = 0;
    if (argc < 3) {
        SDL_snprintf(out->error, sizeof out->error, "%s needs a %s number 0..%d (try --help)", tool, noun,
                     ARGS_LAST_SONG);
    } else if (!read_int(argv[2], &song)) {
        SDL_snprintf(out->error, sizeof out->error, "%s: '%s' is not a %s number 0..%d", tool, argv[2], noun,
                     ARGS_LAST_SONG);
    } else if (song < 0 || song > ARGS_LAST_SONG) {
        SDL_snprintf(out->error, sizeof out->error, "%s: the game has no %s %d (%ss are 0..%d)", tool, noun, song,
                     noun, ARGS_LAST_SONG);
    } else if (argc > 3 && !read_int(argv[3], &ticks)) {
        SDL_snprintf(out->error, sizeof out->error, "%s: '%s' is not a number of ticks", tool, argv[3]);
    } else if (argc > 4) {
        SDL_snprintf(out->error, sizeof out->error, "%s: unexpected argument '%s' (try --help)", tool, argv[4]);
    }
}

}  // namespace

bool args_tool_mode(int argc, char **argv) { return argc > 1 && tool_by_name(argv[1]) != TOOL_NONE; }

// Clears out first. The paths stored are pointers into argv, so argv must outlive out.
void args_parse(int argc, char **argv, bool debug, LaunchOptions *out) {
    *out = LaunchOptions{};
    out->debug = debug;
    out->shot_seconds = 1.0;
    out->tool_mode = args_tool_mode(argc, argv);
    if (out->tool_mode) {
        // The arguments after the tool's name are the tool's own.
        out->tool = tool_by_name(argv[1]);
        if (out->tool == TOOL_DUMP_OPL || out->tool == TOOL_DUMP_PCSPK) check_dump(argc, argv, out);
        return;
    }

    bool level_given = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const bool has_next = i + 1 < argc;
        // Ends the parsing at once: later arguments are not read and the checks of combinations
        // are skipped.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            out->show_help = true;
            return;
        } else if (std::strcmp(arg, "--version") == 0) {
            out->show_version = true;
            return;
        } else if (std::strncmp(arg, "--", 2) == 0 && !known_option(arg)) {
            SDL_snprintf(out->error, sizeof out->error, "unknown option '%s' (try --help)", arg);
            return;
        } else if (std::strcmp(arg, "--shot") == 0 && has_next) {
            out->shot_path = argv[++i];
        } else if (std::strcmp(arg, "--at") == 0 && has_next) {
            out->shot_seconds = std::atof(argv[++i]);
        } else if (std::strcmp(arg, "--press") == 0 && has_next) {
            args_parse_presses(argv[++i], out);
        } else if (std::strcmp(arg, "--record") == 0 && has_next) {
            out->record_path = argv[++i];
        } else if (std::strcmp(arg, "--replay") == 0 && has_next) {
            out->replay_path = argv[++i];
        } else if (std::strcmp(arg, "--frame-log") == 0 && has_next) {
            out->frame_log_path = argv[++i];
        } else if (std::strcmp(arg, "--check") == 0) {
            out->replay_check = true;
        } else if (std::strcmp(arg, "--trace") == 0) {
            out->replay_trace = true;
        } else if (std::strcmp(arg, "--timedemo") == 0) {
            out->timedemo = true;
        } else if (std::strcmp(arg, "--soak") == 0 && has_next) {
            out->soak_seconds = std::atof(argv[++i]);
            // Written as a negation so that NaN is caught as well as 0, negatives and words. Above
            // 0 then always means that a soak was asked for.
            if (!(out->soak_seconds > 0)) out->soak_seconds = 1;
        } else {
            // A level number; a word, or one of ours without its value, starts level 1.
            const int n = std::atoi(arg);
            // "7" gives 7, while "0", "-3" and "abc" give 1; the last such argument wins.
            out->start_level = n > 1 ? n : 1;
            level_given = true;
        }
    }
    // A screenshot without a level shows level 1, but with scripted presses it starts at the title
    // sequence, so the presses can work from there. Recording comes after and overrides this with
    // level 1.
    if (!level_given && out->shot_path) out->start_level = out->press_count == 0 ? 1 : 0;
    if (!level_given && out->record_path) out->start_level = 1;
    if ((out->replay_check || out->replay_trace || out->timedemo) && !out->replay_path)
        SDL_snprintf(out->error, sizeof out->error, "%s goes with --replay FILE (try --help)",
                     out->replay_check ? "--check" : out->replay_trace ? "--trace" : "--timedemo");
    else if (out->record_path && out->replay_path)
        SDL_snprintf(out->error, sizeof out->error, "--record and --replay can't be used together");
    else if (out->soak_seconds > 0 && (out->record_path || out->replay_path || out->shot_path))
        SDL_snprintf(out->error, sizeof out->error, "--soak plays on its own, without --shot, --record or --replay");
}

bool args_unattended(const LaunchOptions *opts) {
    if (opts && (opts->shot_path || opts->replay_check || opts->replay_trace || opts->soak_seconds > 0)) return true;
    const char *drivers = SDL_GetHint(SDL_HINT_VIDEO_DRIVER);
    if (!drivers) return false;
    // Only the first name in the list counts: "dummy,x11" gives length 5 and matches, "x11,dummy"
    // gives 3 and does not.
    const size_t first = std::strcspn(drivers, ",");
    for (const char *name : {"offscreen", "dummy"})
        if (first == SDL_strlen(name) && SDL_strncasecmp(drivers, name, first) == 0) return true;
    return false;
}
