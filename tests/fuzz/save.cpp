// libFuzzer target: any bytes as a save file. Whatever is accepted encodes back to the same bytes
// and holds values the world can use; the first bytes may stand for the identity, so that inputs
// reach past the identity check once the fuzzer finds the checksum.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    uint64_t identity = 0;
    if (size >= 20) std::memcpy(&identity, data + 12, sizeof identity);  // the file's own, little-endian hosts
    SaveFile file{};
    const SaveResult result = save_decode(data, size, identity, &file);
    if (result == SAVE_OK) {
        const std::vector<uint8_t> again = save_encode(file, identity);
        FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), data, size) == 0);
        if (file.has_quick_save) {
            FUZZ_CHECK(file.world.rows >= 1 && file.world.map.size() == static_cast<size_t>(file.world.rows) * 256);
            FUZZ_CHECK(file.world.enemies.visible_count >= 0 && file.world.enemies.visible_count <= ENEMY_SLOTS);
        }
    }
    return 0;
}
