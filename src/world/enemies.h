// Enemies and bosses: up to 50 records copied from the level's spawns that serve as the enemies'
// live state, their scripted animation and nineteen behaviour kinds, contacts with the hero, hits
// by thrown objects, and up to four enemy projectiles.
#pragma once
#include <cstdint>

#include "world/records.h"

struct Level;
struct TickEvents;

// Copies the level's enemy spawns (a level start or a restart); keeps the camera fields.
void enemies_init(EnemySet *set, const Level *level);
// Moves the enemies and their projectiles, after the hero.
void enemies_update(EnemySet *set, const Level *level, Hero *hero, ObjectSet *objects, uint32_t tick,
                    TickEvents *events);
// Builds the visible list, animates it and settles contacts with the hero and hits by objects.
void enemies_collide(EnemySet *set, Hero *hero, ObjectSet *objects, TickEvents *events);
// One animation step of a record; stores the sprite value to show (0xFFFF when it vanished).
void enemy_animate(EnemyRecord *record, uint16_t *out);
