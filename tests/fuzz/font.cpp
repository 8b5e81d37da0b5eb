// libFuzzer target: FONTS.SQZ and the font's palette, loaded into the font's texture (on a
// software renderer) and drawn with.
//
// Input: byte 0 (bits 0-1: the art scale - 1; bit 2: keep the input's size instead of the
// font's 1968 bytes), 48 bytes of palette for the GameImage, then the decoded file; the text
// drawn is the file's first bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/assets.h"
#include "fuzz/fuzz_support.h"
#include "kit/sqz_writer.h"
#include "video/font.h"
#include "video/gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    static SDL_Surface *canvas = SDL_CreateSurface(400, 40, SDL_PIXELFORMAT_ABGR8888);
    static SDL_Renderer *renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    FUZZ_CHECK(renderer != nullptr);
    if (size < 1 + 48) return 0;
    std::vector<uint8_t> image(GAME_IMAGE_SIZE, 0);
    for (int k = 0; k < 48; ++k) image[0x4C4 + k] = data[1 + k];
    assets_set_image(image.data(), image.size());

    const uint8_t *body = data + 49;
    const size_t body_size = size - 49;
    const bool own_size = data[0] & 4;
    std::vector<uint8_t> file(own_size ? body_size : 1968, 0);
    for (size_t k = 0; body_size && k < file.size(); ++k) file[k] = body[k % body_size];
    assets_set_game_dir(fuzz_scratch_dir().c_str());
    FUZZ_CHECK(kit_write_file(fuzz_scratch_file("FONTS.SQZ").c_str(), sqz_encode(file, SQZ_LZW)));

    gfx_set_art_scale(1 + (data[0] & 3));
    Font font;
    const bool loaded = font_load(&font, renderer);
    FUZZ_CHECK(loaded == (file.size() == 1968));
    FUZZ_CHECK(loaded || font.accent == 0);
    const std::string text(reinterpret_cast<const char *>(body), body_size < 40 ? body_size : 40);
    font_draw_text(&font, renderer, 0, 0, text.c_str(), data[0]);
    font_draw_centred(&font, renderer, 200, 20, text.c_str(), 255);
    font_free(&font);
    FUZZ_CHECK(font.texture == nullptr);
    return 0;
}
