// Edge-preserving pixel-art enlargement. A pixel E and its eight neighbours
//   A B C
//   D E F
//   G H I
// decide the f x f block that replaces E. Neighbours are read through the pixel's block, so
// tiles and glyph cells packed side by side never borrow colours from each other.
#include "video/upscale.h"

#include <SDL3/SDL.h>

#include <cstddef>
#include <cstring>


namespace {

// The largest picture the scaler takes on: far above any art of the game, and small enough that
// every size computed below fits in an int and a size_t.
constexpr int MAX_SIDE = 16384;

// The block-aware view of one source picture.
struct Source {
    const uint32_t *pixels;
    int width, height;
    int block_width, block_height;
    UpscaleEdge edge;
};

struct Neighbours {
    uint32_t a, b, c, d, e, f, g, h, i;
};

// Calls visit(x, y, neighbours) for every pixel, block by block. Inside a block the neighbours
// are read straight from the rows above and below; at the block's edges the missing ones come
// from the edge mode (the pixel's own row or column again, or a row of zeros).
template <typename Visit>
static bool each_pixel(const Source &s, Visit visit) {
    uint32_t *zeros = nullptr;
    if (s.edge == UPSCALE_ZERO) {
        zeros = static_cast<uint32_t *>(SDL_calloc((size_t)s.width, sizeof(uint32_t)));
        if (!zeros) return false;
    }
    const bool clamp = s.edge == UPSCALE_CLAMP;
    const auto row = [&](int y) { return s.pixels + (size_t)y * (size_t)s.width; };
    for (int top = 0; top < s.height; top += s.block_height) {
        const int bottom = SDL_min(top + s.block_height, s.height) - 1;
        for (int left = 0; left < s.width; left += s.block_width) {
            const int right = SDL_min(left + s.block_width, s.width) - 1;
            for (int y = top; y <= bottom; y++) {
                const uint32_t *mid = row(y);
                const uint32_t *up = y > top ? row(y - 1) : clamp ? mid : zeros;
                const uint32_t *down = y < bottom ? row(y + 1) : clamp ? mid : zeros;
                for (int x = left; x <= right; x++) {
                    Neighbours n;
                    n.b = up[x];
                    n.e = mid[x];
                    n.h = down[x];
                    if (x > left) {
                        n.a = up[x - 1];
                        n.d = mid[x - 1];
                        n.g = down[x - 1];
                    } else if (clamp) {
                        n.a = n.b;
                        n.d = n.e;
                        n.g = n.h;
                    } else {
                        n.a = n.d = n.g = 0;
                    }
                    if (x < right) {
                        n.c = up[x + 1];
                        n.f = mid[x + 1];
                        n.i = down[x + 1];
                    } else if (clamp) {
                        n.c = n.b;
                        n.f = n.e;
                        n.i = n.h;
                    } else {
                        n.c = n.f = n.i = 0;
                    }
                    visit(x, y, n);
                }
            }
        }
    }
    SDL_free(zeros);
    return true;
}

static bool sane_size(int width, int height, int factor) {
    return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && factor >= 1 &&
           factor <= 4;
}

static Source source_of(const uint32_t *pixels, int width, int height, int block_width,
                        int block_height, UpscaleEdge edge) {
    return {pixels,
            width,
            height,
            block_width > 0 ? block_width : width,
            block_height > 0 ? block_height : height,
            edge};
}

static uint32_t *allocate(int width, int height, int factor) {
    size_t count = (size_t)width * (size_t)factor * (size_t)height * (size_t)factor;
    return static_cast<uint32_t *>(SDL_malloc(count * sizeof(uint32_t)));
}

static uint32_t *scale3x(const Source &s) {
    uint32_t *out = allocate(s.width, s.height, 3);
    if (!out) return nullptr;
    size_t out_width = (size_t)s.width * 3;
    const bool done = each_pixel(s, [&](int x, int y, const Neighbours &n) {
        uint32_t e = n.e;
        uint32_t o[9] = {e, e, e, e, e, e, e, e, e};
        if (n.b != n.h && n.d != n.f) {
            o[0] = n.d == n.b ? n.d : e;
            o[1] = (n.d == n.b && e != n.c) || (n.b == n.f && e != n.a) ? n.b : e;
            o[2] = n.b == n.f ? n.f : e;
            o[3] = (n.d == n.b && e != n.g) || (n.d == n.h && e != n.a) ? n.d : e;
            o[5] = (n.b == n.f && e != n.i) || (n.h == n.f && e != n.c) ? n.f : e;
            o[6] = n.d == n.h ? n.d : e;
            o[7] = (n.d == n.h && e != n.i) || (n.h == n.f && e != n.g) ? n.h : e;
            o[8] = n.h == n.f ? n.f : e;
        }
        uint32_t *row = out + (size_t)y * 3 * out_width + (size_t)x * 3;
        for (int r = 0; r < 3; r++) std::memcpy(row + r * out_width, o + r * 3, 3 * sizeof(uint32_t));
    });
    if (!done) {
        SDL_free(out);
        return nullptr;
    }
    return out;
}

static uint32_t *scale2x(const Source &s) {
    uint32_t *out = allocate(s.width, s.height, 2);
    if (!out) return nullptr;
    size_t out_width = (size_t)s.width * 2;
    const bool done = each_pixel(s, [&](int x, int y, const Neighbours &n) {
        uint32_t e0 = n.e, e1 = n.e, e2 = n.e, e3 = n.e;
        if (n.b != n.h && n.d != n.f) {
            e0 = n.d == n.b ? n.d : n.e;
            e1 = n.b == n.f ? n.f : n.e;
            e2 = n.d == n.h ? n.d : n.e;
            e3 = n.h == n.f ? n.f : n.e;
        }
        uint32_t *top = out + (size_t)y * 2 * out_width + (size_t)x * 2;
        top[0] = e0;
        top[1] = e1;
        top[out_width] = e2;
        top[out_width + 1] = e3;
    });
    if (!done) {
        SDL_free(out);
        return nullptr;
    }
    return out;
}

}  // namespace

