// The options screen reached from the main menu.
#pragma once
#include <cstdint>

struct OptionsScreen {
    int32_t selected;
};

void options_init(OptionsScreen *options);
// Once per tick with the difficulty, which the screen may change; returns true when the player
// leaves the screen.
bool options_update(OptionsScreen *options, int32_t *difficulty);
