// libFuzzer target: any bytes as a level file of the demo game's first level, the tail block
// first (class tables, object, enemy and elevator spawns, bonuses, gates, start and finish),
// then the map and the tiles; loaded, started and stepped a little.
//
// Input: byte 0 the row count, byte 1 the file size's kind (bits 0-1: 1 = one byte short,
// 2 = one row more than the GameImage says, else exact), then the tail block, the map and the
// tiles; what the input does not give stays zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../world/world_fixture.h"
#include "data/assets.h"
#include "fuzz/fuzz_support.h"
#include "world/world.h"

namespace {

constexpr size_t TILES_BYTES = 256 * 128;
constexpr size_t TAIL_BYTES = 35828 - TILES_BYTES;
constexpr int LETTER = 3;  // the first entry of the demo's level list

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static std::vector<uint8_t> demo_image;
    if (demo_image.empty()) {
        fuzz_quiet();
        world_fixture_tables();
        demo_image.assign(assets_image(), assets_image() + GAME_IMAGE_SIZE);
    }
    if (size < 2) return 0;
    const size_t rows = 1 + data[0] % 128;
    const int kind = data[1] & 3;
    const uint8_t *body = data + 2;
    const size_t body_size = size - 2;

    const size_t map_bytes = rows * 256;
    std::vector<uint8_t> file(map_bytes + TILES_BYTES + TAIL_BYTES, 0);
    const size_t tail_taken = body_size < TAIL_BYTES ? body_size : TAIL_BYTES;
    std::memcpy(file.data() + map_bytes + TILES_BYTES, body, tail_taken);
    size_t rest = body_size - tail_taken;
    const size_t map_taken = rest < map_bytes ? rest : map_bytes;
    std::memcpy(file.data(), body + tail_taken, map_taken);
    rest -= map_taken;
    std::memcpy(file.data() + map_bytes, body + tail_taken + map_taken, rest < TILES_BYTES ? rest : TILES_BYTES);
    if (kind == 1) file.pop_back();

    std::vector<uint8_t> image = demo_image;
    image[0x50A0 + LETTER] = static_cast<uint8_t>(kind == 2 ? rows - 1 : rows);
    assets_set_image(image.data(), image.size());

    static World world;
    world = World{};
    const bool loaded = level_load_data(&world.level, 0, file.data(), file.size(), "fuzz");
    FUZZ_CHECK(loaded == (kind == 0 || kind == 3));
    if (!loaded) {
        FUZZ_CHECK(world.level.map == nullptr && world.level.tile_pixels == nullptr);
        return 0;
    }
    const Level &level = world.level;
    FUZZ_CHECK(level.rows == static_cast<int32_t>(rows));
    FUZZ_CHECK(level.object_count >= 0 && level.object_count <= LEVEL_OBJECT_SLOTS);
    FUZZ_CHECK(level.bonus_count >= 0 && level.bonus_count <= LEVEL_BONUS_SLOTS);
    FUZZ_CHECK(level.gate_count >= 0 && level.gate_count <= LEVEL_GATE_SLOTS);
    for (int i = 0; i < level.gate_count; ++i)
        FUZZ_CHECK(level.gates[i].entrance_row < level.rows && level.gates[i].exit_row < level.rows);
    // An animated tile shows one of its group of three.
    for (int phase = 0; phase < 3; ++phase)
        for (int n = 0; n < LEVEL_TILE_COUNT; ++n) FUZZ_CHECK(SDL_abs(level.tile_frames[phase][n] - n) <= 2);

    world_start(&world);
    for (int t = 0; t < 200; ++t) {
        world_step(&world, hero_input_from_bits(data[static_cast<size_t>(t) % size]), PHYSICS_DEFAULTS);
    }
    level_free(&world.level);
    return 0;
}
