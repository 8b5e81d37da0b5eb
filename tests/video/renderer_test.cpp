// The renderer the window gets, and how a frame is put together: drawn straight into the window
// or through the view texture, cleared only where the caller's opaque art does not cover it,
// always showing the same pixels as a frame drawn the plain way.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "video/gfx.h"
#include "video/video.h"
#include "video_test_support.h"

namespace {

// SDL and the video module for one test, with the renderer named by SDL's hint (null: none).
struct Video {
    Config cfg;
    bool ok = false;
    explicit Video(const char *hint = nullptr) {
        use_offscreen_drivers();
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, hint);
        ok = SDL_Init(SDL_INIT_VIDEO);
        EXPECT_TRUE(ok) << SDL_GetError();
        config_defaults(&cfg);
        cfg.vsync = false;
    }
    ~Video() {
        video_destroy();
        gfx_set_art_scale(1);
        SDL_Quit();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
};

// What OpenGL calls its device on this machine, or "" when SDL can make no OpenGL renderer.
std::string opengl_device() {
    use_offscreen_drivers();
    if (!SDL_Init(SDL_INIT_VIDEO)) return "";
    std::string device;
    SDL_Window *window = SDL_CreateWindow("probe", 64, 64, SDL_WINDOW_HIDDEN);
    SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, "opengl") : nullptr;
    if (renderer) {
        using GetString = const unsigned char *(*)(unsigned int);
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char *name = get_string ? get_string(0x1F01) : nullptr;
        device = name ? reinterpret_cast<const char *>(name) : "?";
        SDL_DestroyRenderer(renderer);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return device;
}

}  // namespace

TEST(VideoRenderer, KnowsTheRasterisersThatDrawOnTheProcessor) {
    struct Case {
        const char *device;
        bool processor;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"GDI Generic", true},
        {"SwiftShader Device (Subzero)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.42)", false},  // LLVM, not llvmpipe
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"SVGA3D; build: RELEASE; LLVM;", false},
        {"", false},
    };
    for (const Case &c : cases) EXPECT_EQ(video_names_software_rasteriser(c.device), c.processor) << c.device;
    EXPECT_FALSE(video_names_software_rasteriser(nullptr));
}

TEST(VideoRenderer, TheConfiguredRendererIsTaken) {
    const std::string gl = opengl_device();
    struct Case {
        const char *setting;
        const char *want;  // null: whatever SDL chooses
        const char *logged;
    };
    const Case cases[] = {
        {"software", "software", nullptr},
        {"SOFTWARE", "software", nullptr},
        {"opengl", "opengl", nullptr},  // kept even where it draws on the processor
        {"nonesuch", nullptr, "video: no renderer 'nonesuch' ("},
    };
    for (const Case &c : cases) {
        if (!SDL_strcmp(c.setting, "opengl") && gl.empty()) continue;  // no OpenGL here
        Video v;
        ASSERT_TRUE(v.ok);
        SDL_strlcpy(v.cfg.renderer, c.setting, sizeof v.cfg.renderer);
        LogCapture log;
        ASSERT_TRUE(video_create(&v.cfg, "Lumbrel")) << c.setting;
        if (c.want) {
            EXPECT_STREQ(SDL_GetRendererName(video_renderer()), c.want) << c.setting;
        }
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.setting;
        }
        EXPECT_FALSE(log.contains("draws on the processor")) << c.setting;
    }
}

TEST(VideoRenderer, AutoLeavesARasteriserOnTheProcessorForSoftware) {
    const std::string gl = opengl_device();
    if (gl.empty() || !video_names_software_rasteriser(gl.c_str()))
        GTEST_SKIP() << "OpenGL here is '" << gl << "': not a rasteriser on the processor";
    Video v("opengl");  // SDL's first choice made OpenGL
    ASSERT_TRUE(v.ok);
    LogCapture log;
    ASSERT_TRUE(video_create(&v.cfg, "Lumbrel"));
    EXPECT_STREQ(SDL_GetRendererName(video_renderer()), "software");
    EXPECT_TRUE(log.contains("video: renderer 'opengl' draws on the processor (" + gl +
                             "): using the software renderer"));
    EXPECT_TRUE(log.contains("video: renderer 'software', window 1280x720"));
}

