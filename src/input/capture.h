// Waiting for the player to press one gamepad control (or, for the keyboard mapping, one key), for the controller mapping: a button, or
// a stick or trigger pushed from rest. Escape cancels at once; Back held for a second cancels.
#pragma once
#include "input/input.h"

// Turns capture mode on (every action reads as not held) and forgets anything captured before.
// Sticks and triggers already pushed now are ignored until they have gone back to rest.
void input_capture_begin();
// Turns capture mode off.
void input_capture_end();
// 1 with the control in out when one was captured (capture mode stays on), 0 while waiting,
// -1 when the capture was cancelled (capture mode is then off).
int input_capture_poll(PadControl *out);

// The same for the keyboard mapping: waiting for one key. Escape cancels (as does Back held for a
// second on a pad); auto-repeats are not keys.
void input_key_capture_begin();
// 1 with the key's scancode in out when one was pressed (capture mode stays on), 0 while
// waiting, -1 when cancelled (capture mode is then off). input_capture_end ends it.
int input_key_capture_poll(int32_t *out);
