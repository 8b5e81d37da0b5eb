// libFuzzer target: the sprite table and SPREXP.SQZ, packed into the sprite atlas.
//
// Input: byte 0 (bits 0-1: the art scale - 1; bit 7: read through the GameImage and the game
// folder, as the game does, instead of from memory), then the table's width and height pairs up
// to a pair of zeros, then the decoded sprite file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/assets.h"
#include "fuzz/fuzz_support.h"
#include "kit/sqz_writer.h"
#include "video/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    if (size < 1) return 0;
    const int scale = 1 + (data[0] & 3);
    const bool through_files = data[0] & 0x80;
    size_t at = 1;
    std::vector<uint8_t> sizes;
    while (at + 1 < size && !(data[at] == 0 && data[at + 1] == 0)) {
        sizes.push_back(data[at]);
        sizes.push_back(data[at + 1]);
        at += 2;
    }
    at = at + 2 <= size ? at + 2 : size;
    const std::span<const uint8_t> file(data + at, size - at);

    gfx_set_art_scale(scale);
    SpriteAtlas atlas{};
    bool built;
    if (through_files) {
        // The table at its place in the image (wrapping at 16 bits, ended by a pair of zeros).
        std::vector<uint8_t> image(GAME_IMAGE_SIZE, 0);
        for (size_t k = 0; k < sizes.size() && k + 2 < GAME_IMAGE_SIZE; ++k)
            image[(GFX_SPRITE_TABLE + k) & 0xFFFF] = sizes[k];
        assets_set_image(image.data(), image.size());
        assets_set_game_dir(fuzz_scratch_dir().c_str());
        const std::vector<uint8_t> packed = sqz_encode(file, SQZ_LZW);
        FUZZ_CHECK(kit_write_file(fuzz_scratch_file("SPREXP.SQZ").c_str(), packed));
        built = gfx_atlas_build(&atlas);
        if (sizes.size() + 2 >= GAME_IMAGE_SIZE) sizes.resize(0);  // a full turn: not compared below
    } else {
        built = gfx_atlas_build_from(&atlas, sizes, file);
    }
    if (built) {
        FUZZ_CHECK(sizes.empty() || atlas.count == static_cast<int32_t>(sizes.size() / 2));
        FUZZ_CHECK(atlas.width == 1024 * scale);
        for (int k = 0; k < atlas.count; ++k) {
            const SpriteRect &r = atlas.rects[k];
            FUZZ_CHECK(r.x >= 0 && r.y >= 0 && r.x + r.width <= atlas.width && r.y + r.height <= atlas.height);
        }
    } else {
        FUZZ_CHECK(atlas.count == 0 && atlas.rects == nullptr && atlas.pixels == nullptr);
    }
    gfx_atlas_free(&atlas);
    return 0;
}
