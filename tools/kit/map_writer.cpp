// Drawing a level's map picture through the engine's own readers (PNG files: map_png.cpp).
#include "kit/map_writer.h"

#include <SDL3/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "video/gfx.h"
#include "world/elevators.h"
#include "world/enemies.h"
#include "world/level.h"
#include "world/tiles.h"

namespace {

// Drawing steps that clip to the picture, so callers may pass shapes partly or wholly outside it.
// The methods can be const because they change the picture pointed to and not the Canvas.
struct Canvas {
    KitMapPicture *picture;

    void put(int x, int y, KitMapColor c) const {
        // Without this test an x of -1 would land on the last pixel of the row above, and other
        // positions outside the buffer.
        if (x < 0 || y < 0 || x >= picture->width || y >= picture->height) return;
        uint8_t *p = picture->rgb.data() +
                     (static_cast<size_t>(y) * static_cast<size_t>(picture->width) + static_cast<size_t>(x)) * 3;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }

    void fill(int x, int y, int w, int h, KitMapColor c) const {
        // The ranges are cut to the picture first, so a huge rectangle costs no more than its
        // visible part, and a width or height of 0 draws nothing.
        for (int row = SDL_max(y, 0); row < SDL_min(y + h, picture->height); ++row)
            for (int column = SDL_max(x, 0); column < SDL_min(x + w, picture->width); ++column) put(column, row, c);
    }

    void outline(int x, int y, int w, int h, KitMapColor c) const {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }

