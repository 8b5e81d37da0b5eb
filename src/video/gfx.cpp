// Turning the game's indexed art into textures, and drawing tiles and sprites.
#include "video/gfx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/assets.h"
#include "data/game_files.h"
#include "data/sqz.h"
#include "video/upscale.h"

// Indexed art is decoded, enlarged by the art scale, coloured with a 16-entry palette and drawn as
// tiles and sprites. Loading a tileset or building an atlas keeps palette indices, and a separate
// texture step colours them, so that step can be repeated for another palette without reading the
// art again. Drawing first tries to write the pixels straight into the window's frame and falls
// back to an SDL texture copy when that is refused. The art scale held here is shared by loading
// and drawing: it has to be set before art is loaded, and art loaded at one scale must be loaded
// again after a change.
static struct {
    int art_scale = 1;
} gfx;

// The atlas is this many pixels wide at art scale 1.
constexpr int ATLAS_WIDTH = 1024;
// Taller atlases are refused: no copy of the game comes near it, and a damaged table must not
// ask for gigabytes.
constexpr int ATLAS_MAX_HEIGHT = 32768;

// Clamped to 1..4. Nothing already loaded is rescaled, yet the draw functions use the new value at
// once to compute tile sizes and view sizes, so existing images and textures stop matching it.
void gfx_set_art_scale(int n) { gfx.art_scale = SDL_clamp(n, 1, 4); }

int gfx_art_scale() { return gfx.art_scale; }

// --- Palettes ---

void gfx_level_palette(uint32_t out[16], const uint8_t bytes[48]) {
    for (int k = 0; k < 16; k++) {
        uint8_t rgb[3];
        for (int c = 0; c < 3; c++) {
            int v = bytes[k * 3 + c] & 63;
            // Widens 6 bits to 8 by repeating the top two bits at the bottom: 63 becomes 252 | 3 =
            // 255, and 16 becomes 64 | 1 = 65.
            rgb[c] = (uint8_t)((v << 2) | (v >> 4));
        }
        out[k] = gfx_rgba(rgb[0], rgb[1], rgb[2]);
    }
}

void gfx_vga_palette(uint32_t *out, const uint8_t *bytes, int count) {
    for (int k = 0; k < count; k++) {
        uint8_t rgb[3];
        // Scales by division, rounding down, which can differ by one from gfx_level_palette: 16
        // gives 16 * 255 / 63 = 64 here and 65 there. The two are therefore not interchangeable
        // where exact colours matter.
        for (int c = 0; c < 3; c++) rgb[c] = (uint8_t)((bytes[k * 3 + c] & 63) * 255 / 63);
        out[k] = gfx_rgba(rgb[0], rgb[1], rgb[2]);
    }
}

// --- Images, surfaces, textures ---

bool gfx_image_alloc(IndexedImage *image, int32_t width, int32_t height) {
    *image = {};
    // The record was reset without freeing, so any pixels it held must already be released. The
    // size is stored only after the allocation succeeds, which leaves a failed image empty rather
    // than sized without pixels. New pixels are all index 0.
    if (width <= 0 || height <= 0) return false;
    image->pixels = static_cast<uint8_t *>(SDL_calloc((size_t)width * (size_t)height, 1));
    if (!image->pixels) return false;
    image->width = width;
    image->height = height;
    return true;
}

void gfx_image_free(IndexedImage *image) {
    if (!image) return;
    SDL_free(image->pixels);
    *image = {};
}

// The caller owns the returned surface. Palette entries are written as they are, so they must be
// packed with red in the lowest byte, which is how ABGR8888 lays out a 32-bit value.
SDL_Surface *gfx_surface_from_indexed(const uint8_t *pixels, int32_t width, int32_t height,
                                      std::span<const uint32_t> palette) {
    SDL_Surface *surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        SDL_Log("gfx: can't create a %dx%d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    for (int y = 0; y < height; y++) {
        // Surface rows are pitch bytes apart, which may be more than width * 4, whereas the
        // indexed rows follow each other without gaps. An index beyond the palette becomes
        // gfx_rgba(0, 0, 0) instead of reading past its end.
        uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) +
                                                     (size_t)y * (size_t)surface->pitch);
        const uint8_t *in = pixels + (size_t)y * (size_t)width;
        for (int x = 0; x < width; x++)
            row[x] = in[x] < palette.size() ? palette[in[x]] : gfx_rgba(0, 0, 0);
    }
    return surface;
}

// Nearest sampling keeps pixel edges hard and stops a cell's edge from mixing with its neighbour
// in the same texture.
static void set_texture_modes(SDL_Texture *texture, SDL_BlendMode blend) {
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_NEAREST);
    SDL_SetTextureBlendMode(texture, blend);
}

