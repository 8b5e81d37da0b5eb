// Pictures, tiles and sprites: palettes, indexed images, surfaces and textures, the level's
// tileset and the sprite atlas. Art is made into textures at the art scale (1..4, upscaled when
// above 1) and always drawn at its own size in view pixels.
#pragma once
#include <SDL3/SDL.h>

#include "video/upscale.h"

#include <cstddef>
#include <cstdint>
#include <span>

// An RGBA colour as SDL_PIXELFORMAT_ABGR8888 packs it: bytes red, green, blue, alpha in memory.
constexpr uint32_t gfx_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return (uint32_t)r | (uint32_t)g << 8 | (uint32_t)b << 16 | (uint32_t)a << 24;
}

// One palette index per pixel, rows top to bottom. Width and height are 0 when it holds nothing.
struct IndexedImage {
    int32_t width, height;
    uint8_t *pixels;  // width * height bytes, owned
};

// Enlarges the image in place by the art scale with the upscaler (nothing at art scale 1).
// Returns false, with the image unchanged, when memory runs out.
bool gfx_upscale_image(IndexedImage *image, int block_width, int block_height, UpscaleEdge edge);

// The level's tile picture (upscaled by the art scale) and its texture.
struct Tileset {
    IndexedImage image;
    SDL_Texture *texture;
    // With SDL's software renderer, the texture's colours, so that tiles copied 1:1 into the
    // window are written there directly; absent otherwise.
    uint32_t *colours = nullptr;
};

// Where one sprite lies in the atlas, in atlas pixels (already multiplied by the art scale).
struct SpriteRect {
    int32_t x, y, width, height;
};

// Every sprite of SPREXP.SQZ packed on shelves into one picture of palette indices.
struct SpriteAtlas {
    int32_t count;
    SpriteRect *rects;  // count entries, owned
    int32_t width, height;
    uint8_t *pixels;  // width * height indices, owned; index 0 is transparent
    SDL_Texture *texture;
    // The same picture with every sprite mirrored inside its own rectangle, so that mirrored
    // sprites are plain copies too; absent when it could not be made.
    SDL_Texture *mirrored = nullptr;
    // With SDL's software renderer, the colours of both textures and each sprite row's runs of
    // opaque pixels, so that sprites copied 1:1 into the window are written there directly;
    // absent otherwise. A run is its first pixel << 16 | its length; the runs of row r of sprite
    // k are runs[run_start[row_base[k] + r]] up to runs[run_start[row_base[k] + r + 1]].
    uint32_t *colours = nullptr;
    uint32_t *mirrored_colours = nullptr;
    uint32_t *row_base = nullptr;
    uint32_t *run_start = nullptr;
    uint32_t *runs = nullptr;
    // The palette the textures are coloured by (valid while texture is set).
    uint32_t palette[16] = {};
};

// Where the sprite sizes live in the GameImage: pairs of width and height bytes up to a pair of 0.
constexpr uint16_t GFX_SPRITE_TABLE = 0x6665;

// --- Drawing targets ---

// The pixels of the window while a frame is written straight into them (SDL's software
// renderer): 32-bit pixels, red, green and blue in the bytes of 0x00RRGGBB.
struct FramePixels {
    uint8_t *pixels;
    int pitch;
    int origin_x, origin_y;  // where the view's top-left pixel is
    SDL_Rect clip;           // the view's part of the window
    int scale;               // window pixels per view pixel
};

// Where tiles and sprites go. The window's owner hands over its renderer and, for frames drawn
// straight into the window, how to find that frame's pixels and how to move the frame off the
// window when a copy can't be written there. A target of a renderer alone draws through SDL.
struct GfxTarget {
    SDL_Renderer *renderer;
    bool (*frame_pixels)(FramePixels *out) = nullptr;  // false when this frame isn't in the window
    void (*leave_window)() = nullptr;
};

// --- Art scale ---

// Stores n clamped to 1..4.
void gfx_set_art_scale(int n);
int gfx_art_scale();

// --- Palettes ---

// A level palette: 16 entries of three 6-bit values; v becomes (v << 2) | (v >> 4).
void gfx_level_palette(uint32_t out[16], const uint8_t bytes[48]);
// A VGA palette of count entries (font and pictures): v becomes v * 255 / 63.
void gfx_vga_palette(uint32_t *out, const uint8_t *bytes, int count);