namespace {

// A frame's drawing in view pixels: an opaque field over `field`, then a half-transparent box
// and a texture with clear holes laid over it and over the rest of the view, one of them
// hanging over the view's left edge, one at a fractional place.
struct Scene {
    SDL_Rect field;
    uint8_t shade;
};

SDL_Texture *holed_texture(SDL_Renderer *renderer) {
    std::vector<uint32_t> pixels(24 * 10);
    for (int k = 0; k < 240; k++)
        pixels[(size_t)k] = k % 7 == 0 ? 0 : gfx_rgba((uint8_t)(k * 5), (uint8_t)(200 - k), 90);
    SDL_Texture *t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 24, 10);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels.data(), 24 * 4);
    SDL_SetTextureScaleMode(t, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void draw_scene(SDL_Renderer *renderer, SDL_Texture *holed, const Scene &s) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, s.shade, 120, 30, 255);
    const SDL_FRect field = {(float)s.field.x, (float)s.field.y, (float)s.field.w, (float)s.field.h};
    SDL_RenderFillRect(renderer, &field);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 100);
    const SDL_FRect box = {100, 50, 300, 170};
    SDL_RenderFillRect(renderer, &box);
    const SDL_FRect places[] = {{-6, 20, 24, 10}, {200.5f, 130.25f, 24, 10}, {300, 220, 48, 20}};
    for (const SDL_FRect &at : places) SDL_RenderTexture(renderer, holed, nullptr, &at);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
}

void draw_plain(SDL_Renderer *renderer, SDL_Texture *holed, const Scene &s, uint8_t brightness) {
    draw_plain_view(renderer, brightness, [&] { draw_scene(renderer, holed, s); });
}

}  // namespace

TEST(VideoFrame, SamePixelsWhicheverWayTheFrameGoes) {
    const bool have_gl = !opengl_device().empty();
    struct Case {
        const char *what;
        const char *renderer;
        int art, window_w, window_h;
        uint8_t before, during;  // brightness as the frame begins, and as the drawing leaves it
        SDL_Rect field;          // the opaque field the caller names
    };
    const Case cases[] = {
        {"straight into the window", "software", 3, 1280, 720, 255, 255, {0, 0, 426, 240}},
        {"a field covering part of the view", "software", 3, 1280, 720, 255, 255, {30, 40, 200, 100}},
        {"a field reaching past the view", "software", 3, 1280, 720, 255, 255, {-50, -8, 1000, 60}},
        {"a fade beginning in the frame", "software", 3, 1280, 720, 255, 128, {0, 0, 426, 240}},
        {"a fade ending in the frame", "software", 3, 1280, 720, 128, 255, {0, 0, 426, 240}},
        {"the view texture (art 2 at scale 3)", "software", 2, 1280, 720, 255, 255, {10, 10, 300, 200}},
        {"an odd border", "software", 3, 1281, 720, 255, 255, {0, 0, 427, 240}},
        {"OpenGL, a field covering part of the view", "opengl", 3, 1280, 720, 255, 255, {30, 40, 200, 100}},
        {"OpenGL with a fade beginning", "opengl", 3, 1280, 720, 255, 100, {0, 0, 426, 240}},
    };
    for (const Case &c : cases) {
        if (!SDL_strcmp(c.renderer, "opengl") && !have_gl) continue;
        Video v;
        ASSERT_TRUE(v.ok);
        SDL_strlcpy(v.cfg.renderer, c.renderer, sizeof v.cfg.renderer);
        v.cfg.upscale = c.art;
        ASSERT_TRUE(video_create(&v.cfg, "Lumbrel")) << c.what;
        SDL_SetWindowSize(video_window(), c.window_w, c.window_h);
        SDL_SyncWindow(video_window());
        video_update_view();
        SDL_Renderer *renderer = video_renderer();
        SDL_Texture *holed = holed_texture(renderer);
        ASSERT_NE(holed, nullptr) << c.what;

        // A frame of other pixels first, everywhere: nothing of it may show through.
        video_set_brightness(c.before);
        video_begin_frame();
        SDL_SetRenderDrawColor(renderer, 250, 0, 250, 255);
        SDL_RenderFillRect(renderer, nullptr);
        video_end_frame();
        video_present();

        const Scene scene = {c.field, 77};
        video_begin_frame(&c.field);
        draw_scene(renderer, holed, scene);
        video_set_brightness(c.during);
        video_end_frame();
        std::vector<uint8_t> got = window_rgb(renderer);
        video_present();
        draw_plain(renderer, holed, scene, c.during);
        std::vector<uint8_t> want = window_rgb(renderer);
        SDL_RenderPresent(renderer);

        ASSERT_EQ(got.size(), (size_t)c.window_w * c.window_h * 3) << c.what;
        ASSERT_EQ(got.size(), want.size()) << c.what;
        size_t differences = 0, first = 0;
        for (size_t k = 0; k < got.size(); k++)
            if (got[k] != want[k] && !differences++) first = k;
        EXPECT_EQ(differences, 0u) << c.what << ": first at x " << first / 3 % c.window_w << " y "
                                   << first / 3 / c.window_w;
        SDL_DestroyTexture(holed);
    }
}

