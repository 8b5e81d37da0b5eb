// From SDL_Init to SDL_Quit: the window, the modules, the fixed-rate main loop and shutdown.
#include "app/loop.h"

#include <SDL3/SDL.h>

#include <chrono>
#include <cstdio>
#include <iterator>

#include "audio/audio.h"
#include "core/platform.h"
#include "game/activity.h"
#include "game/replay.h"
#include "game/session.h"
#include "input/input.h"
#include "video/pacing.h"
#include "video/video.h"

static struct {
    bool running;
} loop;

// The one game session of the run.
static Session session;

// When the program started, for the start-up time in the log.
static const std::chrono::steady_clock::time_point launch_time = std::chrono::steady_clock::now();

// --- Soak ---

// `--soak SECONDS`: the game plays itself at full speed, one tick a frame, for that much game
// time. Each tick may bring a press of a game or debug action (never fullscreen, which would
// write engine.ini each time), an Escape key event (which also cancels a controller mapping) or
// a change on a virtual gamepad: buttons and sticks pushed and let go, the pad pulled out and
// plugged in again; quick save and quick load are pressed as often as the rarer actions, and now
// and then a key is given to another action. Every 20 s of game time the next level starts, so
// every level is played. Quitting is refused until the time is up. A line on standard output reports each minute.
static struct {
    bool on;
    uint64_t ticks, total;
    uint64_t random;
    SDL_JoystickID pad;
    uint64_t pad_back_at;  // the tick at which the pulled-out pad comes back
    int button, axis;      // the pad's button and stick held now (-1 none), and until when
    uint64_t button_until, axis_until;
    int32_t state;         // the session's screen, and the tick it came
    uint64_t state_since;
    uint64_t started_ns;
    bool failed;  // a key was bound twice: the soak stops there
} soak;

static uint32_t soak_random(uint32_t below) {
    soak.random ^= soak.random << 13;
    soak.random ^= soak.random >> 7;
    soak.random ^= soak.random << 17;
    return static_cast<uint32_t>((soak.random >> 32) % below);
}

static void soak_attach_pad() {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = "Soak pad";
    soak.pad = SDL_AttachVirtualJoystick(&desc);
    soak.button = soak.axis = -1;
    if (!soak.pad) SDL_Log("soak: no virtual gamepad: %s", SDL_GetError());
}

static void soak_start(const LaunchOptions *opts, const Config *cfg) {
    soak = {};
    if (opts->soak_seconds <= 0) return;
    soak.on = true;
    soak.total = static_cast<uint64_t>(opts->soak_seconds * cfg->logic_hz) + 1;
    const char *seed = SDL_getenv("LUMBREL_SOAK_SEED");
    soak.random = seed ? SDL_strtoull(seed, nullptr, 10) : SDL_GetPerformanceCounter();
    if (soak.random == 0) soak.random = 1;
    std::printf("soak: %.0f s of game time (%llu ticks), seed %llu\n", opts->soak_seconds,
                static_cast<unsigned long long>(soak.total), static_cast<unsigned long long>(soak.random));
    std::fflush(stdout);
    soak_attach_pad();
    soak.started_ns = SDL_GetTicksNS();
}

// A key given to an action at random, as the options screen's mapping gives it (a key another
// action had swaps); then no key may belong to two actions.
static void soak_remap_key() {
    constexpr int ACTIONS[] = {ACTION_LEFT,  ACTION_RIGHT, ACTION_UP,         ACTION_DOWN,      ACTION_JUMP,
                               ACTION_ACTION, ACTION_PAUSE, ACTION_QUICK_SAVE, ACTION_QUICK_LOAD};
    constexpr SDL_Scancode KEYS[] = {SDL_SCANCODE_LEFT,  SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN,
                                     SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN, SDL_SCANCODE_P, SDL_SCANCODE_F5,
                                     SDL_SCANCODE_F9,    SDL_SCANCODE_A,      SDL_SCANCODE_Z, SDL_SCANCODE_X};
    input_set_key(ACTIONS[soak_random(std::size(ACTIONS))], KEYS[soak_random(std::size(KEYS))]);
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        for (int b = 0; b < INPUT_ACTION_COUNT; ++b)
            for (int i = 0; i < input_binding(a)->key_count; ++i)
                for (int j = 0; j < input_binding(b)->key_count; ++j)
                    if ((a != b || i != j) && input_binding(a)->keys[i] == input_binding(b)->keys[j]) {
                        std::printf("soak: key %s bound twice, to %s and %s\n",
                                    SDL_GetScancodeName(static_cast<SDL_Scancode>(input_binding(a)->keys[i])),
                                    input_action_name(a), input_action_name(b));
                        std::fflush(stdout);
                        soak.failed = true;
                        soak.total = soak.ticks;  // stops at the end of this tick
                        return;
                    }
}

