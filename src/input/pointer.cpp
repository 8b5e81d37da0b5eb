// Taps and clicks on the view, for the menus.
#include "input/pointer.h"

namespace {

struct Press {
    bool down;
    int x;
    int y;
};

struct {
    Press waiting;  // since the last tick
    Press tick;     // this tick's
} g_pointer;

}  // namespace

void pointer_handle_event(const SDL_Event *e) {
    if (!e || e->type != SDL_EVENT_MOUSE_BUTTON_DOWN || e->button.button != SDL_BUTTON_LEFT) return;
    // The window's renderer knows where the view lies in the window (its logical presentation).
    SDL_Window *window = SDL_GetWindowFromID(e->button.windowID);
    SDL_Renderer *renderer = window ? SDL_GetRenderer(window) : nullptr;
    if (!renderer) return;
    SDL_Event local = *e;
    if (!SDL_ConvertEventToRenderCoordinates(renderer, &local)) return;
    g_pointer.waiting = {true, static_cast<int>(SDL_floorf(local.button.x)),
                         static_cast<int>(SDL_floorf(local.button.y))};
}

void pointer_update() {
    g_pointer.tick = g_pointer.waiting;
    g_pointer.waiting = {};
}

bool pointer_tapped(int *x, int *y) {
    if (!g_pointer.tick.down) return false;
    if (x) *x = g_pointer.tick.x;
    if (y) *y = g_pointer.tick.y;
    return true;
}

void pointer_take() { g_pointer.tick = {}; }

void pointer_reset() { g_pointer = {}; }
