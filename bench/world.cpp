// How many world steps a second the simulation runs on the demo game's busiest level, with
// every object and enemy awake.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "data/assets.h"
#include "kit/demo.h"
#include "world/world.h"

namespace {

struct DemoWorld {
    bool ready = false;
    std::vector<uint8_t> image;
    std::vector<DemoFile> files;
};

// The static is filled by the first call that succeeds and returned as it is after that; if a step
// fails, ready stays false and the next call tries again. It also keeps the bytes given to
// assets_set_image alive until the program ends.
DemoWorld &demo() {
    static DemoWorld d;
    if (d.ready) return d;
    DemoGame game;
    if (!demo_build(&game)) return d;
    d.image.assign(game.image.bytes.begin(), game.image.bytes.end());
    d.files = game.files;
    assets_set_image(d.image.data(), d.image.size());
    d.ready = level_list_build() && world_tables_load();
    return d;
}

// The level with the most enemies and objects.
int busiest_level(const DemoWorld &d, std::vector<uint8_t> *bytes) {
    int best = -1, best_count = -1;
    for (int i = 0; i < level_count(); ++i) {
        char name[32];
        SDL_snprintf(name, sizeof name, "%s.SQZ", level_entry(i)->name);
        for (const DemoFile &f : d.files) {
            if (SDL_strcasecmp(f.name.c_str(), name) != 0) continue;
            Level level;
            if (!level_load_data(&level, i, f.data.data(), f.data.size(), name)) continue;
            int count = level.object_count;
            // A spawn counts unless its bytes 4 and 5 are both 0xFF: only then is their AND 0xFF,
            // while 0xFF and 0x12 give 0x12 and count.
            for (const auto &spawn : level.enemy_spawns) count += (spawn[4] & spawn[5]) != 0xFF;
            // Strictly greater, so the first of equal levels wins; starting from -1 lets even a
            // level with a count of 0 be chosen.
            if (count > best_count) {
                best_count = count;
                best = i;
                *bytes = f.data;
            }
            level_free(&level);
        }
    }
    return best;
}

void world_steps(benchmark::State &state) {
    DemoWorld &d = demo();
    std::vector<uint8_t> bytes;
    const int index = d.ready ? busiest_level(d, &bytes) : -1;
    static World w;
    if (index < 0 || !level_load_data(&w.level, index, bytes.data(), bytes.size(), "bench")) {
        state.SkipWithError("no demo level");
        return;
    }
    world_start(&w);
    HeroInput walk{};
    walk.right = true;
    int n = 0;
    for (auto _ : state) {
        w.objects.wake = OBJECT_WAKE_TICKS;  // every object awake
        // Jump is held while n modulo 40 is 0, 1 or 2, then released for the other 37 steps.
        walk.jump = (++n % 40) < 3;
        const TickEvents e = world_step(&w, walk, PHYSICS_DEFAULTS);
        benchmark::DoNotOptimize(e);
        // The run starts over every 2000 steps, inside the timed loop.
        if (n % 2000 == 0) world_start(&w);
    }
    state.SetItemsProcessed(state.iterations());
    level_free(&w.level);
}
BENCHMARK(world_steps);

}  // namespace

BENCHMARK_MAIN();
