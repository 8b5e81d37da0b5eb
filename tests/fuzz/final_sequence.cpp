// libFuzzer target: the final sequence's script read from any GameImage, then played to its end.
//
// Input: byte 0 the tick on which the player confirms (0 = never), then the image (the rest of
// its 64 KB zero).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/assets.h"
#include "fuzz/fuzz_support.h"
#include "menu/intro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    if (size < 1) return 0;
    const std::vector<uint8_t> image = fuzz_image(data + 1, size - 1);
    assets_set_image(image.data(), image.size());
    const bool valid = final_sequence_load();
    const FinalSequenceScript *script = final_sequence_script();
    FUZZ_CHECK(script->valid == valid);
    FUZZ_CHECK(script->walk_a_count <= FINAL_LIST_MAX && script->walk_b_count <= FINAL_LIST_MAX);
    FUZZ_CHECK(script->meeting_count <= FINAL_LIST_MAX && script->path_count <= FINAL_PATH_MAX);

    FinalSequence sequence;
    final_sequence_start(&sequence);
    // Walking (about 90 ticks), meeting (16), the path (1080) and the closing (103) end it.
    int ticks = 0;
    while (sequence.phase != FINAL_ENDED && ticks < 1400) {
        ++ticks;
        final_sequence_update(&sequence, data[0] != 0 && ticks % 256 == data[0]);
    }
    FUZZ_CHECK(sequence.phase == FINAL_ENDED);
    return 0;
}
