// The hero, Vokle: one record updated once per play tick. The first half of the update chooses
// an action from the input and the hero's state; the second moves the hero, finds what it stands
// on, reacts to the tiles it touches, carries the held object and counts its timers down.
#pragma once
#include <cstdint>

#include "world/records.h"
#include "world/world_settings.h"

struct Level;
struct ElevatorSet;
struct TickEvents;

// The six flags as bits: 1 left, 2 right, 4 up, 8 down, 16 jump, 32 action (replays, traces).
uint8_t hero_input_bits(const HeroInput &input);
HeroInput hero_input_from_bits(unsigned bits);

// Clears the hero and puts it at the level's start, which is also its respawn point.
void hero_init(Hero *hero, const Level *level);
// Clears the hero but its respawn point, and puts it there (a restart from the checkpoint).
void hero_respawn(Hero *hero);

// One tick: the action, the move, the tile reactions, the held object and the timers. Called
// after the elevators and objects have moved and before the enemies. With jump_buffer_ticks > 0
// (the jump buffer assist), a press of jump made while no jump could start counts at the first
// tick one can, when that tick comes at most jump_buffer_ticks after the press; 0 plays as the
// DOS game did.
void hero_update(Hero *hero, Level *level, ObjectSet *objects, EnemySet *enemies, ElevatorSet *elevators,
                 const HeroInput &input, const PhysicsSettings &physics, int jump_buffer_ticks, TickEvents *events);
// Whether a jump held at this tick would start one: on the ground after the landing pause (air
// 0), neither stunned nor knocked back, not on a ladder and not under a low ceiling.
bool hero_can_start_jump(const Hero &hero);

// Enemy contact: knocks the hero back away from enemy_x at knock_speed, unless it is immune.
void hero_hit(Hero *hero, ObjectSet *objects, int enemy_x, int knock_speed, TickEvents *events);
// Drops a held object where it is (the dying sequence starts).
void hero_drop_on_death(Hero *hero, ObjectSet *objects);
// Releases the held object into the first free object slot with the given speed (lost when all
// slots are taken); the object set remembers the slot. Nothing happens when nothing is held.
void hero_release(Hero *hero, ObjectSet *objects, int vx, int vy);
