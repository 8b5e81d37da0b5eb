// Small levels for the world tests: drawn as text, turned into level bytes by the data kit and
// loaded by the engine's own level loader, with the demo game's world tables installed.
#pragma once
#include <functional>
#include <initializer_list>
#include <string_view>

#include "kit/level_writer.h"
#include "world/world.h"

// Installs the demo game's GameImage, level list and world tables (once per process).
void world_fixture_tables();

// The legend of a text map (one character per tile, rows from the top):
//   .  nothing            #  solid block (wall, floor and ceiling)     =  floor only
//   _  floor and ceiling, no wall (a low ceiling to crawl under)       -  drop-through floor
//   H  ladder (floor ladder, ceiling ladder)   /  slippery floor       ~  ice
//   ^  deadly floor and wall                   v  deadly ceiling
//   $  bonus   +  energy bonus   !  checkpoint   ?  code bonus   %  special code bonus
//   x  crate (38)   O  ball (39)   s  spring (55, animated)
//   P  the hero's start (middle of the cell, feet on its bottom)
//   Z  the finish (the cell's top-left corner)
// Bonuses, objects, P and Z stand on an empty cell. `extra` may add enemies, elevators or gates
// to the level before it is written. The world is started (world_start) with its view at the
// level's top-left corner, 320 x 200.
bool world_fixture_level(World *world, std::initializer_list<std::string_view> rows,
                         const std::function<void(KitLevel *)> &extra = {});
// Frees the level.
void world_fixture_free(World *world);

// Runs steps with one input each; returns the events of the last step.
TickEvents world_fixture_steps(World *world, int count, const HeroInput &input = {});
