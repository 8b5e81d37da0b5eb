// libFuzzer target: any bytes given to the VEQ.COM unpacker, behind a loader of the least size.
// Every announced size of the packed program is fuzzed (see sqz_decode.cpp for the bound).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/assets.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    // The fuzzed bytes follow a 749-byte loader so that the marker search reaches them.
    std::vector<uint8_t> file(749 + size, 0x90);
    if (size) std::memcpy(file.data() + 749, data, size);
    size_t unpacked = 0;
    uint8_t *exe = assets_unpack_exe(file.data(), file.size(), &unpacked);
    SDL_free(exe);
    return 0;
}
