// The host: Linux and other POSIX systems.
#include "core/platform.h"

#include <SDL3/SDL.h>

#include <string>

void platform_attach_console() {}

void platform_binary_output() {}

bool platform_replace_file(const char *path, const void *bytes, size_t size) {
    if (!path || !path[0]) return SDL_SetError("no file named");
    const std::string temp = std::string(path) + ".new";
    if (!SDL_SaveFile(temp.c_str(), bytes, size)) {
        SDL_RemovePath(temp.c_str());
        return false;
    }
    if (!SDL_RenamePath(temp.c_str(), path)) {
        SDL_RemovePath(temp.c_str());
        return false;
    }
    return true;
}

void platform_files_changed() {}

void platform_run_loop(bool (*frame)(void *data), void (*done)(void *data), void *data) {
    if (frame)
        while (frame(data)) {}
    if (done) done(data);
}

void platform_frame_wait(uint64_t ns) {
    if (ns) SDL_DelayPrecise(ns);
}

bool platform_log_always() { return false; }

const char *platform_settings_dir() { return nullptr; }

const char *platform_picked_game_dir() { return nullptr; }

void platform_picked_game_failed(const char *) {}

void platform_report_frame(const PlatformFrame *) {}
