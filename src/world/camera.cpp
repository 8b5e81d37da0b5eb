#include "world/camera.h"

#include <algorithm>
#include <cmath>

#include "world/level.h"

namespace {

constexpr int LEVEL_PIXEL_WIDTH = LEVEL_WIDTH * TILE_SIZE;

void settle(Camera *camera) {
    camera->prev_x = camera->x;
    camera->prev_y = camera->y;
    camera->scrolling_x = camera->scrolling_y = false;
}

}  // namespace

int camera_bottom(const Level *level) {
    return level->camera_row_limit + 13 >= level->rows ? level->rows * TILE_SIZE
                                                        : (level->camera_row_limit + 13) * TILE_SIZE;
}

int camera_right(const Level *level, int hero_x) {
    return level->camera_column_limit < hero_x / TILE_SIZE - 20 ? LEVEL_PIXEL_WIDTH
                                                                 : (level->camera_column_limit + 20) * TILE_SIZE;
}

void camera_init(Camera *camera, const Level *level, int hero_x, int hero_y, int width, int height) {
    const float sx = static_cast<float>(width) / 320.0f, sy = static_cast<float>(height) / 192.0f;
    const int bottom = camera_bottom(level), right = camera_right(level, hero_x);
    const int level_height = level->rows * TILE_SIZE;
    float y = static_cast<float>(hero_y) - sy * 144.0f;
    if (hero_y <= bottom) y = std::min(y, static_cast<float>(bottom - height));
    if (right - width > 0) {
        camera->x = std::max(0.0f, std::min(static_cast<float>(right - width), static_cast<float>(hero_x) - sx * 168.0f));
    } else {
        camera->x = static_cast<float>((LEVEL_PIXEL_WIDTH - width) / 2);
    }
    if (height < level_height) y = std::clamp(y, 0.0f, static_cast<float>(std::max(0, level_height - height)));
    else y = static_cast<float>((level_height - height) / 2);
    camera->y = y;
    settle(camera);
}

void camera_place(Camera *camera, const Level *level, int column, int row, int width, int height) {
    const int level_height = level->rows * TILE_SIZE;
    if (LEVEL_PIXEL_WIDTH - width > 0) {
        const float x = std::min(static_cast<float>(LEVEL_PIXEL_WIDTH - width),
                                 static_cast<float>(column * TILE_SIZE) - static_cast<float>(width - 320) / 2.0f);
        camera->x = x < 0 ? 0.0f : std::round(x);
    } else {
        camera->x = std::round(static_cast<float>(LEVEL_PIXEL_WIDTH - width) / 2.0f);
    }
    if (level_height - height > 0) {
        const float y = std::min(static_cast<float>(level_height - height),
                                 static_cast<float>(row * TILE_SIZE) - static_cast<float>(height - 192) / 2.0f);
        camera->y = y < 0 ? 0.0f : std::round(y);
    } else {
        camera->y = std::round(static_cast<float>(level_height - height) / 2.0f);
    }
    settle(camera);
}
