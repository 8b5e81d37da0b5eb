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
    bool camera_locked;   // a gate's room of one screen, or the closing scene: the camera stays
    uint32_t step_count;  // world_step's own tick counter
    int32_t jump_buffer_ticks;  // the jump buffer assist's window (the session's setting); 0: off
};

// The hero's picture once a life is lost (the dying jump and game over).
constexpr uint16_t HERO_SPRITE_DOWN = 13;

// What one play tick of the world did.
struct WorldTickOutcome {
    TickEvents events;
    bool finished;   // the hero stands at the finish with no boss left
    bool took_gate;  // the hero went through a gate: the camera was placed anew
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

// The world's part of a play tick, in the game's order: the camera's place and the view size go
// to the objects, enemies and elevators; the world update; the finish (letter_index is the
// level's slot, whose finish may ask for the glow stone) or else a gate; the objects' animation.
// The session applies its rules to the events, then lets the camera follow.
WorldTickOutcome world_play_tick(World *world, const HeroInput &input, const PhysicsSettings &physics, uint32_t tick,
                                 int letter_index, int view_width, int view_height);
// The camera after a play tick: it follows the hero, or stays while locked.
void world_follow_camera(World *world, const CameraSettings &settings, int view_width, int view_height);
// Centres the camera on the hero for a view of this size and unlocks it (a level start, a restart
// from the checkpoint, a warp); the objects, enemies and elevators learn where it is.
void world_centre_camera(World *world, int view_width, int view_height);
// Fixes the camera over the level's drawn part, centred, and locks it (the closing scene).
void world_frame_level(World *world, int view_width, int view_height);
// The hero loses a life: its picture becomes HERO_SPRITE_DOWN, dropping what it holds first
// when asked (a death; not at game over).
void world_hero_down(World *world, bool drop_held);
// One tick of the dying hero's jump: up by the speed less 1, then down, at most 16 a tick; the
// speed goes down by 1.
void world_death_jump(World *world, int32_t *speed);
// Enemy contact does nothing to the hero for this many ticks.
void world_grant_immunity(World *world, int ticks);
// The places debug_warp visits in turn: the level's gates, the elevators in use, the finish.
struct WorldWarp {
    const char *kind;  // "gate", "elevator" or "finish"
    int x, y;
};
// Puts the hero at place number `index` (taken round the list), still, and centres the camera.
WorldWarp world_warp(World *world, uint32_t index, int view_width, int view_height);

// Whether the hero stands at the finish (the bosses and the slot 9 rule are checked too).
bool world_at_finish(const World *world, int letter_index);
// Whether a ladder top (ceiling class 2) lies around the hero: the columns under its feet, two to
// five rows up (a gamepad's up then jumps onto it).
bool world_ladder_near_hero(const World *world);
// The first gate whose entrance tile holds the hero, or -1.
int world_gate_at_hero(const World *world);
