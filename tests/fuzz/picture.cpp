// libFuzzer target: the front end's full-screen pictures, in both formats, read by name from the
// game folder as the menus read them.
//
// Input: byte 0 the file's size (0: a 256-colour picture of 66,304 bytes, 1: a 16-colour planar
// one of 32,000 bytes, else the input's own size), then the decoded file; a file of a fixed
// size is the input repeated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/assets.h"
#include "fuzz/fuzz_support.h"
#include "kit/sqz_writer.h"
#include "menu/menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    if (size < 1) return 0;
    const uint8_t *body = data + 1;
    const size_t body_size = size - 1;
    const size_t file_size = data[0] % 3 == 0 ? 66304 : data[0] % 3 == 1 ? 32000 : body_size;
    std::vector<uint8_t> file(file_size, 0);
    for (size_t k = 0; body_size && k < file_size; ++k) file[k] = body[k % body_size];

    assets_set_game_dir(fuzz_scratch_dir().c_str());
    const std::vector<uint8_t> packed = sqz_encode(file, (data[0] & 0x80) ? SQZ_HUFFMAN : SQZ_LZW);
    FUZZ_CHECK(kit_write_file(fuzz_scratch_file("TITRE.SQZ").c_str(), packed));
    SDL_Surface *picture = menu_load_picture("titre.sqz");
    FUZZ_CHECK((picture != nullptr) == (file_size == 66304 || file_size == 32000));
    if (picture) {
        FUZZ_CHECK(picture->w == 320 && picture->h == 200);
        // Every pixel is opaque.
        for (int y = 0; y < picture->h; y += 7) {
            const auto *row =
                reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < picture->w; x += 5) FUZZ_CHECK((row[x] >> 24) == 0xFF);
        }
        SDL_DestroySurface(picture);
    }
    return 0;
}
