#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "data/assets.h"
#include "kit/sqz_writer.h"
#include "test_support.h"
#include "video/gfx.h"
#include "video_test_support.h"

namespace {

struct SpriteArt {
    int width, height;
    uint8_t fill;  // the index of every pixel (0 = transparent)
};

// One sprite as SPREXP.SQZ stores it: width * height / 2 bytes of planar data.
std::vector<uint8_t> sprite_bytes(const SpriteArt &s) {
    std::vector<uint8_t> pixels((size_t)s.width * s.height, s.fill);
    std::vector<uint8_t> bytes = planar_of(pixels);
    bytes.resize((size_t)s.width * s.height / 2, 0);
    return bytes;
}

struct SpriteSet {
    std::vector<uint8_t> sizes;  // the GameImage's pairs of width and height
    std::vector<uint8_t> file;   // the decoded SPREXP.SQZ
};

SpriteSet sprite_set(const std::vector<SpriteArt> &sprites) {
    SpriteSet set;
    for (const SpriteArt &s : sprites) {
        set.sizes.push_back((uint8_t)s.width);
        set.sizes.push_back((uint8_t)s.height);
        std::vector<uint8_t> bytes = sprite_bytes(s);
        set.file.insert(set.file.end(), bytes.begin(), bytes.end());
    }
    return set;
}

// Every test leaves the art scale as it found it.
struct ArtScale {
    explicit ArtScale(int n) { gfx_set_art_scale(n); }
    ~ArtScale() { gfx_set_art_scale(1); }
};

const uint32_t test_palette[16] = {
    gfx_rgba(0, 0, 0),     gfx_rgba(200, 0, 0),   gfx_rgba(0, 200, 0),  gfx_rgba(0, 0, 200),
    gfx_rgba(100, 100, 0), gfx_rgba(0, 100, 100), gfx_rgba(90, 90, 90), gfx_rgba(1, 2, 3),
    gfx_rgba(4, 5, 6),     gfx_rgba(7, 8, 9),     gfx_rgba(10, 11, 12), gfx_rgba(13, 14, 15),
    gfx_rgba(16, 17, 18),  gfx_rgba(19, 20, 21),  gfx_rgba(22, 23, 24), gfx_rgba(25, 26, 27),
};

bool same_rect(const SpriteRect &r, SpriteRect want) {
    return r.x == want.x && r.y == want.y && r.width == want.width && r.height == want.height;
}

}  // namespace

TEST(Gfx, PaletteConversions) {
    struct Case {
        uint8_t byte, level, vga;
    };
    const Case cases[] = {{0, 0, 0}, {32, 130, 129}, {63, 255, 255}, {0xFF, 255, 255}, {1, 4, 4}, {0x60, 130, 129}};
    for (Case c : cases) {
        uint8_t bytes[48] = {};
        bytes[0] = bytes[1] = bytes[2] = c.byte;
        uint32_t level[16], vga[16];
        gfx_level_palette(level, bytes);
        gfx_vga_palette(vga, bytes, 16);
        EXPECT_EQ(level[0], gfx_rgba(c.level, c.level, c.level)) << int(c.byte);
        EXPECT_EQ(vga[0], gfx_rgba(c.vga, c.vga, c.vga)) << int(c.byte);
    }
}

TEST(Gfx, AtlasShelves) {
    ArtScale scale(1);
    // Five sprites 204 wide end exactly on the right edge (4 * 205 + 204 = 1024) and stay on the
    // first shelf; the next one opens a shelf one pixel below the tallest of the first.
    SpriteSet set = sprite_set({{204, 3, 1}, {204, 9, 1}, {204, 2, 1}, {204, 4, 1}, {204, 1, 1}, {1, 8, 2}, {30, 2, 3}});
    SpriteAtlas atlas = {};
    ASSERT_TRUE(gfx_atlas_build_from(&atlas, set.sizes, set.file));
    ASSERT_EQ(atlas.count, 7);
    const SpriteRect want[] = {{0, 0, 204, 3},   {205, 0, 204, 9}, {410, 0, 204, 2}, {615, 0, 204, 4},
                               {820, 0, 204, 1}, {0, 10, 1, 8},    {2, 10, 30, 2}};
    for (int k = 0; k < 7; k++)
        EXPECT_TRUE(same_rect(atlas.rects[k], want[k]))
            << k << ": " << atlas.rects[k].x << "," << atlas.rects[k].y << " " << atlas.rects[k].width << "x" << atlas.rects[k].height;
    EXPECT_EQ(atlas.width, 1024);
    EXPECT_EQ(atlas.height, 18);
    // The pixels land in their rectangles; the gaps stay transparent.
    EXPECT_EQ(atlas.pixels[10 * 1024 + 0], 2);
    EXPECT_EQ(atlas.pixels[11 * 1024 + 3], 3);
    EXPECT_EQ(atlas.pixels[0 * 1024 + 204], 0);
    EXPECT_EQ(atlas.pixels[8 * 1024 + 205], 1);
    gfx_atlas_free(&atlas);
    EXPECT_EQ(atlas.count, 0);
    gfx_atlas_free(&atlas);  // twice is harmless
}

