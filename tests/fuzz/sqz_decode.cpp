// libFuzzer target: any bytes given to the SQZ decoder, whatever size their header announces.
//
// The header may announce up to 16 MB. Such sizes are fuzzed too: the decoder allocates the
// announced size but writes only what the stream gives, and a stream cannot give more than the
// announced size, so the work per input is bounded by 16 MB of output and usually far less.
#include <cstddef>
#include <cstdint>

#include "data/sqz.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    size_t decoded = 0;
    uint8_t *out = sqz_decode(data, size, &decoded);
    if (out) {
        const size_t announced = (size_t(data[0]) << 16) | data[2] | (size_t(data[3]) << 8);
        FUZZ_CHECK(decoded == announced);
        // Every byte of the result was written: reading it is defined (MSan would see it; here
        // the sum at least makes the reads happen).
        volatile unsigned sum = 0;
        for (size_t k = 0; k < decoded; k += 4096) sum = sum + out[k];
    }
    SDL_free(out);
    return 0;
}
