// The base of the input tests: SDL's video (for key names, under the offscreen driver) and
// gamepads for the whole program, and a fresh input module for every test.
#pragma once
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "input/input.h"

class SdlInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        input_close_gamepads();
        SDL_Quit();
    }
    void SetUp() override { input_reset(); }
};
