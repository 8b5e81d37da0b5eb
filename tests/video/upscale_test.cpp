/*
 * Checks the pixel enlargers on small pictures whose results can be worked out by hand, and on
 * seeded random pictures that are enlarged a second way and compared. Most tests call enlarge,
 * which turns the returned buffer into a vector, and then crop, which cuts out the part to
 * compare. Pixel values are small plain numbers because the tests only ask which source pixel each
 * output pixel repeats. The last two tests cover one-byte indices and whole images, where the
 * factor comes from an art scale shared by the process.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "video/gfx.h"
#include "video/upscale.h"

using Pixels = std::vector<uint32_t>;

// Copies the result into a vector and frees the buffer, which the caller of upscale_pixels owns. A
// null result becomes an empty vector, so a refused enlargement shows up as a mismatch against a
// filled expectation.
static Pixels enlarge(const Pixels &in, int w, int h, int f, int bw, int bh, UpscaleEdge edge) {
    uint32_t *out = upscale_pixels(in.data(), w, h, f, bw, bh, edge);
    if (!out) return {};
    Pixels result(out, out + (size_t)w * f * h * f);
    SDL_free(out);
    return result;
}

// The rectangle (x, y, w, h) of a picture `width` wide.
static Pixels crop(const Pixels &in, int width, int x, int y, int w, int h) {
    Pixels out;
    // Rows are joined without gaps, so the result can be compared directly with a picture w wide.
    // The rectangle must lie inside the picture, as nothing is clipped here.
    for (int row = y; row < y + h; row++)
        out.insert(out.end(), in.begin() + row * width + x, in.begin() + row * width + x + w);
    return out;
}

static Pixels random_picture(int w, int h, unsigned seed, int colours) {
    std::mt19937 rng(seed);
    Pixels p((size_t)w * h);
    // Few colours make equal neighbours frequent, and the scaling rules only act where neighbours
    // are equal. The fixed seed gives the same picture on each run.
    for (uint32_t &v : p) v = rng() % colours;
    return p;
}

// With clamped edges the lone pixel is its own neighbour on all sides. With zero edges its
// neighbours above and below are both 0, and equal opposite neighbours leave a pixel unchanged, so
// up to scale 3 it stays solid either way.
TEST(Upscale, SinglePixelBecomesASolidSquare) {
    for (int f = 1; f <= 4; f++) EXPECT_EQ(enlarge({7}, 1, 1, f, 0, 0, UPSCALE_CLAMP), Pixels((size_t)f * f, 7)) << f;
    for (int f = 1; f <= 3; f++) EXPECT_EQ(enlarge({7}, 1, 1, f, 0, 0, UPSCALE_ZERO), Pixels((size_t)f * f, 7)) << f;
    // At scale 4 the second Scale2x pass sees a 2 x 2 square among transparent pixels and
    // rounds its corners, as it does for every sprite.
    EXPECT_EQ(enlarge({7}, 1, 1, 4, 0, 0, UPSCALE_ZERO),
              (Pixels{0, 7, 7, 0, 7, 7, 7, 7, 7, 7, 7, 7, 0, 7, 7, 0}));
}

TEST(Upscale, LonePixelAmongTransparencyStaysSquare) {
    const Pixels sprite = {0, 0, 0,  //
                           0, 5, 0,  //
                           0, 0, 0};
    for (int f : {2, 3}) {
        Pixels out = enlarge(sprite, 3, 3, f, 0, 0, UPSCALE_ZERO);
        for (int y = 0; y < 3 * f; y++)
            for (int x = 0; x < 3 * f; x++) {
                // Source pixel (1, 1) covers columns and rows f to 2f - 1: at f = 2 the fives fill
                // columns and rows 2 and 3 of a 6 x 6 result.
                bool inside = x >= f && x < 2 * f && y >= f && y < 2 * f;
                EXPECT_EQ(out[y * 3 * f + x], inside ? 5u : 0u) << "f " << f << " at " << x << "," << y;
            }
    }
}

TEST(Upscale, StaircaseBecomesADiagonal) {
    const Pixels stairs = {1, 1, 0,  //
                           1, 0, 0,  //
                           0, 0, 0};
    Pixels out = enlarge(stairs, 3, 3, 2, 0, 0, UPSCALE_CLAMP);
    // The centre pixel (D = B = 1, E = F = H = 0) fills only its top-left quarter.
    EXPECT_EQ(crop(out, 6, 2, 2, 2, 2), (Pixels{1, 0, 0, 0}));
}

TEST(Upscale, Scale3xRules) {
    // The centre pixel E of a 3x3 neighbourhood A B C / D E F / G H I and its 3x3 result.
    struct Case {
        const char *what;
        Pixels around;
        Pixels want;
    };
    // A corner of the result is filled when its two adjoining sides match. The middle of an edge
    // also needs the far corner to differ from E: in the first case C and G equal E, so only the
    // top-left cell turns 1, while in the second both are 1 and the top and left middles follow.
    const Case cases[] = {
        {"corner only", {1, 1, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"C and G differ from E", {1, 1, 1, 1, 0, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 0, 0, 0, 0}},
        {"bottom-right corner", {0, 0, 1, 0, 0, 2, 1, 2, 0}, {0, 0, 0, 0, 0, 2, 0, 2, 2}},
        {"B equals H: unchanged", {3, 1, 3, 3, 0, 2, 3, 1, 3}, Pixels(9, 0)},
        {"D equals F: unchanged", {3, 1, 3, 2, 0, 2, 3, 4, 3}, Pixels(9, 0)},
    };
    for (const Case &c : cases) {
        Pixels out = enlarge(c.around, 3, 3, 3, 0, 0, UPSCALE_CLAMP);
        // The centre pixel covers columns and rows 3 to 5 of the 9 x 9 result.
        EXPECT_EQ(crop(out, 9, 3, 3, 3, 3), c.want) << c.what;
    }
}

TEST(Upscale, BlocksEnlargeAsIfTheyStoodAlone) {
    // Tiles side by side (and a last block narrower and shorter than the others) must not take
    // colours from each other.
    struct Case {
        int width, height;
    };
    // 32 x 16 is two full blocks. 20 x 10 leaves a last block of 4 x 10, and 40 x 37 leaves a last
    // column 8 wide and a last row 5 high.
    for (Case c : {Case{32, 16}, Case{20, 10}, Case{40, 37}}) {
        Pixels picture = random_picture(c.width, c.height, 7, 3);
        for (int f = 2; f <= 4; f++) {
            Pixels whole = enlarge(picture, c.width, c.height, f, 16, 16, UPSCALE_CLAMP);
            for (int by = 0; by < c.height; by += 16)
                for (int bx = 0; bx < c.width; bx += 16) {
                    int w = SDL_min(16, c.width - bx), h = SDL_min(16, c.height - by);
                    // The reference is the block cut out first and enlarged with no block size, so
                    // its clamped edges can only repeat its own pixels.
                    Pixels alone =
                        enlarge(crop(picture, c.width, bx, by, w, h), w, h, f, 0, 0, UPSCALE_CLAMP);
                    EXPECT_EQ(crop(whole, c.width * f, bx * f, by * f, w * f, h * f), alone)
                        << c.width << "x" << c.height << " f " << f << " block " << bx << "," << by;
                }
        }
    }
}

TEST(Upscale, ZeroEdgeTreatsTheBorderLikeTransparency) {
    // A sprite enlarged with zero edges equals the same sprite inside a ring of transparent
    // pixels, cut back out.
    const int w = 6, h = 5;
    Pixels sprite = random_picture(w, h, 3, 3);
    // One ring pixel is enough even for the two passes of scale 4. A ring pixel beside the sprite
    // has transparent neighbours on both sides along the ring, so the first pass leaves it
    // transparent and the second still sees 0 around the sprite.
    Pixels ringed((size_t)(w + 2) * (h + 2), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) ringed[(y + 1) * (w + 2) + x + 1] = sprite[y * w + x];
    for (int f = 2; f <= 4; f++) {
        Pixels direct = enlarge(sprite, w, h, f, 0, 0, UPSCALE_ZERO);
        Pixels via_ring = enlarge(ringed, w + 2, h + 2, f, 0, 0, UPSCALE_CLAMP);
        EXPECT_EQ(direct, crop(via_ring, (w + 2) * f, f, f, w * f, h * f)) << f;
    }
}

TEST(Upscale, ScaleFourIsTwoScale2xPasses) {
    const int w = 24, h = 20;
    Pixels picture = random_picture(w, h, 11, 2);
    Pixels four = enlarge(picture, w, h, 4, 16, 16, UPSCALE_CLAMP);
    uint32_t *first = upscale_2x(picture.data(), w, h, 16, 16, UPSCALE_CLAMP);
    ASSERT_NE(first, nullptr);
    // The first pass doubles the blocks along with the picture, so the second must be told 32 x 32
    // to keep the same borders. 24 x 20 is no multiple of 16, so cut-off blocks go through both
    // passes too.
    uint32_t *second = upscale_2x(first, w * 2, h * 2, 32, 32, UPSCALE_CLAMP);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(four, Pixels(second, second + (size_t)w * h * 16));
    SDL_free(first);
    SDL_free(second);
    // Never a value that was not in the picture.
    for (uint32_t v : four) EXPECT_LT(v, 2u);
}

// Each call has just one thing wrong: zero width, negative height or null pixels. The pointer to
// one real pixel keeps the size the only reason for refusal in the first two.
TEST(Upscale, NoPictureGivesNothing) {
    const uint32_t one = 1;
    EXPECT_EQ(upscale_pixels(&one, 0, 1, 2, 0, 0, UPSCALE_CLAMP), nullptr);
    EXPECT_EQ(upscale_pixels(&one, 1, -1, 2, 0, 0, UPSCALE_CLAMP), nullptr);
    EXPECT_EQ(upscale_pixels(nullptr, 1, 1, 2, 0, 0, UPSCALE_CLAMP), nullptr);
}

TEST(Upscale, IndicesByAGivenFactor) {
    const uint8_t pixels[2] = {7, 250};
    // Factor 1 still returns a buffer that has to be freed.
    uint8_t *same = upscale_indices(pixels, 2, 1, 1, 0, 0, UPSCALE_CLAMP);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same[1], 250);
    SDL_free(same);
    uint8_t *big = upscale_indices(pixels, 2, 1, 2, 0, 0, UPSCALE_CLAMP);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big[0], 7);
    EXPECT_EQ(big[3], 250);
    // The 2 x 1 picture becomes 4 x 2, so index 3 ends the first row and 4 + 3 ends the second.
    EXPECT_EQ(big[4 + 3], 250);
    SDL_free(big);
    // Factor 5 is refused with null, not lowered to 4.
    EXPECT_EQ(upscale_indices(pixels, 2, 1, 5, 0, 0, UPSCALE_CLAMP), nullptr);
}

TEST(Upscale, IndexedImageFollowsTheArtScale) {
    IndexedImage image;
    ASSERT_TRUE(gfx_image_alloc(&image, 3, 2));
    for (int k = 0; k < 6; k++) image.pixels[k] = (uint8_t)(200 + k);
    gfx_set_art_scale(1);
    // At art scale 1 the call succeeds and leaves the size alone, so the same image can be
    // enlarged again below.
    EXPECT_TRUE(gfx_upscale_image(&image, 0, 0, UPSCALE_CLAMP));
    EXPECT_EQ(image.width, 3);

    gfx_set_art_scale(3);
    EXPECT_TRUE(gfx_upscale_image(&image, 0, 0, UPSCALE_CLAMP));
    EXPECT_EQ(image.width, 9);
    EXPECT_EQ(image.height, 6);
    // Bytes above 127 come back unchanged.
    EXPECT_EQ(image.pixels[0], 200);
    // The last output pixel, row 5 and column 8 of a 9 x 6 image, comes from the last source
    // pixel, 200 + 5.
    EXPECT_EQ(image.pixels[5 * 9 + 8], 205);
    gfx_image_free(&image);
    // The art scale outlives the test, so it is put back to 1 for the tests that run after this
    // one.
    gfx_set_art_scale(1);
}
