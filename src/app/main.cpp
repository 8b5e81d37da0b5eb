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

static void log_to_stderr(void *, int, SDL_LogPriority, const char *message) {
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

static void log_discard(void *, int, SDL_LogPriority, const char *) {}

// Keys outside [video], [audio] and [engine]: the bindings first, then the session settings.
static bool other_config_key(const char *section, const char *key, const char *value) {
    return input_config_key(section, key, value) || session_config_key(section, key, value);
}

static void load_config(Config *cfg) {
    config_defaults(cfg);
    // A host with one place for the settings (the browser's storage) reads and saves them there.
    if (const char *dir = platform_settings_dir()) {
        char path[512];
        SDL_snprintf(path, sizeof path, "%sengine.ini", dir);
        if (!config_load(cfg, path, other_config_key)) config_set_save_path(path);
        return;
    }
    if (config_load(cfg, "engine.ini", other_config_key)) return;
    const char *base = SDL_GetBasePath();
    char path[512];
    SDL_snprintf(path, sizeof path, "%sengine.ini", base ? base : "");
    if (config_load(cfg, path, other_config_key)) return;
    SDL_Log("config: no engine.ini found, using defaults");
    config_set_save_path(path);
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

    // Game files the player picked for this host to keep come first; when they can't be played,
    // the configured game is.
    // They are checked whole, so that a damaged file among them never stops the program later.
    platform_set_game_check(game_check);
    const char *picked = platform_picked_game_dir();
    char reason[768];
    if (picked && !(game_check(picked, reason, sizeof reason) && assets_load(picked))) {
        if (!reason[0]) SDL_strlcpy(reason, assets_error(), sizeof reason);
        SDL_Log("assets: the picked files can't be played (%s); playing %s", reason, cfg.game_dir);
        platform_picked_game_failed(reason);
        picked = nullptr;
    }
    if (!picked && !assets_load(cfg.game_dir)) {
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
