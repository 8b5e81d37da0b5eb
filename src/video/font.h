// The game's own font from FONTS.SQZ: 41 glyphs of 8 x 12 pixels (digits, five marks and the
// capital letters) in one texture, and single lines of text drawn with it in view pixels.
#pragma once
#include <SDL3/SDL.h>

#include <cstdint>

// The characters of the glyphs, in the order of the file and of the texture.
constexpr char FONT_GLYPHS[] = "0123456789!?.$_ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int FONT_GLYPH_COUNT = 41;

struct Font {
    SDL_Texture *texture;  // every glyph side by side in one row, or nullptr
    int32_t glyph_width, glyph_height;
    int8_t glyph_map[128];  // glyph number of each character code, -1 for none
    uint32_t accent;        // the font's most colourful colour (RGBA), 0 when it did not load
};

// Loads FONTS.SQZ from the game directory; returns whether the texture exists. A missing or
// wrongly sized file is logged.
bool font_load(Font *font, SDL_Renderer *renderer);
// Destroys the texture and clears the record.
void font_free(Font *font);

// The width of a line of text in view pixels.
int32_t font_text_width(const Font *font, const char *text);
// Draws a line with its top-left corner at (x, y). Lower case shows as capitals; a space or any
// character the font lacks is a black cell. Brightness 255 is full colour.
void font_draw_text(const Font *font, SDL_Renderer *renderer, int x, int y, const char *text,
                    uint8_t brightness);
// Draws a line centred on centre_x.
void font_draw_centred(const Font *font, SDL_Renderer *renderer, int centre_x, int y,
                       const char *text, uint8_t brightness);
