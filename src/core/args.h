// Reading the command line: tool mode, start level, scripted screenshot and presses, and the
// requests for help and the version.
#pragma once
#include <cstdint>

struct PressEntry {
    int32_t tick;      // the 1-based logic tick that sees the press
    int32_t action;    // an action index (-1 for a key)
    int32_t scancode;  // TICK:key:NAME presses this key instead (SDL scancode), else 0
};

enum Tool : int32_t { TOOL_NONE, TOOL_SELFTEST, TOOL_DUMP_OPL, TOOL_DUMP_PCSPK, TOOL_DUMP_WORLD };

// The songs (and speaker sounds) the game's music drivers know: 0..15.
constexpr int ARGS_LAST_SONG = 15;

struct LaunchOptions {
    bool debug;
    bool tool_mode;      // the first argument names a tool: errors go to standard error
    Tool tool;           // the tool to run
    bool show_help;      // --help or -h: print the usage and exit
    bool show_version;   // --version: print the version and exit
    char error[192];     // why the command line can't be used (exit code 2); empty when it can
    int start_level;     // 0 = title sequence
    const char *shot_path;  // null = no screenshot
    double shot_seconds;
    const char *record_path;  // --record FILE: the run's input is written there
    const char *replay_path;  // --replay FILE: the run's input comes from there
    bool replay_check;        // with --replay: headless, as fast as it can, then the result
    bool replay_trace;        // with --replay: headless, printing the session's play state as it changes
    bool timedemo;            // with --replay: every tick drawn as fast as it can, then the speed
    double soak_seconds;      // --soak SECONDS: the game plays itself with random input at full
                              // speed for that much game time (0 = not at all)
    const char *frame_log_path;  // --frame-log FILE: one line per presented frame goes there
    PressEntry presses[64];
    int press_count;
};

// Removes the first "--debug" from argv (moving the rest and the terminating null down) and
// returns whether there was one. argc is updated.
bool args_take_debug(int *argc, char **argv);

// Whether the first argument names a command-line tool (errors then go to standard error).
bool args_tool_mode(int argc, char **argv);

// Reads the arguments after --debug was taken out. argv[0] is the program. An unknown "--"
// option, or a music dump without a usable song number, fills out->error.
void args_parse(int argc, char **argv, bool debug, LaunchOptions *out);

// Whether the run is unattended, so that nobody can answer a message box: a scripted screenshot,
// a headless replay check, a soak, or a video driver without a screen (the first one
// SDL_VIDEO_DRIVER names: offscreen or dummy). Errors then go to standard error.
bool args_unattended(const LaunchOptions *opts);

// Fills the press table from a comma-separated TICK:ACTION list; bad tokens are logged and skipped.
void args_parse_presses(const char *list, LaunchOptions *out);
