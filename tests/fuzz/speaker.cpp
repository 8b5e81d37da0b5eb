// libFuzzer target: the PC speaker's song interpreter started on any GameImage and run for 2000
// ticks, rendered as samples.
//
// Input: byte 0 the song (low four bits), byte 1 the tick rate, then the image (the rest of its
// 64 KB zero).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/pcspeaker.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    if (size < 2) return 0;
    static auto state = std::make_unique<SpeakerState>();
    const std::vector<uint8_t> image = fuzz_image(data + 2, size - 2);
    // 250 to 760 Hz: rates above 500 test the speaker's own clamp.
    const double tick_hz = 250.0 + 2.0 * data[1];
    FUZZ_CHECK(speaker_init(state.get(), image.data(), image.size(), tick_hz));
    speaker_start_song(state.get(), data[0] & 15);
    // 2000 ticks of samples, in blocks of varying size.
    const int per_tick = static_cast<int>(state->samples_per_tick) + 1;
    FUZZ_CHECK(per_tick >= 88 && per_tick <= 178);
    static int16_t samples[64 + 255 * 8];
    int left = 2000 * per_tick;
    for (int block = 0; left > 0; ++block) {
        const int n = SDL_min(left, 64 + static_cast<int>(data[block % size]) * 8);
        speaker_render(state.get(), samples, n);
        for (int k = 0; k < n; ++k) FUZZ_CHECK(samples[k] >= -5000 && samples[k] <= 5000);
        left -= n;
    }
    speaker_looped(state.get());
    speaker_stop(state.get());
    FUZZ_CHECK(!speaker_is_playing(state.get()));
    return 0;
}
