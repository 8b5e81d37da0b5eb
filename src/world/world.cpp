// The world as a whole: starting it, stepping it in its fixed order, and the finish and gates.
#include "world/world.h"

namespace {

constexpr int SLOT_NEEDS_SPECIAL_OBJECT = 9;  // the finish of this level wants the glow stone carried

// Shared by the start and the restart, which both refill the objects and enemies from the level.
// The elevators are left to the callers, because a start runs elevators_init and a restart
// elevators_reset.
void start_sets(World *w) {
    objects_init(&w->objects, &w->level);
    enemies_init(&w->enemies, &w->level);
}

}  // namespace

// Leaves the camera, its lock and step_count as they are; world_centre_camera is the call that
// brings the view to the hero afterwards.
void world_start(World *w) {
    if (!w) return;
    hero_init(&w->hero, &w->level);
    start_sets(w);
    elevators_init(&w->elevators, &w->level);
}

void world_restart(World *w) {
    if (!w) return;
    hero_respawn(&w->hero);
    start_sets(w);
    elevators_reset(&w->elevators);
}

void world_set_view(World *w, int camera_x, int camera_y, int width, int height) {
    if (!w) return;
    // A generic lambda, because the three sets are separate types that share only these four field
    // names.
    auto give = [&](auto &set) {
        set.camera_x = camera_x;
        set.camera_y = camera_y;
        set.view_width = width;
        set.view_height = height;
    };
    give(w->objects);
    give(w->enemies);
    give(w->elevators);
}

void world_freeze(World *w) {
    if (!w) return;
    w->hero.prev_x = w->hero.x;
    w->hero.prev_y = w->hero.y;
    w->camera.prev_x = w->camera.x;
    w->camera.prev_y = w->camera.y;
    objects_begin_tick(&w->objects);
    elevators_begin_tick(&w->elevators);
    // Enemy positions are signed words inside each record and have to be read out, while the
    // visible sprites and projectiles hold their own x and y and are copied separately.
    EnemySet &e = w->enemies;
    for (int i = 0; i < ENEMY_SLOTS; ++i) {
        e.prev_x[i] = enemy_signed_word(e.records[i], ENEMY_X);
        e.prev_y[i] = enemy_signed_word(e.records[i], ENEMY_Y);
        e.visible[i].prev_x = e.visible[i].x;
        e.visible[i].prev_y = e.visible[i].y;
    }
    for (EnemySprite &p : e.projectiles) {
        p.prev_x = p.x;
        p.prev_y = p.y;
    }
}

void world_update(World *w, const HeroInput &input, const PhysicsSettings &physics, uint32_t tick,
                  TickEvents *events) {
    if (!w || !events) return;
    objects_begin_tick(&w->objects);
    // Cleared before anything can report, so whatever the caller had in the record is lost.
    events_clear(events);
    // Elevators move ahead of the hero, so hero_update works with their places of this tick.
    elevators_update(&w->elevators);
    objects_update(&w->objects, &w->level, &w->hero, tick, events);
    hero_update(&w->hero, &w->level, &w->objects, &w->enemies, &w->elevators, input, physics, w->jump_buffer_ticks,
                events);
    enemies_update(&w->enemies, &w->level, &w->hero, &w->objects, tick, events);
    // Contacts come last, once the hero and the enemies have both had their update for this tick.
    enemies_collide(&w->enemies, &w->hero, &w->objects, events);
}

TickEvents world_step(World *w, const HeroInput &input, const PhysicsSettings &physics) {
    TickEvents events;
    events_clear(&events);
    if (!w) return events;
    // A hero at 300, 200 gives a view from 87, 80 (300 - 213, 200 - 120). Nothing clamps it here,
    // so it goes negative near the left and top edges.
    world_set_view(w, w->hero.x - WORLD_STEP_VIEW_WIDTH / 2, w->hero.y - WORLD_STEP_VIEW_HEIGHT / 2,
                   WORLD_STEP_VIEW_WIDTH, WORLD_STEP_VIEW_HEIGHT);
    // Raised before use: a counter at 0 makes the first tick number 1.
    const uint32_t tick = ++w->step_count;
    world_update(w, input, physics, tick, &events);
    objects_animate(&w->objects, &w->hero, tick);
    return events;
}

