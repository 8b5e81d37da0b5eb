// Waiting for the player to press one gamepad control, for the controller mapping: a button, or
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
