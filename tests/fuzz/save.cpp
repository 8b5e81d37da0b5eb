// libFuzzer target: any bytes as a save file. Whatever is accepted encodes back to the same bytes
// and holds only values the game can produce. The identity is the file's own, and the mutator
// puts the body size and the checksum right after every change, so that mutations of real saves
// (the seeds) reach the reader's field checks instead of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/save.h"
#include "world/tables.h"

namespace {

uint32_t crc32(const uint8_t *p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_u32(uint8_t *p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

// A save's frame made right around whatever the body now is.
void fix_frame(uint8_t *data, size_t size) {
    if (size < SAVE_HEADER_SIZE + 4) return;
    const size_t body = size - SAVE_HEADER_SIZE - 4;
    put_u32(data + 20, static_cast<uint32_t>(body));
    put_u32(data + SAVE_HEADER_SIZE + body, crc32(data, SAVE_HEADER_SIZE + body));
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t max_size, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, max_size);
    if (seed % 16 != 0) fix_frame(data, size);  // now and then the frame stays as mutated
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    uint64_t identity = 0;
    if (size >= 20) std::memcpy(&identity, data + 12, sizeof identity);  // the file's own, little-endian hosts
    SaveFile file{};
    const SaveResult result = save_decode(data, size, identity, &file);
    if (result == SAVE_OK) {
        const std::vector<uint8_t> again = save_encode(file, identity);
        FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), data, size) == 0);
        const GameRules rules = game_rules();
        FUZZ_CHECK(file.progress.level >= 0 && file.progress.level < LEVEL_LETTER_COUNT);
        FUZZ_CHECK(file.progress.lives >= 0 && file.progress.lives <= rules.max_lives && file.progress.bonus >= 0);
        if (file.has_quick_save) {
            FUZZ_CHECK(file.world.rows >= 1 && file.world.map.size() == static_cast<size_t>(file.world.rows) * 256);
            FUZZ_CHECK(file.world.enemies.visible_count >= 0 && file.world.enemies.visible_count <= ENEMY_SLOTS);
            FUZZ_CHECK(file.play.lives >= 0 && file.play.lives <= rules.max_lives);
            FUZZ_CHECK(file.play.energy >= 0 && file.play.energy <= rules.max_energy && file.play.bonus >= 0);
            FUZZ_CHECK(file.world.hero.x >= 0 && file.world.hero.x < LEVEL_WIDTH * 16);
            for (const PhysicsField &f : session_physics_fields())
                FUZZ_CHECK(file.play.physics.*f.field >= 0 && file.play.physics.*f.field <= 1000);
        }
    }
    return 0;
}
