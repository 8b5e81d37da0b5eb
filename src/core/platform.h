// What differs between the systems the program runs on: the console, standard output, replacing
// a file in one step, the few questions about the machine the renderer asks, and hosting the
// program (its main loop, its log, where it keeps files). One source file
// per system implements it (platform_posix.cpp, platform_windows.cpp, platform_web.cpp); the build
// picks the one for its target, so nothing else in the engine asks which system it is on.
#pragma once
#include <cstddef>
#include <cstdint>

#include <SDL3/SDL.h>

// Makes standard output and standard error reach a console for the tools and --debug: on Windows,
// a program started from a window has none, so it attaches to its parent's console or opens one
// (streams already redirected to files or pipes are kept). Elsewhere nothing.
void platform_attach_console();

// Puts standard output and standard error in binary mode, so that the tools print the same bytes
// on every system (no CR added before each line end). Call it after platform_attach_console.
void platform_binary_output();

// Writes bytes to a new file beside path (path + ".new", a left-over one removed first), then
// replaces path with it in one step; on failure the old file is whole and the temporary is gone;
// false with SDL's error set. A path that exists but is no regular file (a folder, a pipe, a
// device) is refused with "not a regular file", a read-only one with "the file is read-only".
// On POSIX systems a symbolic link is followed and the file it names is replaced, keeping its
// permissions; on Windows the path is replaced as named.
bool platform_replace_file(const char *path, const void *bytes, size_t size);

// Whether a path names a regular file (following links): what may be read as a settings file
// without waiting on a pipe or a device.
bool platform_is_regular_file(const char *path);

// After a save: the web persists its storage; elsewhere nothing.
void platform_files_changed();

// Makes a written file's bytes reach the disk (a file of this program's, closed): false (with
// SDL's error set) when the system refuses. Where the host has no disk of its own (the browser's
// storage, kept by platform_files_changed) nothing is needed and it is true.
bool platform_sync_file(const char *path);

// This process's number, for names of temporary files no other running program shares.
uint32_t platform_process_id();

// The name of the graphics adapter behind a renderer that only this system can ask (Direct3D 11
// on Windows), with " (cpu)" added for the system's own processor rasteriser; false when the
// renderer is not one of those or cannot tell.
bool platform_renderer_device(SDL_Renderer *renderer, char *out, size_t size);

// True where the machine plainly has no graphics device a driver could draw with (Linux without
// any device node for one), so that SDL's graphics renderers would draw on the processor.
bool platform_lacks_graphics_device();

// The calling convention of the system's graphics libraries (OpenGL, Vulkan) for function
// pointers taken from them: __stdcall on 32-bit Windows, the default everywhere else.
#if defined(_WIN32) && !defined(_WIN64)
#define PLATFORM_GRAPHICS_CALL __stdcall
#else
#define PLATFORM_GRAPHICS_CALL
#endif

// ---- Hosting the program: the main loop, the log and the places files are kept.

// Runs frame() until it returns false, then done(). The desktop (platform_desktop.cpp, shared by
// POSIX and Windows) calls it in a loop and returns
// after done(); the browser calls frame() once per display frame and this returns at once
// without ever coming back to its caller, so everything after the loop belongs in done().
void platform_run_loop(bool (*frame)(void *data), void (*done)(void *data), void *data);
// Asks the system to wake the calling thread promptly when its sleeps end, though other programs
// keep the processors busy (it paces the frames). Nothing where the system has no such request.
void platform_prompt_wakeups();
// Sleeps ns with the system's sleep (which may wake a little late) on the desktop and returns
// true; does nothing and returns false where the host paces frames itself.
bool platform_frame_wait(uint64_t ns);
// Whether the renderer's vsync can only be asked for once the frames run: the browser times its
// frames from the main loop on, and asked before that SDL stands in for vsync by waiting out
// every present on the clock. Elsewhere it is set with the renderer.
bool platform_vsync_once_running();
// Whether the frame is better drawn straight into the window by a graphics renderer than into
// the view texture copied there: in the browser every switch of the render target waits on
// the GPU process. Elsewhere only SDL's software renderer draws that way.
bool platform_frames_in_window();
// Whether the program can start threads of its own: not in the browser (its build has none).
bool platform_has_threads();
// Has work(data) run once on the main thread after the frame being drawn has been shown and before
// the next one, for work that can wait until the frames run where no thread could do it beside
// them: asked before the first frame, it runs after the first frame. Works asked for run in the
// order asked; those still waiting when the loop ends are dropped.
void platform_after_frame(void (*work)(void *data), void *data);
// Whether the host always shows the log somewhere (the browser's console), so that it is kept
// without --debug.
bool platform_log_always();
// The folder, ending with a slash, where engine.ini is kept when the host has one place for it
// (the browser's persistent storage); null where it is looked for beside the program.
const char *platform_settings_dir();
// The per-user settings file, for a program that can't keep engine.ini in its own folder: on
// Linux and the other POSIX systems $XDG_CONFIG_HOME/lumbrel/engine.ini (~/.config when it is not
// set), on Windows engine.ini in the per-user folder the saves use. False where there is none
// (the browser keeps its settings in platform_settings_dir, or no home is known).
bool platform_user_settings_file(char *out, size_t size);
// The per-user folder for the player's own files (the one the saves use), ending with a slash;
// false where there is none.
bool platform_user_data_dir(char *out, size_t size);
// Whether this user may create files in the folder (the program's own, for its settings).
bool platform_folder_writable(const char *dir);
// The folder of game files the player picked for this host to keep (the browser's storage),
// when it holds any; null otherwise.
const char *platform_picked_game_dir();
// The picked game files can't be played, for the reason given: the host tells the player (the
// page shows a notice), while the configured game plays.
void platform_picked_game_failed(const char *reason);
// Hands the host the check of a game folder (true when the game in dir plays, otherwise the
// reason), for the host to run on files the player picks before it keeps them; the web page
// does. Elsewhere nothing.
void platform_set_game_check(bool (*check)(const char *dir, char *reason, size_t capacity));

// What a frame showed, for the host: the web page keeps it in Module.lumbrel.
struct PlatformFrame {
    int32_t screen;         // the session's screen (SessionState)
    int32_t play_substate;  // PlaySubstate while playing
    int32_t level;          // 1-based
    int32_t hero_x, hero_y; // the hero's feet in view pixels
    int32_t hero_world_x;   // and in the level
    int32_t hero_world_y;
    bool hero_on_floor;     // standing on something
    int32_t lives, energy;
    int32_t enemy_count;    // the enemies on screen (up to 8): where their feet are in the level
    int32_t enemy_xy[16];
    int32_t view_width, view_height;
    float view_x, view_y, view_w, view_h;  // where the view is drawn in the window's pixels
    uint64_t frames;        // frames drawn
    uint64_t ticks;         // logic ticks run
    bool sound;             // the sound output is open
};
void platform_report_frame(const PlatformFrame *frame);
