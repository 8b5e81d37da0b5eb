/*
 * Places a view over a level and moves it along with the hero, as a top left corner in level
 * pixels. camera_init or camera_place sets the starting position, and camera_update then advances
 * it one step per call. Each axis compares the hero's place in a grid of 20 by 12 cells stretched
 * over the view with a wanted column or row, and camera_step does the moving. The scrolling flags
 * and targets in Camera carry an unfinished scroll from one update to the next, so a starting
 * position must be set before the first update.
 */
#include "world/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "world/level.h"
#include "world/records.h"

namespace {

constexpr int LEVEL_PIXEL_WIDTH = LEVEL_WIDTH * TILE_SIZE;

// Ends a jump: equal previous and current positions show no movement, and a scroll begun at the
// old place is dropped.
void settle(Camera *camera) {
    camera->prev_x = camera->x;
    camera->prev_y = camera->y;
    camera->scrolling_x = camera->scrolling_y = false;
}

}  // namespace

// The level's lower edge for the view: 13 rows past the row limit, or the last row if that comes
// first. With limit 20, a 40-row level ends at row 33 and a 30-row one at row 30.
int camera_bottom(const Level *level) {
    return level->camera_row_limit + 13 >= level->rows ? level->rows * TILE_SIZE
                                                        : (level->camera_row_limit + 13) * TILE_SIZE;
}

// The right edge is 20 columns past the limit until the hero is beyond it. With limit 30 it is
// column 50; a hero in column 51 (30 < 31) opens the full level width.
int camera_right(const Level *level, int hero_x) {
    return level->camera_column_limit < hero_x / TILE_SIZE - 20 ? LEVEL_PIXEL_WIDTH
                                                                 : (level->camera_column_limit + 20) * TILE_SIZE;
}

// Puts the hero 168/320 across and 144/192 down the view, which is column 10, row 9 of the grid
// the follow functions use.
void camera_init(Camera *camera, const Level *level, int hero_x, int hero_y, int width, int height) {
    const float sx = static_cast<float>(width) / 320.0f, sy = static_cast<float>(height) / 192.0f;
    const int bottom = camera_bottom(level), right = camera_right(level, hero_x);
    const int level_height = level->rows * TILE_SIZE;
    float y = static_cast<float>(hero_y) - sy * 144.0f;
    // A hero already below the bottom edge isn't held by it, otherwise he could start outside the
    // view.
    if (hero_y <= bottom) y = std::min(y, static_cast<float>(bottom - height));
    if (right - width > 0) {
        camera->x = std::max(0.0f, std::min(static_cast<float>(right - width), static_cast<float>(hero_x) - sx * 168.0f));
    } else {
        camera->x = static_cast<float>((right - width) / 2);  // a narrow level sits in the middle
    }
    if (height < level_height) y = std::clamp(y, 0.0f, static_cast<float>(std::max(0, level_height - height)));
    else y = static_cast<float>((level_height - height) / 2);
    camera->y = y;
    settle(camera);
}

// Column and row name the top left of a 320 x 192 area centred in the view: a view 400 wide starts
// 40 pixels left of the column. The level's camera limits play no part here.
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