TEST(Gfx, AtlasAtArtScaleThree) {
    ArtScale scale(3);
    SpriteSet set = sprite_set({{24, 20, 5}, {16, 4, 6}});
    SpriteAtlas atlas = {};
    ASSERT_TRUE(gfx_atlas_build_from(&atlas, set.sizes, set.file));
    EXPECT_EQ(atlas.width, 3072);
    EXPECT_TRUE(same_rect(atlas.rects[0], {0, 0, 72, 60}));
    EXPECT_TRUE(same_rect(atlas.rects[1], {73, 0, 48, 12}));

    // Drawn at its own size in view pixels, from the upscaled pixels.
    SoftwareCanvas canvas(40, 40);
    gfx_atlas_texture(&atlas, canvas.renderer, test_palette);
    ASSERT_NE(atlas.texture, nullptr);
    canvas.clear();
    gfx_draw_sprite(&atlas, {canvas.renderer}, 0, 2, 3, SDL_FLIP_NONE);
    EXPECT_EQ(canvas.at(3, 4).g, 100);
    EXPECT_EQ(canvas.at(24, 21).g, 100);
    EXPECT_EQ(canvas.at(26, 4).g, 0);
    EXPECT_EQ(canvas.at(3, 23).g, 0);
    gfx_atlas_free(&atlas);
}

TEST(Gfx, SpriteFileMustMatchTheTable) {
    ArtScale scale(1);
    SpriteSet set = sprite_set({{16, 8, 1}, {8, 3, 2}});
    struct Case {
        const char *what;
        int extra;  // bytes added to (or cut from) the file
        bool ok, logs_version;
    };
    const Case cases[] = {
        {"exact", 0, true, false},
        {"one byte longer", 1, false, true},
        {"one byte shorter", -1, false, false},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = set.file;
        file.resize(file.size() + c.extra, 0);
        LogCapture log;
        SpriteAtlas atlas = {};
        EXPECT_EQ(gfx_atlas_build_from(&atlas, set.sizes, file), c.ok) << c.what;
        EXPECT_EQ(log.contains("gfx: the sprite table covers 76 bytes, SPREXP.SQZ has " +
                               std::to_string(file.size()) + " (unsupported game version)"),
                  c.logs_version)
            << c.what;
        if (!c.ok) {
            EXPECT_EQ(atlas.count, 0) << c.what;
            EXPECT_EQ(atlas.rects, nullptr) << c.what;
        }
        gfx_atlas_free(&atlas);
    }
}

TEST(Gfx, AtlasFromTheGameFiles) {
    ArtScale scale(2);
    TempDir dir;
    SpriteSet set = sprite_set({{8, 2, 1}, {32, 16, 3}, {6, 5, 4}});
    std::vector<uint8_t> image(GAME_IMAGE_SIZE, 0);
    for (size_t k = 0; k < set.sizes.size(); k++) image[GFX_SPRITE_TABLE + k] = set.sizes[k];
    assets_set_image(image.data(), image.size());
    assets_set_game_dir(dir.path.c_str());

    SpriteAtlas atlas = {};
    {
        LogCapture log;
        EXPECT_FALSE(gfx_atlas_build(&atlas));
        EXPECT_TRUE(log.contains("sprexp.sqz is missing"));
    }
    ASSERT_TRUE(write_bytes(dir.file("SPREXP.SQZ"), sqz_encode(set.file, SQZ_LZW)));
    LogCapture log;
    ASSERT_TRUE(gfx_atlas_build(&atlas));
    EXPECT_TRUE(log.contains("gfx: 3 sprites packed into 2048x32"));
    EXPECT_TRUE(same_rect(atlas.rects[2], {82, 0, 12, 10}));
    gfx_atlas_free(&atlas);
    assets_set_image(nullptr, 0);
}

