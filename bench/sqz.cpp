// How fast the SQZ decoder turns level-like data back into bytes, for both methods.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "data/sqz.h"
#include "kit/sqz_writer.h"

// About 1 MB shaped like the game's levels: runs of empty tiles, repeated wall and floor rows,
// planar tile art with some noise.
static std::vector<uint8_t> level_like_data() {
    std::vector<uint8_t> data;
    std::mt19937 rng(5);
    while (data.size() < (1u << 20)) {
        for (int row = 0; row < 64; ++row) {
            for (int x = 0; x < 256; ++x) {
                uint8_t tile = 0;
                if (row % 9 == 8) tile = static_cast<uint8_t>(10 + (x / 3) % 4);
                else if (x % 37 == 0) tile = 30;
                else if (rng() % 50 == 0) tile = static_cast<uint8_t>(rng() % 200);
                data.push_back(tile);
            }
        }
        for (int i = 0; i < 32768; ++i) data.push_back(static_cast<uint8_t>((i % 32 < 16 ? 0x0F : 0xF0) ^ (rng() % 8 == 0 ? rng() : 0)));
    }
    data.resize(1u << 20);
    return data;
}

static void decode(benchmark::State &state, SqzMethod method) {
    const std::vector<uint8_t> stream = sqz_encode(level_like_data(), method);
    size_t size = 0;
    for (auto _ : state) {
        uint8_t *out = sqz_decode(stream.data(), stream.size(), &size);
        benchmark::DoNotOptimize(out);
        SDL_free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["packed_KB"] = static_cast<double>(stream.size()) / 1024.0;
}

BENCHMARK_CAPTURE(decode, lzw, SQZ_LZW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, huffman, SQZ_HUFFMAN)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
