// The built program under the offscreen driver: scripted screenshots of the window.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// A tapped jump on level 1: the only thing that differs from the same run without the press is
// the hero, and in the jumping shot its pixels reach neither as low nor stay as low as standing.
TEST(Shot, VokleJumps) {
    GameFolder game("[video]\nview_size = 320x200\nscale = 1\nupscale = 1\n");
    ProgramResult still = game.run({"1", "--shot", "still.bmp", "--at", "1.0", "--press", "30:left"});
    ProgramResult jump = game.run({"1", "--shot", "jump.bmp", "--at", "1.0", "--press", "30:left,31:jump"});
    ASSERT_EQ(still.exit_code, 0) << still.err;
    ASSERT_EQ(jump.exit_code, 0) << jump.err;
    Shot a(game.dir.file("still.bmp")), b(game.dir.file("jump.bmp"));
    ASSERT_NE(a.surface, nullptr);
    ASSERT_NE(b.surface, nullptr);
    auto pixel = [](const Shot &s, int x, int y) {
        Uint8 r = 0, g = 0, bl = 0, al = 0;
        SDL_ReadSurfacePixel(s.surface, x, y, &r, &g, &bl, &al);
        return (r << 16) | (g << 8) | bl;
    };
    int left = a.surface->w, right = -1, top = a.surface->h, bottom = -1;
    for (int y = 0; y < a.surface->h; ++y)
        for (int x = 0; x < a.surface->w; ++x)
            if (pixel(a, x, y) != pixel(b, x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the jump changed nothing on screen";
    // The sky fills most of the changed box; above the hero there is nothing but sky, so the
    // first row where a shot differs from the sky is the top of the hero's head.
    std::map<int, int> count;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) ++count[pixel(a, x, y)];
    int sky = 0, most = 0;
    for (const auto &[colour, n] : count)
        if (n > most) most = n, sky = colour;
    auto head = [&](const Shot &s) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (pixel(s, x, y) != sky) return y;
        return bottom + 1;
    };
    EXPECT_LE(head(b) + 3, head(a)) << "the hero's pixels did not move up";
}