static void soak_input() {
    constexpr int ACTIONS[] = {ACTION_LEFT, ACTION_RIGHT, ACTION_UP, ACTION_DOWN, ACTION_JUMP, ACTION_ACTION,
                               ACTION_LEFT, ACTION_RIGHT, ACTION_JUMP, ACTION_ACTION, ACTION_PAUSE, ACTION_MENU,
                               ACTION_DEBUG_NEXT_SONG, ACTION_DEBUG_SFX, ACTION_DEBUG_FADE, ACTION_DEBUG_OVERLAY,
                               ACTION_DEBUG_DIE, ACTION_DEBUG_WARP, ACTION_DEBUG_PREV_LEVEL, ACTION_QUICK_SAVE,
                               ACTION_QUICK_LOAD, ACTION_QUICK_SAVE, ACTION_QUICK_LOAD};
    constexpr int COMMON = 10;  // the first ten: movement and the two buttons
    if (soak_random(4) == 0) {
        const int pick = soak_random(8) != 0 ? static_cast<int>(soak_random(COMMON))
                                              : static_cast<int>(soak_random(std::size(ACTIONS)));
        input_inject_press(ACTIONS[pick]);
    }
    if (soak.ticks % 728 == 727) input_inject_press(ACTION_DEBUG_NEXT_LEVEL);
    if (soak_random(500) == 0) soak_remap_key();
    // Ten seconds on one screen other than play (a password half typed, say): back out of it.
    if (session.state != soak.state) {
        soak.state = session.state;
        soak.state_since = soak.ticks;
    }
    if (soak.state != STATE_PLAYING && soak.ticks - soak.state_since > 364 && soak.ticks % 2 == 0)
        input_inject_press(ACTION_MENU);
    if (soak_random(400) == 0) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.scancode = SDL_SCANCODE_ESCAPE;
        e.key.key = SDLK_ESCAPE;
        e.key.down = true;
        SDL_PushEvent(&e);
    }
    if (soak.pad) {
        // One button and one stick at a time, held for a moment as a player would.
        if (SDL_Joystick *stick = SDL_GetJoystickFromID(soak.pad)) {
            if (soak.button >= 0 && soak.ticks >= soak.button_until) {
                SDL_SetJoystickVirtualButton(stick, soak.button, false);
                soak.button = -1;
            } else if (soak.button < 0 && soak_random(12) == 0) {
                soak.button = static_cast<int>(soak_random(SDL_GAMEPAD_BUTTON_COUNT));
                soak.button_until = soak.ticks + 1 + soak_random(30);
                SDL_SetJoystickVirtualButton(stick, soak.button, true);
            }
            if (soak.axis >= 0 && soak.ticks >= soak.axis_until) {
                SDL_SetJoystickVirtualAxis(stick, soak.axis, 0);
                soak.axis = -1;
            } else if (soak.axis < 0 && soak_random(20) == 0) {
                soak.axis = static_cast<int>(soak_random(SDL_GAMEPAD_AXIS_COUNT));
                soak.axis_until = soak.ticks + 1 + soak_random(60);
                SDL_SetJoystickVirtualAxis(stick, soak.axis,
                                           static_cast<Sint16>(static_cast<int>(soak_random(65536)) - 32768));
            }
        }
        if (soak_random(2000) == 0) {
            SDL_DetachVirtualJoystick(soak.pad);
            soak.pad = 0;
            soak.pad_back_at = soak.ticks + 36 + soak_random(400);
        }
    } else if (soak.pad_back_at && soak.ticks >= soak.pad_back_at) {
        soak.pad_back_at = 0;
        soak_attach_pad();
    }
}

// After each tick; false once the time is up.
static bool soak_tick() {
    ++soak.ticks;
    session.quit_request = false;
    if (soak.ticks % 2185 == 0) {  // a minute of game time at the usual rate
        std::printf("soak: %llu ticks, state %d, level %d\n", static_cast<unsigned long long>(soak.ticks),
                    static_cast<int>(session.state), static_cast<int>(session.play.world.level.list_index) + 1);
        std::fflush(stdout);
    }
    return soak.ticks < soak.total;
}

