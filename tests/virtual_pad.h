// Virtual gamepads for tests: they go through SDL's own gamepad layer, so the tests drive the
// input module's real slot and stick code.
#pragma once
#include <SDL3/SDL.h>

#include "input/input.h"

// Plugs in a virtual pad with every button and axis of a gamepad; 0 when SDL can't.
inline SDL_JoystickID virtual_pad_attach(const char *name) {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = name;
    return SDL_AttachVirtualJoystick(&desc);
}

// Hands every pending gamepad event to the input module.
inline void virtual_pad_pump() {
    SDL_UpdateJoysticks();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input_handle_event(&e);
}
