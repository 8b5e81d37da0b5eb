#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "data/assets.h"
#include "kit/sqz_writer.h"
#include "test_support.h"
#include "video/font.h"
#include "video/gfx.h"
#include "video_test_support.h"

namespace {

// Glyph n is filled with index 1 + n % 11, so indices 12..15 are never used.
int glyph_index(int n) { return 1 + n % 11; }

std::vector<uint8_t> font_file(size_t extra_bytes = 0) {
    std::vector<uint8_t> file;
    for (int n = 0; n < FONT_GLYPH_COUNT; n++) {
        std::vector<uint8_t> glyph = planar_of(std::vector<uint8_t>(96, (uint8_t)glyph_index(n)));
        file.insert(file.end(), glyph.begin(), glyph.end());
    }
    file.resize(file.size() + extra_bytes, 0);
    return file;
}

// A game whose font palette gives index k the red value 4k (6-bit), with three colourful
// entries: 6 (green) and 8 (blue) used by glyphs, 12 (red) not.
struct FontGame {
    TempDir dir;
    FontGame() {
        std::vector<uint8_t> image(GAME_IMAGE_SIZE, 0);
        for (int k = 0; k < 16; k++) image[0x4C4 + k * 3] = (uint8_t)(k * 4);
        auto set = [&](int k, uint8_t r, uint8_t g, uint8_t b) {
            image[0x4C4 + k * 3] = r;
            image[0x4C4 + k * 3 + 1] = g;
            image[0x4C4 + k * 3 + 2] = b;
        };
        set(6, 0, 63, 0);
        set(8, 0, 0, 63);
        set(12, 63, 0, 0);
        assets_set_image(image.data(), image.size());
        assets_set_game_dir(dir.path.c_str());
    }
    ~FontGame() { assets_set_image(nullptr, 0); }
    void write_font(const std::vector<uint8_t> &decoded) {
        write_bytes(dir.file("FONTS.SQZ"), sqz_encode(decoded, SQZ_LZW));
    }
};

// The red value index k has in the font palette above (for the plain entries).
uint8_t red_of(int k) { return (uint8_t)(k * 4 * 255 / 63); }

}  // namespace

TEST(Font, WrongFilesAreRejected) {
    FontGame game;
    SoftwareCanvas canvas(8, 8);
    Font font;
    {
        LogCapture log;
        EXPECT_FALSE(font_load(&font, canvas.renderer));
        EXPECT_TRUE(log.contains("font: unexpected FONTS.SQZ"));
    }
    for (int size : {1967, 1969}) {
        std::vector<uint8_t> file = font_file();
        file.resize((size_t)size, 0);
        game.write_font(file);
        LogCapture log;
        EXPECT_FALSE(font_load(&font, canvas.renderer)) << size;
        EXPECT_TRUE(log.contains("font: unexpected FONTS.SQZ")) << size;
        EXPECT_EQ(font.texture, nullptr);
        EXPECT_EQ(font.accent, 0u);
    }
    // Drawing without a texture does nothing, not even to the draw colour.
    SDL_SetRenderDrawColor(canvas.renderer, 1, 2, 3, 4);
    font_draw_text(&font, canvas.renderer, 0, 0, "ABC", 255);
    font_draw_centred(&font, canvas.renderer, 4, 0, "ABC", 255);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(canvas.renderer, &r, &g, &b, &a);
    EXPECT_EQ(r + g + b + a, 1 + 2 + 3 + 4);
    font_free(&font);
}

TEST(Font, DrawsGlyphsAndBlackCells) {
    FontGame game;
    game.write_font(font_file());
    for (int art : {1, 3}) {
        gfx_set_art_scale(art);
        SoftwareCanvas canvas(200, 14);
        Font font;
        ASSERT_TRUE(font_load(&font, canvas.renderer)) << art;
        EXPECT_EQ(font.accent, gfx_rgba(0, 255, 0));  // entry 6 wins its tie with 8; 12 is unused
        EXPECT_EQ(font_text_width(&font, "Level 3"), 56);

        canvas.clear(50, 50, 50);
        font_draw_text(&font, canvas.renderer, 0, 1, "Level 3\xC9", 255);
        // L E V E L, a black cell, 3, and a black cell for a byte above 127.
        const int want[] = {glyph_index(26), glyph_index(19), glyph_index(36), glyph_index(19),
                            glyph_index(26), 0, glyph_index(3), 0};
        for (int cell = 0; cell < 8; cell++) {
            for (int y : {1, 12}) {
                SDL_Color c = canvas.at(cell * 8 + 4, y);
                EXPECT_EQ(c.r, red_of(want[cell])) << "art " << art << " cell " << cell;
            }
        }
        EXPECT_EQ(canvas.at(4, 0).r, 50);   // above the line
        EXPECT_EQ(canvas.at(4, 13).r, 50);  // below it

        // Centred: five characters around 160 start at 140, one at 156.
        SoftwareCanvas &wide = canvas;
        wide.clear(50, 50, 50);
        font_draw_centred(&font, wide.renderer, 160, 0, "ABCDE", 255);
        EXPECT_EQ(wide.at(139, 5).r, 50);
        EXPECT_EQ(wide.at(140, 5).r, red_of(glyph_index(15)));
        EXPECT_EQ(wide.at(179, 5).r, red_of(glyph_index(19)));
        EXPECT_EQ(wide.at(180, 5).r, 50);
        wide.clear(50, 50, 50);
        font_draw_centred(&font, wide.renderer, 160, 0, "A", 128);
        EXPECT_EQ(wide.at(155, 5).r, 50);
        EXPECT_EQ(wide.at(156, 5).r, red_of(glyph_index(15)) * 128 / 255);
        font_free(&font);
        EXPECT_EQ(font.texture, nullptr);
    }
    gfx_set_art_scale(1);
}
