// libFuzzer target: any bytes as a level of the demo game's VEQ.COM plus a stream of inputs,
// stepped through the world.
#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>

#include "../world/world_fixture.h"
#include "../world/world_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
        world_fixture_tables();
        return true;
    }();
    (void)ready;
    world_fuzz_run(data, size, 3000);
    return 0;
}
