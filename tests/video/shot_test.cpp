// The built program under the offscreen driver: scripted screenshots of the window.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// A working folder with an engine.ini; the demo game beside the program is played (level 1,
// whose sky and walls fill the whole view).
struct GameFolder {
    TempDir dir;
    explicit GameFolder(const std::string &extra_ini = "") { write_text(dir.file("engine.ini"), extra_ini); }
    ProgramResult run(const std::vector<std::string> &args) {
        return run_program(lumbrel_binary(), args, dir.path, windowed_env());
    }
};

struct Shot {
    SDL_Surface *surface;
    explicit Shot(const std::string &path) : surface(SDL_LoadBMP(path.c_str())) {}
    ~Shot() { SDL_DestroySurface(surface); }
    bool black(int x, int y) const {
        Uint8 r = 1, g = 1, b = 1, a;
        SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
        return r == 0 && g == 0 && b == 0;
    }
};

}  // namespace

TEST(Shot, DefaultWindow) {
    GameFolder game;
    ProgramResult result = game.run({"--shot", "out.bmp", "--debug"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("video: art upscale x3"), std::string::npos) << result.err;
    Shot shot(game.dir.file("out.bmp"));
    ASSERT_NE(shot.surface, nullptr) << SDL_GetError();
    EXPECT_EQ(shot.surface->w, 1280);
    EXPECT_EQ(shot.surface->h, 720);
    // The view is 1278 x 720 at x = 1: one black column on each side.
    for (int y : {0, 360, 719}) {
        EXPECT_TRUE(shot.black(0, y)) << y;
        EXPECT_FALSE(shot.black(1, y)) << y;
        EXPECT_FALSE(shot.black(1278, y)) << y;
        EXPECT_TRUE(shot.black(1279, y)) << y;
    }
}

TEST(Shot, OriginalScreenSizeInsideBorders) {
    // A fixed 320 x 200 view at window scale 4 opens a 1280 x 800 window; the 16:9 cut leaves
    // 1280 x 720 for the view, so it is shown at scale 3: 960 x 600, centred in the window.
    GameFolder game("[video]\nview_size = 320x200\naspect = 16:9\nscale = 4\n");
    ProgramResult result = game.run({"--shot", "out.bmp", "--at", "0.2"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    Shot shot(game.dir.file("out.bmp"));
    ASSERT_NE(shot.surface, nullptr) << SDL_GetError();
    ASSERT_EQ(shot.surface->w, 1280);
    ASSERT_EQ(shot.surface->h, 800);
    for (int y : {100, 400, 699}) {
        EXPECT_TRUE(shot.black(159, y)) << y;
        EXPECT_FALSE(shot.black(160, y)) << y;
        EXPECT_FALSE(shot.black(1119, y)) << y;
        EXPECT_TRUE(shot.black(1120, y)) << y;
    }
    for (int x : {160, 640, 1119}) {
        EXPECT_TRUE(shot.black(x, 99)) << x;
        EXPECT_FALSE(shot.black(x, 100)) << x;
        EXPECT_FALSE(shot.black(x, 699)) << x;
        EXPECT_TRUE(shot.black(x, 700)) << x;
    }
}
