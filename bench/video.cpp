// Drawing speed: one whole frame with SDL's software renderer, and the start-up work of the
// window and the sprite atlas at art scale 3.
//
// The software renderer draws into the window's surface. BM_Frame1280x720 keeps that surface in
// plain memory, so the figure is the engine's drawing and SDL's software blitter alone. Without a
// display, the offscreen video driver can instead back the window's surface with an OpenGL
// texture (here Mesa's software rasteriser): every present then uploads and draws the whole
// window once more through OpenGL, a cost of the headless set-up that the engine cannot change;
// BM_Frame1280x720_GLWindowSurface measures the frame that way. Its 300 sprites are many more
// than any frame of the game shows: it has no target, it shows what the drawing costs as it
// changes. Frames of real play are timed by scripts/frame-bench.sh.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/config.h"
#include "video/gfx.h"
#include "video/video.h"

namespace {

// ~356 sprites of plausible sizes (the hero, enemies, objects, bonuses, digits) and their
// planar bytes.
struct SpriteData {
    std::vector<uint8_t> sizes, file;
};

SpriteData make_sprites(int count) {
    std::mt19937 rng(1992);
    SpriteData d;
    for (int k = 0; k < count; k++) {
        int w = 8 + (int)(rng() % 5) * 8, h = 8 + (int)(rng() % 41);
        d.sizes.push_back((uint8_t)w);
        d.sizes.push_back((uint8_t)h);
        for (int b = 0; b < w * h / 2; b++) d.file.push_back((uint8_t)rng());
    }
    return d;
}

std::vector<uint8_t> make_tiles() {
    std::mt19937 rng(7);
    std::vector<uint8_t> pixels(256 * 256);
    for (uint8_t &p : pixels) p = (uint8_t)(rng() % 16);
    return pixels;
}

const uint32_t palette[16] = {
    gfx_rgba(0, 0, 0),       gfx_rgba(0, 0, 170),     gfx_rgba(0, 170, 0),     gfx_rgba(0, 170, 170),
    gfx_rgba(170, 0, 0),     gfx_rgba(170, 0, 170),   gfx_rgba(170, 85, 0),    gfx_rgba(170, 170, 170),
    gfx_rgba(85, 85, 85),    gfx_rgba(85, 85, 255),   gfx_rgba(85, 255, 85),   gfx_rgba(85, 255, 255),
    gfx_rgba(255, 85, 85),   gfx_rgba(255, 85, 255),  gfx_rgba(255, 255, 85),  gfx_rgba(255, 255, 255),
};

// Starts SDL's video for one benchmark, with the window surface in memory or in OpenGL.
struct VideoDriver {
    bool ok;
    explicit VideoDriver(bool gl_window_surface) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, gl_window_surface ? "1" : "0");
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    ~VideoDriver() {
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

Config default_config() {
    Config cfg;
    config_defaults(&cfg);
    cfg.vsync = false;
    return cfg;
}

}  // namespace

static void frame_1280x720(benchmark::State &state, bool gl_window_surface) {
    VideoDriver driver(gl_window_surface);
    Config cfg = default_config();
    if (!driver.ok || !video_create(&cfg, "bench")) {
        state.SkipWithError("no window");
        return;
    }
    SDL_Renderer *renderer = video_renderer();
    SpriteData sprites = make_sprites(356);
    SpriteAtlas atlas = {};
    Tileset tileset = {};
    std::vector<uint8_t> tiles = make_tiles();
    gfx_atlas_build_from(&atlas, sprites.sizes, sprites.file);
    gfx_atlas_texture(&atlas, renderer, palette);
    gfx_tileset_load(&tileset, tiles.data(), 256, 256);
    gfx_tileset_texture(&tileset, renderer, palette);

    struct Placed {
        int sprite;
        float x, y;
        SDL_FlipMode flip;
    };
    std::mt19937 rng(3);
    std::vector<Placed> placed(300);
    for (Placed &p : placed)
        p = {(int)(rng() % 356), (float)(rng() % 420), (float)(rng() % 230),
             rng() % 2 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE};

    int frame = 0;
    for (auto _ : state) {
        // The tiles cover the whole view, as the play field does.
        const SDL_Rect field = {0, 0, video_view_width(), video_view_height()};
        video_begin_frame(&field);
        int columns = video_view_width() / 16 + 2, rows = video_view_height() / 16 + 2;
        float shift = (float)(frame % 16);
        for (int row = 0; row < rows; row++)
            for (int col = 0; col < columns; col++)
                gfx_draw_tile(&tileset, video_target(), (row * 31 + col * 7 + frame) & 255,
                              (float)(col * 16) - shift, (float)(row * 16));
        for (size_t k = 0; k < placed.size(); k++) {
            const Placed &p = placed[k];
            if (k % 50 == 0)
                gfx_draw_sprite_flash(&atlas, video_target(), p.sprite, p.x, p.y, p.flip);
            else
                gfx_draw_sprite(&atlas, video_target(), p.sprite, p.x, p.y, p.flip);
        }
        video_end_frame();
        video_present();
        frame++;
    }
    state.SetLabel(SDL_GetRendererName(renderer));
    state.counters["view_w"] = video_view_width();
    state.counters["texture_scale"] = video_texture_scale();
    gfx_tileset_free(&tileset);
    gfx_atlas_free(&atlas);
    video_destroy();
}

static void BM_Frame1280x720(benchmark::State &state) { frame_1280x720(state, false); }
BENCHMARK(BM_Frame1280x720)->Unit(benchmark::kMillisecond);

static void BM_Frame1280x720_GLWindowSurface(benchmark::State &state) {
    frame_1280x720(state, true);
}
BENCHMARK(BM_Frame1280x720_GLWindowSurface)->Unit(benchmark::kMillisecond);

static void BM_CreateWindowAndAtlas(benchmark::State &state) {
    VideoDriver driver(false);
    Config cfg = default_config();
    cfg.upscale = 3;
    SpriteData sprites = make_sprites(356);
    for (auto _ : state) {
        if (!video_create(&cfg, "bench")) {
            state.SkipWithError("no window");
            break;
        }
        SpriteAtlas atlas = {};
        gfx_atlas_build_from(&atlas, sprites.sizes, sprites.file);
        gfx_atlas_texture(&atlas, video_renderer(), palette);
        benchmark::DoNotOptimize(atlas.texture);
        gfx_atlas_free(&atlas);
        video_destroy();
    }
}
BENCHMARK(BM_CreateWindowAndAtlas)->Unit(benchmark::kMillisecond);

// The art of a level start in a window at art scale 3: the tile picture loaded and coloured, and
// the sprite atlas coloured by the new level's palette (two levels' palettes in turn, so every
// start changes the colours).
static void BM_LevelStartArt(benchmark::State &state) {
    VideoDriver driver(false);
    Config cfg = default_config();
    cfg.upscale = 3;
    if (!driver.ok || !video_create(&cfg, "bench")) {
        state.SkipWithError("no window");
        return;
    }
    SDL_Renderer *renderer = video_renderer();
    SpriteData sprites = make_sprites(356);
    std::vector<uint8_t> tiles = make_tiles();
    uint32_t other[16];
    for (int k = 0; k < 16; k++) other[k] = palette[15 - k];
    SpriteAtlas atlas = {};
    Tileset tileset = {};
    gfx_atlas_build_from(&atlas, sprites.sizes, sprites.file);
    int start = 0;
    for (auto _ : state) {
        const uint32_t *colours = start++ % 2 ? other : palette;
        if (gfx_tileset_load(&tileset, tiles.data(), 256, 256)) gfx_tileset_texture(&tileset, renderer, colours);
        gfx_atlas_texture(&atlas, renderer, colours);
        benchmark::DoNotOptimize(atlas.texture);
    }
    gfx_tileset_free(&tileset);
    gfx_atlas_free(&atlas);
    video_destroy();
}
BENCHMARK(BM_LevelStartArt)->Unit(benchmark::kMillisecond);

static void BM_AtlasBuildScale3(benchmark::State &state) {
    gfx_set_art_scale(3);
    SpriteData sprites = make_sprites(356);
    int height = 0;
    for (auto _ : state) {
        SpriteAtlas atlas = {};
        gfx_atlas_build_from(&atlas, sprites.sizes, sprites.file);
        height = atlas.height;
        gfx_atlas_free(&atlas);
    }
    state.counters["atlas_height"] = height;
    gfx_set_art_scale(1);
}
BENCHMARK(BM_AtlasBuildScale3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // A window without a display, drawn by SDL's software renderer; logging off. Each benchmark
    // starts the video itself.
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
