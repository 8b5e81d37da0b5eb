// The program: command line, log, settings, game files, then a tool or the game itself.
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/args.h"
#include "core/config.h"
#include "core/platform.h"
#include "app/loop.h"
#include "app/tools.h"
#include "core/version.h"
#include "data/assets.h"
#include "game/game_check.h"
#include "game/settings.h"
#include "input/input.h"

// SDL passes the message without a line end, so one is added here.
static void log_to_stderr(void *, int, SDL_LogPriority, const char *message) {
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Without --debug this replaces SDL's own log output, so messages go nowhere.
static void log_discard(void *, int, SDL_LogPriority, const char *) {}

// Keys outside [video], [audio] and [engine]: the bindings first, then the session settings.
static bool other_config_key(const char *section, const char *key, const char *value) {
    return input_config_key(section, key, value) || session_config_key(section, key, value);
}

// The installed game beside an installed program: the build names the data folder as seen from
// the program's own (GNU layout: ../share/games/lumbrel); an unpacked package has none.
#ifndef LUMBREL_DATA_FROM_PROGRAM
#define LUMBREL_DATA_FROM_PROGRAM ""
#endif

static bool installed_game(char *out, size_t size) {
    out[0] = 0;
    const char *base = SDL_GetBasePath();
    if (!base || !LUMBREL_DATA_FROM_PROGRAM[0]) return false;
    SDL_snprintf(out, size, "%s%s/game", base, LUMBREL_DATA_FROM_PROGRAM);
    SDL_PathInfo info;
    return SDL_GetPathInfo(out, &info) && info.type == SDL_PATHTYPE_DIRECTORY;
}

// Whether the program's folder is the player's to keep files in: an unpacked package they may
// write to. An installed program (its game in the data folder) or a folder they can't write keeps
// the player's files in their own folders. Asked once (on Windows the writing test makes a file).
static bool own_folder_is_players() {
    static const bool players = [] {
        const char *base = SDL_GetBasePath();
        char game[512];
        return base && platform_folder_writable(base) && !installed_game(game, sizeof game);
    }();
    return players;
}

// Reads engine.ini from the first place that has one: the working folder, the program's folder,
// the per-user folder. One that is there but can't be read is kept as it is: the defaults play and
// nothing is saved. Without any, changes are saved beside the program when its folder is the
// player's, else in the per-user file.
static void load_config(Config *cfg) {
    config_defaults(cfg);
    // A host with one place for the settings (the browser's storage) reads and saves them there.
    if (const char *dir = platform_settings_dir()) {
        char path[512];
        SDL_snprintf(path, sizeof path, "%sengine.ini", dir);
        const ConfigFound found = config_read(cfg, path, other_config_key);
        if (found == CONFIG_MISSING) config_set_save_path(path);
        if (found == CONFIG_UNREADABLE) config_set_save_path("");
        return;
    }
    const char *base = SDL_GetBasePath();
    char beside[512], user[512];
    SDL_snprintf(beside, sizeof beside, "%sengine.ini", base ? base : "");
    const bool has_user = platform_user_settings_file(user, sizeof user);
    for (const char *place : {"engine.ini", static_cast<const char *>(beside), has_user ? user : ""}) {
        if (!place[0]) continue;
        const ConfigFound found = config_read(cfg, place, other_config_key);
        if (found == CONFIG_READ) {
            SDL_Log("config: settings read from %s", place);
            return;
        }
        if (found == CONFIG_UNREADABLE) {
            SDL_Log("config: using defaults; changes last until you quit");
            config_set_save_path("");
            return;
        }
        SDL_Log("config: no %s", place);
    }
    SDL_Log("config: no engine.ini found, using defaults");
    if (has_user && !own_folder_is_players()) {
        // The folder is made now, so that the first change can be saved into it.
        char folder[512];
        SDL_strlcpy(folder, user, sizeof folder);
        if (char *slash = SDL_strrchr(folder, '/')) *slash = 0;
        if (char *slash = SDL_strrchr(folder, '\\')) *slash = 0;
        if (!SDL_CreateDirectory(folder)) SDL_Log("config: can't make %s: %s", folder, SDL_GetError());
        config_set_save_path(user);
    } else {
        config_set_save_path(beside);
    }
    SDL_Log("config: changes are saved in %s", config_save_path());
}

// Game files the player picked for this host to keep come first, checked whole, so that a damaged
// file among them never stops the program later; when they can't be played, the configured game
// is: beside the program, in the working folder, in the player's own folder, then the installed
// game.
static bool load_game(const Config &cfg) {
    const char *picked = platform_picked_game_dir();
    char reason[768];
    if (picked && !(game_check(picked, reason, sizeof reason) && assets_load(picked))) {
        if (!reason[0]) SDL_strlcpy(reason, assets_error(), sizeof reason);
        SDL_Log("assets: the picked files can't be played (%s); playing %s", reason, cfg.game_dir);
        platform_picked_game_failed(reason);
        picked = nullptr;
    }
    if (picked) return true;
    char user[512], installed[512];
    AssetsPlaces places = {};
    if (platform_user_data_dir(user, sizeof user)) places.user_dir = user;
    if (installed_game(installed, sizeof installed)) places.installed_game = installed;
    places.name_user_dir = places.user_dir && !own_folder_is_players();
    return assets_load_places(cfg.game_dir, &places);
}

int main(int argc, char **argv) {
    const bool debug = args_take_debug(&argc, argv);
    if (args_tool_mode(argc, argv) || debug) platform_attach_console();
    platform_binary_output();
    SDL_SetLogOutputFunction(debug || platform_log_always() ? log_to_stderr : log_discard, nullptr);

    static LaunchOptions opts;
    args_parse(argc, argv, debug, &opts);
    if (opts.show_help || opts.show_version || opts.error[0]) {
        platform_attach_console();
        platform_binary_output();
        if (opts.error[0]) {
            std::fprintf(stderr, "%s\n", opts.error);
            return 2;
        }
        if (opts.show_help) tools_print_usage(stdout);
        else std::printf("lumbrel %s\n", LUMBREL_VERSION);
        std::fflush(stdout);
        return 0;
    }

    static Config cfg;
    load_config(&cfg);

    // The host checks a set of game files the player picks with the engine's own readers.
    platform_set_game_check(game_check);
    if (!load_game(cfg)) {
        loop_report_error(&opts, assets_error());
        return 1;
    }

    if (opts.replay_path && (opts.replay_check || opts.replay_trace))
        return tools_replay_check(opts.replay_path, stdout, stderr, opts.replay_trace);
    switch (opts.tool) {
    case TOOL_DUMP_OPL: return tools_dump_opl(argc - 1, argv + 1);
    case TOOL_DUMP_PCSPK: return tools_dump_pcspk(argc - 1, argv + 1);
    case TOOL_SELFTEST: return tools_selftest(argc - 1, argv + 1);
    case TOOL_DUMP_WORLD: return tools_dump_world(argc - 1, argv + 1);
    case TOOL_NONE: break;
    }
    return loop_run(&cfg, &opts);
}