// Moves *value one step towards target, held within 0 to largest, and returns true once it has
// arrived. Because the target is clamped too, a scroll aimed past the level's edge still finishes.
bool camera_step(float *value, float target, float largest, const CameraSettings &settings, float scale,
                 int hero_speed) {
    largest = std::max(0.0f, largest);
    target = std::clamp(target, 0.0f, largest);
    const float d = target - *value;
    const float distance = std::fabs(d);
    if (settings.mode == CAMERA_TILES) {
        // Half a step is as near as whole 16-pixel steps get; going on would swing back and forth
        // around the target.
        if (distance <= 8.0f) return true;
        // Rounding brings an unaligned start onto the 16-pixel grid: 37 moves to 53, then becomes
        // 48.
        const float moved = *value + (d > 0 ? 16.0f : -16.0f);
        *value = std::clamp(std::round(moved / 16.0f) * 16.0f, 0.0f, largest);
        return false;
    }
    float step;
    if (settings.mode == CAMERA_SMOOTH) {
        step = static_cast<float>(settings.speed) * scale;
        // Easing slows the approach: with speed 8, scale 1 and ease 4, a distance of 20 gives a
        // step of 5, but never less than 1.
        if (settings.ease > 0) step = std::min(step, std::max(1.0f, distance / static_cast<float>(settings.ease)));
        // Applied last so that neither easing nor a low speed setting lets the step fall to
        // hero_speed or below.
        step = std::max(step, 1.0f + static_cast<float>(hero_speed));
    } else {
        step = 16.0f * scale;
    }
    if (step >= distance) {
        *value = target;
        return true;
    }
    *value = std::clamp(*value + (d > 0 ? step : -step), 0.0f, largest);
    return false;
}

