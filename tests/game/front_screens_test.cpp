// The session's front-end screens drawn in a window and read back: the ending shows its own
// picture, and the introduction's tally shows the bonus and the lives the session holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "front_fixture.h"
#include "game/session.h"
#include "game/settings.h"
#include "menu/menu.h"
#include "video/font.h"

namespace {

// Draws into a fresh black target of the view's size and reads it back as RGBA.
std::vector<uint32_t> drawn(const std::function<void()> &draw) {
    // The callback takes no renderer: what it calls draws through video_renderer(), the same
    // renderer drawn_pixels is given.
    return drawn_pixels(video_renderer(), video_view_width(), video_view_height(), [&](SDL_Renderer *) { draw(); });
}

// Gives each test a session of its own. The tests set its state directly and draw once without a
// tick, so no input or fade has to be played first.
class FrontScreens : public FrontTest {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        // A copy, so that turning saves off leaves the program's shared settings as they were.
        SessionSettings settings = *session_settings();
        settings.saves = false;
        session = std::make_unique<Session>();
        ASSERT_TRUE(session_init(session.get(), settings, 0));
    }
    void TearDown() override {
        // Frees what the session holds; the struct itself goes with the unique_ptr when gtest
        // destroys the fixture.
        if (session) session_free(session.get());
    }
    std::unique_ptr<Session> session;
};

}  // namespace

TEST_F(FrontScreens, TheEndingShowsItsOwnPicture) {
    session->state = STATE_ENDING;
    const std::vector<uint32_t> view = drawn([&] { session_draw(session.get(), 1.0f); });
    const int w = video_view_width();
    ASSERT_EQ(view.size(), size_t(w) * size_t(video_view_height()));
    SDL_Rect at;
    ASSERT_TRUE(menu_picture_rect(session->shown.pictures.ending_picture, 0, &at));
    // Returns the share of sampled pixels that match the named picture, or -1 if it cannot be
    // loaded. Every third pixel of every third row is compared: 49 rows of 107, 5243 samples.
    const auto likeness = [&](const char *name) {
        SDL_Surface *loaded = menu_load_picture(name);
        SDL_Surface *picture = loaded ? SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_ABGR8888) : nullptr;
        SDL_DestroySurface(loaded);
        if (!picture) return -1.0;
        int same = 0, all = 0;
        for (int y = 0; y < 145; y += 3)
            for (int x = 0; x < 320; x += 3, ++all) {
                const uint32_t a = view[(at.y + y) * w + at.x + x];
                // The pitch is in bytes and may include padding, so a row is pitch / 4 pixels
                // long, not necessarily 320.
                const uint32_t b = static_cast<const uint32_t *>(picture->pixels)[y * (picture->pitch / 4) + x];
                bool near = true;
                // Compares red, green and blue and leaves out alpha. A channel may be off by 24:
                // 200 against 224 is near, 225 is not.
                for (int shift = 0; shift < 24; shift += 8)
                    near &= std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 24;
                same += near;
            }
        SDL_DestroySurface(picture);
        return double(same) / all;
    };
    const double own = likeness("levela.sqz");
    EXPECT_GT(own, 0.9);
    // A margin, not just a lower score: if the ending's picture scores 0.95, the others must stay
    // under 0.85.
    for (const char *other : {"vokle.sqz", "titre.sqz", "menu.sqz"}) EXPECT_LT(likeness(other), own - 0.1) << other;
}

// The tally rows as they read with the session's bonus and lives (a later level's, here).
TEST_F(FrontScreens, TheIntroductionTalliesTheSessionsBonusAndLives) {
    session->state = STATE_INTRO;
    session->play.level_to_start = 2;
    session->play.resume_at_checkpoint = false;
    session->play.bonus = 1250;
    session->play.lives = 4;
    const std::vector<uint32_t> intro = drawn([&] { session_draw(session.get(), 1.0f); });
    const Font *font = &session->shown.pictures.font;
    const int top = menu_screen_top(), cx = video_view_width() / 2;
    // The expected rows, drawn alone on black with the session's own font, so they can be compared
    // pixel for pixel.
    const std::vector<uint32_t> tally = drawn([&] {
        font_draw_centred(font, video_renderer(), cx, top + 120, "EXTRA BONUS   1250", 255);
        font_draw_centred(font, video_renderer(), cx, top + 132, "LIVES            4", 255);
    });
    ASSERT_EQ(intro.size(), tally.size());
    const int w = video_view_width();
    int differ = 0, lit = 0;
    // The band holds both rows, 12 pixels apart, across the whole view, so anything else drawn
    // beside them fails too.
    for (int y = top + 120; y < top + 144; ++y)
        for (int x = 0; x < w; ++x) {
            differ += intro[y * w + x] != tally[y * w + x];
            lit += (tally[y * w + x] & 0x00FFFFFF) != 0;
        }
    // Guards the next check: two blank bands would also differ in no pixel.
    EXPECT_GT(lit, 100);
    EXPECT_EQ(differ, 0);
}