uint32_t *upscale_2x(const uint32_t *pixels, int width, int height, int block_width,
                     int block_height, UpscaleEdge edge) {
    if (!pixels || !sane_size(width, height, 2)) return nullptr;
    return scale2x(source_of(pixels, width, height, block_width, block_height, edge));
}

uint32_t *upscale_pixels(const uint32_t *pixels, int width, int height, int factor,
                         int block_width, int block_height, UpscaleEdge edge) {
    if (!pixels || !sane_size(width, height, factor)) return nullptr;
    switch (factor) {
    case 1: {
        uint32_t *out = allocate(width, height, 1);
        if (out) std::memcpy(out, pixels, (size_t)width * (size_t)height * sizeof(uint32_t));
        return out;
    }
    case 2:
        return upscale_2x(pixels, width, height, block_width, block_height, edge);
    case 3:
        return scale3x(source_of(pixels, width, height, block_width, block_height, edge));
    default: {
        // Two Scale2x passes; the second sees blocks twice as large (0 still means whole).
        uint32_t *half = upscale_2x(pixels, width, height, block_width, block_height, edge);
        if (!half) return nullptr;
        uint32_t *out = upscale_2x(half, width * 2, height * 2, block_width > 0 ? block_width * 2 : 0,
                                   block_height > 0 ? block_height * 2 : 0, edge);
        SDL_free(half);
        return out;
    }
    }
}

uint8_t *upscale_indices(const uint8_t *pixels, int width, int height, int factor, int block_width, int block_height,
                         UpscaleEdge edge) {
    if (!pixels || width <= 0 || height <= 0 || factor < 1 || factor > 4) return nullptr;
    const size_t count = (size_t)width * (size_t)height;
    uint32_t *wide = static_cast<uint32_t *>(SDL_malloc(count * sizeof(uint32_t)));
    if (!wide) return nullptr;
    for (size_t k = 0; k < count; k++) wide[k] = pixels[k];
    uint32_t *big = factor == 1 ? wide : upscale_pixels(wide, width, height, factor, block_width, block_height, edge);
    if (big != wide) SDL_free(wide);
    if (!big) return nullptr;
    const size_t big_count = count * (size_t)factor * (size_t)factor;
    uint8_t *narrow = static_cast<uint8_t *>(SDL_malloc(big_count));
    if (narrow)
        for (size_t k = 0; k < big_count; k++) narrow[k] = (uint8_t)big[k];
    SDL_free(big);
    return narrow;
}
