// The program on the demo game, walked through its screens by scripted presses and looked at
// through its screenshots.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/assets.h"
#include "menu/menu.h"
#include "test_support.h"

namespace {

// A screenshot read back as RGBA.
struct Shot {
    SDL_Surface *surface = nullptr;
    explicit Shot(const std::string &path) {
        if (SDL_Surface *loaded = SDL_LoadBMP(path.c_str())) {
            surface = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ABGR8888);
            SDL_DestroySurface(loaded);
        }
    }
    ~Shot() { SDL_DestroySurface(surface); }
    uint32_t at(int x, int y) const {
        return static_cast<const uint32_t *>(surface->pixels)[y * (surface->pitch / 4) + x];
    }
    // The brightest channel in a rectangle of window pixels.
    int brightest(int x, int y, int w, int h) const {
        int best = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const uint32_t p = at(i, j);
                best = SDL_max(best, SDL_max(static_cast<int>(p & 0xFF), SDL_max(static_cast<int>((p >> 8) & 0xFF),
                                                                                   static_cast<int>((p >> 16) & 0xFF))));
            }
        return best;
    }
};

// Runs the program in a fresh folder (the demo game is found beside the program) with the given
// arguments and returns the screenshot's path in that folder.
struct ProgramRun {
    TempDir dir;
    ProgramResult result;
    std::string shot;
    explicit ProgramRun(std::vector<std::string> args) {
        shot = dir.file("shot.bmp");
        args.insert(args.begin(), {"--shot", shot});
        // A save folder of its own: a continue point left by another run would put CONTINUE first.
        std::vector<std::string> env = windowed_env();
        env.push_back("XDG_DATA_HOME=" + dir.path);
        result = run_program(lumbrel_binary(), args, dir.path, env);
    }
};

// The default window is 1280 x 720 and shows a 426 x 240 view at 3: the view's pixel (x, y)
// covers window pixels from (1 + 3x, 3y).
constexpr int VIEW_LEFT = 1;
int wx(int x) { return VIEW_LEFT + 3 * x; }
int wy(int y) { return 3 * y; }

// Presses a list of actions one after another, two ticks apart, from a given tick.
std::string presses(int first_tick, const std::vector<std::string> &actions) {
    std::string list;
    int tick = first_tick;
    for (const std::string &a : actions) {
        if (!list.empty()) list += ",";
        list += std::to_string(tick) + ":" + a;
        tick += 2;
    }
    return list;
}

}  // namespace

TEST(Screens, FirstPictureFadesIn) {
    // A press far beyond the shot keeps the title sequence (without presses a shot plays level 1).
    // The shot comes after the first tick: at most 8 ticks can have run by then (a frame runs no
    // more), so the picture is at most 8 fade steps bright.
    ProgramRun run({"--at", "0.03", "--press", "5000:left"});
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
    Shot shot(run.shot);
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_EQ(shot.surface->w, 1280);
    EXPECT_EQ(shot.surface->h, 720);
    const int early = shot.brightest(wx(53), wy(20), 3 * 320, 3 * 200);
    ProgramRun later({"--at", "1", "--press", "5000:left"});
    Shot full(later.shot);
    ASSERT_NE(full.surface, nullptr);
    const int settled = full.brightest(wx(53), wy(20), 3 * 320, 3 * 200);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, settled);  // still fading in
    EXPECT_EQ(full.brightest(0, 0, 1, 720), 0);  // the border left of the view stays black
}

TEST(Screens, MainMenuWithStartGameHighlighted) {
    ProgramRun run({"--at", "2.5", "--press", "5:action,30:action"});
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
    Shot shot(run.shot);
    ASSERT_NE(shot.surface, nullptr);
    // Entries at view y 174 + 14 i, 12 rows high; the first is bright, the second dimmer.
    const int first = shot.brightest(wx(133), wy(174), 3 * 160, 3 * 12);
    const int second = shot.brightest(wx(133), wy(188), 3 * 160, 3 * 12);
    EXPECT_GT(first, second);
    EXPECT_GT(second, 0);
    // The arrow stands left of the first entry.
    const int arrow = shot.brightest(wx(133), wy(176), 3 * 50, 3 * 7);
    EXPECT_GT(arrow, 0);
    // Below the picture's menu area (rows 145..199 of the picture were blanked) nothing else shows.
    EXPECT_EQ(shot.brightest(wx(53), wy(240 - 8), 3 * 320, 3 * 8), 0);
}

