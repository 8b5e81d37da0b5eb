// Audio speed: the FM chip with the music driver rendering a busy song (reported as times real
// time, target at least 200 on one core), and pre-rendering the 14 effects of each device
// (target under 60 ms for the AdLib card). Times are CPU times: one core's work, whatever else runs.
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <vector>

#include "../tests/audio/music_image.h"
#include "core/config.h"
#include "audio/audio.h"
#include "data/assets.h"

namespace {

// Six melodic channels with notes of different lengths and a bass drum, all looping, with the
// instrument programmed again and the volume changed on every pass.
MusicImage busy_song() {
    MusicImage image;
    std::vector<std::vector<uint8_t>> streams;
    for (int k = 0; k < 6; ++k) {
        uint16_t at = MusicImage::stream(k);
        uint8_t voice = uint8_t(0xD0 | k);
        streams.push_back({voice, uint8_t(0xE0 + (k % 3)), uint8_t(0x9A + k % 6), uint8_t(0x83 + k % 3),
                           uint8_t(0x31 + k), uint8_t(0x43 + k), 0x84, 0x35, 0x47, uint8_t(0x2A - k),
                           0xF4, uint8_t(at), uint8_t(at >> 8)});
    }
    uint16_t drum = MusicImage::stream(6);
    streams.push_back({0xE1, 0x84, 0x01, 0x00, 0x01, 0x01, 0xF4, uint8_t(drum + 1), uint8_t(drum >> 8)});
    image.song(0, streams, 0);
    return image;
}

void BM_SongSixtySeconds(benchmark::State &state) {
    MusicImage image = busy_song();
    auto *music = static_cast<OplMusic *>(SDL_malloc(sizeof(OplMusic)));
    constexpr int seconds = 60;
    std::vector<int16_t> out(AUDIO_BLOCK);
    for (auto _ : state) {
        opl_setup(music, image.bytes.data(), 72.8260498046875);
        music_start_song(&music->driver, 0);
        for (int done = 0; done < seconds * OPL_NATIVE_RATE; done += AUDIO_BLOCK)
            opl_render(music, out.data(), AUDIO_BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    SDL_free(music);
}
BENCHMARK(BM_SongSixtySeconds)->Unit(benchmark::kMillisecond);

void BM_PrepareEffects(benchmark::State &state) {
    MusicImage image = busy_song();
    assets_set_image(image.bytes.data(), image.bytes.size());
    Config config;
    config_defaults(&config);
    const MusicBackend *backend = audio_backend(int(state.range(0)));
    EffectSlot slots[AUDIO_EFFECT_COUNT] = {};
    size_t samples = 0;
    for (auto _ : state) {
        if (!backend->prepare_effects(config, slots, AUDIO_EFFECT_COUNT)) state.SkipWithError("failed");
        samples = 0;
        for (EffectSlot &slot : slots) {
            samples += slot.count;
            SDL_free(slot.samples);
            slot = EffectSlot{};
        }
    }
    state.counters["samples"] = double(samples);
    state.SetLabel(backend->name);
}
BENCHMARK(BM_PrepareEffects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