// The surface enlarged by the art scale, or nullptr.
static SDL_Surface *upscaled_surface(SDL_Surface *surface, int block_width, int block_height) {
    int factor = gfx.art_scale, w = surface->w, h = surface->h;
    SDL_Surface *rgba = SDL_ConvertSurface(surface, SDL_PIXELFORMAT_ABGR8888);
    if (!rgba) return nullptr;
    // upscale_pixels is given only a width and a height, no pitch, so the rows are first packed
    // tightly together. The enlarged result is equally tight and is copied row by row into a
    // surface that has its own pitch.
    uint32_t *packed = static_cast<uint32_t *>(SDL_malloc((size_t)w * (size_t)h * 4));
    if (!packed) {
        SDL_DestroySurface(rgba);
        return nullptr;
    }
    for (int y = 0; y < h; y++)
        std::memcpy(packed + (size_t)y * (size_t)w,
                    static_cast<uint8_t *>(rgba->pixels) + (size_t)y * (size_t)rgba->pitch,
                    (size_t)w * 4);
    SDL_DestroySurface(rgba);
    uint32_t *big = upscale_pixels(packed, w, h, factor, block_width, block_height,
                                   UPSCALE_CLAMP);
    SDL_free(packed);
    if (!big) return nullptr;
    int big_w = w * factor, big_h = h * factor;
    SDL_Surface *out = SDL_CreateSurface(big_w, big_h, SDL_PIXELFORMAT_ABGR8888);
    if (out) {
        for (int y = 0; y < big_h; y++)
            std::memcpy(static_cast<uint8_t *>(out->pixels) + (size_t)y * (size_t)out->pitch,
                        big + (size_t)y * (size_t)big_w, (size_t)big_w * 4);
    }
    SDL_free(big);
    return out;
}