TEST(Screens, PadWheelCodeStartsThatLevelsIntroduction) {
    // To the password screen, then 9, 4, D, 0 on the wheel (up counts upwards), each confirmed
    // with jump, and a last jump to compare.
    std::vector<std::string> a = {"action", "action", "down", "action"};
    for (int i = 0; i < 9; ++i) a.push_back("up");
    a.push_back("jump");
    for (int i = 0; i < 5; ++i) a.push_back("down");
    a.push_back("jump");
    for (int i = 0; i < 9; ++i) a.push_back("up");
    a.push_back("jump");
    for (int i = 0; i < 3; ++i) a.push_back("up");
    a.push_back("jump");
    a.push_back("jump");
    // The title and menu need their fades: the first two presses come with time between them.
    std::string list = "5:action,30:action," + presses(70, std::vector<std::string>(a.begin() + 2, a.end()));
    ProgramRun run({"--at", "6", "--press", list, "--debug"});
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
    Shot shot(run.shot);
    ASSERT_NE(shot.surface, nullptr);
    // The introduction's "LEVEL  2" line at view y 20 + 60, and the two tally lines.
    EXPECT_GT(shot.brightest(wx(150), wy(80), 3 * 126, 3 * 12), 0);
    EXPECT_GT(shot.brightest(wx(100), wy(140), 3 * 226, 3 * 12), 0);
    EXPECT_EQ(shot.brightest(wx(0), wy(0), 3 * 426, 3 * 60), 0);  // nothing above the title line
}

TEST(Screens, BackTwiceInTheMainMenuQuits) {
    ProgramRun run({"--at", "30", "--press", "5:action,30:action,70:menu,72:menu"});
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    Shot shot(run.shot);
    EXPECT_EQ(shot.surface, nullptr);  // it quit long before the screenshot
}

namespace {

// The share of a picture (above the menu's band) that a screenshot shows in about the picture's
// own colours, where the view puts a 320 x 200 picture: centred at view (53, 20), raised by
// `raise` rows (the menu's picture by the margin, 8 in this view).
double likeness(const Shot &shot, const SDL_Surface *picture, int raise) {
    int same = 0, all = 0;
    for (int y = 0; y < 145; y += 3)
        for (int x = 0; x < 320; x += 3, ++all) {
            const uint32_t a = shot.at(wx(53 + x) + 1, wy(20 - raise + y) + 1);
            const uint32_t b = static_cast<const uint32_t *>(picture->pixels)[y * (picture->pitch / 4) + x];
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8)
                near &= std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 24;
            same += near;
        }
    return static_cast<double>(same) / all;
}

}  // namespace

// The first picture, then the title picture after a press, then the menu's picture after
// another: each screen shows its own file's picture and no other.
TEST(Screens, EachScreenShowsItsOwnPicture) {
    const std::string game = std::string(lumbrel_build_dir()) + "/game";
    ASSERT_TRUE(assets_load(game.c_str())) << "the demo game is built into " << game;
    const char *names[] = {"vokle.sqz", "titre.sqz", "menu.sqz", "levela.sqz"};
    SDL_Surface *pictures[4] = {};
    for (int k = 0; k < 4; ++k) {
        SDL_Surface *loaded = menu_load_picture(names[k]);
        ASSERT_NE(loaded, nullptr) << names[k];
        pictures[k] = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ABGR8888);
        SDL_DestroySurface(loaded);
    }
    const struct {
        const char *press;
        int picture, raise;
    } screens[] = {{"5000:left", 0, 0}, {"5:action,5000:left", 1, 0}, {"5:action,30:action", 2, 8}};
    for (const auto &screen : screens) {
        ProgramRun run({"--at", "2.5", "--press", screen.press});
        ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
        Shot shot(run.shot);
        ASSERT_NE(shot.surface, nullptr);
        const double own = likeness(shot, pictures[screen.picture], screen.raise);
        EXPECT_GT(own, 0.9) << screen.press;
        for (int other = 0; other < 4; ++other) {
            if (other == screen.picture) continue;
            EXPECT_LT(likeness(shot, pictures[other], screen.raise), own - 0.1) << screen.press << ": " << names[other];
        }
    }
    for (SDL_Surface *p : pictures) SDL_DestroySurface(p);
}
