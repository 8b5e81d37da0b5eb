// The level codes and the password field: typed on the keyboard, or dialled on a digit wheel
// with up and down and confirmed digit by digit.
#pragma once
#include <SDL3/SDL.h>

#include <cstdint>

#include "video/font.h"

constexpr int PASSWORD_TYPING = -1;
constexpr int PASSWORD_CANCEL = -2;

struct PasswordEntry {
    char typed[8];  // at most 4 characters, zero-filled
    int32_t length;
    int32_t wheel_digit;        // 0..15
    int32_t wrong_code_timer;   // ticks left of the wrong-code message
    int32_t repeat;             // ticks until the wheel's next automatic step
};

// The four-character code of level index 0..14, or nullptr.
const char *level_code(int index);

// Clears the field and the typed-character queue.
void password_init(PasswordEntry *entry);
// Once per tick: PASSWORD_TYPING, PASSWORD_CANCEL, or the level index of an accepted code.
int password_update(PasswordEntry *entry);
// Draws the field as one line centred on centre_x at y + 14.
void password_draw(const PasswordEntry *entry, const Font *font, SDL_Renderer *renderer, int centre_x, int y,
                   uint32_t blink);