    // A straight line, both ends included; its pixels outside the picture are skipped. Callers
    // keep the ends near the picture, so the walk stays short.
    void line(int x0, int y0, int x1, int y1, KitMapColor c) const {
        // Bresenham's method with dy kept negative, so one error term serves all slopes. From (0,
        // 0) to (3, 1) the error starts at 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
        // The limit allows for moving one axis at a time, 3 + 1 + 1 = 5 steps here, so it does not
        // cut a line short.
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        const long long limit = static_cast<long long>(dx) - dy + 1;
        for (long long step = 0; step < limit; ++step) {
            put(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }
};

KitMapColor level_color(const Level &level, int index) {
    // The mask keeps the index within the 16 palette entries.
    const LevelColor &c = level.palette[index & 15];
    return {c.r, c.g, c.b};
}

void draw_tiles(const Canvas &canvas, const Level &level) {
    for (int row = 0; row < level.rows; ++row)
        for (int column = 0; column < LEVEL_WIDTH; ++column) {
            const int tile = tile_at(&level, column, row);
            const uint8_t *source = level.tile_pixels + static_cast<size_t>(tile / 16) * 16 * LEVEL_TILE_PICTURE_SIZE +
                                    static_cast<size_t>(tile % 16) * 16;
            for (int y = 0; y < TILE_SIZE; ++y)
                for (int x = 0; x < TILE_SIZE; ++x)
                    canvas.put(column * TILE_SIZE + x, row * TILE_SIZE + y,
                               level_color(level, source[static_cast<size_t>(y) * LEVEL_TILE_PICTURE_SIZE + x]));
        }
}

// A sprite value (bits 0-12 the number, bit 15 mirrored) with its hot spot at (x, y), as the
// play field draws it.
void draw_sprite(const Canvas &canvas, const Level &level, const SpriteAtlas &atlas, uint16_t value, int x, int y) {
    // 0xFFFF marks an empty slot and must be caught before the mask, which would make it look like
    // a mirrored sprite with a number.
    if (value == 0xFFFF) return;
    const int number = value & SPRITE_NUMBER_MASK;
    const bool mirrored = (value & SPRITE_MIRRORED) != 0;
    if (number >= atlas.count || !atlas.pixels) return;
    const SpriteRect &r = atlas.rects[number];
    // The loops below read the atlas without further checks, so a rectangle reaching outside it is
    // not drawn.
    if (r.x < 0 || r.y < 0 || r.x + r.width > atlas.width || r.y + r.height > atlas.height) return;
    const int left = sprite_draw_x(number, x, mirrored), top = sprite_draw_y(number, y);
    for (int row = 0; row < r.height; ++row) {
        const uint8_t *line =
            atlas.pixels + static_cast<size_t>(r.y + row) * static_cast<size_t>(atlas.width) + static_cast<size_t>(r.x);
        for (int column = 0; column < r.width; ++column) {
            // A mirrored sprite is read from its right end: at width 10, column 0 shows pixel 9.
            // Index 0 is transparent and lets what is already drawn show through.
            const uint8_t index = line[mirrored ? r.width - 1 - column : column];
            if (index != 0) canvas.put(left + column, top + row, level_color(level, index));
        }
    }
}

// Later sprites cover earlier ones, so going down from the last slot leaves slot 0 on top within
// its list, and the hero on top of all the sprites.
void draw_sprites(const Canvas &canvas, const Level &level, const SpriteAtlas &atlas, const ElevatorSet &elevators) {
    // In the play field's order: elevators, enemies, objects, from the last slot to the first,
    // then the hero standing at the start.
    for (int i = ELEVATOR_SLOTS - 1; i >= 0; --i) {
        const Elevator &e = elevators.elevators[i];
        draw_sprite(canvas, level, atlas, e.sprite, e.x, e.y);
    }
    for (int i = LEVEL_ENEMY_SLOTS - 1; i >= 0; --i) {
        EnemyRecord record;
        // The spawn is raw file bytes; the copy in an EnemyRecord lets the engine's own field
        // readers be used on it.
        std::memcpy(record.bytes, level.enemy_spawns[i], sizeof record.bytes);
        const int appearance = enemy_word(record, ENEMY_APPEARANCE);
        // These marks are compared as whole words, before the mask below would turn them into
        // ordinary sprite numbers.
        if (appearance == ENEMY_NONE || appearance == ENEMY_VANISHED) continue;
        // Enemies face the way they move: a negative speed moves them right.
        uint16_t value = static_cast<uint16_t>((appearance & SPRITE_NUMBER_MASK) + SPRITE_ENEMY_BASE);
        if (enemy_signed_word(record, ENEMY_SPEED) < 0) value |= SPRITE_MIRRORED;
        draw_sprite(canvas, level, atlas, value, enemy_signed_word(record, ENEMY_X),
                    enemy_signed_word(record, ENEMY_Y));
    }
    for (int i = level.object_count - 1; i >= 0; --i) {
        const LevelObjectSpawn &o = level.objects[i];
        draw_sprite(canvas, level, atlas, static_cast<uint16_t>(o.sprite), o.x, o.y);
    }
    draw_sprite(canvas, level, atlas, static_cast<uint16_t>(anim_peek(anim_start(0))), level.start_x, level.start_y);
}

// A checkpoint can be marked in a tile's wall, floor or ceiling class, so all three are looked up,
// and one match is enough.
void draw_checkpoints(const Canvas &canvas, const Level &level) {
    for (int row = 0; row < level.rows; ++row)
        for (int column = 0; column < LEVEL_WIDTH; ++column)
            if (tile_wall(&level, column, row) == WALL_CHECKPOINT ||
                tile_floor(&level, column, row) == FLOOR_CHECKPOINT ||
                tile_ceiling(&level, column, row) == CEILING_CHECKPOINT)
                canvas.outline(column * TILE_SIZE, row * TILE_SIZE, TILE_SIZE, TILE_SIZE, KIT_MAP_CHECKPOINT);
}

// Each elevator's path: from its start along its direction for speed x travel length pixels,
// with a dot at the start and a bar where it turns round.
void draw_elevator_paths(const Canvas &canvas, const ElevatorSet &elevators) {
    // Indexed by direction: up, right, down, left. Rows grow downwards, so up is -1.
    static constexpr int STEP[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const int width = canvas.picture->width, height = canvas.picture->height;
    for (const Elevator &e : elevators.elevators) {
        if (e.sprite == 0xFFFF) continue;
        canvas.fill(e.start_x - 1, e.start_y - 1, 3, 3, KIT_MAP_ELEVATOR);
        // A direction above 3 would read past STEP; such an elevator shows just its starting dot.
        if (e.start_direction > ELEVATOR_LEFT) continue;
        const long long length = static_cast<long long>(e.speed) * e.travel_length;
        const int *step = STEP[e.start_direction];
        const long long end_x = e.start_x + step[0] * length, end_y = e.start_y + step[1] * length;
        // The product is formed in 64 bits, and the end is then held within 8 pixels of the
        // picture, so that Canvas::line has a short walk. Speed 2 and travel 40 going right end 80
        // pixels from the start. On a picture 4096 wide, an end at 5000 becomes 4104, and its bar
        // falls outside and is not seen.
        const int x1 = static_cast<int>(SDL_clamp(end_x, -8LL, static_cast<long long>(width) + 8));
        const int y1 = static_cast<int>(SDL_clamp(end_y, -8LL, static_cast<long long>(height) + 8));
        canvas.line(e.start_x, e.start_y, x1, y1, KIT_MAP_ELEVATOR);
        // The bar lies across the path: upright for a sideways path, flat for one going up or
        // down.
        if (step[0] != 0)
            canvas.fill(x1, y1 - 2, 1, 5, KIT_MAP_ELEVATOR);
        else
            canvas.fill(x1 - 2, y1, 5, 1, KIT_MAP_ELEVATOR);
    }
}

// Each gate: its entrance and exit tiles outlined and an arrow from the entrance's middle to the
// exit's middle. The arrow bows out to its left, no farther than the picture's edge, so that two
// gates between the same places in opposite directions show as two arcs.
void draw_gates(const Canvas &canvas, const Level &level) {
    constexpr int SEGMENTS = 32;
    for (int i = 0; i < level.gate_count; ++i) {
        const LevelGate &g = level.gates[i];
        const int x0 = g.entrance_column * TILE_SIZE, y0 = g.entrance_row * TILE_SIZE;
        const int x1 = g.exit_column * TILE_SIZE, y1 = g.exit_row * TILE_SIZE;
        canvas.outline(x0, y0, TILE_SIZE, TILE_SIZE, KIT_MAP_GATE);
        // Set in by 2 pixels, so that both frames stay visible on a tile that is one gate's exit
        // and another's entrance.
        canvas.outline(x1 + 2, y1 + 2, TILE_SIZE - 4, TILE_SIZE - 4, KIT_MAP_GATE);
        const double ax = x0 + 8, ay = y0 + 8, bx = x1 + 8, by = y1 + 8;
        const double dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
        // A gate leading to its own tile has no direction, and the divisions by length below would
        // fail.
        if (length < 1) continue;
        // The curve's middle point: a quarter of the length aside, at most 48 pixels.
        const double bow = std::min(length / 4, 48.0), nx = dy / length, ny = -dx / length;
        // (nx, ny) points to the left of the way from entrance to exit. For an exit 160 pixels to
        // the right it is (0, -1) and bow is 40, so this control point lies 40 pixels above the
        // middle; the curve itself rises half as far, 20. The gate back has (0, 1) and bows below.
        const double cx = std::clamp((ax + bx) / 2 + nx * bow, 0.0, canvas.picture->width - 1.0);
        const double cy = std::clamp((ay + by) / 2 + ny * bow, 0.0, canvas.picture->height - 1.0);
        int px = static_cast<int>(ax), py = static_cast<int>(ay);
        for (int k = 1; k <= SEGMENTS; ++k) {
            // The quadratic curve is drawn as 32 short lines. The last has t = 1 exactly, so it
            // ends on the exit's middle.
            const double t = static_cast<double>(k) / SEGMENTS, u = 1 - t;
            const int qx = static_cast<int>(std::lround(u * u * ax + 2 * u * t * cx + t * t * bx));
            const int qy = static_cast<int>(std::lround(u * u * ay + 2 * u * t * cy + t * t * by));
            canvas.line(px, py, qx, qy, KIT_MAP_GATE);
            px = qx;
            py = qy;
        }
        // The head points along the curve's last stretch.
        const double hx = bx - cx, hy = by - cy, h = std::sqrt(hx * hx + hy * hy);
        // A curve ends in the direction from its control point to its end. If clamping has put the
        // control point on the end itself, the straight direction is used instead.
        const double ux = h > 0 ? hx / h : dx / length, uy = h > 0 ? hy / h : dy / length;
        for (int side : {-1, 1}) {
            // The two barbs run from the tip to points 7 pixels back and 4 to either side: an
            // arrow pointing right at (100, 100) gets (93, 104) and (93, 96).
            const double wx = bx - 7 * ux + side * 4 * uy, wy = by - 7 * uy - side * 4 * ux;
            canvas.line(static_cast<int>(bx), static_cast<int>(by), static_cast<int>(std::lround(wx)),
                        static_cast<int>(std::lround(wy)), KIT_MAP_GATE);
        }
    }
}

}  // namespace

KitMapColor KitMapPicture::at(int x, int y) const {
    // Outside the picture the answer is black, which a caller can't tell from a black pixel.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
    const uint8_t *p = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {p[0], p[1], p[2]};
}

KitMapPicture kit_map_draw(const Level &level, const SpriteAtlas &atlas) {
    KitMapPicture picture;
    if (level.rows <= 0 || !level.map || !level.tile_pixels) return picture;
    picture.width = LEVEL_WIDTH * TILE_SIZE;
    picture.height = level.rows * TILE_SIZE;
    // Must come before any drawing: Canvas checks positions against width and height, not against
    // the size of this buffer.
    picture.rgb.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3, 0);
    const Canvas canvas{&picture};
    ElevatorSet elevators{};
    elevators_init(&elevators, &level);

    // The order matters: tiles paint their squares in full and would cover anything drawn earlier,
    // and the marks come after the sprites so as not to be hidden by them.
    draw_tiles(canvas, level);
    draw_sprites(canvas, level, atlas, elevators);
    draw_checkpoints(canvas, level);
    draw_elevator_paths(canvas, elevators);
    draw_gates(canvas, level);
    // Two nested outlines make one frame, 2 pixels thick and 32 x 32 outside.
    canvas.outline(level.finish_x, level.finish_y, 32, 32, KIT_MAP_FINISH);
    canvas.outline(level.finish_x + 1, level.finish_y + 1, 30, 30, KIT_MAP_FINISH);
    // The 7 x 7 frame goes around the 5 x 5 square filled next; both are centred one pixel above
    // the start position.
    canvas.outline(level.start_x - 3, level.start_y - 4, 7, 7, KIT_MAP_OUTLINE);
    canvas.fill(level.start_x - 2, level.start_y - 3, 5, 5, KIT_MAP_START);
    return picture;
}

bool kit_map_draw_level(int index, KitMapPicture *out, std::string *error) {
    *out = {};
    Level level{};
    if (!level_load(&level, index)) {
        const LevelEntry *entry = level_entry(index);
        *error = entry ? std::string("can't read the level file ") + entry->name + ".sqz" : "no such level";
        return false;
    }
    // The map is drawn at one picture pixel per level pixel, whatever art scale the engine plays at.
    const int art_scale = gfx_art_scale();
    gfx_set_art_scale(1);
    SpriteAtlas atlas{};
    const bool packed = gfx_atlas_build(&atlas);
    // The scale is the engine's own setting, so it is put back before the result is looked at,
    // which covers failure as well as success.
    gfx_set_art_scale(art_scale);
    if (!packed) {
        level_free(&level);
        *error = "can't read the sprites (SPREXP.SQZ)";
        return false;
    }
    *out = kit_map_draw(level, atlas);
    // The picture holds its own copy of the colours, so atlas and level can be released once
    // drawing is done.
    gfx_atlas_free(&atlas);
    level_free(&level);
    return true;
}
