// The command-line tools that run without a window: music dumps, the physics self-test and the
// world trace; and the usage text.
#pragma once
#include <cstdio>

// Each returns the process exit code. argv[0] is the tool's own argument (such as "--dump-opl").
// The dumps expect arguments the command line has checked (a song 0..15, a whole tick count).
int tools_dump_opl(int argc, char **argv);
int tools_dump_pcspk(int argc, char **argv);
int tools_selftest(int argc, char **argv);
// The world trace: --dump-world LEVEL [TICKS [SCRIPT]].
int tools_dump_world(int argc, char **argv);

// --replay FILE --check: plays a replay headless, as fast as it can, and prints where the run
// ended ("level complete after %d ticks", "death after %d ticks", "game over after %d ticks" or
// "input ended after %d ticks"). Returns the exit code: 0 when the level was completed, 3 when it
// was not, 1 when the file can't be used (the reason on err).
// With trace (--trace), a death does not end the run: it goes on through the level's
// introduction, and every session tick whose play state differs from the last printed one prints
// "TICK STATE SUBSTATE LEVEL LIVES ENERGY BONUS CHECKPOINT_X,CHECKPOINT_Y" (TICK counts the
// session's ticks from the start) before the result.
int tools_replay_check(const char *path, FILE *out, FILE *err, bool trace);

// Prints the usage: every argument and tool, then the default controls.
void tools_print_usage(FILE *out);
