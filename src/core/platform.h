// What differs between the hosts the program runs on: one implementation file per host
// (platform_posix.cpp, platform_windows.cpp, platform_web.cpp), picked by the build.
#pragma once
#include <cstddef>
#include <cstdint>

// Windows: attaches to the parent's console, or opens one, for the tools and --debug. Elsewhere
// the standard streams are used as they are.
void platform_attach_console();
// Puts standard output in binary mode, so that the tools print the same bytes on every host.
void platform_binary_output();
// Writes the bytes to a new file beside path, then replaces path with it in one step. On failure
// the old file is whole and the temporary is gone; false with SDL's error set.
bool platform_replace_file(const char *path, const void *bytes, size_t size);
// After a save: the web copies its storage to the browser's; elsewhere nothing.
void platform_files_changed();

// ---- Hosting the program: the main loop, the log and the places files are kept.

// Runs frame() until it returns false, then done(). The desktop calls it in a loop and returns
// after done(); the browser calls frame() once per display frame and this returns at once
// without ever coming back to its caller, so everything after the loop belongs in done().
void platform_run_loop(bool (*frame)(void *data), void (*done)(void *data), void *data);
// The rest of a frame's time: slept through on the desktop; nothing where the host paces frames.
void platform_frame_wait(uint64_t ns);
// Whether the host always shows the log somewhere (the browser's console), so that it is kept
// without --debug.
bool platform_log_always();
// The folder, ending with a slash, where engine.ini is kept when the host has one place for it
// (the browser's persistent storage); null where it is looked for beside the program.
const char *platform_settings_dir();
// The folder of game files the player picked for this host to keep (the browser's storage),
// when it holds any; null otherwise.
const char *platform_picked_game_dir();
// The picked game files can't be played, for the reason given: the host tells the player (the
// page shows a notice), while the configured game plays.
void platform_picked_game_failed(const char *reason);

// What a frame showed, for the host: the web page keeps it in Module.lumbrel.
struct PlatformFrame {
    int32_t screen;         // the session's screen (SessionState)
    int32_t play_substate;  // PlaySubstate while playing
    int32_t level;          // 1-based
    int32_t hero_x, hero_y; // the hero's feet in view pixels
    int32_t hero_world_x;   // and in the level
    int32_t view_width, view_height;
    float view_x, view_y, view_w, view_h;  // where the view is drawn in the window's pixels
    uint64_t frames;        // frames drawn
    uint64_t ticks;         // logic ticks run
    bool sound;             // the sound output is open
};
void platform_report_frame(const PlatformFrame *frame);
