// The host: a browser page (Emscripten). The page (web/index.html) mounts the persistent folder
// before the program starts, copies it to the browser's storage when asked, and runs the frames
// at the display's rate.
#include "core/platform.h"

#include <SDL3/SDL.h>

#include <emscripten.h>

#include <string>

#include "core/after_frame.h"

namespace {

// The persistent folder the page mounts, and the game files the player picked in it.
constexpr const char *PERSIST_DIR = "/persist";
constexpr const char *SETTINGS_DIR = "/persist/";
constexpr const char *PICKED_DIR = "/persist/picked";

struct LoopHost {
    bool (*frame)(void *);
    void (*done)(void *);
    void *data;
};

LoopHost host;

bool (*game_check)(const char *dir, char *reason, size_t capacity);

// The page's touch controls press the buttons of a gamepad of SDL's own (a virtual one, attached
// at the first touch), so that they reach the game as a pad's buttons do.
SDL_JoystickID touch_pad_id;
SDL_Joystick *touch_pad;

SDL_Joystick *touch_pad_open() {
    if (touch_pad) return touch_pad;
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_DPAD_RIGHT + 1;
    desc.name = "Touch controls";
    touch_pad_id = SDL_AttachVirtualJoystick(&desc);
    if (!touch_pad_id) {
        SDL_Log("platform: no touch controls: %s", SDL_GetError());
        return nullptr;
    }
    touch_pad = SDL_OpenJoystick(touch_pad_id);
    if (!touch_pad) SDL_Log("platform: no touch controls: %s", SDL_GetError());
    return touch_pad;
}

void run_one_frame(void *) {
    const bool more = !host.frame || host.frame(host.data);
    // Each a task of the page's own after this one, so that the browser shows the frame first.
    AfterFrame due[AFTER_FRAME_MAX];
    const int count = after_frame_take(due);
    for (int k = 0; k < count && more; ++k) emscripten_async_call(due[k].work, due[k].data, 0);
    if (more) return;
    emscripten_cancel_main_loop();
    if (host.done) host.done(host.data);
    EM_ASM({
        if (Module.lumbrel) Module.lumbrel.stopped = true;
        if (Module.onProgramStopped) Module.onProgramStopped();
    });
}

bool is_directory(const char *path) {
    SDL_PathInfo info;
    return SDL_GetPathInfo(path, &info) && info.type == SDL_PATHTYPE_DIRECTORY;
}

SDL_EnumerationResult SDLCALL count_file(void *count, const char *, const char *) {
    ++*static_cast<int *>(count);
    return SDL_ENUM_CONTINUE;
}

}  // namespace

// For the page (web/index.html): a touch control pressed or let go, as a gamepad button
// (SDL_GamepadButton); -1 only attaches the pad, before the first press. Harmless before the
// program runs or after it stopped.
extern "C" EMSCRIPTEN_KEEPALIVE void lumbrel_touch_button(int button, int down) {
    if (!host.frame || button < -1 || button > SDL_GAMEPAD_BUTTON_DPAD_RIGHT) return;
    SDL_Joystick *pad = touch_pad_open();
    if (pad && button >= 0) SDL_SetJoystickVirtualButton(pad, button, down != 0);
}

// For the page: whether the game files in dir can be played, before it keeps them. Null when they
// can, otherwise the reason.
extern "C" EMSCRIPTEN_KEEPALIVE const char *lumbrel_check_game(const char *dir) {
    static char reason[768];
    if (!game_check) return "The program is not running.";
    return game_check(dir, reason, sizeof reason) ? nullptr : reason;
}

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

bool platform_is_regular_file(const char *path) {
    SDL_PathInfo info;
    return path && SDL_GetPathInfo(path, &info) && info.type == SDL_PATHTYPE_FILE;
}

bool platform_renderer_device(SDL_Renderer *, char *, size_t) { return false; }

bool platform_lacks_graphics_device() { return false; }

bool platform_sync_file(const char *) { return true; }

uint32_t platform_process_id() { return 1; }  // one program to a page

