// The program's host on the desktop systems (POSIX and Windows alike): the main loop runs here,
// the log shows only with --debug, engine.ini and the game are found beside the program.
#include "core/platform.h"

#include <SDL3/SDL.h>

#include "core/after_frame.h"

void platform_run_loop(bool (*frame)(void *data), void (*done)(void *data), void *data) {
    if (frame)
        while (frame(data)) {
            // Those asked for while they run wait for the next frame.
            AfterFrame due[AFTER_FRAME_MAX];
            const int count = after_frame_take(due);
            for (int k = 0; k < count; ++k) due[k].work(due[k].data);
        }
    after_frame_take(nullptr);
    if (done) done(data);
}

bool platform_has_threads() { return true; }

bool platform_frame_wait(uint64_t ns) {
    SDL_DelayNS(ns);
    return true;
}

bool platform_vsync_once_running() { return false; }

bool platform_frames_in_window() { return false; }

bool platform_log_always() { return false; }

const char *platform_settings_dir() { return nullptr; }

bool platform_user_data_dir(char *out, size_t size) {
    if (!out || size == 0) return false;
    out[0] = 0;
    char *pref = SDL_GetPrefPath(nullptr, "Lumbrel");
    if (!pref) return false;
    SDL_strlcpy(out, pref, size);
    SDL_free(pref);
    return out[0] != 0;
}

const char *platform_picked_game_dir() { return nullptr; }

void platform_picked_game_failed(const char *) {}

void platform_set_game_check(bool (*)(const char *, char *, size_t)) {}

void platform_report_frame(const PlatformFrame *) {}
