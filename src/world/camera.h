// The camera: which part of the level the view shows, as the top-left corner in level pixels.
#pragma once
#include <cstdint>

#include "world/world_settings.h"

struct Level;
struct Hero;
struct EnemySet;

struct Camera {
    float x, y;
    float prev_x, prev_y;  // position at the start of the tick
    bool scrolling_x, scrolling_y;
    int32_t target_column;  // where the hero should stand, in 16-pixel units of the view
    int32_t target_row;
};

// Places the camera for a hero at (hero_x, hero_y) when a level starts or restarts, for a view
// of width x height pixels.
void camera_init(Camera *camera, const Level *level, int hero_x, int hero_y, int width, int height);
// Places the camera after a gate so that the given tile column and row lead the view.
void camera_place(Camera *camera, const Level *level, int column, int row, int width, int height);

// One tick of following the hero with the [camera] settings.
void camera_update(Camera *camera, const Level *level, const Hero *hero, const EnemySet *enemies,
                   const CameraSettings &settings, int width, int height);
// Moves one axis toward a target (clamped to 0..largest); hero_speed in pixels per tick. True when
// the target is reached.
bool camera_step(float *value, float target, float largest, const CameraSettings &settings, float scale,
                 int hero_speed);

// The lowest level pixel the camera shows (the level's bottom or its camera row limit) and the
// rightmost (4096 or its camera column limit), for a hero in the given column.
int camera_bottom(const Level *level);
int camera_right(const Level *level, int hero_x);
