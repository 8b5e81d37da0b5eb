/*
 * Runs the level-code field, one call to password_update per tick, and draws it. Keyboard
 * characters and the digit wheel feed the same four-character buffer, and a confirm on a full
 * buffer searches the code table. A failed search starts a countdown during which input is ignored
 * and the message replaces the field, and its end resets the whole entry.
 */
#include "menu/password.h"

#include <array>
#include <cstring>

#include "input/input.h"
#include "menu/menu.h"

namespace {

constexpr char DIGITS[] = "0123456789ABCDEF";
constexpr int CODE_LENGTH = 4;
constexpr int WRONG_CODE_TICKS = 54;

// Levels 5 and 15 share their codes with levels 2 and 1, which the search finds first.
constexpr std::array<const char *, 15> LEVEL_CODES = {
    "7C2E", "94D0", "2B8F", "A04C", "94D0", "3E91", "C6B2", "18FD",
    "5A73", "E2C8", "0F49", "D83A", "6B1E", "4D07", "7C2E",
};

int digit_value(int c) {
    // Stopping at 16 keeps the string's terminator out of the search, so 0 gives -1.
    for (int i = 0; i < 16; ++i)
        if (DIGITS[i] == c) return i;
    return -1;
}

void append(PasswordEntry *entry, char c) {
    if (entry->length < CODE_LENGTH) entry->typed[entry->length++] = c;
}

void remove_last(PasswordEntry *entry) {
    if (entry->length > 0) entry->typed[--entry->length] = 0;
}

}  // namespace

const char *level_code(int index) {
    return index >= 0 && index < static_cast<int>(LEVEL_CODES.size()) ? LEVEL_CODES[index] : nullptr;
}

void password_init(PasswordEntry *entry) {
    *entry = PasswordEntry{};
    input_clear_chars();
}

int password_update(PasswordEntry *entry) {
    if (entry->wrong_code_timer > 0) {
        // When the countdown ends, the reset also empties the character queue, so keys typed
        // during the message don't land in the fresh field.
        if (--entry->wrong_code_timer == 0) password_init(entry);
        return PASSWORD_TYPING;
    }
    for (int c = input_next_char(); c != 0; c = input_next_char()) {
        if (c == 8) remove_last(entry);
        else if (digit_value(c) >= 0) append(entry, static_cast<char>(c));
    }
    const int step = menu_repeat_step(&entry->repeat);
    // Adding 16 keeps the remainder from going negative: from digit 0, a step of 1 gives (0 - 1 +
    // 16) % 16 = 15, shown as F.
    if (step) entry->wheel_digit = (entry->wheel_digit - step + 16) % 16;

    if (input_menu_pressed(INPUT_MENU_BACK)) {
        if (entry->length == 0) return PASSWORD_CANCEL;
        remove_last(entry);
    }
    if (!input_menu_pressed(INPUT_MENU_CONFIRM)) return PASSWORD_TYPING;
    // Confirm on a short code only adds the wheel's digit. Even the fourth digit needs one more
    // confirm before the code is checked.
    if (entry->length < CODE_LENGTH) {
        append(entry, DIGITS[entry->wheel_digit]);
        return PASSWORD_TYPING;
    }
    for (int i = 0; i < static_cast<int>(LEVEL_CODES.size()); ++i)
        if (SDL_strncasecmp(entry->typed, LEVEL_CODES[i], CODE_LENGTH) == 0) return i;
    entry->wrong_code_timer = WRONG_CODE_TICKS;
    return PASSWORD_TYPING;
}

void password_draw(const PasswordEntry *entry, const Font *font, SDL_Renderer *renderer, int centre_x, int y,
                   uint32_t blink) {
    if (entry->wrong_code_timer > 0) {
        font_draw_centred(font, renderer, centre_x, y + 14, "!  WRONG CODE  !", 255);
        return;
    }
    char line[16] = "CODE  ";
    const size_t start = std::strlen(line);
    for (int i = 0; i < CODE_LENGTH; ++i) {
        char c = '_';
        if (i < entry->length) c = entry->typed[i];
        else if (i == entry->length && (blink & 8)) c = DIGITS[entry->wheel_digit];
        line[start + i] = c;
    }
    line[start + CODE_LENGTH] = 0;
    font_draw_centred(font, renderer, centre_x, y + 14, line, 255);
}
