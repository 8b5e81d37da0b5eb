// The program's host on the desktop systems (POSIX and Windows alike): the main loop runs here,
// the log shows only with --debug, engine.ini and the game are found beside the program.
#include "core/platform.h"

#include <SDL3/SDL.h>

void platform_run_loop(bool (*frame)(void *data), void (*done)(void *data), void *data) {
    if (frame)
        while (frame(data)) {}
    if (done) done(data);
}

bool platform_frame_wait(uint64_t ns) {
    SDL_DelayNS(ns);
    return true;
}

bool platform_log_always() { return false; }

const char *platform_settings_dir() { return nullptr; }

const char *platform_picked_game_dir() { return nullptr; }

void platform_picked_game_failed(const char *) {}

void platform_report_frame(const PlatformFrame *) {}
