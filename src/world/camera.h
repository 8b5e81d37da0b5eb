// The camera: which part of the level the view shows, as the top-left corner in level pixels.
#pragma once
#include <cstdint>

struct Level;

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

// The lowest level pixel the camera shows (the level's bottom or its camera row limit) and the
// rightmost (4096 or its camera column limit), for a hero in the given column.
int camera_bottom(const Level *level);
int camera_right(const Level *level, int hero_x);
