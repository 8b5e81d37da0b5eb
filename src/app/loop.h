// From SDL_Init to SDL_Quit: the window, the modules, the fixed-rate main loop and shutdown.
#pragma once
#include "core/args.h"
#include "core/config.h"

// Runs the game until the player quits; returns the process exit code.
int loop_run(const Config *cfg, const LaunchOptions *opts);

// Tells the player why the game can't run: on standard error for a tool or an unattended run,
// else in a message box.
void loop_report_error(const LaunchOptions *opts, const char *text);
