// libFuzzer target: any bytes as a level of the demo game's VEQ.COM plus a stream of inputs,
// stepped through the world.
#include <cstddef>
#include <cstdint>

#include "../world/world_fixture.h"
#include "../world/world_fuzz.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        fuzz_quiet();
        world_fixture_tables();
        return true;
    }();
    (void)ready;
    // Most inputs play 800 steps; a first byte from 224 up (any row count) plays 3000, so that
    // slow cycles still come round without every input paying for them.
    const int steps = size > 0 && data[0] >= 224 ? 3000 : 800;
    world_fuzz_run(data, size, steps);
    return 0;
}