// The surface stays the caller's to destroy, whether or not a texture comes back. A null surface
// returns nullptr quietly, so the result of gfx_surface_from_indexed can be passed in unchecked.
// At scale 1 the enlarging step and its extra copies are skipped.
SDL_Texture *gfx_texture_from_surface(SDL_Renderer *renderer, SDL_Surface *surface,
                                      int block_width, int block_height) {
    if (!surface || !renderer) return nullptr;
    SDL_Texture *texture = nullptr;
    if (gfx.art_scale == 1) {
        texture = SDL_CreateTextureFromSurface(renderer, surface);
        if (!texture)
            SDL_Log("gfx: can't create %dx%d texture: %s", surface->w, surface->h, SDL_GetError());
    } else {
        SDL_Surface *big = upscaled_surface(surface, block_width, block_height);
        if (!big) {
            SDL_Log("gfx: can't upscale a %dx%d picture", surface->w, surface->h);
            return nullptr;
        }
        texture = SDL_CreateTextureFromSurface(renderer, big);
        if (!texture)
            SDL_Log("gfx: can't create %dx%d texture: %s", big->w, big->h, SDL_GetError());
        SDL_DestroySurface(big);
    }
    if (texture) set_texture_modes(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_Texture *gfx_picture_texture(SDL_Renderer *renderer, SDL_Surface *surface) {
    return gfx_texture_from_surface(renderer, surface, 0, 0);
}

SDL_Surface *gfx_art_surface(SDL_Surface *surface, int block_width, int block_height) {
    if (!surface) return nullptr;
    SDL_Surface *art = gfx.art_scale == 1 ? SDL_DuplicateSurface(surface)
                                          : upscaled_surface(surface, block_width, block_height);
    if (!art) SDL_Log("gfx: can't upscale a %dx%d picture", surface->w, surface->h);
    return art;
}

SDL_Texture *gfx_texture_of_art(SDL_Renderer *renderer, SDL_Surface *art) {
    if (!art || !renderer) return nullptr;
    SDL_Texture *texture = SDL_CreateTextureFromSurface(renderer, art);
    if (!texture) SDL_Log("gfx: can't create %dx%d texture: %s", art->w, art->h, SDL_GetError());
    else set_texture_modes(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_PixelFormat gfx_texture_format(SDL_Renderer *renderer, bool opaque) {
    // Only byte orders of 8-bit colours qualify: every colour keeps its exact value.
    constexpr SDL_PixelFormat with_alpha[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                                              SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888};
    constexpr SDL_PixelFormat without_alpha[] = {SDL_PIXELFORMAT_XRGB8888,
                                                 SDL_PIXELFORMAT_XBGR8888};
    const auto *formats = static_cast<const SDL_PixelFormat *>(
        SDL_GetPointerProperty(SDL_GetRendererProperties(renderer),
                               SDL_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    // The renderer's own order decides: the first listed format that qualifies is taken. Layouts
    // without alpha count only for opaque art, because sprites need index 0 to be clear. A missing
    // list, or one with no match, ends in ABGR8888.
    for (const SDL_PixelFormat *f = formats; f && *f != SDL_PIXELFORMAT_UNKNOWN; f++) {
        for (SDL_PixelFormat layout : with_alpha)
            if (*f == layout) return layout;
        if (opaque)
            for (SDL_PixelFormat layout : without_alpha)
                if (*f == layout) return layout;
    }
    return SDL_PIXELFORMAT_ABGR8888;
}

// The 16 palette colours packed the way a texture of `format` keeps them; index 0 clear if asked.
static void packed_colours(uint32_t out[16], const uint32_t palette[16], SDL_PixelFormat format,
                           bool clear_zero) {
    const SDL_PixelFormatDetails *details = SDL_GetPixelFormatDetails(format);
    for (int k = 0; k < 16; k++) {
        uint32_t c = palette[k];
        auto r = (uint8_t)c, g = (uint8_t)(c >> 8), b = (uint8_t)(c >> 16);
        auto a = (uint8_t)(clear_zero && k == 0 ? 0 : c >> 24);
        // Without format details the colour is packed by gfx_rgba, the layout of the ABGR8888
        // fallback. Only entry 0 can lose its alpha, and only when asked; the others keep the
        // palette's own.
        out[k] = details ? SDL_MapRGBA(details, nullptr, r, g, b, a) : gfx_rgba(r, g, b, a);
    }
}

// The indexed pixels as packed colours (a new buffer the caller frees), or nullptr (logged).
static uint32_t *coloured_pixels(const IndexedImage &image, const uint32_t colours[16]) {
    size_t count = (size_t)image.width * (size_t)image.height;
    auto *out = static_cast<uint32_t *>(SDL_malloc(count * 4));
    if (!out) {
        SDL_Log("gfx: can't create %dx%d texture: out of memory", image.width, image.height);
        return nullptr;
    }
    // The mask keeps the lookup within the 16 colours whatever the index byte holds.
    for (size_t k = 0; k < count; k++) out[k] = colours[image.pixels[k] & 15];
    return out;
}

// A static texture of packed pixels, or nullptr (logged).
static SDL_Texture *static_texture(SDL_Renderer *renderer, SDL_PixelFormat format,
                                   const uint32_t *pixels, int width, int height,
                                   SDL_BlendMode blend) {
    SDL_Texture *texture =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    // Rows are passed as width * 4 bytes, so the pixels must be tightly packed. If the upload
    // fails the texture is destroyed, and callers never receive one with undefined contents.
    if (texture && !SDL_UpdateTexture(texture, nullptr, pixels, width * 4)) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (!texture)
        SDL_Log("gfx: can't create %dx%d texture: %s", width, height, SDL_GetError());
    else
        set_texture_modes(texture, blend);
    return texture;
}

static bool has_pixels(const IndexedImage &image) {
    return image.pixels && image.width > 0 && image.height > 0;
}

// Whether art drawn by the renderer may also be written straight into the frame's pixels:
// SDL's software renderer draws into the window's, 0x..RRGGBB, the layout of the textures.
static bool direct_copies(SDL_Renderer *renderer, SDL_PixelFormat format) {
    // Both conditions matter: another renderer does not draw in the window's memory, and another
    // byte order would need converting for each pixel instead of a plain copy.
    const char *name = SDL_GetRendererName(renderer);
    return name && SDL_strcmp(name, SDL_SOFTWARE_RENDERER) == 0 &&
           (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888);
}

// The scale from view pixels to the target's pixels: the render scale, times the scale of a
// logical presentation when one is set.
static bool drawing_scale(SDL_Renderer *renderer, float *sx, float *sy) {
    // With a render scale of 1 and a logical width of 320 shown 960 pixels wide, sx becomes 1 *
    // 960 / 320 = 3. Without a logical presentation the render scale is returned unchanged.
    if (!SDL_GetRenderScale(renderer, sx, sy)) return false;
    int w = 0, h = 0;
    SDL_RendererLogicalPresentation mode = SDL_LOGICAL_PRESENTATION_DISABLED;
    SDL_FRect shown;
    if (SDL_GetRenderLogicalPresentation(renderer, &w, &h, &mode) &&
        mode != SDL_LOGICAL_PRESENTATION_DISABLED && w > 0 && h > 0 &&
        SDL_GetRenderLogicalPresentationRect(renderer, &shown)) {
        *sx *= shown.w / (float)w;
        *sy *= shown.h / (float)h;
    }
    return true;
}

// --- Tileset ---

bool gfx_upscale_image(IndexedImage *image, int block_width, int block_height, UpscaleEdge edge) {
    const int factor = gfx_art_scale();
    // Having nothing to enlarge counts as success. False means only that upscale_indices gave no
    // buffer, and the image then still holds its former pixels and size.
    if (!image || factor == 1 || image->width <= 0 || image->height <= 0) return true;
    uint8_t *big = upscale_indices(image->pixels, image->width, image->height, factor, block_width, block_height, edge);
    if (!big) return false;
    SDL_free(image->pixels);
    image->pixels = big;
    image->width *= factor;
    image->height *= factor;
    return true;
}

// The old tileset is released first, so pixels must not point into it. The input is copied and
// stays the caller's. Only indices exist afterwards; nothing can be drawn until
// gfx_tileset_texture has coloured them.
bool gfx_tileset_load(Tileset *tileset, const uint8_t *pixels, int32_t width, int32_t height) {
    gfx_tileset_free(tileset);
    if (!pixels || !gfx_image_alloc(&tileset->image, width, height)) return false;
    std::memcpy(tileset->image.pixels, pixels, (size_t)width * (size_t)height);
    // Enlarging in 16 x 16 blocks treats each tile on its own, so that tiles next to each other in
    // the image do not affect one another's edges.
    if (!gfx_upscale_image(&tileset->image, 16, 16, UPSCALE_CLAMP)) {
        SDL_Log("gfx: can't upscale the tileset");
        gfx_tileset_free(tileset);
        return false;
    }
    return true;
}

// May be called again for each new palette: it drops the old texture and colours, then rebuilds
// both from the kept indices. If a step fails, the tileset is left without a texture and
// gfx_draw_tile draws nothing.
void gfx_tileset_texture(Tileset *tileset, SDL_Renderer *renderer, const uint32_t palette[16]) {
    if (!tileset) return;
    if (tileset->texture) SDL_DestroyTexture(tileset->texture);
    tileset->texture = nullptr;
    SDL_free(tileset->colours);
    tileset->colours = nullptr;
    if (!renderer || !has_pixels(tileset->image)) return;
    SDL_PixelFormat format = gfx_texture_format(renderer, true);
    uint32_t colours[16];
    // Tiles are opaque: index 0 keeps its colour here, and blending is off for the texture.
    packed_colours(colours, palette, format, false);
    uint32_t *pixels = coloured_pixels(tileset->image, colours);
    if (!pixels) return;
    tileset->texture = static_texture(renderer, format, pixels, tileset->image.width,
                                      tileset->image.height, SDL_BLENDMODE_NONE);
    // For direct copies the coloured buffer passes to the tileset, and pixels is cleared so that
    // the free below does not release it. Otherwise tileset->colours stays null, which is what
    // sends write_tile back to SDL.
    if (tileset->texture && direct_copies(renderer, format)) {
        tileset->colours = pixels;
        pixels = nullptr;
    }
    SDL_free(pixels);
}

// Writes a tile straight into the frame's pixels, as SDL's software renderer would copy it
// (opaque, 1:1 onto whole pixels). False when it must go through SDL.
// The window's pixels, when this frame goes straight into them at the art scale, and a view
// position that falls on whole pixels there (art copied 1:1 is then written directly).
static bool window_pixels_at(const GfxTarget &target, float x, float y, FramePixels *frame, float *px, float *py) {
    if (!target.frame_pixels || !target.frame_pixels(frame) || frame->scale != gfx.art_scale) return false;
    const auto art = (float)gfx.art_scale;
    *px = x * art;
    *py = y * art;
    return *px == std::floor(*px) && *py == std::floor(*py) && std::fabs(*px) <= 1e6f && std::fabs(*py) <= 1e6f;
}

static bool write_tile(const Tileset *tileset, const GfxTarget &target, const SDL_FRect &src, float x,
                       float y) {
    if (!tileset->colours) return false;
    FramePixels frame;
    float px = 0, py = 0;
    if (!window_pixels_at(target, x, y, &frame, &px, &py)) return false;
    const int side = (int)src.w, sx0 = (int)src.x, sy0 = (int)src.y;
    if (sx0 < 0 || sy0 < 0 || sx0 + side > tileset->image.width || sy0 + side > tileset->image.height)
        return false;
    SDL_FlushRenderer(target.renderer);  // what SDL has queued lies below the tile
    const int left = frame.origin_x + (int)px, top = frame.origin_y + (int)py;
    const int a = SDL_max(left, frame.clip.x), b = SDL_min(left + side, frame.clip.x + frame.clip.w);
    const int first = SDL_max(top, frame.clip.y), end = SDL_min(top + side, frame.clip.y + frame.clip.h);
    for (int row = first; row < end && a < b; row++) {
        const uint32_t *from = tileset->colours + (size_t)(sy0 + row - top) * (size_t)tileset->image.width +
                               (size_t)(sx0 + a - left);
        std::memcpy(frame.pixels + (size_t)row * (size_t)frame.pitch + (size_t)a * 4, from, (size_t)(b - a) * 4);
    }
    return true;
}

void gfx_draw_tile(const Tileset *tileset, const GfxTarget &target, int index, float x, float y) {
    if (!tileset || !tileset->texture) return;
    int side = 16 * gfx.art_scale;
    int per_row = tileset->image.width / side;
    if (per_row <= 0) return;
    SDL_FRect src = {(float)(index % per_row * side), (float)(index / per_row * side), (float)side,
                     (float)side};
    if (write_tile(tileset, target, src, x, y)) return;
    SDL_FRect dst = {x, y, 16.0f, 16.0f};
    SDL_RenderTexture(target.renderer, tileset->texture, &src, &dst);
}

void gfx_draw_tile_row(const Tileset *tileset, const GfxTarget &target, const int *tiles, int count,
                       float x, float y) {
    if (!tileset || !tileset->texture || !tiles || count <= 0) return;
    const int side = 16 * gfx.art_scale;
    const int per_row = tileset->image.width / side;
    if (per_row <= 0) return;
    FramePixels frame;
    float px = 0, py = 0;
    // Tiles 16 view pixels apart all fall on whole pixels when the first does.
    if (!tileset->colours || !window_pixels_at(target, x, y, &frame, &px, &py) ||
        !window_pixels_at(target, x + 16.0f * (float)(count - 1), y, &frame, &px, &py)) {
        for (int k = 0; k < count; k++) gfx_draw_tile(tileset, target, tiles[k], x + 16.0f * (float)k, y);
        return;
    }
    px = x * (float)gfx.art_scale;
    SDL_FlushRenderer(target.renderer);  // what SDL has queued lies below the tiles
    const int left = frame.origin_x + (int)px, top = frame.origin_y + (int)py;
    const int clip_right = frame.clip.x + frame.clip.w;
    const int first = SDL_max(top, frame.clip.y), end = SDL_min(top + side, frame.clip.y + frame.clip.h);
    // Where each tile's part inside the view starts in the tile picture and in the frame, and
    // how long it is; a tile outside the picture goes through SDL, as gfx_draw_tile sends it.
    struct Piece {
        const uint32_t *from;  // its first pixel in the tile picture's row of the frame's row `top`
        int at, length;
    };
    Piece pieces[256];
    int n = 0;
    for (int k = 0; k < count; k++) {
        const int index = tiles[k];
        const int sx0 = index % per_row * side, sy0 = index / per_row * side;
        if (sx0 < 0 || sy0 < 0 || sx0 + side > tileset->image.width || sy0 + side > tileset->image.height) {
            const SDL_FRect src = {(float)sx0, (float)sy0, (float)side, (float)side};
            const SDL_FRect dst = {x + 16.0f * (float)k, y, 16.0f, 16.0f};
            SDL_RenderTexture(target.renderer, tileset->texture, &src, &dst);
            continue;
        }
        const int tile_left = left + k * side;
        const int a = SDL_max(tile_left, frame.clip.x), b = SDL_min(tile_left + side, clip_right);
        if (a >= b) continue;
        if (n == (int)SDL_arraysize(pieces)) {  // a longer row than any view shows: the rest apart
            gfx_draw_tile_row(tileset, target, tiles + k, count - k, x + 16.0f * (float)k, y);
            break;
        }
        pieces[n++] = {tileset->colours + (size_t)sy0 * (size_t)tileset->image.width + (size_t)(sx0 + a - tile_left),
                       a, b - a};
    }
    for (int row = first; row < end; row++) {
        uint8_t *line = frame.pixels + (size_t)row * (size_t)frame.pitch;
        const size_t from_row = (size_t)(row - top) * (size_t)tileset->image.width;
        for (int k = 0; k < n; k++)
            std::memcpy(line + (size_t)pieces[k].at * 4, pieces[k].from + from_row, (size_t)pieces[k].length * 4);
    }
}

// The cleared record counts as an empty tileset, so freeing it twice does nothing more. A record
// must be zeroed or loaded before it first gets here, since its pointers are released as they
// stand.
void gfx_tileset_free(Tileset *tileset) {
    if (!tileset) return;
    if (tileset->texture) SDL_DestroyTexture(tileset->texture);
    SDL_free(tileset->colours);
    gfx_image_free(&tileset->image);
    *tileset = {};
}

// --- Sprite atlas ---

static void free_images(IndexedImage *images, int count) {
    if (!images) return;
    // The array comes zeroed from calloc, so images that were never reached when packing stopped
    // early have null pixels, which SDL_free ignores.
    for (int k = 0; k < count; k++) gfx_image_free(&images[k]);
    SDL_free(images);
}

bool gfx_atlas_build_from(SpriteAtlas *atlas, std::span<const uint8_t> sizes,
                          std::span<const uint8_t> sprite_file) {
    gfx_atlas_free(atlas);
    int count = (int)(sizes.size() / 2), factor = gfx.art_scale;
    int atlas_width = ATLAS_WIDTH * factor;
    auto *rects = static_cast<SpriteRect *>(SDL_calloc((size_t)SDL_max(count, 1), sizeof(SpriteRect)));
    auto *images = static_cast<IndexedImage *>(SDL_calloc((size_t)SDL_max(count, 1), sizeof(IndexedImage)));
    auto fail = [&] {
        free_images(images, count);
        SDL_free(rects);
        return false;
    };
    if (!rects || !images) return fail();

    // Shelf packing in table order: left to right, a new shelf when the next sprite would pass
    // the right edge, one pixel of space between sprites and between shelves.
    size_t p = 0;
    int x = 0, y = 0, shelf_height = 0;
    for (int k = 0; k < count; k++) {
        int w = sizes[(size_t)k * 2], h = sizes[(size_t)k * 2 + 1];
        size_t size = (size_t)(w * h) / 2;
        if (p + size > sprite_file.size()) return fail();
        IndexedImage &image = images[k];
        if (w > 0 && h > 0) {
            if (!gfx_image_alloc(&image, w, h)) return fail();
            sqz_planar_to_pixels(sprite_file.data() + p, w, h, image.pixels);
            if (!gfx_upscale_image(&image, 0, 0, UPSCALE_ZERO)) return fail();
        }
        int big_w = image.width, big_h = image.height;
        if (x + big_w > atlas_width) {
            y += shelf_height + 1;
            x = 0;
            shelf_height = 0;
        }
        rects[k] = {x, y, big_w, big_h};
        shelf_height = SDL_max(shelf_height, big_h);
        x += big_w + 1;
        p += size;
    }
    if (p != sprite_file.size()) {
        SDL_Log("gfx: the sprite table covers %llu bytes, SPREXP.SQZ has %llu (unsupported game "
                "version)", static_cast<unsigned long long>(p), static_cast<unsigned long long>(sprite_file.size()));
        return fail();
    }
    int atlas_height = y + shelf_height;
    if (atlas_height > ATLAS_MAX_HEIGHT) {
        SDL_Log("gfx: %d sprites need a %dx%d atlas, too large", count, atlas_width, atlas_height);
        return fail();
    }
    uint8_t *pixels = nullptr;
    if (atlas_height > 0) {
        pixels = static_cast<uint8_t *>(SDL_calloc((size_t)atlas_width * (size_t)atlas_height, 1));
        if (!pixels) return fail();
    }
    for (int k = 0; k < count; k++) {
        const SpriteRect &r = rects[k];
        for (int row = 0; row < r.height; row++)
            std::memcpy(pixels + (size_t)(r.y + row) * (size_t)atlas_width + (size_t)r.x,
                        images[k].pixels + (size_t)row * (size_t)r.width, (size_t)r.width);
    }
    free_images(images, count);
    atlas->count = count;
    atlas->rects = rects;
    atlas->width = atlas_width;
    atlas->height = atlas_height;
    atlas->pixels = pixels;
    SDL_Log("gfx: %d sprites packed into %dx%d", count, atlas_width, atlas_height);
    return true;
}

bool gfx_atlas_build(SpriteAtlas *atlas) {
    gfx_atlas_free(atlas);
    // The table ends at the first pair of zero bytes; offsets wrap at 16 bits, so a table without
    // an end is cut after one turn through the image.
    const uint8_t *image = assets_image();
    // The scan stops after GAME_IMAGE_SIZE / 2 pairs of two bytes, so this buffer holds even a
    // table that never ends.
    uint8_t *sizes = static_cast<uint8_t *>(SDL_malloc(GAME_IMAGE_SIZE));
    if (!sizes) return false;
    size_t count = 0;
    while (count < GAME_IMAGE_SIZE / 2) {
        uint16_t at = (uint16_t)(GFX_SPRITE_TABLE + count * 2);
        uint8_t w = image[at], h = image[(uint16_t)(at + 1)];
        if (w == 0 && h == 0) break;
        sizes[count * 2] = w;
        sizes[count * 2 + 1] = h;
        count++;
    }
    size_t file_size = 0;
    uint8_t *file = game_files_load_sqz("sprexp.sqz", &file_size);
    bool ok = false;
    if (file) ok = gfx_atlas_build_from(atlas, {sizes, count * 2}, {file, file_size});
    SDL_free(file);
    SDL_free(sizes);
    return ok;
}

// Frees what direct copies need (gfx_atlas_texture makes it again).
static void free_direct_copies(SpriteAtlas *atlas) {
    SDL_free(atlas->colours);
    SDL_free(atlas->mirrored_colours);
    atlas->mirrored_colours = nullptr;
    SDL_free(atlas->row_base);
    SDL_free(atlas->run_start);
    SDL_free(atlas->runs);
    atlas->colours = nullptr;
    atlas->row_base = atlas->run_start = atlas->runs = nullptr;
}

static bool sprite_rect_inside(const SpriteAtlas &atlas, const SpriteRect &r) {
    // Subtracting the size from the atlas side, instead of adding it to the position, avoids
    // overflow with a large coordinate. Empty rectangles count as outside.
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x <= atlas.width - r.width &&
           r.y <= atlas.height - r.height;
}

// The runs of opaque pixels in every sprite row. False when memory runs out.
static bool find_runs(SpriteAtlas *atlas) {
    size_t rows = 0, runs = 0;
    for (int k = 0; k < atlas->count; k++) {
        const SpriteRect &r = atlas->rects[k];
        if (!sprite_rect_inside(*atlas, r)) continue;
        rows += (size_t)r.height;
        for (int row = 0; row < r.height; row++) {
            const uint8_t *line = atlas->pixels + (size_t)(r.y + row) * (size_t)atlas->width + (size_t)r.x;
            for (int x = 0; x < r.width; x++)
                if (line[x] && (x == 0 || !line[x - 1])) runs++;
        }
    }
    atlas->row_base = static_cast<uint32_t *>(SDL_calloc((size_t)atlas->count + 1, sizeof(uint32_t)));
    atlas->run_start = static_cast<uint32_t *>(SDL_malloc((rows + 1) * sizeof(uint32_t)));
    atlas->runs = static_cast<uint32_t *>(SDL_malloc((runs + 1) * sizeof(uint32_t)));
    if (!atlas->row_base || !atlas->run_start || !atlas->runs) return false;
    size_t row_at = 0, run_at = 0;
    for (int k = 0; k < atlas->count; k++) {
        // row_base gives a sprite's first line number, and run_start[line] to run_start[line + 1]
        // bounds the runs of that line. A sprite that is skipped takes no lines.
        atlas->row_base[k] = (uint32_t)row_at;
        const SpriteRect &r = atlas->rects[k];
        if (!sprite_rect_inside(*atlas, r)) continue;
        for (int row = 0; row < r.height; row++) {
            atlas->run_start[row_at++] = (uint32_t)run_at;
            const uint8_t *line = atlas->pixels + (size_t)(r.y + row) * (size_t)atlas->width + (size_t)r.x;
            for (int x = 0; x < r.width;) {
                if (!line[x]) {
                    x++;
                    continue;
                }
                int end = x;
                while (end < r.width && line[end]) end++;
                // Start column in the high 16 bits, length in the low. A row with indices 0 5 5 0
                // 3 gives the runs (1, 2) and (4, 1), stored as 0x00010002 and 0x00040001.
                atlas->runs[run_at++] = (uint32_t)x << 16 | (uint32_t)(end - x);
                x = end;
            }
        }
    }
    atlas->row_base[atlas->count] = (uint32_t)row_at;
    // One entry past the last line, so that reading run_start[line + 1] also works for the final
    // row.
    atlas->run_start[row_at] = (uint32_t)run_at;
    return true;
}

// Whether the atlas's textures were made by this renderer in the layout it would choose now, at
// the atlas's size: then they can be coloured again where they are.
static bool atlas_textures_fit(const SpriteAtlas &atlas, SDL_Renderer *renderer, SDL_PixelFormat format) {
    if (!atlas.texture || !atlas.mirrored || SDL_GetRendererFromTexture(atlas.texture) != renderer ||
        atlas.texture->format != format || atlas.texture->w != atlas.width || atlas.texture->h != atlas.height)
        return false;
    return !atlas.colours == !direct_copies(renderer, format) && (!atlas.colours || atlas.mirrored_colours);
}

// Each sprite's rows of `from` turned around into `to`, at the same places.
static void mirror_sprites(const SpriteAtlas &atlas, const uint32_t *from, uint32_t *to) {
    for (int k = 0; k < atlas.count; k++) {
        const SpriteRect &r = atlas.rects[k];
        if (!sprite_rect_inside(atlas, r)) continue;
        for (int row = 0; row < r.height; row++) {
            const size_t at = (size_t)(r.y + row) * (size_t)atlas.width + (size_t)r.x;
            std::reverse_copy(from + at, from + at + r.width, to + at);
        }
    }
}

// Colours the atlas's own textures again. False when memory runs out (they are left as they were).
static bool recolour_atlas(SpriteAtlas *atlas, const uint32_t colours[16]) {
    const size_t count = (size_t)atlas->width * (size_t)atlas->height;
    const int pitch = atlas->width * 4;
    if (atlas->colours) {
        // The kept colours are the textures' pixels: coloured in place, then copied in.
        for (size_t k = 0; k < count; k++) atlas->colours[k] = colours[atlas->pixels[k] & 15];
        mirror_sprites(*atlas, atlas->colours, atlas->mirrored_colours);
        SDL_UpdateTexture(atlas->texture, nullptr, atlas->colours, pitch);
        SDL_UpdateTexture(atlas->mirrored, nullptr, atlas->mirrored_colours, pitch);
        return true;
    }
    const IndexedImage image = {atlas->width, atlas->height, atlas->pixels};
    uint32_t *pixels = coloured_pixels(image, colours);
    auto *mirrored = static_cast<uint32_t *>(SDL_calloc(count, 4));
    if (!pixels || !mirrored) {
        SDL_free(pixels);
        SDL_free(mirrored);
        return false;
    }
    mirror_sprites(*atlas, pixels, mirrored);
    SDL_UpdateTexture(atlas->texture, nullptr, pixels, pitch);
    SDL_UpdateTexture(atlas->mirrored, nullptr, mirrored, pitch);
    SDL_free(pixels);
    SDL_free(mirrored);
    return true;
}

void gfx_atlas_texture(SpriteAtlas *atlas, SDL_Renderer *renderer, const uint32_t palette[16]) {
    if (!atlas) return;
    if (renderer && has_pixels({atlas->width, atlas->height, atlas->pixels})) {
        const SDL_PixelFormat format = gfx_texture_format(renderer, false);
        if (atlas_textures_fit(*atlas, renderer, format)) {
            if (std::memcmp(atlas->palette, palette, sizeof atlas->palette) == 0) return;
            uint32_t colours[16];
            packed_colours(colours, palette, format, true);
            if (recolour_atlas(atlas, colours)) {
                std::memcpy(atlas->palette, palette, sizeof atlas->palette);
                return;
            }
        }
    }
    if (atlas->mirrored) SDL_DestroyTexture(atlas->mirrored);
    if (atlas->texture) SDL_DestroyTexture(atlas->texture);
    atlas->texture = nullptr;
    atlas->mirrored = nullptr;
    free_direct_copies(atlas);
    IndexedImage image = {atlas->width, atlas->height, atlas->pixels};
    if (!renderer || !has_pixels(image)) return;
    SDL_PixelFormat format = gfx_texture_format(renderer, false);
    uint32_t colours[16];
    packed_colours(colours, palette, format, true);
    uint32_t *pixels = coloured_pixels(image, colours);
    if (!pixels) return;
    atlas->texture = static_texture(renderer, format, pixels, atlas->width, atlas->height,
                                    SDL_BLENDMODE_BLEND);
    std::memcpy(atlas->palette, palette, sizeof atlas->palette);
    if (atlas->texture) {
        // Each sprite turned around inside its rectangle; the rectangles stay where they are.
        const auto mirror = [&] {
            for (int k = 0; k < atlas->count; k++) {
                const SpriteRect &r = atlas->rects[k];
                if (!sprite_rect_inside(*atlas, r)) continue;
                for (int row = 0; row < r.height; row++) {
                    uint32_t *line = pixels + (size_t)(r.y + row) * (size_t)atlas->width + (size_t)r.x;
                    std::reverse(line, line + r.width);
                }
            }
        };
        // With direct copies the colours are kept, and the mirrored ones made beside them.
        uint32_t *mirrored = direct_copies(renderer, format)
                                 ? static_cast<uint32_t *>(SDL_calloc((size_t)atlas->width * (size_t)atlas->height, 4))
                                 : nullptr;
        if (mirrored) {
            mirror_sprites(*atlas, pixels, mirrored);
            atlas->mirrored = static_texture(renderer, format, mirrored, atlas->width, atlas->height,
                                             SDL_BLENDMODE_BLEND);
            atlas->colours = pixels;
            atlas->mirrored_colours = mirrored;
            pixels = nullptr;
            if (!find_runs(atlas)) free_direct_copies(atlas);
        } else {
            mirror();
            atlas->mirrored = static_texture(renderer, format, pixels, atlas->width, atlas->height,
                                             SDL_BLENDMODE_BLEND);
        }
    }
    SDL_free(pixels);
}

// Checks the atlas and the index for both draw functions, so it has to come before write_sprite,
// which uses the index unchecked. Source sizes are in atlas pixels and destination sizes in view
// pixels: 64 atlas pixels at art scale 2 are drawn 32 wide.
static bool sprite_rects(const SpriteAtlas *atlas, int index, float x, float y, SDL_FRect *src,
                         SDL_FRect *dst) {
    if (!atlas || !atlas->texture || index < 0 || index >= atlas->count) return false;
    const SpriteRect &r = atlas->rects[index];
    *src = {(float)r.x, (float)r.y, (float)r.width, (float)r.height};
    *dst = {x, y, (float)(r.width / gfx.art_scale), (float)(r.height / gfx.art_scale)};
    return true;
}

// The texture a sprite is copied from: the atlas itself when unmirrored. A mirrored sprite that
// is copied 1:1 (drawing scale = art scale) onto whole pixels comes from the mirrored atlas as a
// plain copy: SDL's flipped copy is slower and, in the software renderer under a render scale,
// first shrinks the sprite to its size in view pixels, losing the upscaled art's detail.
// Elsewhere SDL flips it from the atlas (*flipped set).
static SDL_Texture *sprite_source(const SpriteAtlas *atlas, SDL_Renderer *renderer, float x,
                                  float y, SDL_FlipMode flip, bool *flipped) {
    *flipped = false;
    if (flip == SDL_FLIP_NONE) return atlas->texture;
    if (flip == SDL_FLIP_HORIZONTAL && atlas->mirrored) {
        float sx = 0, sy = 0;
        auto art = (float)gfx.art_scale;
        // At art scale 3, x = 10 lands on pixel 30 and can use the mirrored atlas, while x = 10.5
        // lands on 31.5 and is flipped by SDL. The same happens when the mirrored texture could
        // not be made.
        if (drawing_scale(renderer, &sx, &sy) && sx == art && sy == art &&
            x * art == std::floor(x * art) && y * art == std::floor(y * art))
            return atlas->mirrored;
    }
    *flipped = true;
    return atlas->texture;
}

static void copy_sprite(const GfxTarget &target, SDL_Texture *texture, const SDL_FRect &src,
                        const SDL_FRect &dst, SDL_FlipMode flip, bool flipped) {
    if (flipped) {
        if (target.leave_window) target.leave_window();
        SDL_RenderTextureRotated(target.renderer, texture, &src, &dst, 0.0, nullptr, flip);
    } else {
        SDL_RenderTexture(target.renderer, texture, &src, &dst);
    }
}

// Adds the three low bytes separately, so that none carries into the next, and keeps the top byte
// of a. Adding 0x00C81405 to itself gives 0x00FF280A: C8 + C8 is capped at FF, 14 + 14 is 28 and
// 05 + 05 is 0A.
static inline uint32_t add_saturated(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
        out |= (sum > 255 ? 255 : sum) << shift;
    }
    return out | (a & 0xFF000000u);
}

// Writes a sprite straight into the frame's pixels, as SDL's software renderer would copy it:
// where the renderer draws the frame into the window and the sprite lands 1:1 on whole pixels.
// Its opaque runs are copied (mirrored when asked), then added once more for a flash. False
// when the sprite must go through SDL.
static bool write_sprite(const SpriteAtlas *atlas, const GfxTarget &target, int index, float x, float y,
                         SDL_FlipMode flip, bool flash) {
    if (!atlas->colours || (flip != SDL_FLIP_NONE && flip != SDL_FLIP_HORIZONTAL)) return false;
    FramePixels frame;
    float px = 0, py = 0;
    if (!window_pixels_at(target, x, y, &frame, &px, &py)) return false;
    const SpriteRect &r = atlas->rects[index];
    if (!sprite_rect_inside(*atlas, r)) return true;  // nothing SDL would draw either
    // What SDL has queued lies below the sprite.
    SDL_FlushRenderer(target.renderer);
    const int left = frame.origin_x + (int)px, top = frame.origin_y + (int)py;
    const int clip_right = frame.clip.x + frame.clip.w;
    const int first_row = SDL_max(0, frame.clip.y - top);
    const int end_row = SDL_min(r.height, frame.clip.y + frame.clip.h - top);
    // A mirrored sprite comes from the mirrored colours, where its runs lie mirrored too.
    const bool mirrored = flip == SDL_FLIP_HORIZONTAL;
    const uint32_t *colours = mirrored ? atlas->mirrored_colours : atlas->colours;
    for (int row = first_row; row < end_row; row++) {
        const uint32_t *src = colours + (size_t)(r.y + row) * (size_t)atlas->width + (size_t)r.x;
        auto *dst = reinterpret_cast<uint32_t *>(frame.pixels + (size_t)(top + row) * (size_t)frame.pitch) + left;
        const uint32_t line = atlas->row_base[index] + (uint32_t)row;
        for (uint32_t k = atlas->run_start[line]; k < atlas->run_start[line + 1]; k++) {
            const int start = (int)(atlas->runs[k] >> 16), length = (int)(atlas->runs[k] & 0xFFFF);
            const int from = mirrored ? r.width - start - length : start;  // in the sprite
            const int a = SDL_max(from, frame.clip.x - left), b = SDL_min(from + length, clip_right - left);
            if (a >= b) continue;
            if (flash)
                for (int i = a; i < b; i++) dst[i] = add_saturated(src[i], src[i]);
            else
                std::memcpy(dst + a, src + a, (size_t)(b - a) * 4);
        }
    }
    return true;
}

void gfx_draw_sprite(const SpriteAtlas *atlas, const GfxTarget &target, int index, float x, float y,
                     SDL_FlipMode flip) {
    SDL_FRect src, dst;
    if (!sprite_rects(atlas, index, x, y, &src, &dst)) return;
    if (write_sprite(atlas, target, index, x, y, flip, false)) return;
    bool flipped;
    SDL_Texture *texture = sprite_source(atlas, target.renderer, x, y, flip, &flipped);
    copy_sprite(target, texture, src, dst, flip, flipped);
}

void gfx_draw_sprite_flash(const SpriteAtlas *atlas, const GfxTarget &target, int index, float x,
                           float y, SDL_FlipMode flip) {
    SDL_FRect src, dst;
    if (!sprite_rects(atlas, index, x, y, &src, &dst)) return;
    if (write_sprite(atlas, target, index, x, y, flip, true)) return;
    bool flipped;
    SDL_Texture *texture = sprite_source(atlas, target.renderer, x, y, flip, &flipped);
    copy_sprite(target, texture, src, dst, flip, flipped);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    copy_sprite(target, texture, src, dst, flip, flipped);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

// Releases everything the build and texture steps made, and leaves an empty atlas that
// sprite_rects refuses to draw. Both gfx_atlas_build and gfx_atlas_build_from begin with it, so
// the record must be zeroed before its first use.
void gfx_atlas_free(SpriteAtlas *atlas) {
    if (!atlas) return;
    free_direct_copies(atlas);
    if (atlas->mirrored) SDL_DestroyTexture(atlas->mirrored);
    if (atlas->texture) SDL_DestroyTexture(atlas->texture);
    SDL_free(atlas->rects);
    SDL_free(atlas->pixels);
    *atlas = {};
}
