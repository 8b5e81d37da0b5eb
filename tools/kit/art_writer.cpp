/*
 * Turns palette indices and colours into the byte layouts of the game's art and puts the matching
 * tables into a KitImage. Sprites, glyphs and 16-colour pictures all pass through one bit-plane
 * packing, and palettes through one packing of three bytes per colour. The file builders only
 * return bytes, while the kit_put functions write at fixed offsets of the image and return false
 * on failure. The sprite file holds no sizes, so it and the sprite tables must be made from the
 * same list in the same order.
 */
#include "kit/art_writer.h"

#include <SDL3/SDL.h>
#include <algorithm>

std::vector<uint8_t> kit_pixels_to_planar(std::span<const uint8_t> pixels, int width, int height) {
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t plane = count / 8;
    std::vector<uint8_t> out(plane * 4, 0);
    // Pixel i becomes bit 7 - i % 8 of byte i / 8 in each plane: pixel 10 with index 5 sets 0x20
    // in byte 1 of planes 0 and 2. Pixels missing from a short input stay 0.
    for (size_t i = 0; i < plane * 8 && i < pixels.size(); ++i) {
        for (int p = 0; p < 4; ++p) {
            if (pixels[i] & (1 << p)) out[p * plane + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
    }
    return out;
}

std::vector<uint8_t> kit_palette_bytes(std::span<const KitColor> colors) {
    std::vector<uint8_t> out;
    for (const KitColor &c : colors) {
        out.push_back(c.r & 63);
        out.push_back(c.g & 63);
        out.push_back(c.b & 63);
    }
    return out;
}

std::vector<uint8_t> kit_sprite_file(std::span<const KitSprite> sprites) {
    std::vector<uint8_t> out;
    for (const KitSprite &s : sprites) {
        std::vector<uint8_t> planar = kit_pixels_to_planar(s.pixels, s.width, s.height);
        out.insert(out.end(), planar.begin(), planar.end());
    }
    return out;
}

bool kit_put_sprite_tables(KitImage *image, std::span<const KitSprite> sprites) {
    if (sprites.size() > KIT_SPRITE_COUNT) {
        SDL_Log("kit: %llu sprites, the tables hold %llu", static_cast<unsigned long long>(sprites.size()), static_cast<unsigned long long>(KIT_SPRITE_COUNT));
        return false;
    }
    std::vector<uint8_t> sizes, hots, boxes;
    for (const KitSprite &s : sprites) {
        if (s.width < 1 || s.width > 255 || s.height < 1 || s.height > 255 || (s.width * s.height) % 8 != 0 ||
            s.pixels.size() != static_cast<size_t>(s.width * s.height)) {
            SDL_Log("kit: a %dx%d sprite can't be stored", s.width, s.height);
            return false;
        }
        sizes.push_back(static_cast<uint8_t>(s.width));
        sizes.push_back(static_cast<uint8_t>(s.height));
        hots.push_back(static_cast<uint8_t>(s.hot_x));
        hots.push_back(static_cast<uint8_t>(s.hot_y));
        boxes.push_back(s.box_width);
        boxes.push_back(s.box_height);
    }
    // With 356 sprites the sizes and this end mark take 714 bytes, which reach from 0x6665 exactly
    // to the hot spots at 0x692F.
    sizes.push_back(0);  // the sprite count ends at an entry of two zero bytes
    sizes.push_back(0);
    std::vector<uint8_t> flags(101, 0), falls(101, 15);
    for (size_t k = 0; k < sprites.size() && k <= 100; ++k) {
        flags[k] = sprites[k].flags;
        falls[k] = sprites[k].fall_limit;
    }
    // 0x6F60 - 0x6F19 is 71, so falls[k] and flags[k + 71] are the same byte of the image. Copying
    // the flags here keeps the later write of the fall limits from wiping them out.
    for (size_t k = 0; k < 30; ++k) falls[k] = flags[k + 71];
    bool ok = kit_image_put(image, 0x6665, sizes, "sprite sizes");
    ok = ok && kit_image_put(image, 0x692F, hots, "sprite hot spots");
    ok = ok && kit_image_put(image, 0x6BF7, boxes, "sprite boxes");
    ok = ok && kit_image_put(image, 0x6F19, flags, "sprite flags");
    ok = ok && kit_image_put(image, 0x6F60, falls, "fall limits");
    return ok;
}

std::vector<uint8_t> kit_font_file(std::span<const std::array<uint8_t, 96>> glyphs) {
    std::vector<uint8_t> out;
    for (const auto &g : glyphs) {
        std::vector<uint8_t> planar = kit_pixels_to_planar(g, 8, 12);
        out.insert(out.end(), planar.begin(), planar.end());
    }
    return out;
}

bool kit_put_font_palette(KitImage *image, std::span<const KitColor, 16> colors) {
    return kit_image_put(image, 0x4C4, kit_palette_bytes(colors), "font palette");
}

std::vector<uint8_t> kit_picture_planar(std::span<const uint8_t> pixels) {
    return kit_pixels_to_planar(pixels, 320, 200);
}

std::vector<uint8_t> kit_picture_vga(std::span<const KitColor> palette, std::span<const uint8_t> pixels) {
    std::vector<uint8_t> out(66304, 0);
    std::vector<uint8_t> pal = kit_palette_bytes(palette.first(std::min<size_t>(palette.size(), 256)));
    std::copy(pal.begin(), pal.end(), out.begin());
    std::copy_n(pixels.begin(), std::min<size_t>(pixels.size(), 64000), out.begin() + 768);
    return out;
}
