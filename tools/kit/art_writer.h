// Writing the game's art: planar pictures, SPREXP.SQZ with its sprite tables, FONTS.SQZ with its
// palette, the 320 x 200 pictures in both formats, and 6-bit VGA palettes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>
#include "kit/image_builder.h"

// One colour of a VGA palette: three 6-bit values (0..63).
struct KitColor {
    uint8_t r, g, b;
};

// Packs one palette index per pixel (0..15) into 4 bit planes, the inverse of
// sqz_planar_to_pixels. width * height must be a multiple of 8.
std::vector<uint8_t> kit_pixels_to_planar(std::span<const uint8_t> pixels, int width, int height);

// Palette bytes: three bytes per colour.
std::vector<uint8_t> kit_palette_bytes(std::span<const KitColor> colors);

// A sprite: its picture (one index per pixel, 0 transparent), hot spot, collision box, flags and
// fall limit (flags and fall limit are kept only for sprites 0-100).
struct KitSprite {
    int width = 8, height = 8;
    std::vector<uint8_t> pixels;
    int8_t hot_x = 0, hot_y = 0;
    uint8_t box_width = 8, box_height = 8;
    uint8_t flags = 0;
    uint8_t fall_limit = 15;
};

constexpr size_t KIT_SPRITE_COUNT = 356;  // the sprite tables have room for exactly this many

// The decoded SPREXP.SQZ: every sprite's planar picture in sprite order.
std::vector<uint8_t> kit_sprite_file(std::span<const KitSprite> sprites);
// The size, hot-spot, box, flag and fall-limit tables. The fall limits of sprites 0-29 share
// their bytes with the flags of sprites 71-100; those bytes are taken from the flags.
bool kit_put_sprite_tables(KitImage *image, std::span<const KitSprite> sprites);

// The decoded FONTS.SQZ from 41 glyphs of 8 x 12 indices, and the font palette at 0x4C4.
constexpr std::string_view KIT_FONT_GLYPHS = "0123456789!?.$_ABCDEFGHIJKLMNOPQRSTUVWXYZ";
std::vector<uint8_t> kit_font_file(std::span<const std::array<uint8_t, 96>> glyphs);
bool kit_put_font_palette(KitImage *image, std::span<const KitColor, 16> colors);

// The decoded 320 x 200 pictures: 16 colours in 4 planes (32,000 bytes), or a 256-colour picture
// with its palette (66,304 bytes: the palette, the pixels and 1,536 bytes nobody reads).
std::vector<uint8_t> kit_picture_planar(std::span<const uint8_t> pixels);
std::vector<uint8_t> kit_picture_vga(std::span<const KitColor> palette, std::span<const uint8_t> pixels);