namespace {

// Through a gate: the hero at its exit, the camera placed for its room (and locked when the gate
// says so), the held object along with the hero.
void take_gate(World *w, int gate_index, int view_width, int view_height) {
    const LevelGate &g = w->level.gates[gate_index];
    // The previous position is set as well, so drawing doesn't sweep the hero across the level.
    // Exit column 10 gives x 160.
    w->hero.x = w->hero.prev_x = g.exit_column * 16;
    w->hero.y = w->hero.prev_y = g.exit_row * 16;
    w->hero.vx = w->hero.vy = 0;
    camera_place(&w->camera, &w->level, g.camera_column, g.camera_row, view_width, view_height);
    // Has to come after camera_place, since it passes on the camera's new position.
    world_set_view(w, static_cast<int>(w->camera.x), static_cast<int>(w->camera.y), view_width, view_height);
    w->camera_locked = g.camera_locked;
    w->objects.held.x = w->objects.held.prev_x = w->hero.x;
    w->objects.held.y = w->objects.held.prev_y = w->hero.y;
    objects_begin_tick(&w->objects);
}

}  // namespace

WorldTickOutcome world_play_tick(World *w, const HeroInput &input, const PhysicsSettings &physics, uint32_t tick,
                                 int letter_index, int view_width, int view_height) {
    WorldTickOutcome out{};
    events_clear(&out.events);
    if (!w) return out;
    world_set_view(w, static_cast<int>(w->camera.x), static_cast<int>(w->camera.y), view_width, view_height);
    world_update(w, input, physics, tick, &out.events);
    // Tested after the update, on the hero's new position. The finish wins over a gate: on a
    // finishing tick no gate is taken.
    out.finished = world_at_finish(w, letter_index);
    if (!out.finished) {
        const int gate = world_gate_at_hero(w);
        if (gate >= 0) {
            take_gate(w, gate, view_width, view_height);
            out.took_gate = true;
        }
    }
    objects_animate(&w->objects, &w->hero, tick);
    return out;
}

void world_follow_camera(World *w, const CameraSettings &settings, int view_width, int view_height) {
    if (!w) return;
    if (w->camera_locked) {
        w->camera.prev_x = w->camera.x;
        w->camera.prev_y = w->camera.y;
        return;
    }
    camera_update(&w->camera, &w->level, &w->hero, &w->enemies, settings, view_width, view_height);
}

void world_centre_camera(World *w, int view_width, int view_height) {
    if (!w) return;
    camera_init(&w->camera, &w->level, w->hero.x, w->hero.y, view_width, view_height);
    w->camera_locked = false;
    world_set_view(w, static_cast<int>(w->camera.x), static_cast<int>(w->camera.y), view_width, view_height);
}

void world_frame_level(World *w, int view_width, int view_height) {
    if (!w) return;
    const Level &level = w->level;
    // The value 1 doubles as "nothing found yet" and keeps the outer loop going. A tile in column
    // 39 makes it 40 and ends the search; column 0 needs no look, as it would give 1 anyway.
    int last_column = 1;
    for (int column = LEVEL_WIDTH - 1; column > 0 && last_column == 1; --column)
        for (int row = 0; row < level.rows; ++row)
            if (tile_at(&level, column, row) != 0) {
                last_column = column + 1;
                break;
            }
    Camera &camera = w->camera;
    camera.scrolling_x = camera.scrolling_y = false;
    // Half the difference between the drawn part and the view: 40 columns in a 320 pixel view give
    // (640 - 320) / 2 = 160. A view wider than the drawn part gives a negative position, which
    // still centres it.
    camera.x = camera.prev_x = static_cast<float>((last_column * 16 - view_width) / 2);
    camera.y = camera.prev_y = static_cast<float>((level.rows * 16 - view_height) / 2);
    w->camera_locked = true;
}

void world_hero_down(World *w, bool drop_held) {
    if (!w) return;
    if (drop_held) hero_drop_on_death(&w->hero, &w->objects);
    w->hero.sprite = HERO_SPRITE_DOWN;
}

