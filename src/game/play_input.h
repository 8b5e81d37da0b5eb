// Where the play tick takes the hero's input of each world tick from, and who watches the ticks.
// The main loop hands the session one: the live actions, or a run being played back, perhaps with
// a recording watching.
#pragma once
#include <cstdint>

#include "world/world.h"

struct PlayInput {
    // The hero's input of the next world tick; it may set the game's tick count of that tick (a
    // run played back keeps the counts it was recorded with). Absent: the live actions.
    void (*next)(void *context, const World &world, HeroInput *input, uint32_t *tick_count);
    // Sees every world tick's input and tick count (a recording keeps them). May be absent.
    void (*taken)(void *context, const HeroInput &input, uint32_t tick_count);
    // Another level starts: a playback or a recording covers one level from its start, so it ends
    // here and the live actions take over. May be absent.
    void (*level_changed)(void *context);
    void *context;
};
