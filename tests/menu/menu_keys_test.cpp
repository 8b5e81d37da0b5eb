// The menus' own keys, in the program as a player runs it: with `action` mapped to Space alone,
// Return still confirms and Escape still goes back on the main menu, the options screen, the
// password screen and the pause menu. Each walk through the screens is made twice, once with the
// game's actions and once with the keys, and the screenshots at each stop are compared.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr double LOGIC_HZ = 36.41302490234375;

// One step of a walk: a tick and what is pressed then, as an action and as a key.
struct Step {
    int tick;
    const char *action;
    const char *key;
};

// Each walk is a chain: a key that did nothing leaves the walk on another screen than the one
// the game's actions reach, and the picture there differs.
// The two title pictures; OPTIONS and back; PASSWORD, a digit confirmed and taken back, and back
// to the main menu, which stays on PASSWORD.
const std::vector<Step> MAIN_MENU_WALK = {
    {5, "action", "Return"}, {30, "action", "Return"},                              // the title pictures
    {50, "down", "Down"},    {54, "down", "Down"},       {58, "action", "Return"},  // OPTIONS
    {75, "menu", "Escape"},                                                          // back on OPTIONS
    {80, "up", "Up"},        {84, "action", "Return"},                               // PASSWORD
    {95, "action", "Return"},                                                        // the wheel's digit
    {100, "menu", "Escape"},                                                         // taken back
    {105, "menu", "Escape"},                                                         // back on PASSWORD
};
constexpr int MAIN_MENU_STOP = 116;

// START GAME, out of the introduction into play; the pause menu, its OPTIONS and back to it.
const std::vector<Step> PAUSE_WALK = {
    {5, "action", "Return"}, {30, "action", "Return"}, {50, "action", "Return"},  // START GAME
    {100, "action", "Return"},                                                     // leave the introduction
    {140, "menu", "Escape"},                                                       // pause
    {146, "down", "Down"},   {150, "down", "Down"},    {154, "action", "Return"},  // OPTIONS
    {170, "menu", "Escape"},                                                       // back on OPTIONS
};
constexpr int PAUSE_STOP = 180;

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
};

Shot read_shot(const std::string &path) {
    Shot shot;
    SDL_Surface *loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) return shot;
    SDL_Surface *rgba = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ABGR8888);
    SDL_DestroySurface(loaded);
    if (!rgba) return shot;
    shot.w = rgba->w;
    shot.h = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t *row = static_cast<const uint8_t *>(rgba->pixels) + y * rgba->pitch;
        shot.pixels.insert(shot.pixels.end(), row, row + rgba->w * 4);
    }
    SDL_DestroySurface(rgba);
    return shot;
}

// Runs a walk with the actions or the keys, `action` bound to Space alone, and returns the
// screenshot taken at the stop.
Shot walk(const std::vector<Step> &steps, int stop_tick, bool keys) {
    TempDir dir;
    write_text(dir.file("engine.ini"),
               "[engine]\nsave_dir = " + dir.file("saves") + "\n[input]\naction = Space, pad:b\n");
    std::string list;
    for (const Step &s : steps) {
        if (s.tick >= stop_tick) break;
        if (!list.empty()) list += ",";
        list += std::to_string(s.tick) + ":" + (keys ? std::string("key:") + s.key : std::string(s.action));
    }
    const std::string shot = dir.file("shot.bmp");
    const double seconds = (stop_tick + 0.5) / LOGIC_HZ;
    const ProgramResult r = run_program(lumbrel_binary(), {"--shot", shot, "--at", std::to_string(seconds), "--press", list},
                                        dir.path, windowed_env());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_shot(shot);
}

bool same(const Shot &a, const Shot &b) { return a.w == b.w && a.h == b.h && a.pixels == b.pixels; }

}  // namespace

TEST(MenuKeys, ReturnAndEscapeOnTheMainMenuTheOptionsAndThePassword) {
    const Shot by_actions = walk(MAIN_MENU_WALK, MAIN_MENU_STOP, false);
    const Shot by_keys = walk(MAIN_MENU_WALK, MAIN_MENU_STOP, true);
    ASSERT_GT(by_actions.w, 0);
    EXPECT_TRUE(same(by_actions, by_keys));
}

TEST(MenuKeys, ReturnAndEscapeOnThePauseMenuAndItsOptions) {
    const Shot by_actions = walk(PAUSE_WALK, PAUSE_STOP, false);
    const Shot by_keys = walk(PAUSE_WALK, PAUSE_STOP, true);
    ASSERT_GT(by_actions.w, 0);
    EXPECT_TRUE(same(by_actions, by_keys));
}
