#include "world_fuzz.h"

#include <vector>

#include "data/assets.h"
#include "world/world.h"

namespace {

constexpr size_t LEVEL_FIXED_BYTES = 35828;
constexpr int FUZZ_LETTER = 3;  // the first entry of the demo's level list

}  // namespace

int world_fuzz_run(const uint8_t *data, size_t size, int steps) {
    if (size < 2) return 0;
    const int rows = 1 + data[0] % 24;
    const size_t file_size = LEVEL_FIXED_BYTES + static_cast<size_t>(rows) * 256;
    // The level file: the bytes given, repeated to its full size, so that spawn records, class
    // tables and the map all come from the input.
    std::vector<uint8_t> file(file_size);
    for (size_t i = 0; i < file_size; ++i) file[i] = data[1 + i % (size - 1)];
    std::vector<uint8_t> image(assets_image(), assets_image() + GAME_IMAGE_SIZE);
    image[0x50A0 + FUZZ_LETTER] = static_cast<uint8_t>(rows);
    assets_set_image(image.data(), image.size());

    static World world;
    world = World{};
    if (!level_load_data(&world.level, 0, file.data(), file.size(), "fuzz")) return 0;
    world_start(&world);
    int run = 0;
    for (int t = 0; t < steps; ++t) {
        const HeroInput in = hero_input_from_bits(data[1 + static_cast<size_t>(t) % (size - 1)]);
        world_step(&world, in, PHYSICS_DEFAULTS);
        ++run;
    }
    level_free(&world.level);
    return run;
}
