#include "menu/options.h"

#include "input/input.h"

void options_init(OptionsScreen *options) { *options = OptionsScreen{}; }

bool options_update(OptionsScreen *, int32_t *) { return input_pressed(ACTION_MENU); }