void platform_files_changed() {
    EM_ASM({
        if (Module.persistSync) Module.persistSync();
    });
}

void platform_run_loop(bool (*frame)(void *data), void (*done)(void *data), void *data) {
    host = {frame, done, data};
    // At the browser's frame rate; this never returns (the stack is unwound to the browser).
    emscripten_set_main_loop_arg(run_one_frame, nullptr, 0, 1);
}

// SDL is built for the browser without threads: its threads are stubs that fail.
bool platform_has_threads() { return false; }

// The browser paces the frames; a wait here would only block the page.
void platform_prompt_wakeups() {}

bool platform_frame_wait(uint64_t) { return false; }

// Emscripten's frame timing exists once its main loop runs; SDL takes a swap interval from then on.
bool platform_vsync_once_running() { return true; }

// WebGL answers a check of a texture's framebuffer only once the GPU process has done all that
// was sent before it, which SDL's OpenGL ES renderer asks at every switch to a texture.
bool platform_frames_in_window() { return true; }

bool platform_log_always() { return true; }

const char *platform_settings_dir() { return is_directory(PERSIST_DIR) ? SETTINGS_DIR : nullptr; }

// The browser's storage is the one place for settings and the player's files (above).
bool platform_user_settings_file(char *out, size_t size) {
    if (out && size) out[0] = 0;
    return false;
}
bool platform_user_data_dir(char *out, size_t size) {
    if (out && size) out[0] = 0;
    return false;
}
bool platform_folder_writable(const char *) { return false; }

const char *platform_picked_game_dir() {
    if (!is_directory(PICKED_DIR)) return nullptr;
    int count = 0;
    SDL_EnumerateDirectory(PICKED_DIR, count_file, &count);
    return count > 0 ? PICKED_DIR : nullptr;
}

void platform_picked_game_failed(const char *reason) {
    EM_ASM(
        {
            if (Module.onPickedGameFailed) Module.onPickedGameFailed(UTF8ToString($0));
        },
        reason ? reason : "");
}

void platform_set_game_check(bool (*check)(const char *dir, char *reason, size_t capacity)) {
    game_check = check;
}

void platform_report_frame(const PlatformFrame *f) {
    if (!f) return;
    EM_ASM(
        {
            var s = Module.lumbrel || (Module.lumbrel = {});
            if (!s.firstFrame) {
                s.firstFrame = performance.now();
                if (Module.onFirstFrame) Module.onFirstFrame();
            }
            s.screen = $0;
            s.playSubstate = $1;
            s.level = $2;
            s.heroX = $3;
            s.heroY = $4;
            s.viewWidth = $5;
            s.viewHeight = $6;
            s.frames = $7;
            s.ticks = $8;
            s.sound = !!$9;
        },
        f->screen, f->play_substate, f->level, f->hero_x, f->hero_y, f->view_width, f->view_height,
        static_cast<double>(f->frames), static_cast<double>(f->ticks), f->sound ? 1 : 0);
    // (No commas inside the script: the preprocessor would split it.)
    EM_ASM(
        {
            var r = Module.lumbrel.viewRect = [];
            r[0] = $0;
            r[1] = $1;
            r[2] = $2;
            r[3] = $3;
            Module.lumbrel.heroWorldX = $4;
            Module.lumbrel.heroWorldY = $5;
            Module.lumbrel.onFloor = !!$6;
            Module.lumbrel.lives = $7;
            Module.lumbrel.energy = $8;
        },
        f->view_x, f->view_y, f->view_w, f->view_h, f->hero_world_x, f->hero_world_y, f->hero_on_floor ? 1 : 0,
        f->lives, f->energy);
    EM_ASM(
        {
            var list = Module.lumbrel.enemies = [];
            for (var i = 0; i < $0; i++) {
                var e = [];
                e[0] = HEAP32[($1 >> 2) + 2 * i];
                e[1] = HEAP32[($1 >> 2) + 2 * i + 1];
                list.push(e);
            }
        },
        f->enemy_count, f->enemy_xy);
}
