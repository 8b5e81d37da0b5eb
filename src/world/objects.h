// Objects: crates, balls, springs, pressure plates and the like that lie about in a level, plus
// the held slot (what the hero carries or has thrown as a missile). They slide, fall, land,
// bounce, rest on each other and drop on the hero; the set sleeps while nothing moves.
#pragma once
#include <cstdint>

#include "world/records.h"

struct Level;
struct TickEvents;

// Fills the set from the level's object spawns (a level start or a restart). Keeps the
// special-saved flag with its position and the camera fields.
void objects_init(ObjectSet *set, const Level *level);
// Previous position = position for the 40 objects and the held slot.
void objects_begin_tick(ObjectSet *set);
// Sets the wake counter to OBJECT_WAKE_TICKS.
void objects_wake(ObjectSet *set);
// Copies a record into the first empty slot; the slot, or -1 when all are taken.
int object_add(ObjectSet *set, const WorldObject &object);
// The first solid object whose top band holds a body of picture width c and extent d standing at
// (x, y), skipping slot skip; stores its top. -1 when there is none.
int object_find_support(const ObjectSet *set, int x, int y, int c, int d, int skip, int *top);
// The physics, once per play tick after the elevators and before the hero.
void objects_update(ObjectSet *set, const Level *level, Hero *hero, uint32_t tick, TickEvents *events);
// The sprite animations, once per play tick after everything else.
void objects_animate(ObjectSet *set, Hero *hero, uint32_t tick);
