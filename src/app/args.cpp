/*
 * Turns the command line into a LaunchOptions: a tool to run, or a start level with screenshot and
 * scripted key press settings. args_take_debug removes its flag from argv, while args_parse only
 * reads argv and takes the debug state as a parameter. A recognised tool ends the parsing early;
 * otherwise options are read left to right, and the default level is settled last because it
 * depends on them.
 */
#include "app/args.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>

#include "input/actions.h"

bool args_take_debug(int *argc, char **argv) {
    if (*argc <= 1) return false;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--debug") != 0) continue;
        // Shifts the rest down by one: with argc 3, a flag at index 1 is overwritten by argv[2],
        // then argv[2] by the null. Only the first match is removed.
        for (int j = i; j < *argc; ++j) argv[j] = argv[j + 1];  // the terminating null moves too
        --*argc;
        return true;
    }
    return false;
}

static int action_by_name(const char *name) {
    for (int i = 0; i < ACTION_COUNT; ++i) {
        // Equal lengths are required first, so a mere prefix of an action's name doesn't match;
        // case is ignored.
        if (ACTION_NAMES[i].size() == std::strlen(name) &&
            SDL_strncasecmp(name, ACTION_NAMES[i].data(), ACTION_NAMES[i].size()) == 0)
            return i;
    }
    return -1;
}

void args_parse_presses(const char *list, LaunchOptions *out) {
    char buffer[1024];
    // Tokenising writes into its input, so it works on a copy; a list beyond 1023 characters is
    // cut.
    SDL_strlcpy(buffer, list, sizeof buffer);
    out->press_count = 0;
    char *save = nullptr;
    for (char *token = SDL_strtok_r(buffer, ",", &save); token; token = SDL_strtok_r(nullptr, ",", &save)) {
        // The limit keeps press_count within 64 entries; unreadable entries are skipped and don't
        // count towards it.
        if (out->press_count >= 64) break;
        const char *colon = std::strchr(token, ':');
        const int action = colon ? action_by_name(colon + 1) : -1;
        if (action < 0) {
            SDL_Log("--press: can't read '%s'", token);
            continue;
        }
        // atoi stops at the colon, so "120:NAME" gives tick 120.
        out->presses[out->press_count++] = PressEntry{static_cast<int32_t>(std::atoi(token)), action};
    }
}

bool args_tool_mode(int argc, char **argv) {
    return argc > 1 && (std::strcmp(argv[1], "--selftest") == 0 || std::strcmp(argv[1], "--dump-opl") == 0 ||
                        std::strcmp(argv[1], "--dump-pcspk") == 0);
}

void args_parse(int argc, char **argv, bool debug, LaunchOptions *out) {
    *out = LaunchOptions{};
    out->debug = debug;
    out->shot_seconds = 1.0;
    out->tool_mode = args_tool_mode(argc, argv);
    if (out->tool_mode) {
        const char *first = argv[1];
        if (std::strcmp(first, "--selftest") == 0) out->tool = Tool::selftest;
        else if (argc > 2) out->tool = std::strcmp(first, "--dump-opl") == 0 ? Tool::dump_opl : Tool::dump_pcspk;
    }
    if (out->tool != Tool::none) return;

    bool level_given = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const bool has_next = i + 1 < argc;
        if (std::strcmp(arg, "--shot") == 0 && has_next) {
            out->shot_path = argv[++i];
        } else if (std::strcmp(arg, "--at") == 0 && has_next) {
            out->shot_seconds = std::atof(argv[++i]);
        } else if (std::strcmp(arg, "--press") == 0 && has_next) {
            args_parse_presses(argv[++i], out);
        } else {
            // Whatever isn't an option above is read as a level; zero, negatives and non-numbers
            // become 1.
            const int n = std::atoi(arg);
            out->start_level = n > 1 ? n : 1;
            level_given = true;
        }
    }
    // Waits for the whole loop, since --press may follow --shot. A screenshot without a level
    // starts at 1, or at 0 when presses are scripted.
    if (!level_given && out->shot_path) out->start_level = out->press_count == 0 ? 1 : 0;
}
