// From SDL_Init to SDL_Quit: the window, the modules, the fixed-rate main loop and shutdown.
#include "app/loop.h"

#include <SDL3/SDL.h>

#include <cstdio>

#include "audio/audio.h"
#include "game/replay.h"
#include "game/session.h"
#include "game/settings.h"
#include "input/input.h"
#include "video/pacing.h"
#include "video/video.h"

static struct {
    bool running;
} loop;

// The one game session of the run.
static Session session;

static void run_tick() {
    session_tick(&session);
    if (session.quit_request) loop.running = false;
}

static int timedemo_frames;

static void draw_frame(float alpha) {
    ++timedemo_frames;
    video_begin_frame();
    session_draw(&session, alpha);
    video_end_frame();
    session_draw_overlay(&session);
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

// A timedemo ends with its replay's input, or when the level is over.
static bool timedemo_over() {
    return replay_ended() || (session.state == STATE_PLAYING && session.play_substate != PLAY_PLAYING);
}

// A replay is seen in its own view with its own settings; a recording keeps the run's.
static bool prepare_replay(const LaunchOptions *opts, Config *cfg, int *start_level) {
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
    if (opts->timedemo) {
        cfg->vsync = false;
        cfg->max_fps = 0;
    }
    SessionSettings *settings = session_settings();
    settings->camera = h->camera;
    settings->difficulty = h->difficulty;
    settings->physics = h->physics;
    *start_level = h->level;
    return true;
}

static void start_recording(const LaunchOptions *opts) {
    if (!opts->record_path) return;
    const SessionSettings *settings = session_settings();
    ReplayHeader header{};
    header.level = session.world.level.list_index + 1;
    header.view_width = video_view_width();
    header.view_height = video_view_height();
    header.camera = settings->camera;
    header.difficulty = settings->difficulty;
    header.physics = settings->physics;
    replay_start_recording(opts->record_path, header);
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

static void run_frames(const Config *cfg, const LaunchOptions *opts) {
    uint64_t step = pacing_step(SDL_GetPerformanceFrequency(), cfg->logic_hz);
    uint64_t previous = SDL_GetPerformanceCounter();
    FramePacer pacer;
    pacing_start(&pacer, cfg->max_fps, cfg->vsync, SDL_GetTicksNS());
    uint64_t accumulator = 0;
    uint32_t shot_tick = opts->shot_path ? pacing_shot_tick(cfg->logic_hz, opts->shot_seconds) : 0;

    for (;;) {
        loop.running = true;
        poll_events();

        uint64_t now = SDL_GetPerformanceCounter();
        accumulator = pacing_accumulate(accumulator, previous, now, step);
        if (opts->timedemo) accumulator = step;  // one tick a frame, as fast as it goes
        while (accumulator >= step) {
            accumulator -= step;
            for (int k = 0; k < opts->press_count; k++)
                if ((uint32_t)opts->presses[k].tick == session.tick_count + 1)
                    input_inject_press(opts->presses[k].action);
            input_update();
            if (input_pressed(ACTION_FULLSCREEN)) toggle_fullscreen();
            run_tick();
        }

        if (opts->timedemo && timedemo_over()) loop.running = false;
        if (opts->shot_path && session.tick_count >= shot_tick) {
            video_request_capture(opts->shot_path);
            loop.running = false;
        }

        draw_frame(pacing_alpha(accumulator, step));

        int32_t frames = 0;
        uint64_t now_ns = SDL_GetTicksNS();
        if (pacing_count_frame(&pacer, now_ns, &frames)) {
            session.measured_fps = frames;
            int refresh = video_refresh_rate();
            if (pacing_check_vsync(&pacer, frames, refresh, now_ns))
                SDL_Log("video: vsync doesn't hold the frame rate (%d fps): capped at %d", frames,
                        refresh);
        }
        PaceDecision pace = pacing_end_frame(&pacer, SDL_GetTicksNS());
        if (pace.sleep_ns) SDL_DelayPrecise(pace.sleep_ns);
        if (pace.sleep_1ms) SDL_Delay(1);

        if (!loop.running) break;
        previous = now;
    }
}

// Every step here is harmless on a module that never started.
static void shut_down() {
    audio_shutdown();
    session_free(&session);
    input_close_gamepads();
    video_destroy();
    SDL_Quit();
}

int loop_run(const Config *given, const LaunchOptions *opts) {
    loop = {};
    static Config settings;
    settings = *given;
    const Config *cfg = &settings;
    int start_level = opts->start_level;
    if (!prepare_replay(opts, &settings, &start_level)) return 1;
    if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
        SDL_Log("SDL_Init: %s", SDL_GetError());
        return 1;
    }
    int code = 1;
    if (video_create(cfg, "Lumbrel")) {
        input_init_defaults();
        audio_init(*cfg);  // without sound the game goes on silently
        if (session_init(&session, start_level)) {
            start_recording(opts);
            const uint64_t started = SDL_GetTicksNS();
            run_frames(cfg, opts);
            code = 0;
            if (opts->timedemo) {
                const double seconds = static_cast<double>(SDL_GetTicksNS() - started) / 1e9;
                std::printf("timedemo: %d frames in %.2f seconds: %.1f fps\n", timedemo_frames, seconds,
                            seconds > 0 ? timedemo_frames / seconds : 0.0);
                std::fflush(stdout);
            }
        }
        replay_finish_recording();
    }
    shut_down();
    return code;
}
