// The font: 41 planar glyphs of 8 x 12 pixels in FONTS.SQZ, coloured by a 16-colour VGA palette
// that the game keeps in its program.
#include "video/font.h"

#include <cstring>

#include "data/assets.h"
#include "data/game_files.h"
#include "data/sqz.h"
#include "video/gfx.h"

// Glyphs from the font file are decoded into one strip of indexed pixels, coloured with the
// palette read through assets_byte and turned into a single texture, from which text is drawn cell
// by cell. font_load has to run after the art scale is set, because font_draw_text computes its
// source rectangles from the scale in force when it draws. A font whose loading failed has no
// texture, and drawing with it does nothing.
constexpr int GLYPH_WIDTH = 8, GLYPH_HEIGHT = 12;
// Four bits a pixel: 8 * 12 / 2 = 48 bytes for a glyph, so the whole file must be 41 * 48 = 1968
// bytes.
constexpr size_t GLYPH_BYTES = GLYPH_WIDTH * GLYPH_HEIGHT / 2;
constexpr size_t FONT_FILE_SIZE = FONT_GLYPH_COUNT * GLYPH_BYTES;
// The font's palette in the GameImage: 16 entries of three 6-bit values.
constexpr uint16_t FONT_PALETTE = 0x4C4;

// sizeof counts the string's terminating zero, hence the - 1.
static_assert(sizeof(FONT_GLYPHS) - 1 == FONT_GLYPH_COUNT);

// The palette entry with the widest spread between its strongest and weakest channel, among
// the indices the glyphs use; the lower index wins a tie.
static uint32_t accent_colour(const IndexedImage &image, const uint32_t palette[16]) {
    bool used[16] = {};
    for (size_t k = 0; k < (size_t)image.width * (size_t)image.height; k++)
        used[image.pixels[k] & 15] = true;
    uint32_t best = 0;
    // Starting below zero lets a grey entry, whose spread is 0, still be chosen when nothing more
    // colourful is in use.
    int best_spread = -1;
    for (int k = 0; k < 16; k++) {
        if (!used[k]) continue;
        int r = palette[k] & 0xFF, g = (palette[k] >> 8) & 0xFF, b = (palette[k] >> 16) & 0xFF;
        int spread = SDL_max(r, SDL_max(g, b)) - SDL_min(r, SDL_min(g, b));
        if (spread > best_spread) {
            best_spread = spread;
            best = palette[k];
        }
    }
    return best;
}

bool font_load(Font *font, SDL_Renderer *renderer) {
    *font = {};
    // Clearing the record left zeros, and 0 is the number of a real glyph; bytes of -1 mark every
    // character as absent until the loop below fills in the known ones.
    std::memset(font->glyph_map, -1, sizeof(font->glyph_map));
    font->glyph_width = GLYPH_WIDTH;
    font->glyph_height = GLYPH_HEIGHT;

    size_t size = 0;
    uint8_t *file = game_files_load_sqz("fonts.sqz", &size);
    if (!file || size != FONT_FILE_SIZE) {
        SDL_Log("font: unexpected FONTS.SQZ");
        SDL_free(file);
        return false;
    }
    for (int n = 0; n < FONT_GLYPH_COUNT; n++) font->glyph_map[(uint8_t)FONT_GLYPHS[n]] = (int8_t)n;

    IndexedImage strip;
    if (!gfx_image_alloc(&strip, GLYPH_WIDTH * FONT_GLYPH_COUNT, GLYPH_HEIGHT)) {
        SDL_free(file);
        return false;
    }
    uint8_t glyph[GLYPH_WIDTH * GLYPH_HEIGHT];
    for (int n = 0; n < FONT_GLYPH_COUNT; n++) {
        // The decoder writes 8 x 12 pixels without gaps, but a strip row is 8 * 41 = 328 pixels
        // long, so each glyph row is copied separately. Glyph 2 starts at column 16.
        sqz_planar_to_pixels(file + n * GLYPH_BYTES, GLYPH_WIDTH, GLYPH_HEIGHT, glyph);
        for (int row = 0; row < GLYPH_HEIGHT; row++)
            std::memcpy(strip.pixels + row * strip.width + n * GLYPH_WIDTH, glyph + row * GLYPH_WIDTH,
                        GLYPH_WIDTH);
    }
    SDL_free(file);

    uint8_t palette_bytes[48];
    for (int k = 0; k < 48; k++) palette_bytes[k] = assets_byte((uint16_t)(FONT_PALETTE + k));
    uint32_t palette[16];
    gfx_vga_palette(palette, palette_bytes, 16);
    font->accent = accent_colour(strip, palette);

    // Every index is opaque, so each cell keeps its black background; each cell is upscaled on
    // its own so that glyphs never bleed into their neighbours.
    SDL_Surface *surface = gfx_surface_from_indexed(strip.pixels, strip.width, strip.height, palette);
    gfx_image_free(&strip);
    font->texture = gfx_texture_from_surface(renderer, surface, GLYPH_WIDTH, GLYPH_HEIGHT);
    SDL_DestroySurface(surface);
    return font->texture != nullptr;
}

void font_free(Font *font) {
    if (!font) return;
    if (font->texture) SDL_DestroyTexture(font->texture);
    *font = {};
    std::memset(font->glyph_map, -1, sizeof(font->glyph_map));
}

// Counts bytes, all of equal width: a text of 7 characters is 7 * 8 = 56 pixels wide.
int32_t font_text_width(const Font *font, const char *text) {
    if (!font || !text) return 0;
    return font->glyph_width * (int32_t)SDL_strlen(text);
}

void font_draw_text(const Font *font, SDL_Renderer *renderer, int x, int y, const char *text,
                    uint8_t brightness) {
    if (!font || !font->texture || !text) return;
    SDL_SetTextureColorMod(font->texture, brightness, brightness, brightness);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Source rectangles are in texture pixels and grow with the art scale, while destinations stay
    // in view pixels. At scale 2, glyph 10 is read from x = 160 with a width of 16 and still drawn
    // 8 wide.
    float scale = (float)gfx_art_scale();
    for (const char *c = text; *c; c++, x += GLYPH_WIDTH) {
        int u = SDL_toupper((unsigned char)*c);
        SDL_FRect dst = {(float)x, (float)y, (float)GLYPH_WIDTH, (float)GLYPH_HEIGHT};
        // The map has 128 entries, so higher codes are turned away before the lookup.
        int glyph = u <= 127 ? font->glyph_map[u] : -1;
        if (glyph >= 0) {
            SDL_FRect src = {glyph * GLYPH_WIDTH * scale, 0, GLYPH_WIDTH * scale,
                             GLYPH_HEIGHT * scale};
            SDL_RenderTexture(renderer, font->texture, &src, &dst);
        } else {
            SDL_RenderFillRect(renderer, &dst);
        }
    }
}

void font_draw_centred(const Font *font, SDL_Renderer *renderer, int centre_x, int y,
                       const char *text, uint8_t brightness) {
    if (!font || !text) return;
    // Centred on 160, a text 56 pixels wide starts at 160 - 28 = 132.
    font_draw_text(font, renderer, centre_x - font_text_width(font, text) / 2, y, text, brightness);
}