TEST(Gfx, SpriteDrawing) {
    ArtScale scale(1);
    // A 4 x 2 sprite whose left half is index 1 and right half index 2 (shown in place of a
    // hit flash's additive pass by its brighter colour).
    std::vector<uint8_t> pixels = {1, 1, 2, 2, 1, 1, 2, 2};
    std::vector<uint8_t> file = planar_of(pixels);
    std::vector<uint8_t> sizes = {4, 2};
    SpriteAtlas atlas = {};
    ASSERT_TRUE(gfx_atlas_build_from(&atlas, sizes, file));
    SoftwareCanvas canvas(16, 16);
    gfx_atlas_texture(&atlas, canvas.renderer, test_palette);
    ASSERT_NE(atlas.texture, nullptr);

    canvas.clear();
    gfx_draw_sprite(&atlas, {canvas.renderer}, 0, 1, 1, SDL_FLIP_NONE);
    gfx_draw_sprite(&atlas, {canvas.renderer}, 0, 8, 1, SDL_FLIP_HORIZONTAL);
    EXPECT_EQ(canvas.at(1, 1).r, 200);  // left half red
    EXPECT_EQ(canvas.at(4, 2).g, 200);  // right half green
    EXPECT_EQ(canvas.at(8, 1).g, 200);  // mirrored: green on the left
    EXPECT_EQ(canvas.at(11, 1).r, 200);

    // Out of range draws nothing.
    canvas.clear();
    for (int index : {-1, 1, 1000}) {
        gfx_draw_sprite(&atlas, {canvas.renderer}, index, 0, 0, SDL_FLIP_NONE);
        gfx_draw_sprite_flash(&atlas, {canvas.renderer}, index, 0, 0, SDL_FLIP_NONE);
    }
    EXPECT_EQ(canvas.at(0, 0).r, 0);
    EXPECT_EQ(canvas.at(1, 0).g, 0);

    // The flash draws the sprite twice, the second time added on top, and leaves the texture
    // blending normally.
    gfx_draw_sprite_flash(&atlas, {canvas.renderer}, 0, 0, 4, SDL_FLIP_NONE);
    EXPECT_EQ(canvas.at(0, 4).r, 255);
    SDL_BlendMode mode;
    SDL_GetTextureBlendMode(atlas.texture, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    gfx_atlas_free(&atlas);
}

TEST(Gfx, IndexZeroIsTransparent) {
    ArtScale scale(1);
    std::vector<uint8_t> pixels = {0, 3, 3, 0, 0, 3, 3, 0};
    std::vector<uint8_t> file = planar_of(pixels);
    std::vector<uint8_t> sizes = {4, 2};
    SpriteAtlas atlas = {};
    ASSERT_TRUE(gfx_atlas_build_from(&atlas, sizes, file));
    SoftwareCanvas canvas(8, 8);
    canvas.clear(50, 50, 50);
    gfx_atlas_texture(&atlas, canvas.renderer, test_palette);
    gfx_draw_sprite(&atlas, {canvas.renderer}, 0, 0, 0, SDL_FLIP_NONE);
    EXPECT_EQ(canvas.at(0, 0).r, 50);  // index 0 shows what lies below
    EXPECT_EQ(canvas.at(1, 0).b, 200);

    gfx_atlas_free(&atlas);
}

TEST(Gfx, TilesetTilesByIndex) {
    ArtScale scale(2);
    // Two tiles side by side: tile 0 all index 1, tile 1 all index 2 with one index 3 corner.
    std::vector<uint8_t> picture(32 * 16, 1);
    for (int y = 0; y < 16; y++)
        for (int x = 16; x < 32; x++) picture[y * 32 + x] = 2;
    picture[15 * 32 + 31] = 3;
    Tileset tileset = {};
    ASSERT_TRUE(gfx_tileset_load(&tileset, picture.data(), 32, 16));
    EXPECT_EQ(tileset.image.width, 64);
    // The upscaled tile 1 took nothing from tile 0: its left column stays index 2.
    EXPECT_EQ(tileset.image.pixels[0 * 64 + 32], 2);

    SoftwareCanvas canvas(32, 16);
    gfx_tileset_texture(&tileset, canvas.renderer, test_palette);
    ASSERT_NE(tileset.texture, nullptr);
    canvas.clear();
    SDL_SetRenderScale(canvas.renderer, 1, 1);
    gfx_draw_tile(&tileset, {canvas.renderer}, 1, 0, 0);
    gfx_draw_tile(&tileset, {canvas.renderer}, 0, 16, 0);
    EXPECT_EQ(canvas.at(0, 0).g, 200);
    EXPECT_EQ(canvas.at(15, 15).b, 200);
    EXPECT_EQ(canvas.at(16, 0).r, 200);
    gfx_tileset_free(&tileset);
    gfx_tileset_free(&tileset);
    gfx_draw_tile(&tileset, {canvas.renderer}, 0, 0, 0);  // an empty tileset draws nothing
}

TEST(Gfx, PictureTextureAtArtScale) {
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    SDL_Surface *surface = gfx_surface_from_indexed(pixels.data(), 3, 2, test_palette);
    ASSERT_NE(surface, nullptr);
    SoftwareCanvas canvas(8, 8);
    for (int art : {1, 2, 4}) {
        ArtScale scale(art);
        SDL_Texture *texture = gfx_picture_texture(canvas.renderer, surface);
        ASSERT_NE(texture, nullptr) << art;
        EXPECT_EQ(texture->w, 3 * art);
        EXPECT_EQ(texture->h, 2 * art);
        SDL_ScaleMode mode;
        SDL_GetTextureScaleMode(texture, &mode);
        EXPECT_EQ(mode, SDL_SCALEMODE_NEAREST);
        SDL_DestroyTexture(texture);
    }
    EXPECT_EQ(gfx_texture_from_surface(canvas.renderer, nullptr, 0, 0), nullptr);
    SDL_DestroySurface(surface);
}
