#include "menu/menu.h"

#include <gtest/gtest.h>

#include "front_fixture.h"
#include "menu/intro.h"
#include "menu/password.h"
#include "video/gfx.h"

using MenuTest = FrontTest;

TEST_F(MenuTest, ListSelectionAndResults) {
    MenuList list;
    const char *three[] = {"ONE", "TWO", "THREE"};
    EXPECT_EQ(menu_list_init(&list, three, 3, 0), 3);
    update({ACTION_UP});
    EXPECT_EQ(menu_list_update(&list), MENU_NOTHING);
    EXPECT_EQ(list.selected, 2);  // up from the first wraps to the last
    update({ACTION_ACTION});
    EXPECT_EQ(menu_list_update(&list), 2);
    update({ACTION_MENU});
    EXPECT_EQ(menu_list_update(&list), MENU_BACK);

    // A starting index outside the list is clamped, not wrapped: 7 becomes the last entry, 2, and
    // -4 becomes 0.
    EXPECT_EQ(menu_list_init(&list, three, 3, 7), 3);
    EXPECT_EQ(list.selected, 2);
    EXPECT_EQ(menu_list_init(&list, three, 3, -4), 3);
    EXPECT_EQ(list.selected, 0);
    MenuList empty;
    EXPECT_EQ(menu_list_init(&empty, three, 0, 0), 0);
    // With no entries there is nothing to choose, so even a confirm returns MENU_NOTHING and not
    // an index.
    update({ACTION_ACTION});
    EXPECT_EQ(menu_list_update(&empty), MENU_NOTHING);
}

