// Whole frames drawn through the video and graphics modules, pixel for pixel against the same
// scene drawn the plain way: art textures in SDL_PIXELFORMAT_ABGR8888, mirrored sprites flipped
// by SDL_RenderTextureRotated, hit flashes as a second additive copy, and the view blended into
// a window cleared to black. One difference is wanted: a mirrored sprite drawn 1:1 onto whole
// pixels must be the exact mirror image, which the software renderer's flip under a render scale
// is not (it shrinks the sprite to view pixels first), so the plain way flips those at render
// scale 1.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/config.h"
#include "video/gfx.h"
#include "video/video.h"
#include "video_test_support.h"

namespace {

// Bright colours, so that a flash saturates some channels, and one half-bright grey.
const uint32_t palette[16] = {
    gfx_rgba(0, 0, 0),       gfx_rgba(250, 10, 10),  gfx_rgba(10, 250, 10),
    gfx_rgba(10, 10, 250),   gfx_rgba(200, 180, 0),  gfx_rgba(0, 160, 220),
    gfx_rgba(128, 128, 128), gfx_rgba(60, 30, 90),   gfx_rgba(255, 255, 255),
    gfx_rgba(140, 70, 20),   gfx_rgba(20, 90, 40),   gfx_rgba(130, 129, 127),
    gfx_rgba(70, 200, 160),  gfx_rgba(230, 60, 150), gfx_rgba(40, 40, 40),
    gfx_rgba(100, 0, 200),
};

// Three lopsided sprites with transparent holes, and a 32 x 32 picture of four tiles.
struct Art {
    std::vector<uint8_t> sizes, file, tiles;
};

Art make_art() {
    Art art;
    const int shapes[][2] = {{16, 10}, {8, 5}, {24, 13}};
    for (int k = 0; k < 3; k++) {
        int w = shapes[k][0], h = shapes[k][1];
        std::vector<uint8_t> pixels((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                pixels[(size_t)y * w + x] = (uint8_t)((x * x + y * 5 + k) % 16);
        std::vector<uint8_t> planar = planar_of(pixels);
        art.sizes.push_back((uint8_t)w);
        art.sizes.push_back((uint8_t)h);
        art.file.insert(art.file.end(), planar.begin(), planar.end());
    }
    art.tiles.resize(32 * 32);
    for (int k = 0; k < 32 * 32; k++) art.tiles[k] = (uint8_t)((k * 7 + k / 32 * 3) % 16);
    return art;
}

struct Placed {
    int sprite;
    float x, y;
    SDL_FlipMode flip;
    bool flash;
};

// Whole and fractional positions, overlapping sprites, both flips, flashes, and a sprite
// hanging over the view's left edge.
const Placed scene[] = {
    {0, 10, 12, SDL_FLIP_NONE, false},         {0, 30, 12, SDL_FLIP_HORIZONTAL, false},
    {1, 20, 15, SDL_FLIP_HORIZONTAL, false},   {2, 2.5f, 30.25f, SDL_FLIP_HORIZONTAL, false},
    {2, 40.34f, 31.67f, SDL_FLIP_NONE, false}, {1, 60, 40, SDL_FLIP_NONE, true},
    {2, 70, 40, SDL_FLIP_HORIZONTAL, true},    {0, 75, 45, SDL_FLIP_HORIZONTAL, false},
    {2, -7, 60, SDL_FLIP_HORIZONTAL, false},   {0, 100.5f, 70.5f, SDL_FLIP_HORIZONTAL, true},
};

void draw_tiles(const std::function<void(int, float, float)> &tile) {
    for (int row = 0; row < 8; row++)
        for (int col = 0; col < 10; col++)
            tile((row + col) % 4, (float)(col * 16) - 5, (float)(row * 16) + 0.5f);
}

// The plain way: textures of the art's colours in ABGR8888, drawn as the scene asks.
struct PlainArt {
    SDL_Texture *atlas, *tiles;
};

SDL_Texture *plain_texture(SDL_Renderer *renderer, const IndexedImage &image, bool clear_zero,
                           SDL_BlendMode blend) {
    std::vector<uint32_t> rgba((size_t)image.width * image.height);
    for (size_t k = 0; k < rgba.size(); k++) {
        uint8_t index = image.pixels[k];
        rgba[k] = clear_zero && index == 0 ? palette[0] & 0x00FFFFFFu : palette[index & 15];
    }
    SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, rgba.data(), image.width * 4);
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(texture, blend);
    return texture;
}

void draw_plain_frame(SDL_Renderer *renderer, const PlainArt &plain, const SpriteAtlas &atlas,
                      uint8_t brightness) {
    const int art = gfx_art_scale(), t = video_texture_scale();
    draw_plain_view(renderer, brightness, [&] {
        draw_tiles([&](int index, float x, float y) {
            SDL_FRect src = {(float)(index % 2 * 16 * art), (float)(index / 2 * 16 * art), 16.0f * art,
                             16.0f * art};
            SDL_FRect dst = {x, y, 16, 16};
            SDL_RenderTexture(renderer, plain.tiles, &src, &dst);
        });
        for (const Placed &p : scene) {
            const SpriteRect &r = atlas.rects[p.sprite];
            SDL_FRect src = {(float)r.x, (float)r.y, (float)r.width, (float)r.height};
            SDL_FRect dst = {p.x, p.y, (float)(r.width / art), (float)(r.height / art)};
            // A mirrored sprite drawn 1:1 onto whole pixels is flipped at render scale 1, where
            // every renderer mirrors it exactly (the software renderer shrinks a flipped copy to
            // view pixels first under a render scale).
            bool exact = p.flip != SDL_FLIP_NONE && t == art && p.x * t == std::floor(p.x * t) &&
                         p.y * t == std::floor(p.y * t);
            if (exact) {
                SDL_SetRenderScale(renderer, 1, 1);
                dst = {p.x * t, p.y * t, (float)r.width, (float)r.height};
            }
            SDL_RenderTextureRotated(renderer, plain.atlas, &src, &dst, 0.0, nullptr, p.flip);
            if (p.flash) {
                SDL_SetTextureBlendMode(plain.atlas, SDL_BLENDMODE_ADD);
                SDL_RenderTextureRotated(renderer, plain.atlas, &src, &dst, 0.0, nullptr, p.flip);
                SDL_SetTextureBlendMode(plain.atlas, SDL_BLENDMODE_BLEND);
            }
            SDL_SetRenderScale(renderer, (float)t, (float)t);
        }
    });
}

void draw_module_frame(const Tileset &tileset, const SpriteAtlas &atlas, uint8_t brightness) {
    video_set_brightness(brightness);
    video_begin_frame();
    draw_tiles(
        [&](int index, float x, float y) { gfx_draw_tile(&tileset, video_target(), index, x, y); });
    for (const Placed &p : scene) {
        if (p.flash)
            gfx_draw_sprite_flash(&atlas, video_target(), p.sprite, p.x, p.y, p.flip);
        else
            gfx_draw_sprite(&atlas, video_target(), p.sprite, p.x, p.y, p.flip);
    }
    video_end_frame();
}

// Covers the whole window with red, as an overlay might, and shows it.
void paint_window_red() {
    SDL_Renderer *renderer = video_renderer();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    SDL_RenderFillRect(renderer, nullptr);
    SDL_RenderPresent(renderer);
}

struct FrameSetup {
    const char *renderer;  // nullptr = SDL's first choice
    int art, window_w, window_h;
    int view_w, view_h;  // a fixed view, 0 x 0 = automatic
    uint8_t brightness;
};

}  // namespace

TEST(FramePixels, SameAsFlippedAndBlendedDrawing) {
    const FrameSetup setups[] = {
        {"software", 3, 1280, 720, 0, 0, 255},      // 1:1 art, scale 3, a black column each side
        {"software", 2, 1280, 720, 0, 0, 255},      // art 2 drawn into a view of scale 2
        {"software", 3, 400, 300, 0, 0, 255},       // art 3 shrunk into a view of scale 1
        {"software", 1, 1280, 720, 320, 200, 128},  // borders all round, half bright
        {"software", 3, 1280, 720, 320, 200, 255}, {nullptr, 3, 1280, 720, 0, 0, 255},
        {"software", 3, 1280, 720, 0, 0, 128},      // a fade: 1:1 art dimmed where it lies
        {"software", 3, 1280, 720, 320, 200, 77},   // the same with borders all round
        {nullptr, 2, 1000, 700, 320, 200, 200},
    };
    Art art = make_art();
    for (const FrameSetup &s : setups) {
        std::string what = std::string(s.renderer ? s.renderer : "default") + " art " +
                           std::to_string(s.art) + " window " + std::to_string(s.window_w) + "x" +
                           std::to_string(s.window_h);
        use_offscreen_drivers();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, s.renderer);
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        Config cfg;
        config_defaults(&cfg);
        cfg.upscale = s.art;
        cfg.vsync = false;
        cfg.view_width = s.view_w;
        cfg.view_height = s.view_h;
        ASSERT_TRUE(video_create(&cfg, "Lumbrel")) << what;
        SDL_SetWindowSize(video_window(), s.window_w, s.window_h);
        SDL_SyncWindow(video_window());
        video_update_view();
        SDL_Renderer *renderer = video_renderer();

        SpriteAtlas atlas = {};
        Tileset tileset = {};
        ASSERT_TRUE(gfx_atlas_build_from(&atlas, art.sizes, art.file)) << what;
        ASSERT_TRUE(gfx_tileset_load(&tileset, art.tiles.data(), 32, 32)) << what;
        // The atlas was coloured for a level before, in other colours: it is coloured again in
        // place.
        uint32_t before[16];
        for (int k = 0; k < 16; k++) before[k] = palette[(k * 7 + 3) % 16];
        gfx_atlas_texture(&atlas, renderer, before);
        const SDL_Texture *made = atlas.texture;
        gfx_atlas_texture(&atlas, renderer, palette);
        EXPECT_EQ(atlas.texture, made) << what;
        gfx_tileset_texture(&tileset, renderer, palette);
        IndexedImage atlas_image = {atlas.width, atlas.height, atlas.pixels};
        PlainArt plain = {plain_texture(renderer, atlas_image, true, SDL_BLENDMODE_BLEND),
                          plain_texture(renderer, tileset.image, false, SDL_BLENDMODE_NONE)};
        ASSERT_NE(plain.atlas, nullptr) << what;
        ASSERT_NE(plain.tiles, nullptr) << what;

        paint_window_red();
        draw_module_frame(tileset, atlas, s.brightness);
        std::vector<uint8_t> got = window_rgb(video_renderer());
        video_present();
        paint_window_red();
        draw_plain_frame(renderer, plain, atlas, s.brightness);
        std::vector<uint8_t> want = window_rgb(video_renderer());
        SDL_RenderPresent(renderer);

        ASSERT_EQ(got.size(), (size_t)s.window_w * s.window_h * 3) << what;
        ASSERT_EQ(got.size(), want.size()) << what;
        size_t first_difference = got.size(), differences = 0;
        for (size_t k = 0; k < got.size(); k++)
            if (got[k] != want[k]) {
                if (!differences++) first_difference = k;
            }
        EXPECT_EQ(differences, 0u) << what << ": first at x " << first_difference / 3 % s.window_w
                                   << " y " << first_difference / 3 / s.window_w;

        SDL_DestroyTexture(plain.tiles);
        SDL_DestroyTexture(plain.atlas);
        gfx_tileset_free(&tileset);
        gfx_atlas_free(&atlas);
        video_destroy();
        gfx_set_art_scale(1);
        SDL_Quit();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
}