// --- Images, surfaces, textures ---

// The 32-bit layout of 8-bit colours the renderer keeps textures in without converting them:
// the first such format it lists, with alpha unless the texture is opaque (then a layout
// without alpha qualifies too); SDL_PIXELFORMAT_ABGR8888 when it lists none. The colours stay
// the same; only the order of the bytes in memory differs.
SDL_PixelFormat gfx_texture_format(SDL_Renderer *renderer, bool opaque);

// Allocates width x height zeroed bytes; on failure (or a size of 0) the image is left empty.
bool gfx_image_alloc(IndexedImage *image, int32_t width, int32_t height);
void gfx_image_free(IndexedImage *image);

// An opaque RGBA surface of the indexed pixels (indices past the palette become black), or
// nullptr (logged). The caller destroys it.
SDL_Surface *gfx_surface_from_indexed(const uint8_t *pixels, int32_t width, int32_t height,
                                      std::span<const uint32_t> palette);

// A texture of the surface at the art scale, upscaled with its blocks kept apart (sizes of 0
// mean one block), or nullptr (logged). The caller keeps and destroys the surface.
SDL_Texture *gfx_texture_from_surface(SDL_Renderer *renderer, SDL_Surface *surface,
                                      int block_width, int block_height);
// The same with the whole picture as one block.
SDL_Texture *gfx_picture_texture(SDL_Renderer *renderer, SDL_Surface *surface);
// The two halves of gfx_texture_from_surface: the surface made ready at the art scale (upscaled,
// or a copy at art scale 1), which touches no renderer and may run on any thread; and the
// texture of it. Each gives nullptr (logged) when it can't; the caller destroys the surfaces.
SDL_Surface *gfx_art_surface(SDL_Surface *surface, int block_width, int block_height);
SDL_Texture *gfx_texture_of_art(SDL_Renderer *renderer, SDL_Surface *art);

// --- Tileset ---

// Copies the level's tile picture (16 x 16 tiles, left to right, top to bottom) and upscales it
// tile by tile. Returns false with an empty tileset when it cannot.
bool gfx_tileset_load(Tileset *tileset, const uint8_t *pixels, int32_t width, int32_t height);
// Replaces the tileset's texture with one coloured by the palette (16 entries).
void gfx_tileset_texture(Tileset *tileset, SDL_Renderer *renderer, const uint32_t palette[16]);
// Draws tile `index` with its top-left corner at (x, y) in view pixels.
void gfx_draw_tile(const Tileset *tileset, const GfxTarget &target, int index, float x, float y);
// Draws `count` tiles side by side, tiles[k] with its top-left corner at (x + 16 k, y): what as
// many calls of gfx_draw_tile draw. Into the frame's pixels (see GfxTarget) the row goes line by
// line of pixels, the frame looked up once for it.
void gfx_draw_tile_row(const Tileset *tileset, const GfxTarget &target, const int *tiles, int count,
                       float x, float y);
void gfx_tileset_free(Tileset *tileset);

// --- Sprite atlas ---

// Packs every sprite of SPREXP.SQZ, sized by the GameImage's sprite table. Returns false (with
// the atlas cleared) when the file is missing, does not match the table or memory runs out.
bool gfx_atlas_build(SpriteAtlas *atlas);
// The same from a size table already read (pairs of width and height bytes, one per sprite) and
// the decoded sprite file.
bool gfx_atlas_build_from(SpriteAtlas *atlas, std::span<const uint8_t> sizes,
                          std::span<const uint8_t> sprite_file);
// Colours the atlas's textures by the palette (16 entries); index 0 is clear. Textures made
// before by the same renderer are kept and coloured again in place (nothing at all when the
// palette is the same), so that a level start costs no new memory.
void gfx_atlas_texture(SpriteAtlas *atlas, SDL_Renderer *renderer, const uint32_t palette[16]);
// Draws a sprite with its top-left corner at (x, y) in view pixels; nothing for an unknown index.
void gfx_draw_sprite(const SpriteAtlas *atlas, const GfxTarget &target, int index, float x, float y,
                     SDL_FlipMode flip);
// The same, then once more added on top (a hit flash).
void gfx_draw_sprite_flash(const SpriteAtlas *atlas, const GfxTarget &target, int index, float x,
                           float y, SDL_FlipMode flip);
void gfx_atlas_free(SpriteAtlas *atlas);
