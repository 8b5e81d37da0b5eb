// The front end's pictures and the vertical menu: the first, title, menu and ending pictures and
// the font, a picture centred in the view, the black veil, and the menu list with its arrow.
#pragma once
#include <SDL3/SDL.h>

#include <cstdint>

#include "video/font.h"

struct FrontAssets {
    Font font;
    SDL_Texture *first_picture;   // vokle.sqz
    SDL_Texture *title_picture;   // titre.sqz
    SDL_Texture *menu_picture;    // menu.sqz with its own menu area blanked
    SDL_Texture *cursor;          // the arrow cut from menu.sqz
    SDL_Texture *ending_picture;  // levela.sqz
    int32_t cursor_width, cursor_height;
};

// Loads everything; true only when the font, the first, title and menu pictures and the cursor
// exist. Whatever is missing is simply not drawn.
bool menu_load_assets(FrontAssets *assets, SDL_Renderer *renderer);
void menu_free_assets(FrontAssets *assets);

// Reads a 320 x 200 picture (own 256-colour palette, or 16-colour planar) as an RGBA surface, or
// nullptr (logged). The caller destroys it.
SDL_Surface *menu_load_picture(const char *name);

// Where a picture goes: at its own size centred in the view, moved down by shift (false without
// a picture).
bool menu_picture_rect(SDL_Texture *texture, int shift, SDL_Rect *out);
// Draws a picture there.
void menu_draw_picture(SDL_Renderer *renderer, SDL_Texture *texture, int shift);
// Darkens the whole render target with black of the given alpha.
void menu_dim(SDL_Renderer *renderer, uint8_t alpha);
// The top of a 320 x 200 screen centred in the view.
int menu_screen_top();
// The menu screens' vertical margin: up to 8 pixels of the space above a 200-pixel screen.
int menu_margin();

constexpr int MENU_MAX_ENTRIES = 18;  // the options screen has eighteen
constexpr int MENU_NOTHING = -1;
constexpr int MENU_BACK = -2;

struct MenuList {
    const char *entries[MENU_MAX_ENTRIES];  // not owned
    int32_t count;
    int32_t selected;
    int32_t repeat;  // ticks until the next automatic step while up or down is held
};

// Sets the entries (at most MENU_MAX_ENTRIES) and the selection; returns the stored count.
int menu_list_init(MenuList *list, const char *const *entries, int count, int selected);
// Once per tick: the chosen entry, MENU_NOTHING, or MENU_BACK when the menu action was pressed.
int menu_list_update(MenuList *list);
// Draws the entries centred on centre_x, 14 pixels apart, the selected one bright with the arrow.
void menu_list_draw(const MenuList *list, const Font *font, const FrontAssets *assets,
                    SDL_Renderer *renderer, int centre_x, int top_y, uint32_t blink);

// Steps a selection held by up or down: on the press at once, then after 12 ticks and every 4.
// Returns -1, 0 or +1, the direction of this tick's step (up is -1).
int menu_repeat_step(int32_t *repeat);

// The main menu and the pause menu.
extern const char *const MAIN_MENU_ENTRIES[4];
constexpr int PAUSE_MENU_COUNT = 5;
extern const char *const PAUSE_MENU_ENTRIES[PAUSE_MENU_COUNT];
