// One level's simulation as a whole: the level, the hero, the objects, enemies and elevators and
// the camera, stepped in the game's fixed order. The world takes a HeroInput and gives back
// TickEvents; what those mean for lives, songs and screens is the session's business.
#pragma once
#include <cstdint>

#include "world/camera.h"
#include "world/elevators.h"
#include "world/enemies.h"
#include "world/hero.h"
#include "world/level.h"
#include "world/objects.h"
#include "world/tiles.h"
#include "world/world_settings.h"

struct World {
    Level level;
    Hero hero;
    ObjectSet objects;
    EnemySet enemies;
    ElevatorSet elevators;
    Camera camera;
    uint32_t step_count;  // world_step's own tick counter
};

// The view the self-test's world step uses around the hero.
constexpr int WORLD_STEP_VIEW_WIDTH = 426, WORLD_STEP_VIEW_HEIGHT = 240;

// Puts the hero at the level's start and fills the objects, enemies and elevators from the level.
void world_start(World *world);
// Restarts from the checkpoint: the hero at its respawn point, objects, enemies and elevators
// as at the level's start (the map keeps the bonuses taken).
void world_restart(World *world);
// Gives the camera position and view size to the objects, enemies and elevators.
void world_set_view(World *world, int camera_x, int camera_y, int width, int height);
// Copies every current position into its previous one (drawing then shows the world still).
void world_freeze(World *world);

// The world part of one play tick, in its order: objects remember their positions, the events
// are cleared, the elevators move, the objects, the hero, the enemies and their contacts.
void world_update(World *world, const HeroInput &input, const PhysicsSettings &physics, uint32_t tick,
                  TickEvents *events);
// The self-test's step: the view around the hero, world_update with the world's own counter,
// then the objects' animation. No session rules.
TickEvents world_step(World *world, const HeroInput &input, const PhysicsSettings &physics);

// Whether the hero stands at the finish (the bosses and the slot 9 rule are checked too).
bool world_at_finish(const World *world, int letter_index);
// Whether a ladder top (ceiling class 2) lies around the hero: the columns under its feet, two to
// five rows up (a gamepad's up then jumps onto it).
bool world_ladder_near_hero(const World *world);
// The first gate whose entrance tile holds the hero, or -1.
int world_gate_at_hero(const World *world);
