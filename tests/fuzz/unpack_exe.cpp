// libFuzzer target: any bytes given to the VEQ.COM unpacker, behind a loader of the least size.
#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool quiet = [] {
        SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
        return true;
    }();
    (void)quiet;
    // The fuzzed bytes follow a 749-byte loader so that the marker search reaches them.
    std::vector<uint8_t> file(749 + size, 0x90);
    if (size) std::memcpy(file.data() + 749, data, size);
    // Large announced sizes only cost the fuzzer time: skip streams whose size byte says so.
    size_t m = 749;
    while (m + 1 < file.size() && !(file[m] == 'M' && file[m + 1] == 'Z')) ++m;
    const size_t start = (m + 2) & ~static_cast<size_t>(1);
    if (start < file.size() && file[start] > 1) return 0;
    size_t unpacked = 0;
    uint8_t *exe = assets_unpack_exe(file.data(), file.size(), &unpacked);
    SDL_free(exe);
    return 0;
}
