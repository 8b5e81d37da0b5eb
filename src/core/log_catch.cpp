// Keeping the last line of the log while a step runs.
#include "core/log_catch.h"

#include <SDL3/SDL.h>

static struct {
    bool on;
    SDL_LogOutputFunction previous;
    void *previous_data;
    char last[256];
} log_catch;

// Each message overwrites the one before, cut to 255 bytes, then goes on to the earlier output.
static void SDLCALL keep_line(void *, int category, SDL_LogPriority priority, const char *message) {
    SDL_strlcpy(log_catch.last, message ? message : "", sizeof log_catch.last);
    if (log_catch.previous) log_catch.previous(log_catch.previous_data, category, priority, message);
}

void log_catch_begin() {
    // A second begin would save keep_line as previous, and keep_line would then call itself
    // without end.
    if (log_catch.on) return;
    SDL_GetLogOutputFunction(&log_catch.previous, &log_catch.previous_data);
    log_catch.last[0] = 0;
    log_catch.on = true;
    SDL_SetLogOutputFunction(keep_line, nullptr);
}

void log_catch_end(char *out, size_t capacity) {
    // Done before the check below, so that out is a valid string even when nothing was being kept.
    if (out && capacity > 0) SDL_strlcpy(out, log_catch.on ? log_catch.last : "", capacity);
    if (!log_catch.on) return;
    log_catch.on = false;
    SDL_SetLogOutputFunction(log_catch.previous, log_catch.previous_data);
}