static void soak_finish() {
    if (!soak.on) return;
    if (soak.pad) SDL_DetachVirtualJoystick(soak.pad);
    soak.pad = 0;
    const double seconds = static_cast<double>(SDL_GetTicksNS() - soak.started_ns) / 1e9;
    std::printf("soak: %s, %llu ticks in %.1f seconds\n", soak.failed ? "stopped" : "done",
                static_cast<unsigned long long>(soak.ticks), seconds);
    std::fflush(stdout);
}

static void run_tick() {
    session_tick(&session);
    if (soak.on) {
        if (!soak_tick()) loop.running = false;
    } else if (session.quit_request) {
        loop.running = false;
    }
}

static int timedemo_frames;

// When the last frame was drawn, before it was presented (for the frame time in the log).
static uint64_t frame_drawn_ns;

static void draw_frame(float alpha) {
    ++timedemo_frames;
    SDL_Rect opaque;
    video_begin_frame(session_opaque_area(&session, alpha, &opaque) ? &opaque : nullptr);
    session_draw(&session, alpha);
    video_end_frame();
    session_draw_overlay(&session);
    SDL_FlushRenderer(video_renderer());  // the drawing SDL has queued is done now
    frame_drawn_ns = SDL_GetTicksNS();   // and presenting may wait for the display
    video_present();
}

// Alt+Enter and the fullscreen action. The new state is saved to engine.ini, so the next start
// opens the way this one was left; a failed save (logged) keeps the change for this run.
static void toggle_fullscreen() {
    bool fullscreen = false;
    if (!video_toggle_fullscreen(&fullscreen)) return;
    config_save("video", "fullscreen", fullscreen ? "true" : "false");
}

// --- Replays ---

// A timedemo ends with its replay's input (or its playback), or when the level or the game is
// over; it goes on through deaths.
static bool timedemo_over() {
    const int substate = session.play.substate;
    return !replay_playing() || replay_ended() ||
           (session.state == STATE_PLAYING &&
            (substate == PLAY_COMPLETE || substate == PLAY_FINAL || substate == PLAY_GAME_OVER));
}

// A replay is seen in its own view with its own settings; a recording keeps the run's.
static bool prepare_replay(const LaunchOptions *opts, Config *cfg, SessionSettings *settings, int *start_level) {
    if (!opts->replay_path) return true;
    char error[256];
    if (!replay_load(opts->replay_path, error, sizeof error)) {
        SDL_Log("replay: %s", error);
        std::fprintf(stderr, "replay: %s\n", error);
        return false;
    }
    const ReplayHeader *h = replay_header();
    cfg->view_width = h->view_width;
    cfg->view_height = h->view_height;
    replay_apply_settings(*h, settings);
    *start_level = h->level;
    return true;
}

// The session's play input: a replay being played, a run being recorded, or the live actions.
static void hand_play_input(const LaunchOptions *opts) {
    if (opts->replay_path) {
        session.input = replay_playback_input();
    } else if (opts->record_path) {
        replay_start_recording(opts->record_path,
                               replay_header_of_settings(session.play.world.level.list_index + 1, video_view_width(),
                                                         video_view_height(), session.settings));
        session.input = replay_recording_input();
    }
}

// --- The loop ---

static void poll_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        input_handle_event(&e);
        if (e.type == SDL_EVENT_QUIT) loop.running = false;
        if (e.type == SDL_EVENT_KEY_DOWN && e.key.key == SDLK_RETURN &&
            (e.key.mod & SDL_KMOD_ALT) && !e.key.repeat)
            toggle_fullscreen();
    }
}

// What one run of the loop carries from frame to frame.
static struct {
    const Config *cfg;
    const LaunchOptions *opts;
    uint64_t step;
    uint64_t previous;
    FramePacer pacer;
    PaceWait wait;
    FrameStats stats;
    bool first_frame;
    uint64_t accumulator;
    uint32_t shot_tick;
    uint64_t started_ns;
    int code;  // the exit code once the loop is over
} run;

static void start_frames(const Config *cfg, const LaunchOptions *opts) {
    run.cfg = cfg;
    run.opts = opts;
    run.step = pacing_step(SDL_GetPerformanceFrequency(), cfg->logic_hz);
    run.previous = SDL_GetPerformanceCounter();
    pacing_start(&run.pacer, cfg->max_fps, cfg->vsync, SDL_GetTicksNS());
    pacing_wait_start(&run.wait);
    platform_prompt_wakeups();  // the loop sleeps until each frame is due
    if (!video_vsync_active() && pacing_vsync_missing(&run.pacer, video_refresh_rate(), SDL_GetTicksNS()))
        SDL_Log("video: the renderer has no vsync: capped at %d fps", video_refresh_rate());
    run.stats = {SDL_GetTicksNS(), 0, 0};
    run.first_frame = true;
    run.accumulator = 0;
    run.shot_tick = opts->shot_path ? pacing_shot_tick(cfg->logic_hz, opts->shot_seconds) : 0;
}

