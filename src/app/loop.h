// From SDL_Init to SDL_Quit: the window, the modules, the fixed-rate main loop and shutdown.
#pragma once
#include "app/args.h"
#include "app/config.h"

// Runs the game until the player quits; returns the process exit code.
int loop_run(const Config *cfg, const LaunchOptions *opts);
