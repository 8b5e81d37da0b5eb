/*
 * Waits for the player to press the control or key to be mapped. A begin function clears the
 * shared state, installs its event handler and turns capture mode on; the handler then records the
 * first usable press, and the caller polls until it gets 1 for a press or -1 for a cancel. Pad and
 * keyboard mapping share one state record, so one capture runs at a time. A cancel ends capture
 * mode by itself, but after a press the mode stays on until input_capture_end.
 */
#include "input/capture.h"

#include <SDL3/SDL.h>

namespace {

constexpr int CAPTURE_AXES = 6;
constexpr int AXIS_REST = 7999;      // at or below: the stick or trigger is at rest
constexpr int AXIS_PUSHED = 24000;   // above: a push worth capturing
constexpr Uint64 BACK_HOLD_MS = 1000;

struct CaptureState {
    bool cancel_requested;
    bool captured;
    PadControl control;
    Uint64 back_down_ms;  // 0 = Back is not held
    // True once the axis has been seen at rest, so a stick already held over when capture begins
    // is not taken as a new push.
    bool armed[CAPTURE_AXES];
    int32_t key;          // the key captured by the keyboard mapping, 0 = none yet
};

CaptureState g_capture = {};

void capture_control(bool is_axis, int code, int direction) {
    g_capture.captured = true;
    g_capture.control = PadControl{is_axis, code, direction};
}

void capture_event(const SDL_Event *e) {
    switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
        if (e->key.scancode == SDL_SCANCODE_ESCAPE && !e->key.repeat) g_capture.cancel_requested = true;
        break;
    case SDL_EVENT_GAMEPAD_AXIS_MOTION: {
        const int axis = e->gaxis.axis;
        if (axis < 0 || axis >= CAPTURE_AXES) break;
        const int value = e->gaxis.value;
        // Widened to int, so the lowest axis value, -32768, negates without overflow.
        const int magnitude = value < 0 ? -value : value;
        if (magnitude <= AXIS_REST) g_capture.armed[axis] = true;
        if (magnitude > AXIS_PUSHED && g_capture.armed[axis] && !g_capture.captured) {
            capture_control(true, axis, value < 0 ? -1 : 1);
            // The same push can't be captured again after a poll takes it; the axis must first
            // return to rest. Values from 8000 to 24000 neither arm nor capture.
            g_capture.armed[axis] = false;
        }
        break;
    }
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        if (e->gbutton.button == SDL_GAMEPAD_BUTTON_BACK) {
            // Back is not captured on the way down, since it may become a hold that cancels. The
            // time is at least 1 because 0 means not held.
            if (g_capture.back_down_ms == 0) g_capture.back_down_ms = SDL_max(SDL_GetTicks(), (Uint64)1);
        } else if (!g_capture.captured) {
            capture_control(false, e->gbutton.button, 0);
        }
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        if (e->gbutton.button == SDL_GAMEPAD_BUTTON_BACK && g_capture.back_down_ms != 0) {
            g_capture.back_down_ms = 0;
            // A short press of Back maps Back itself.
            if (!g_capture.captured) capture_control(false, SDL_GAMEPAD_BUTTON_BACK, 0);
        }
        break;
    default:
        break;
    }
}

// The keyboard mapping takes keys; a pad's Back held for a second cancels it too.
void key_capture_event(const SDL_Event *e) {
    switch (e->type) {
    case SDL_EVENT_KEY_DOWN:
        // Repeats are skipped, so a key still held from before capture began doesn't count as a
        // press.
        if (e->key.repeat) break;
        if (e->key.scancode == SDL_SCANCODE_ESCAPE) g_capture.cancel_requested = true;
        else if (g_capture.key == 0 && e->key.scancode != SDL_SCANCODE_UNKNOWN) g_capture.key = e->key.scancode;
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        if (e->gbutton.button == SDL_GAMEPAD_BUTTON_BACK && g_capture.back_down_ms == 0)
            g_capture.back_down_ms = SDL_max(SDL_GetTicks(), (Uint64)1);
        break;
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
        if (e->gbutton.button == SDL_GAMEPAD_BUTTON_BACK) g_capture.back_down_ms = 0;
        break;
    default:
        break;
    }
}

// A cancel asked for (Escape, or Back held long enough) ends capture mode.
bool cancelled() {
    // A held button sends no further events, so the hold is timed here, on each poll. Clearing the
    // time keeps the later release from mapping Back.
    if (g_capture.back_down_ms != 0 && SDL_GetTicks() - g_capture.back_down_ms >= BACK_HOLD_MS) {
        g_capture.back_down_ms = 0;
        g_capture.cancel_requested = true;
    }
    if (!g_capture.cancel_requested) return false;
    g_capture.cancel_requested = false;
    input_set_capture_mode(false);
    return true;
}

// Whether some connected pad holds this axis away from rest right now.
bool axis_pushed_now(int axis) {
    for (int slot = 0; slot < 4; slot++) {
        SDL_Gamepad *pad = input_gamepad_slot(slot);
        if (!pad) continue;
        const int value = SDL_GetGamepadAxis(pad, (SDL_GamepadAxis)axis);
        if (value > AXIS_REST || value < -AXIS_REST) return true;
    }
    return false;
}

}  // namespace

void input_capture_begin() {
    g_capture.captured = false;
    g_capture.cancel_requested = false;
    g_capture.back_down_ms = 0;
    // An axis that is off its rest position on any of the four pad slots starts unarmed.
    for (int axis = 0; axis < CAPTURE_AXES; axis++) g_capture.armed[axis] = !axis_pushed_now(axis);
    input_set_capture_handler(capture_event);
    input_set_capture_mode(true);
}

void input_capture_end() { input_set_capture_mode(false); }

int input_capture_poll(PadControl *out) {
    // A cancel wins over a control captured since the last poll.
    if (cancelled()) return -1;
    if (!g_capture.captured) return 0;
    if (out) *out = g_capture.control;
    g_capture.captured = false;
    return 1;
}

void input_key_capture_begin() {
    g_capture.key = 0;
    g_capture.captured = false;
    g_capture.cancel_requested = false;
    g_capture.back_down_ms = 0;
    input_set_capture_handler(key_capture_event);
    input_set_capture_mode(true);
}

int input_key_capture_poll(int32_t *out) {
    if (cancelled()) return -1;
    if (g_capture.key == 0) return 0;
    if (out) *out = g_capture.key;
    // Each key is reported once; clearing it lets the handler take another.
    g_capture.key = 0;
    return 1;
}
