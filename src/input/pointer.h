// Taps and clicks on the view, for the menus (a touch screen taps an entry): the press of the
// left button or of a finger, in view pixels. SDL turns a finger's tap into a left click.
#pragma once
#include <SDL3/SDL.h>

// Notes a press from an SDL event (other events are ignored).
void pointer_handle_event(const SDL_Event *e);
// Once per tick, after the events: the press noted since the last tick becomes this tick's.
void pointer_update();
// Whether this tick had a press, with its place in view pixels.
bool pointer_tapped(int *x, int *y);
// Forgets this tick's press (a screen that used it).
void pointer_take();
// Forgets everything.
void pointer_reset();
