// The actions of the game, by index: the names engine.ini, --press and the options use. The
// seventeen of the DOS game's controls and debug keys come first, then the two quick-save keys.
#pragma once
#include <array>
#include <string_view>

constexpr int ACTION_COUNT = 19;
constexpr std::array<std::string_view, ACTION_COUNT> ACTION_NAMES = {
    "left",           "right",           "up",
    "down",           "jump",            "action",
    "pause",          "menu",            "fullscreen",
    "debug_prev_level", "debug_next_level", "debug_next_song",
    "debug_sfx",      "debug_fade",      "debug_overlay",
    "debug_die",      "debug_warp",      "quick_save",
    "quick_load",
};