namespace {

// Whether a visible enemy stands behind the hero, within 199 pixels.
bool enemy_behind(const Hero *hero, const EnemySet *enemies) {
    if (!enemies) return false;
    const bool facing_left = (hero->sprite & SPRITE_MIRRORED) != 0;
    const int count = std::clamp(enemies->visible_count, 0, ENEMY_SLOTS);
    for (int i = 0; i < count; ++i) {
        const EnemySprite &e = enemies->visible[i];
        if (e.sprite == ENEMY_NONE) continue;
        // An enemy at exactly the hero's x counts as behind only when he faces left.
        const bool behind = facing_left ? e.x >= hero->x : e.x < hero->x;
        if (behind && std::abs(e.x - hero->x) <= 199) return true;
    }
    return false;
}

void follow_x(Camera *camera, const Hero *hero, const EnemySet *enemies, const CameraSettings &settings, float sx,
              float largest) {
    // Columns stretch with the view, so the thresholds below suit any width: at 400 pixels a
    // column is 20 wide, and a hero 250 pixels in is in column 12.
    const int column = static_cast<int>(std::floor((static_cast<float>(hero->x) - camera->x) / (16.0f * sx)));
    auto edge_rule = [&] {
        if (column < 2 || column > 18) {
            camera->target_column = 10;
            camera->scrolling_x = true;
        }
    };
    // A running scroll finishes before a new target is chosen, so brief turns don't jerk the view
    // about.
    if (camera->scrolling_x) {
        // keeps its target
    } else if (hero->frames_in_action < 22) {
        edge_rule();
    } else if (hero->action % HERO_CARRYING == HERO_WALK) {
        // At any walking speed but 64 the view shifts at once to show more of what lies ahead:
        // facing left puts the hero in column 18, facing right in column 2.
        if (std::abs(hero->vx) != 64) {
            camera->target_column = (hero->sprite & SPRITE_MIRRORED) ? 18 : 2;
            camera->scrolling_x = true;
        }
        // At speed 64 the shift waits until the hero has crossed the middle: walking left, column
        // 8 changes nothing and column 7 starts it.
        if (hero->vx == -64 && column < 8) {
            camera->target_column = 18;
            camera->scrolling_x = true;
        }
        if (hero->vx == 64 && column > 12) {
            camera->target_column = 2;
            camera->scrolling_x = true;
        }
    } else if (hero->vx == 0 && hero->vy == 0 && hero->frames_in_action == 33) {
        // After standing still the view turns to the side he faces, but an enemy behind him
        // centres it so both sides show.
        if (enemy_behind(hero, enemies)) camera->target_column = 10;
        else camera->target_column = (hero->sprite & SPRITE_MIRRORED) ? 17 : 3;
        camera->scrolling_x = true;
    } else {
        edge_rule();
    }
    if (!camera->scrolling_x) return;
    if (column == camera->target_column) {
        camera->scrolling_x = false;
        return;
    }
    // Aims for the middle of the column: hero x 1000, column 10 and sx 1 give 1000 - 168 = 832.
    const float target = static_cast<float>(hero->x) - static_cast<float>(camera->target_column * 16 + 8) * sx;
    if (camera_step(&camera->x, target, largest, settings, sx, std::abs(hero->vx) / 16)) camera->scrolling_x = false;
}

void follow_y(Camera *camera, const Level *level, const Hero *hero, const CameraSettings &settings, float sy,
              int height) {
    const int row = static_cast<int>(std::floor((static_cast<float>(hero->y) - camera->y) / (16.0f * sy)));
    const int bottom = camera_bottom(level);
    const float largest = static_cast<float>(std::max(0, level->rows * TILE_SIZE - height));
    auto moving_rule = [&] {
        if (row >= 10) {
            camera->target_row = 3;
            camera->scrolling_y = true;
        } else if (row <= 2) {
            camera->target_row = 9;
            camera->scrolling_y = true;
        }
    };
    if (hero->vy == 0) {
        // Without vertical speed the scroll is decided afresh on each update, so it stops as soon
        // as the row is acceptable; with speed it runs on to its target.
        camera->scrolling_y = false;
        if (hero->climbing) {
            moving_rule();
        } else if (row > 10) {
            camera->target_row = 10;
            camera->scrolling_y = true;
        } else if (row <= 2) {
            camera->target_row = 9;
            camera->scrolling_y = true;
        }
    } else if (!camera->scrolling_y) {
        moving_rule();
    }
    const float b = static_cast<float>(bottom - height);
    const float y = camera->y;
    const int speed = std::abs(hero->vy) / 16;
    // The bottom edge takes precedence over the row rules. A view over 16 pixels below it is drawn
    // back up, and one less than 80 above it settles there while the hero is within 111 pixels of
    // the edge. With bottom 400 and height 192, b is 208: a view at 150 with the hero at 320 moves
    // down to 208.
    if ((hero->y <= bottom && y > b + 16.0f) ||
        (b - y >= 0.0f && b - y < 80.0f && bottom - hero->y >= 0 && bottom - hero->y < 112)) {
        camera_step(&camera->y, b, largest, settings, sy, speed);
        return;
    }
    if (!camera->scrolling_y) return;
    float target = static_cast<float>(hero->y) - static_cast<float>(camera->target_row * 16) * sy;
    // Scrolling down stops at the bottom edge; max(b, y) keeps a view already slightly past it
    // from being pulled up by this cap.
    if (target > y && hero->y <= bottom) target = std::min(target, std::max(b, y));
    if (row == camera->target_row) {
        camera->scrolling_y = false;
        return;
    }
    if (camera_step(&camera->y, target, largest, settings, sy, speed)) camera->scrolling_y = false;
}

}  // namespace

void camera_update(Camera *camera, const Level *level, const Hero *hero, const EnemySet *enemies,
                   const CameraSettings &settings, int width, int height) {
    // Enemies may be null, which simply means none is behind the hero.
    if (!camera || !level || !hero || width <= 0 || height <= 0) return;
    camera->prev_x = camera->x;
    camera->prev_y = camera->y;
    const float sx = static_cast<float>(width) / 320.0f, sy = static_cast<float>(height) / 192.0f;
    const int right = camera_right(level, hero->x);
    follow_x(camera, hero, enemies, settings, sx, static_cast<float>(std::max(0, right - width)));
    follow_y(camera, level, hero, settings, sy, height);

    // Runs after following because the right edge can change with the hero's position, and because
    // the follow step works from 0 upwards while a level narrower than the view needs a negative,
    // centred x.
    if (right - width > 0) camera->x = std::clamp(camera->x, 0.0f, static_cast<float>(right - width));
    else camera->x = static_cast<float>((right - width) / 2);
    const int level_height = level->rows * TILE_SIZE;
    if (height < level_height) camera->y = std::clamp(camera->y, 0.0f, static_cast<float>(level_height - height));
    else camera->y = static_cast<float>((level_height - height) / 2);
}
