// One frame of play as the game draws it: level 1 of the demo game beside the program, in the
// default 1280x720 window drawn by SDL's software renderer (the window's surface in memory, under
// the offscreen driver), the hero walking right so that the view scrolls through the level's
// real tiles and sprites. Each frame is one logic tick, then the drawing of the frame and its
// presentation, as the main loop makes it (without the loop's wait for the next frame).
//
// The figure that matters is x_copy: the frame's time over that of a plain copy of the
// window's pixels (1280 x 720 x 4 bytes) measured in the same run, also shown on its own as
// BM_FrameCopy1280x720. BM_PlayFrameFading is the same frame at half brightness, as during a
// fade. The Counted cases play a set number of frames, for instruction counts of the frame
// alone (scripts/bench-counts.sh).
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "core/actions.h"
#include "core/config.h"
#include "data/assets.h"
#include "game/session.h"
#include "game/settings.h"
#include "input/input.h"
#include "video/video.h"

namespace {

constexpr size_t kFrameBytes = size_t(1280) * 720 * 4;

// The median time of a plain copy of a window's pixels, in nanoseconds.
double copy_ns() {
    std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
    std::vector<double> times;
    for (int k = 0; k < 41; ++k) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Session session;

// One tick and one frame (apart, so that an instruction count can be taken of it alone).
[[gnu::noinline]] void play_one_frame(int tick) {
    // Walking right, jumping now and then.
    input_inject_press(ACTION_RIGHT);
    if (tick % 40 == 0) input_inject_press(ACTION_JUMP);
    input_update();
    session_tick(&session);

    SDL_Rect opaque;
    video_begin_frame(session_opaque_area(&session, 0.5f, &opaque) ? &opaque : nullptr);
    session_draw(&session, 0.5f);
    video_end_frame();
    session_draw_overlay(&session);
    SDL_FlushRenderer(video_renderer());
    video_present();
}

void play_frame(benchmark::State &state, int fade) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
        state.SkipWithError("no video");
        return;
    }
    Config cfg;
    config_defaults(&cfg);
    cfg.vsync = false;
    const char *base = SDL_GetBasePath();
    const std::string game = std::string(base ? base : "") + "game";
    if (!video_create(&cfg, "bench") || !assets_load(game.c_str())) {
        state.SkipWithError("no window or no demo game beside the program");
        video_destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    input_init_defaults();
    SessionSettings settings = *session_settings();
    session_settings_take_config(&settings, cfg);
    if (!session_init(&session, settings, 1)) {
        state.SkipWithError("no level 1");
        video_destroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // Into play, past the level's opening.
    for (int k = 0; k < 400 && !(session.state == STATE_PLAYING && session.play.substate == PLAY_PLAYING); ++k) {
        input_update();
        session_tick(&session);
    }
    if (session.state != STATE_PLAYING) state.SkipWithError("never reached play");
    session.debug.fade_level = fade;

    int tick = 0;
    for (auto _ : state) play_one_frame(tick++);
    const double copy = copy_ns();
    state.counters["copy_ms"] = copy / 1e6;
    state.counters["x_copy"] = benchmark::Counter(copy / 1e9, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    state.counters["level"] = session.play.world.level.list_index + 1;
    session_free(&session);
    input_close_gamepads();
    video_destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

static void BM_PlayFrame(benchmark::State &state) { play_frame(state, 255); }
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_PlayFrameFading(benchmark::State &state) { play_frame(state, 128); }
BENCHMARK(BM_PlayFrameFading)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A set number of frames, the same ones in every run, for instruction counts.
static void BM_PlayFrameCounted(benchmark::State &state) { play_frame(state, 255); }
BENCHMARK(BM_PlayFrameCounted)->Unit(benchmark::kMillisecond)->Iterations(600);
static void BM_PlayFrameFadingCounted(benchmark::State &state) { play_frame(state, 128); }
BENCHMARK(BM_PlayFrameFadingCounted)->Unit(benchmark::kMillisecond)->Iterations(300);

static void BM_FrameCopy1280x720(benchmark::State &state) {
    std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopy1280x720)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // A window without a display, drawn by SDL's software renderer; logging off.
    if (!SDL_getenv("SDL_VIDEO_DRIVER")) SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
    if (!SDL_Init(0)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