TEST(VideoFrame, PixelsOfTheWindowOnlyWhileAFrameGoesThere) {
    Video v;
    ASSERT_TRUE(v.ok);
    SDL_strlcpy(v.cfg.renderer, "software", sizeof v.cfg.renderer);
    v.cfg.upscale = 3;
    ASSERT_TRUE(video_create(&v.cfg, "Lumbrel"));
    FramePixels pixels;
    EXPECT_FALSE(video_frame_pixels(&pixels));  // no frame begun
    video_begin_frame();
    ASSERT_TRUE(video_frame_pixels(&pixels));
    EXPECT_EQ(pixels.origin_x, 1);
    EXPECT_EQ(pixels.origin_y, 0);
    EXPECT_EQ(pixels.scale, 3);
    EXPECT_EQ(pixels.clip.w, 1278);
    EXPECT_EQ(pixels.clip.h, 720);
    // A render scale set in the frame means copies would not be 1:1.
    SDL_SetRenderScale(video_renderer(), 2, 2);
    EXPECT_FALSE(video_frame_pixels(&pixels));
    SDL_SetRenderScale(video_renderer(), 1, 1);
    // Once the frame has moved into the view texture, it is no longer in the window.
    video_leave_window();
    EXPECT_FALSE(video_frame_pixels(&pixels));
    video_end_frame();
    video_present();

    // A frame begun below full brightness goes to the view texture, which the renderer dims as
    // it copies it; one dimmed only once it was drawn (the fade's first) is dimmed where it lies.
    // Both show the same colours.
    for (bool dimmed_first : {true, false}) {
        video_set_brightness(dimmed_first ? 200 : 255);
        video_begin_frame();
        EXPECT_EQ(video_frame_pixels(&pixels), !dimmed_first);
        SDL_SetRenderDrawColor(video_renderer(), 255, 128, 10, 255);
        SDL_RenderFillRect(video_renderer(), nullptr);
        video_set_brightness(200);
        video_end_frame();
        const SDL_Rect middle = {640, 360, 1, 1};
        SDL_Surface *shown = SDL_RenderReadPixels(video_renderer(), &middle);
        ASSERT_NE(shown, nullptr);
        uint8_t r = 0, g = 0, b = 0;
        SDL_ReadSurfacePixel(shown, 0, 0, &r, &g, &b, nullptr);
        EXPECT_EQ(r, 200) << dimmed_first;
        EXPECT_EQ(g, 128 * 200 / 255) << dimmed_first;
        EXPECT_EQ(b, 10 * 200 / 255) << dimmed_first;
        SDL_DestroySurface(shown);
        video_present();
    }
}