// Tells the host what the frame showed (the web page keeps it for its own use and its tests).
static void report_frame() {
    PlatformFrame shown = {};
    shown.screen = session.state;
    shown.play_substate = session.play.substate;
    shown.level = session.play.world.level.list_index + 1;
    const World &world = session.play.world;
    shown.hero_x = world.hero.x - static_cast<int32_t>(world.camera.x);
    shown.hero_y = world.hero.y - static_cast<int32_t>(world.camera.y);
    shown.hero_world_x = world.hero.x;
    shown.hero_world_y = world.hero.y;
    shown.hero_on_floor = world.hero.on_floor;
    shown.lives = session.play.lives;
    shown.energy = session.play.energy;
    for (int i = 0; i < world.enemies.visible_count && shown.enemy_count < 8; ++i) {
        const EnemySprite &e = world.enemies.visible[i];
        shown.enemy_xy[2 * shown.enemy_count] = e.x;
        shown.enemy_xy[2 * shown.enemy_count++ + 1] = e.y;
    }
    shown.view_width = video_view_width();
    shown.view_height = video_view_height();
    const SDL_FRect rect = video_view_rect();
    shown.view_x = rect.x;
    shown.view_y = rect.y;
    shown.view_w = rect.w;
    shown.view_h = rect.h;
    shown.frames = static_cast<uint64_t>(timedemo_frames);
    shown.ticks = session.tick_count;
    shown.sound = audio_is_open();
    platform_report_frame(&shown);
}

// Waits until due_ns: the system's sleep for all but the last stretch, which is spun.
static void wait_until(uint64_t due_ns) {
    uint64_t now = SDL_GetTicksNS();
    while (now < due_ns) {
        const uint64_t sleep = pacing_sleep_part(&run.wait, due_ns - now);
        if (sleep == 0) break;
        if (!platform_frame_wait(sleep)) return;  // the host paces the frames
        const uint64_t woke = SDL_GetTicksNS();
        pacing_slept(&run.wait, sleep, woke - now);
        now = woke;
    }
    const uint64_t spin_from = now;
    while (now < due_ns) {
        SDL_CPUPauseInstruction();
        now = SDL_GetTicksNS();
    }
    run.wait.spun_ns += now - spin_from;
}

// One frame: the events, the logic ticks that fell due, the drawing and the wait for the next
// frame. False once the run is over.
static bool run_frame(void *) {
    const LaunchOptions *opts = run.opts;
    // The game speed assist: in play a logic tick takes longer (the music keeps its own rate).
    const int32_t speed = session.state == STATE_PLAYING ? session.settings.assists.game_speed : 100;
    const uint64_t step = speed >= 50 && speed < 100 ? run.step * 100 / static_cast<uint64_t>(speed) : run.step;
    const uint64_t frame_start_ns = SDL_GetTicksNS();
    loop.running = true;
    poll_events();

    uint64_t now = SDL_GetPerformanceCounter();
    run.accumulator = pacing_accumulate(run.accumulator, run.previous, now, step);
    if (opts->timedemo || soak.on) run.accumulator = step;  // one tick a frame, as fast as it goes
    // A screenshot shows its own tick, however many ticks a slow frame has fallen behind by.
    while (run.accumulator >= step && !(opts->shot_path && session.tick_count >= run.shot_tick)) {
        run.accumulator -= step;
        for (int k = 0; k < opts->press_count; k++)
            if ((uint32_t)opts->presses[k].tick == session.tick_count + 1) {
                if (opts->presses[k].scancode > 0) input_inject_key(opts->presses[k].scancode);
                else input_inject_press(opts->presses[k].action);
            }
        if (soak.on) soak_input();
        input_update();
        if (input_pressed(ACTION_FULLSCREEN)) toggle_fullscreen();
        run_tick();
    }

    if (opts->timedemo && timedemo_over()) loop.running = false;
    const bool shot = opts->shot_path && session.tick_count >= run.shot_tick;
    if (shot) {
        video_request_capture(opts->shot_path);
        loop.running = false;
    }

    draw_frame(shot ? 1.0f : pacing_alpha(run.accumulator, step));  // the shot: its tick as it ended
    if (run.first_frame) {
        run.first_frame = false;
        const auto since_launch = std::chrono::steady_clock::now() - launch_time;
        SDL_Log("startup: first frame after %d ms",
                (int)std::chrono::duration_cast<std::chrono::milliseconds>(since_launch).count());
    }
    report_frame();

    int32_t frames = 0;
    uint64_t now_ns = SDL_GetTicksNS();
    if (pacing_count_frame(&run.pacer, now_ns, &frames)) {
        session.debug.measured_fps = frames;
        int refresh = video_refresh_rate();
        if (pacing_check_vsync(&run.pacer, frames, refresh, now_ns))
            SDL_Log("video: vsync doesn't hold the frame rate (%d fps): capped at %d", frames, refresh);
    }
    const uint64_t frame_end_ns = SDL_GetTicksNS();
    double ms_per_frame = 0;
    if (pacing_count_minute(&run.stats, frame_end_ns, frame_drawn_ns - frame_start_ns, &frames, &ms_per_frame))
        SDL_Log("video: %d fps, %.2f ms per frame", frames, ms_per_frame);
    // Under the loop's own frame cap, presenting is over once the next frame is due (as it is
    // with vsync once the display has taken the frame).
    const PaceDecision pace = pacing_end_frame(&run.pacer, frame_end_ns);
    if (pace.sleep_ns) wait_until(frame_end_ns + pace.sleep_ns);
    video_frame_shown(activity_describe(&session));

    if (!loop.running) return false;
    run.previous = now;
    return true;
}