void world_death_jump(World *w, int32_t *speed) {
    if (!w || !speed) return;
    // Speed 5 lifts the hero 4 pixels and becomes 4; speed 1 holds it still for a tick; speed 0
    // lowers it by 1. At -15 it falls 16 and stores -16, which the next call brings back to -15,
    // so the fall stays at 16.
    const int s = *speed > -15 ? *speed : -15;
    w->hero.y -= s - 1;
    *speed = s - 1;
}

void world_grant_immunity(World *w, int ticks) {
    // Replaces the time left rather than adding to it, so a short grant can cut a longer one.
    if (w) w->hero.immunity_timer = ticks;
}

WorldWarp world_warp(World *w, uint32_t index, int view_width, int view_height) {
    WorldWarp targets[LEVEL_GATE_SLOTS + ELEVATOR_SLOTS + 1];
    if (!w) return {"finish", 0, 0};
    uint32_t count = 0;
    for (int i = 0; i < w->level.gate_count && i < LEVEL_GATE_SLOTS; ++i)
        targets[count++] = {"gate", w->level.gates[i].entrance_column * 16 + 8, w->level.gates[i].entrance_row * 16};
    // A sprite of 0xFFFF marks a slot not in use. The hero is put 24 pixels above the elevator's
    // y.
    for (const Elevator &e : w->elevators.elevators)
        if (e.sprite != 0xFFFF) targets[count++] = {"elevator", e.x + 16, e.y - 24};
    targets[count++] = {"finish", w->level.finish_x + 8, w->level.finish_y};
    // The finish is in the list whatever the level holds, so count is at least 1 and the remainder
    // is defined. With three places, index 7 picks number 1.
    const WorldWarp &t = targets[index % count];
    w->hero.x = w->hero.prev_x = t.x;
    w->hero.y = w->hero.prev_y = t.y;
    w->hero.vx = w->hero.vy = 0;
    world_centre_camera(w, view_width, view_height);
    return t;
}

bool world_at_finish(const World *w, int letter_index) {
    if (!w || w->enemies.boss_count > 0) return false;
    if (letter_index == SLOT_NEEDS_SPECIAL_OBJECT) {
        // The mask drops the mirrored and user bits, so a glow stone counts whichever way it
        // faces.
        const int held = w->objects.held.sprite & SPRITE_NUMBER_MASK;
        if (!w->hero.carrying || w->objects.held.sprite == SPRITE_EMPTY || (held != OBJECT_GLOW_A && held != OBJECT_GLOW_B)) return false;
    }
    // Rounding down to whole tiles makes the finish two tiles wide and two high: with finish_x
    // 320, any hero x from 320 to 351 matches.
    const int x = w->hero.x & ~15, y = w->hero.y & ~15;
    const int fx = w->level.finish_x, fy = w->level.finish_y;
    return (x == fx || x == fx + 16) && (y == fy || y == fy + 16);
}

int world_gate_at_hero(const World *w) {
    // Standing on an entrance isn't enough: drop_timer must be running too.
    if (!w || w->hero.drop_timer <= 0) return -1;
    const int column = w->hero.x >> 4, row = w->hero.y >> 4;
    for (int i = 0; i < w->level.gate_count && i < LEVEL_GATE_SLOTS; ++i) {
        const LevelGate &g = w->level.gates[i];
        if (g.entrance_column == column && g.entrance_row == row) return i;
    }
    return -1;
}

bool world_ladder_near_hero(const World *w) {
    if (!w) return false;
    const int x = w->hero.x, y = w->hero.y;
    // The ten pixels from x - 4 to x + 5 touch one or two columns: x 100 checks only column 6, x
    // 107 checks 6 and 7.
    const int first = (x - 4) >> 4, last = (x + 5) >> 4;
    const int top = y >> 4;
    // Rows are searched upwards from the nearest. A hero in row 7 checks 5 to 2, in row 3 only 1
    // and 0, and in row 1 none, because the start is already above the map.
    const int lowest_row = top - 2, highest_row = top - 5 < 0 ? 0 : top - 5;
    for (int column = first; column <= last; ++column)
        for (int row = lowest_row; row >= highest_row; --row)
            if (tile_ceiling(&w->level, column, row) == CEILING_LADDER) return true;
    return false;
}
