// The world trace: a level of the game stepped with a scripted HeroInput, its hero, objects,
// enemies, elevators and events printed after every step, one line each.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "world/hero.h"

// Steps first..last (1-based, inclusive) hold one input flag (0 left, 1 right, 2 up, 3 down,
// 4 jump, 5 action).
struct TraceRange {
    int first, last;
    int flag;
};

// Reads "A-B:FLAG,A:FLAG,..."; an unreadable token is reported on err and skipped. Returns the
// number of tokens skipped.
int trace_parse_script(const char *script, std::vector<TraceRange> *ranges, FILE *err);
// The input of one step.
HeroInput trace_input(const std::vector<TraceRange> &ranges, int step);
// The inputs of steps 0..last at once, as hero_input_bits numbers them (index = step), in time
// that grows with the ranges plus the steps rather than their product.
std::vector<uint8_t> trace_inputs(const std::vector<TraceRange> &ranges, int last);
// Loads level_number (1 = the first in play order), prints step 0 and then `ticks` steps.
// Returns the exit code: 0, or 1 when there is no such level.
int trace_run(int level_number, int ticks, const char *script, FILE *out, FILE *err);
// The tool's command line after "--dump-world": LEVEL [TICKS [SCRIPT]]; returns the exit code.
int trace_main(int argc, char **argv);
