// What the session is doing, in a few words, for the frame record and the log.
#pragma once
#include "game/session.h"

// The screen, the play substate when it is not plain play, and a screen change under way, such
// as "playing", "playing complete", "main_menu -> play" or "intro fading in". The text lives in
// a buffer of this module until the next call.
const char *activity_describe(const Session *s);
