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

// Prints the usage: every argument and tool, then the default controls.
void tools_print_usage(FILE *out);
