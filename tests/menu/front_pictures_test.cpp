// What the front end's pictures show, drawn into a target of the view's size and read back: each
// texture is its own file's picture, the menu's arrow is the picture's own (black made clear) and
// stands left of the selected entry alone, and the introduction's rows read as they should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "front_fixture.h"
#include "menu/intro.h"
#include "menu/menu.h"

namespace {

// Draws into a fresh target of the given size, cleared to a colour, and reads it back as RGBA.
std::vector<uint32_t> drawn(int w, int h, const std::function<void(SDL_Renderer *)> &draw, uint8_t r = 0,
                            uint8_t g = 0, uint8_t b = 0) {
    return drawn_pixels(video_renderer(), w, h, draw, r, g, b);
}

uint32_t pixel(const SDL_Surface *s, int x, int y) {
    return reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(s->pixels) + y * s->pitch)[x] | 0xFF000000u;
}

bool near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

// The share of the picture's first rows (above the menu's band) that a drawing at (left, top)
// shows in about the picture's colours.
double likeness(const std::vector<uint32_t> &view, int width, int left, int top, const SDL_Surface *picture) {
    int same = 0, all = 0;
    for (int y = 0; y < 145; y += 3)
        for (int x = 0; x < 320; x += 3, ++all) same += near(view[(top + y) * width + left + x] | 0xFF000000u, pixel(picture, x, y));
    return double(same) / all;
}

}  // namespace

using FrontPictures = FrontTest;

TEST_F(FrontPictures, EachTextureIsItsFilesPicture) {
    FrontAssets assets;
    ASSERT_TRUE(menu_load_assets(&assets, video_renderer()));
    const struct {
        SDL_Texture *texture;
        const char *name;
    } shown[] = {{assets.first_picture, "vokle.sqz"},
                 {assets.title_picture, "titre.sqz"},
                 {assets.menu_picture, "menu.sqz"},
                 {assets.ending_picture, "levela.sqz"}};
    SDL_Surface *pictures[4];
    for (int k = 0; k < 4; ++k) ASSERT_NE(pictures[k] = menu_load_picture(shown[k].name), nullptr);
    const int w = video_view_width(), h = video_view_height();
    for (int k = 0; k < 4; ++k) {
        SDL_Rect at;
        ASSERT_TRUE(menu_picture_rect(shown[k].texture, 0, &at));
        ASSERT_EQ(at.w, 320);
        ASSERT_EQ(at.h, 200);
        const std::vector<uint32_t> view = drawn(w, h, [&](SDL_Renderer *r) { menu_draw_picture(r, shown[k].texture, 0); });
        ASSERT_EQ(view.size(), size_t(w) * size_t(h));
        const double own = likeness(view, w, at.x, at.y, pictures[k]);
        EXPECT_GT(own, 0.9) << shown[k].name;
        for (int other = 0; other < 4; ++other) {
            if (other == k) continue;
            EXPECT_LT(likeness(view, w, at.x, at.y, pictures[other]), own - 0.1) << shown[k].name << " against "
                                                                                 << shown[other].name;
        }
        if (k == 2) {  // the menu's own band, where the entries go, is blanked
            bool dark = true;
            for (int y = 145; y < 200; ++y)
                for (int x = 0; x < 320; ++x) dark &= (view[(at.y + y) * w + at.x + x] & 0x00FFFFFF) == 0;
            EXPECT_TRUE(dark);
        }
    }
    for (SDL_Surface *p : pictures) SDL_DestroySurface(p);

    // The arrow: the menu picture's 6 x 7 pixels at (120, 160), black made clear.
    SDL_Surface *menu = menu_load_picture("menu.sqz");
    ASSERT_NE(menu, nullptr);
    const std::vector<uint32_t> arrow = drawn(6, 7, [&](SDL_Renderer *r) {
        const SDL_FRect dst = {0, 0, 6, 7};
        SDL_RenderTexture(r, assets.cursor, nullptr, &dst);
    }, 0, 0, 255);
    ASSERT_EQ(arrow.size(), 42u);
    int lit = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t source = pixel(menu, 120 + x, 160 + y);
            const bool black = (source & 0x00FFFFFF) == 0;
            lit += !black;
            EXPECT_EQ(arrow[y * 6 + x] | 0xFF000000u, black ? 0xFFFF0000u : source) << x << ", " << y;
        }
    EXPECT_GT(lit, 5);
    SDL_DestroySurface(menu);
    menu_free_assets(&assets);
}

// The arrow stands just left of the selected entry's text, on its rows, and nowhere else; it
// moves a pixel to the right and back as it blinks.
TEST_F(FrontPictures, TheArrowStandsLeftOfTheSelectedEntry) {
    FrontAssets assets;
    ASSERT_TRUE(menu_load_assets(&assets, video_renderer()));
    const char *entries[] = {"START GAME", "PASSWORD", "OPTIONS"};
    MenuList list;
    menu_list_init(&list, entries, 3, 1);
    const int w = 320, h = 60, cx = 160, top = 5;
    const auto with = [&](const FrontAssets *a, uint32_t blink) {
        return drawn(w, h, [&](SDL_Renderer *r) { menu_list_draw(&list, &assets.font, a, r, cx, top, blink); });
    };
    const std::vector<uint32_t> plain = with(nullptr, 0), still = with(&assets, 0), moved = with(&assets, 8);
    ASSERT_EQ(plain.size(), size_t(w * h));
    const int text_left = cx - font_text_width(&assets.font, "PASSWORD") / 2;
    for (const auto *arrowed : {&still, &moved}) {
        int changed = 0, left = w, right = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if ((*arrowed)[y * w + x] == plain[y * w + x]) continue;
                ++changed;
                EXPECT_GE(y, top + 14 + 2) << x << ", " << y;  // the second entry's rows
                EXPECT_LT(y, top + 14 + 2 + 7) << x << ", " << y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_GT(changed, 5);
        EXPECT_LT(right, text_left);  // left of the text
        EXPECT_GE(left, text_left - 10);
    }
    EXPECT_NE(still, moved);
    menu_free_assets(&assets);
}

// The introduction: the level and its title, then the bonus and the lives, each label padded to
// 13 and its number to 5, centred on their rows.
TEST_F(FrontPictures, TheIntroductionsRows) {
    FrontAssets assets;
    ASSERT_TRUE(menu_load_assets(&assets, video_renderer()));
    const int w = video_view_width(), h = video_view_height(), top = menu_screen_top(), cx = w / 2;
    const std::vector<uint32_t> intro =
        drawn(w, h, [&](SDL_Renderer *r) { intro_draw(&assets.font, r, 3, "ROCKY ROAD", 1250, 4); });
    const std::vector<uint32_t> rows = drawn(w, h, [&](SDL_Renderer *r) {
        font_draw_centred(&assets.font, r, cx, top + 60, "LEVEL  3", 255);
        font_draw_centred(&assets.font, r, cx, top + 76, "ROCKY ROAD", 255);
        font_draw_centred(&assets.font, r, cx, top + 120, "EXTRA BONUS   1250", 255);
        font_draw_centred(&assets.font, r, cx, top + 132, "LIVES            4", 255);
    });
    ASSERT_EQ(intro.size(), size_t(w) * size_t(h));
    int lit = 0;
    for (uint32_t p : rows) lit += (p & 0x00FFFFFF) != 0;
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(intro == rows);
    menu_free_assets(&assets);
}