// Every step here is harmless on a module that never started.
static void shut_down() {
    audio_shutdown();
    session_free(&session);
    input_close_gamepads();
    video_destroy();
    SDL_Quit();
}

void loop_report_error(const LaunchOptions *opts, const char *text) {
    SDL_Log("%s", text);
    if (opts->tool_mode || args_unattended(opts)) {
        platform_attach_console();
        platform_binary_output();
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Lumbrel", text, nullptr);
    }
}

// After the last frame: the run's figures, the recording, then everything down to SDL_Quit.
static void finish_run(void *) {
    soak_finish();
    const uint64_t run_ns = SDL_GetTicksNS() - run.started_ns;
    if (run_ns > 0 && run.wait.slept_ns + run.wait.spun_ns > 0)
        SDL_Log("video: %d frames, %.1f %% of the run waiting for the next, %.2f %% spinning", timedemo_frames,
                100.0 * (double)(run.wait.slept_ns + run.wait.spun_ns) / (double)run_ns,
                100.0 * (double)run.wait.spun_ns / (double)run_ns);
    if (run.opts->timedemo) {
        const double seconds = static_cast<double>(SDL_GetTicksNS() - run.started_ns) / 1e9;
        std::printf("timedemo: %d frames in %.2f seconds: %.1f fps\n", timedemo_frames, seconds,
                    seconds > 0 ? timedemo_frames / seconds : 0.0);
        std::fflush(stdout);
    }
    replay_finish_recording();
    shut_down();
}

int loop_run(const Config *given, const LaunchOptions *opts) {
    loop = {};
    run = {};
    static Config settings;
    settings = *given;
    const Config *cfg = &settings;
    int start_level = opts->start_level;
    SessionSettings session_settings_of_run = *session_settings();
    session_settings_take_config(&session_settings_of_run, *cfg);
    if (!prepare_replay(opts, &settings, &session_settings_of_run, &start_level)) return 1;
    if (opts->timedemo || opts->soak_seconds > 0) {  // full speed
        settings.vsync = false;
        settings.max_fps = 0;
    }
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
        SDL_Log("SDL_Init: %s", SDL_GetError());
        return 1;
    }
    // Without an audio driver (none there, or SDL_AUDIO_DRIVER names one that isn't) the game
    // runs silent.
    if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) SDL_Log("audio: %s; running silent", SDL_GetError());
    if (!video_create(cfg, "Lumbrel")) {
        shut_down();
        return 1;
    }
    if (opts->frame_log_path) video_open_frame_log(opts->frame_log_path);
    input_init_defaults();
    audio_init(*cfg);  // without sound the game goes on silently
    if (!session_init(&session, session_settings_of_run, start_level)) {
        loop_report_error(opts, session_error());
        replay_finish_recording();
        shut_down();
        return 1;
    }
    hand_play_input(opts);
    soak_start(opts, cfg);
    run.started_ns = SDL_GetTicksNS();
    start_frames(cfg, opts);
    // On the web this hands the frames to the browser and never returns.
    platform_run_loop(run_frame, finish_run, nullptr);
    return 0;
}