TEST_F(MenuTest, HoldingDownRepeatsAfterTwelveTicksThenEveryFour) {
    MenuList list;
    const char *three[] = {"ONE", "TWO", "THREE"};
    menu_list_init(&list, three, 3, 0);
    HeldPad pad;
    pad.button(SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
    std::vector<int> steps;  // the ticks at which the selection moved, and where to
    for (int tick = 0; tick <= 20; ++tick) {
        const int before = list.selected;
        update();
        menu_list_update(&list);
        // Packs tick and selection into one number: 122 means that entry 2 was reached on tick 12.
        // The step on tick 16 goes from 2 round to 0.
        if (list.selected != before) steps.push_back(tick * 10 + list.selected);
    }
    pad.button(SDL_GAMEPAD_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(steps, (std::vector<int>{0 * 10 + 1, 12 * 10 + 2, 16 * 10 + 0, 20 * 10 + 1}));
}

TEST_F(MenuTest, PicturesOfTheDemoGame) {
    // The demo's MENU.SQZ is a 256-colour picture and TITRE.SQZ a planar one.
    for (const char *name : {"menu.sqz", "titre.sqz", "vokle.sqz", "levela.sqz"}) {
        // The surface belongs to the caller, who has to destroy it.
        SDL_Surface *surface = menu_load_picture(name);
        ASSERT_NE(surface, nullptr) << name;
        EXPECT_EQ(surface->w, 320);
        EXPECT_EQ(surface->h, 200);
        SDL_DestroySurface(surface);
    }
    EXPECT_EQ(menu_load_picture("sprexp.sqz"), nullptr);  // not 320 x 200
    EXPECT_EQ(menu_load_picture("nothing.sqz"), nullptr);

    FrontAssets assets;
    EXPECT_TRUE(menu_load_assets(&assets, video_renderer()));
    ASSERT_NE(assets.cursor, nullptr);
    EXPECT_EQ(assets.cursor_width, 6);
    EXPECT_EQ(assets.cursor_height, 7);
    menu_free_assets(&assets);
    EXPECT_EQ(assets.menu_picture, nullptr);
}

TEST_F(MenuTest, PasswordTypedOrDialled) {
    PasswordEntry entry;
    password_init(&entry);
    // 18FD is the code of level 7, and the confirm compares the four digits that were kept.
    for (SDL_Keycode k : {SDLK_1, SDLK_8, SDLK_F, SDLK_D, SDLK_A}) key(k);  // the fifth is ignored
    update({ACTION_ACTION});
    EXPECT_EQ(password_update(&entry), 7);

    password_init(&entry);
    // G and the full stop are no hexadecimal digits and are passed over, which leaves 94D0.
    for (SDL_Keycode k : {SDLK_9, SDLK_4, SDLK_G, SDLK_PERIOD, SDLK_D, SDLK_0}) key(k);
    update({ACTION_ACTION});
    EXPECT_EQ(password_update(&entry), 1);  // never 4, which has the same code

    // Menu with two typed removes one; with none it leaves.
    password_init(&entry);
    key(SDLK_3);
    key(SDLK_E);
    update({ACTION_MENU});
    EXPECT_EQ(password_update(&entry), PASSWORD_TYPING);
    // Menu takes E off and leaves 3, Backspace then takes that, and the next Menu finds nothing to
    // remove and cancels.
    EXPECT_EQ(entry.length, 1);
    key(SDLK_BACKSPACE);
    update();
    EXPECT_EQ(password_update(&entry), PASSWORD_TYPING);
    update({ACTION_MENU});
    EXPECT_EQ(password_update(&entry), PASSWORD_CANCEL);

    // The wheel: up counts 0, 1, 2 ..., each confirm takes its digit, a fifth confirm compares.
    password_init(&entry);
    const int code[4] = {0x2, 0xB, 0x8, 0xF};
    for (int digit : code) {
        // The idle tick after each press lets the button go, so the next Up counts as a new press
        // and not as a held one waiting for its repeat.
        while (entry.wheel_digit != digit) {
            update({ACTION_UP});
            password_update(&entry);
            update();
            password_update(&entry);
        }
        update({ACTION_JUMP});
        EXPECT_EQ(password_update(&entry), PASSWORD_TYPING);
    }
    EXPECT_STREQ(entry.typed, "2B8F");
    update({ACTION_JUMP});
    EXPECT_EQ(password_update(&entry), 2);
}

TEST_F(MenuTest, WrongCodeBlocksTypingFor54Ticks) {
    PasswordEntry entry;
    password_init(&entry);
    for (SDL_Keycode k : {SDLK_1, SDLK_2, SDLK_3, SDLK_4}) key(k);
    update({ACTION_ACTION});
    // A wrong code doesn't leave the screen: the result is still PASSWORD_TYPING, and the timer
    // shows that the message is up.
    EXPECT_EQ(password_update(&entry), PASSWORD_TYPING);
    EXPECT_EQ(entry.wrong_code_timer, 54);
    key(SDLK_7);
    for (int i = 0; i < 54; ++i) {
        update();
        password_update(&entry);
    }
    EXPECT_EQ(entry.length, 0);
    EXPECT_EQ(entry.wrong_code_timer, 0);
    update();
    password_update(&entry);
    EXPECT_EQ(entry.length, 0);  // the 7 typed during the message was dropped with the queue
}

TEST_F(MenuTest, HoldingDownTurnsTheWheelBackwards) {
    PasswordEntry entry;
    password_init(&entry);
    HeldPad pad;
    pad.button(SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
    std::vector<int> digits;
    for (int tick = 0; tick <= 16; ++tick) {
        update();
        password_update(&entry);
        digits.push_back(entry.wheel_digit);
    }
    pad.button(SDL_GAMEPAD_BUTTON_DPAD_DOWN, false);
    // The first tick turns the wheel from 0 round to 15. Holding then follows the same rhythm as
    // the list: nothing until tick 12, then a step every four ticks.
    EXPECT_EQ(digits[0], 15);
    EXPECT_EQ(digits[11], 15);
    EXPECT_EQ(digits[12], 14);
    EXPECT_EQ(digits[16], 13);
}

TEST(LevelCodes, Table) {
    EXPECT_STREQ(level_code(0), "7C2E");
    // The first and the last valid index share a code. One step outside the range on either side
    // gives null.
    EXPECT_STREQ(level_code(14), "7C2E");
    EXPECT_STREQ(level_code(7), "18FD");
    EXPECT_EQ(level_code(15), nullptr);
    EXPECT_EQ(level_code(-1), nullptr);
}

namespace {

// Writes sprite words into a GameImage at an offset.
void put_words(std::vector<uint8_t> &image, uint16_t offset, std::initializer_list<int> words) {
    for (int w : words) {
        image[offset++] = static_cast<uint8_t>(w);
        image[offset++] = static_cast<uint8_t>(w >> 8);
    }
}

}  // namespace

TEST(FinalSequence, ScriptAndPhases) {
    std::vector<uint8_t> image(GAME_IMAGE_SIZE, 0);
    // A negative word is a jump in bytes from its own place: -4 at byte 4 leads to byte 0, and in
    // the next list -2 at byte 2 does the same.
    put_words(image, 0x6609, {343, 344, -4});  // the third word jumps back to the first
    put_words(image, 0x65E3, {338, -2});  // the second word keeps the first on show
    put_words(image, 0x661D, {350, 351, -4});
    for (int k = 0; k < 18; ++k) {
        image[0x663F + 2 * k] = static_cast<uint8_t>(100 + k);
        image[0x663F + 2 * k + 1] = 150;
    }
    image[0x663F + 36] = 0xDC;
    image[0x663F + 37] = 0xFF;
    assets_set_image(image.data(), image.size());
    ASSERT_TRUE(final_sequence_load());
    EXPECT_EQ(final_sequence_script()->path_count, 18);
    EXPECT_EQ(final_sequence_script()->walk_a_count, 3);

    FinalSequence s;
    final_sequence_start(&s);
    std::vector<int> a_sprites;
    int tick = 0;
    while (s.phase == FINAL_WALKING) {
        final_sequence_update(&s, false);
        ++tick;
        a_sprites.push_back(s.a.sprite);
        // On the tick that ends the walk the second figure already has its new sprite, so 338 is
        // expected only while the phase lasts.
        if (s.phase == FINAL_WALKING) {
            EXPECT_EQ(s.b.sprite, 338);
        }
    }
    EXPECT_EQ(tick, 82);  // they meet on the 82nd tick
    // The update steps the list before it shows a sprite, so the first one seen is 344, the second
    // word.
    EXPECT_EQ((std::vector<int>(a_sprites.begin(), a_sprites.begin() + 4)), (std::vector<int>{344, 343, 344, 343}));
    // This is sprite 346 with bit 15 set. The second figure has walked 3 pixels a tick from 420
    // and ends 24 further left: 420 - 246 - 24 = 150.
    EXPECT_EQ(s.b.sprite, 0x815A);
    EXPECT_EQ(s.b.x, 420 - 3 * 82 - 24);
    EXPECT_EQ(s.a.y, 180 - 16);
    // These 16 ticks bring the first figure down from 164 to 180, and the path begins.
    for (int i = 0; i < 16; ++i) final_sequence_update(&s, false);
    EXPECT_EQ(s.phase, FINAL_PATH);
    EXPECT_EQ(s.a.y, 180);
    final_sequence_update(&s, false);
    EXPECT_EQ(s.a.sprite, 355);
    EXPECT_EQ(s.a.x, 100);
    // On the path a confirm takes effect at once, unlike in the closing phase that it leads to.
    final_sequence_update(&s, true);
    EXPECT_EQ(s.phase, FINAL_CLOSING);
    for (int i = 0; i < 31; ++i) final_sequence_update(&s, true);
    EXPECT_EQ(s.phase, FINAL_CLOSING);  // a confirm ends the closing only after 31 ticks
    final_sequence_update(&s, true);
    EXPECT_EQ(s.phase, FINAL_ENDED);

    // The end mark as the fifth point is an ordinary point; without walk lists the scene is
    // skipped to its closing, which ends by itself after 103 ticks.
    image[0x663F + 8] = 0xDC;
    image[0x663F + 9] = 0xFF;
    // The list now opens with a jump and has no sprite to show, so loading reports failure, yet
    // the path is still read.
    put_words(image, 0x6609, {-2});
    assets_set_image(image.data(), image.size());
    EXPECT_FALSE(final_sequence_load());
    EXPECT_EQ(final_sequence_script()->path_x[4], 0xDC);
    final_sequence_start(&s);
    EXPECT_EQ(s.phase, FINAL_CLOSING);
    int ticks = 0;
    // The limit of 500 keeps the test from hanging if the scene should never end.
    while (s.phase != FINAL_ENDED && ticks < 500) {
        final_sequence_update(&s, false);
        ++ticks;
    }
    EXPECT_EQ(ticks, 103);
}

TEST_F(MenuTest, ATapOnAnEntryChoosesIt) {
    MenuList list;
    const char *three[] = {"ONE", "TWO", "THREE"};
    menu_list_init(&list, three, 3, 0);
    SDL_Renderer *renderer = video_renderer();
    ASSERT_NE(renderer, nullptr);
    const int centre = video_view_width() / 2, top = 60;
    FrontAssets assets;
    ASSERT_TRUE(menu_load_assets(&assets, renderer));
    menu_list_draw(&list, &assets.font, &assets, renderer, centre, top, 0);
    // A left click (a finger's tap comes as one) at a place of the view, in window pixels.
    auto tap = [&](int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        float wx, wy;
        ASSERT_TRUE(SDL_RenderCoordinatesToWindow(renderer, x + 0.5f, y + 0.5f, &wx, &wy));
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.windowID = SDL_GetWindowID(SDL_GetRenderWindow(renderer));
        e.button.button = button;
        e.button.x = wx;
        e.button.y = wy;
        input_handle_event(&e);
    };
    struct Case {
        int x, y, button, chosen;
    } cases[] = {
        {centre, top + 2 * 14 + 5, SDL_BUTTON_LEFT, 2},       // the third entry
        {centre - 10, top + 14, SDL_BUTTON_LEFT, 1},          // the top of the second
        {centre, top - 3, SDL_BUTTON_LEFT, MENU_NOTHING},     // above the list
        {centre, top + 3 * 14 + 1, SDL_BUTTON_LEFT, MENU_NOTHING},  // below it
        {centre + 80, top + 5, SDL_BUTTON_LEFT, MENU_NOTHING},  // beside it
        {centre, top + 5, SDL_BUTTON_RIGHT, MENU_NOTHING},    // not the left button
    };
    for (const Case &c : cases) {
        list.selected = 0;
        tap(c.x, c.y, static_cast<Uint8>(c.button));
        update();
        EXPECT_EQ(menu_list_update(&list), c.chosen) << c.x << "," << c.y;
        EXPECT_EQ(list.selected, c.chosen >= 0 ? c.chosen : 0);
        update();  // a tap counts for one tick only
        EXPECT_EQ(menu_list_update(&list), MENU_NOTHING);
    }
    menu_free_assets(&assets);
}
