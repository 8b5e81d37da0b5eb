// libFuzzer target: the AdLib music driver started on any GameImage and run for 2000 ticks, with
// an effect struck at the start and half-way.
//
// Input: byte 0 the song (low four bits) and byte 1 the effect, then the image (the rest of its
// 64 KB zero).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/adlib.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Writes {
    uint32_t count;
};

void take_write(void *user, int reg, int value) {
    FUZZ_CHECK(reg >= 0 && reg <= 255 && value >= 0 && value <= 255);
    static_cast<Writes *>(user)->count++;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    if (size < 2) return 0;
    static auto driver = std::make_unique<MusicDriver>();
    const std::vector<uint8_t> image = fuzz_image(data + 2, size - 2);
    Writes writes{};
    FUZZ_CHECK(music_load(driver.get(), image.data(), image.size(), take_write, &writes));
    music_rhythm_on(driver.get());
    music_start_song(driver.get(), data[0] & 15);
    music_sfx_start(driver.get(), data[1] % 14);
    for (int tick = 0; tick < 2000; ++tick) {
        if (tick == 1000) music_sfx_start(driver.get(), data[1] / 14 % 14);
        music_tick(driver.get());
        music_sfx_tick(driver.get());
        music_any_channel_running(driver.get());
        music_all_looped(driver.get());
    }
    music_stop(driver.get());
    FUZZ_CHECK(!music_any_channel_running(driver.get()));
    return 0;
}
