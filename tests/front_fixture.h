// A window under the offscreen driver with the demo game loaded, for tests of the screens.
#pragma once
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "core/config.h"
#include "data/assets.h"
#include "input/input.h"
#include "test_support.h"
#include "video/video.h"
#include "virtual_pad.h"

class FrontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
        Config cfg;
        config_defaults(&cfg);
        ASSERT_TRUE(video_create(&cfg, "Lumbrel test"));
        input_init_defaults();
        const std::string game = std::string(lumbrel_build_dir()) + "/game";
        ASSERT_TRUE(assets_load(game.c_str())) << "the demo game is built into " << game;
    }
    static void TearDownTestSuite() {
        input_close_gamepads();
        video_destroy();
        SDL_Quit();
    }
    void SetUp() override {
        input_reset();
        input_init_defaults();
    }

    // One logic tick of input, with the given actions pressed. An action still held from the
    // last tick is let go first, so that every call makes a fresh press.
    static void update(std::initializer_list<int> pressed = {}) {
        for (int action : pressed)
            if (input_held(action)) input_update();
        for (int action : pressed) input_inject_press(action);
        input_update();
    }

    // A key as the keyboard sends it (for typed characters).
    static void key(SDL_Keycode code) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.key = code;
        e.key.scancode = SDL_GetScancodeFromKey(code, nullptr);
        input_handle_event(&e);
    }
};

// A virtual gamepad whose d-pad can be held across ticks.
struct HeldPad {
    SDL_JoystickID id = 0;
    SDL_Joystick *stick = nullptr;
    HeldPad() {
        id = virtual_pad_attach("Test pad");
        virtual_pad_pump();  // the input module opens the pad as it connects
        stick = SDL_GetJoystickFromID(id);
    }
    ~HeldPad() {
        SDL_DetachVirtualJoystick(id);
        virtual_pad_pump();
    }
    void button(SDL_GamepadButton b, bool down) {
        SDL_SetJoystickVirtualButton(stick, b, down);
        virtual_pad_pump();
    }
};
