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
    world_fuzz_run(data, size, 3000);
    return 0;
}
