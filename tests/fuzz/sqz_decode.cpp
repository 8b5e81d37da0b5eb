// libFuzzer target: any bytes given to the SQZ decoder.
#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>

#include "data/sqz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool quiet = [] {
        SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
        return true;
    }();
    (void)quiet;
    // Large announced sizes only cost the fuzzer time: the size is just a bound to it.
    if (size >= 1 && data[0] > 1) return 0;
    size_t decoded = 0;
    uint8_t *out = sqz_decode(data, size, &decoded);
    SDL_free(out);
    return 0;
}
