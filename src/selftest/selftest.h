// The physics self-test: 21 fixed scenarios of the world on level 1 of the game data, with the
// built-in physics, each reported as a PASS or FAIL line.
#pragma once
#include <cstdio>

// Runs the scenarios, writing the report to out. 0 when every scenario passed, 1 otherwise.
int selftest_run(FILE *out);
