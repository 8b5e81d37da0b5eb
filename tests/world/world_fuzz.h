// Arbitrary bytes as a level and a stream of inputs, run through the real level loader and the
// world step: shared by the world fuzzer and the robustness test.
#pragma once
#include <cstddef>
#include <cstdint>

// Builds a level from the bytes (the first byte picks the row count; the rest fill the level file
// and then give one input per step) and runs up to `steps` world steps. The demo game's tables
// must be installed (world_fixture_tables). Returns the number of steps run.
int world_fuzz_run(const uint8_t *data, size_t size, int steps);
