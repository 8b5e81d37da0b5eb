/*
 * Checks the arithmetic that turns an output size into a view, a whole scale and a window size,
 * then the same rules in a real SDL window on an offscreen driver. The video functions take no
 * handle, so the tests share one module state, and Window sets it up and tears it down around a
 * test that opens a window. A frame runs through video_begin_frame, which picks up a new size or
 * setting, then the drawing, video_end_frame and video_present. Pixels are read back between the
 * last two, when the window's image is complete but not yet handed over.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "test_support.h"
#include "video/gfx.h"
#include "video/video.h"
#include "video_test_support.h"

// The scale is the largest whole number, at least 1, that keeps the view at the minimum height and
// 320 pixels wide; the view is the output divided by it, rounded down. 1280x720 gives 720 / 240 =
// 3 and 1280 / 3 = 426. At 630x600 the height would allow 2, but 630 / 2 = 315 is too narrow. An
// aspect cuts the output first: 2560x1080 at 16:9 becomes 1920x1080, then 480x270 at scale 4.
TEST(VideoGeometry, ViewForOutputSize) {
    struct Case {
        const char *what;
        ViewShape shape;
        int width, height;
        ViewGeometry want;
    };
    // In order: the aspect (0 takes the output's own), the fixed width and height (0 for none) and
    // the minimum view height.
    const ViewShape wide = {0, 0, 0, 240};
    const Case cases[] = {
        {"full HD", wide, 1920, 1080, {480, 270, 4}},
        {"720p", wide, 1280, 720, {426, 240, 3}},
        {"800x600", wide, 800, 600, {400, 300, 2}},
        {"4K", wide, 3840, 2160, {426, 240, 9}},
        {"below twice the minimum height", wide, 640, 479, {640, 479, 1}},
        {"smallest window", wide, 320, 200, {320, 200, 1}},
        {"too narrow for scale 2", wide, 630, 600, {630, 600, 1}},
        {"clamped to 1920 wide", wide, 4000, 400, {1920, 400, 1}},
        {"clamped up to 320x200", wide, 100, 50, {320, 200, 1}},
        {"16:9 cut of a wide output", {1.7777778f, 0, 0, 240}, 2560, 1080, {480, 270, 4}},
        {"4:3 cut of a tall output", {1.3333334f, 0, 0, 240}, 1280, 1024, {320, 240, 4}},
        {"minimum height 1080", {0, 0, 0, 1080}, 2560, 1440, {1920, 1080, 1}},
        {"fixed 320x200", {0, 320, 200, 240}, 1280, 720, {320, 200, 3}},
        {"fixed in a smaller window", {0, 320, 200, 240}, 300, 150, {320, 200, 1}},
        {"fixed, not clamped", {0, 1920, 1080, 240}, 3840, 2400, {1920, 1080, 2}},
    };
    for (const Case &c : cases) {
        ViewGeometry g = video_compute_geometry(c.shape, c.width, c.height);
        EXPECT_EQ(g.width, c.want.width) << c.what;
        EXPECT_EQ(g.height, c.want.height) << c.what;
        EXPECT_EQ(g.scale, c.want.scale) << c.what;
    }
}

// The largest divisor of the view scale from 2 to 4 is taken, so that the art is enlarged again by
// a whole factor: 6 gives 3, 10 gives 2, 12 gives 4. Scales 5 and 7 have no such divisor and take
// 4.
TEST(VideoGeometry, ArtScaleForViewScale) {
    const int want[][2] = {{1, 1}, {2, 2},  {3, 3},  {4, 4},  {5, 4},  {6, 3},  {7, 4},
                           {8, 4}, {9, 3}, {10, 2}, {12, 4}, {14, 2}, {15, 3}, {22, 2}};
    for (auto [s, art] : want) EXPECT_EQ(video_art_scale_for(s), art) << s;
}

// The window opens at `scale` times the view unless that is larger than the display's usable
// area: then at the largest factor that fits, and never below 1.
TEST(VideoGeometry, WindowFitsTheDisplay) {
    struct Case {
        const char *what;
        ViewShape shape;
        int scale, usable_width, usable_height;
        WindowSize want;
    };
    const ViewShape wide = {0, 0, 0, 240};
    // The product is rounded, not the view width: 240 * 16 / 9 = 426.67, which gives 1280 at scale
    // 3, 853 at 2 and 427 at 1. Scale 10 on 4K needs 2400 rows and 9 needs 2160, both more than
    // 2100, so 8 is used. A usable area of 0x0 sets no limit.
    const Case cases[] = {
        {"defaults on full HD", wide, 3, 1920, 1040, {1280, 720, 3}},
        {"exactly the usable area", wide, 3, 1280, 720, {1280, 720, 3}},
        {"one pixel too short", wide, 3, 1280, 719, {853, 480, 2}},
        {"one pixel too narrow", wide, 3, 1279, 720, {853, 480, 2}},
        {"1366x768 laptop with a task bar", wide, 3, 1366, 728, {1280, 720, 3}},
        {"1024x768 display", wide, 3, 1024, 738, {853, 480, 2}},
        {"scale 8 on 4K", wide, 8, 3840, 2100, {3413, 1920, 8}},
        {"scale 10 on 4K drops to 8", wide, 10, 3840, 2100, {3413, 1920, 8}},
        {"nothing fits: scale 1", wide, 3, 640, 400, {427, 240, 1}},
        {"scale 0 counts as 1", wide, 0, 1920, 1080, {427, 240, 1}},
        {"no usable area known", wide, 6, 0, 0, {2560, 1440, 6}},
        {"fixed 320x200 at 4 on 1280x1000", {0, 320, 200, 240}, 4, 1280, 1000, {1280, 800, 4}},
        {"fixed 320x200 at 4 on 1280x720", {0, 320, 200, 240}, 4, 1280, 720, {960, 600, 3}},
        {"4:3 at 3 on 1024x768", {1.3333334f, 0, 0, 240}, 3, 1024, 768, {960, 720, 3}},
        {"minimum height 400 at 3 on full HD", {0, 0, 0, 400}, 3, 1920, 1080, {1422, 800, 2}},
    };
    for (const Case &c : cases) {
        const WindowSize w = video_window_size(c.shape, c.scale, c.usable_width, c.usable_height);
        EXPECT_EQ(w.width, c.want.width) << c.what;
        EXPECT_EQ(w.height, c.want.height) << c.what;
        EXPECT_EQ(w.scale, c.want.scale) << c.what;
    }
}

namespace {

struct Window {
    Config cfg;
    // The adjustment runs after the defaults, which would otherwise overwrite it. The constructor
    // only prepares SDL and the settings; the test calls video_create itself so that it can
    // capture the log and stop on failure.
    explicit Window(void (*adjust)(Config *) = nullptr) {
        use_offscreen_drivers();
        EXPECT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        config_defaults(&cfg);
        if (adjust) adjust(&cfg);
    }
    // The window and renderer have to go before SDL_Quit ends the library they belong to. The art
    // scale is global and outlives the window, so it is put back to 1 for the next test.
    ~Window() {
        video_destroy();
        gfx_set_art_scale(1);
        SDL_Quit();
    }
};

// Covers the view in view units, not window pixels, so it belongs between video_begin_frame and
// video_end_frame.
void fill_view(uint8_t r, uint8_t g, uint8_t b) {
    SDL_Renderer *renderer = video_renderer();
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_FRect all = {0, 0, (float)video_view_width(), (float)video_view_height()};
    SDL_RenderFillRect(renderer, &all);
}

// Reads the renderer's current target, so call it after video_end_frame and before video_present,
// which leaves the back buffer undefined. A failed read returns all zeros, the same red, green and
// blue as black.
SDL_Color window_pixel(int x, int y) {
    SDL_Rect one = {x, y, 1, 1};
    SDL_Surface *s = SDL_RenderReadPixels(video_renderer(), &one);
    SDL_Color c = {0, 0, 0, 0};
    if (s) SDL_ReadSurfacePixel(s, 0, 0, &c.r, &c.g, &c.b, &c.a);
    SDL_DestroySurface(s);
    return c;
}

}  // namespace

TEST(Video, HarmlessBeforeCreation) {
    video_destroy();
    video_begin_frame();
    video_end_frame();
    video_request_capture("never.bmp");
    video_present();
    EXPECT_FALSE(video_toggle_fullscreen());  // no window: nothing changed, nothing to save
    video_update_view();
    EXPECT_EQ(video_refresh_rate(), 60);
    EXPECT_EQ(video_renderer(), nullptr);
    video_request_capture("");
}

TEST(Video, DefaultWindow) {
    Window w;
    LogCapture log;
    ASSERT_TRUE(video_create(&w.cfg, "Lumbrel"));
    EXPECT_TRUE(log.contains("video: renderer '"));
    EXPECT_TRUE(log.contains("', window 1280x720"));
    EXPECT_TRUE(log.contains("video: art upscale x3"));
    int ww = 0, wh = 0;
    SDL_GetWindowSize(video_window(), &ww, &wh);
    EXPECT_EQ(ww, 1280);
    EXPECT_EQ(wh, 720);
    EXPECT_STREQ(SDL_GetWindowTitle(video_window()), "Lumbrel");
    EXPECT_EQ(video_view_width(), 426);
    EXPECT_EQ(video_view_height(), 240);
    EXPECT_EQ(video_texture_scale(), 3);
    // The view takes 426 * 3 = 1278 of the 1280 columns, which leaves a border one pixel wide on
    // both sides.
    SDL_FRect r = video_view_rect();
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 1278);
    EXPECT_EQ(r.h, 720);
    EXPECT_GE(video_refresh_rate(), 1);

    // The view shows inside black borders, at the brightness asked for.
    for (int brightness : {255, 128, 0}) {
        video_set_brightness((uint8_t)brightness);
        video_begin_frame();
        fill_view(255, 255, 255);
        video_end_frame();
        EXPECT_EQ(window_pixel(0, 360).r, 0);
        EXPECT_EQ(window_pixel(1279, 360).r, 0);
        // Columns 1 and 1278 are the first and last of the view. White scaled by the brightness
        // gives the brightness itself, with one step allowed for the renderer's rounding.
        EXPECT_NEAR(window_pixel(1, 360).r, brightness, 1);
        EXPECT_NEAR(window_pixel(1278, 719).r, brightness, 1);
        video_present();
    }
    video_destroy();
    // Destroying twice must do no harm, and the fixture's destructor adds a third call.
    video_destroy();
}

TEST(Video, FixedViewAndItsSetting) {
    Window w([](Config *cfg) {
        cfg->view_width = 320;
        cfg->view_height = 200;
        cfg->upscale = 7;
    });
    LogCapture log;
    ASSERT_TRUE(video_create(&w.cfg, "Lumbrel"));
    EXPECT_TRUE(log.contains("window 960x600"));
    EXPECT_TRUE(log.contains("video: art upscale x4"));
    // The window opened at 3 x 320x200; make it 1280x720 as in the options' example.
    SDL_SetWindowSize(video_window(), 1280, 720);
    // A resize may take effect later, so wait for it before the next frame reads the window size.
    SDL_SyncWindow(video_window());
    video_begin_frame();
    // The scale is the smaller of 1280 / 320 = 4 and 720 / 200 = 3. The 960x600 view is centred:
    // (1280 - 960) / 2 = 160 and (720 - 600) / 2 = 60.
    SDL_FRect r = video_view_rect();
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 60);
    EXPECT_EQ(r.w, 960);
    EXPECT_EQ(r.h, 600);
    EXPECT_EQ(video_texture_scale(), 3);  // the smaller of the view scale and the art scale

    // Back to the automatic view, from the next frame on.
    int vw, vh;
    video_view_size_setting(&vw, &vh);
    EXPECT_EQ(vw, 320);
    video_set_view_size_setting(0, 0);
    // A new setting must not change the view before the next video_begin_frame, or a frame could
    // be drawn with two sizes.
    EXPECT_EQ(video_view_width(), 320);
    video_begin_frame();
    EXPECT_EQ(video_view_width(), 426);
    EXPECT_EQ(video_view_height(), 240);
    video_end_frame();
    video_present();
}

TEST(Video, CaptureSavesOneFile) {
    Window w;
    ASSERT_TRUE(video_create(&w.cfg, "Lumbrel"));
    TempDir dir;
    std::string path = dir.file("shot.bmp");
    video_request_capture(path.c_str());
    video_begin_frame();
    fill_view(0, 0, 255);
    video_end_frame();
    // What is drawn after the view (the options overlay) is in the capture.
    SDL_SetRenderDrawColor(video_renderer(), 255, 0, 0, 255);
    SDL_FRect corner = {0, 0, 10, 10};
    SDL_RenderFillRect(video_renderer(), &corner);
    // The file is written here, which is why the red corner drawn after video_end_frame is part of
    // it.
    video_present();

    SDL_Surface *shot = SDL_LoadBMP(path.c_str());
    ASSERT_NE(shot, nullptr) << SDL_GetError();
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(shot->h, 720);
    SDL_Color c;
    SDL_ReadSurfacePixel(shot, 5, 5, &c.r, &c.g, &c.b, &c.a);
    EXPECT_EQ(c.r, 255);
    SDL_ReadSurfacePixel(shot, 640, 360, &c.r, &c.g, &c.b, &c.a);
    EXPECT_EQ(c.b, 255);
    SDL_DestroySurface(shot);

    SDL_RemovePath(path.c_str());
    // A request serves one frame: with the file removed, a second frame must not write it again.
    video_begin_frame();
    video_end_frame();
    video_present();
    EXPECT_FALSE(SDL_GetPathInfo(path.c_str(), nullptr));

    // A path that cannot be written is logged and dropped; the frame is still presented.
    LogCapture log;
    video_request_capture(dir.file("no/such/folder/shot.bmp").c_str());
    video_present();
    EXPECT_TRUE(log.contains("video: capture failed: "));
}

TEST(Video, SmallestWindow) {
    Window w;
    ASSERT_TRUE(video_create(&w.cfg, "Lumbrel"));
    SDL_SetWindowSize(video_window(), 100, 100);  // held at the minimum of 320x200
    SDL_SyncWindow(video_window());
    video_begin_frame();
    // 200 rows are fewer than the minimum height of 240, so the scale stays at 1 and the view is
    // the whole window.
    EXPECT_EQ(video_view_width(), 320);
    EXPECT_EQ(video_view_height(), 200);
    EXPECT_EQ(video_texture_scale(), 1);
    SDL_FRect r = video_view_rect();
    EXPECT_EQ(r.w, 320);
    EXPECT_EQ(r.h, 200);
    video_end_frame();
}

TEST(Video, TextureTooLargeDrawsNothing) {
    Window w;
    // OpenGL has a largest texture size (the software renderer has none).
    SDL_strlcpy(w.cfg.renderer, "opengl", sizeof w.cfg.renderer);
    ASSERT_TRUE(video_create(&w.cfg, "Lumbrel"));
    // SDL may have given another renderer, where the size limit this test needs might not exist.
    // Skipping returns from the test, and the fixture still cleans up.
    if (SDL_strcmp(SDL_GetRendererName(video_renderer()), "opengl") != 0)
        GTEST_SKIP() << "no OpenGL renderer here (SDL gave '" << SDL_GetRendererName(video_renderer()) << "')";
    // An atlas wider than the renderer's largest texture: a log line, no texture, nothing drawn.
    std::vector<uint8_t> pixels((size_t)1 << 20, 3);
    SpriteRect rect = {0, 0, 8, 1};
    SpriteAtlas atlas = {1, &rect, 1 << 20, 1, pixels.data(), nullptr};
    // The pixels all hold index 3, which is blue here, so a sprite that did get drawn would show
    // in the blue channel.
    const uint32_t palette[16] = {0, 0, 0, gfx_rgba(0, 0, 255)};
    LogCapture log;
    gfx_atlas_texture(&atlas, video_renderer(), palette);
    EXPECT_EQ(atlas.texture, nullptr);
    EXPECT_TRUE(log.contains("gfx: can't create 1048576x1 texture: "));
    video_begin_frame();
    gfx_draw_sprite(&atlas, video_target(), 0, 0, 0, SDL_FLIP_NONE);
    gfx_draw_sprite_flash(&atlas, video_target(), 0, 0, 0, SDL_FLIP_NONE);
    video_end_frame();
    // With the view starting at column 1 and a scale of 3, this lies inside the first pixel of a
    // sprite drawn at the view's corner.
    EXPECT_EQ(window_pixel(2, 1).b, 0);
}
