// The physics self-test: fixed scenarios of the world on level 1, each reported as PASS or FAIL.
#include "selftest/selftest.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "world/world.h"

namespace {

constexpr uint16_t CRATE = 0x2026, BALL = 0x2027, SPRING = 0x2037, PLATFORM = 0x205C;
constexpr int BOSS_APPEARANCE = 147, CARRIED_APPEARANCE = 25;

struct Spot {
    bool found;
    int x, y;      // the hero's place on the floor
    int column;    // the middle column
};

// State shared by the scenarios. The level inside world is loaded once and reused, while the
// places and the first enemy are worked out before the first scenario and then only read.
struct SelfTest {
    World world;
    FILE *out;
    int failures;
    Spot spot, wide;
    int enemy_x, enemy_y;
    EnemyRecord first_enemy;
};

constexpr HeroInput input_of(bool right, bool down, bool jump, bool action) {
    HeroInput in{};
    in.right = right;
    in.down = down;
    in.jump = jump;
    in.action = action;
    return in;
}
constexpr HeroInput NONE = input_of(false, false, false, false), RIGHT = input_of(true, false, false, false),
                    JUMP = input_of(false, false, true, false), DOWN = input_of(false, true, false, false),
                    DOWN_ACTION = input_of(false, true, false, true), ACTION = input_of(false, false, false, true);

bool open_tile(const Level *level, int column, int row) {
    return tile_floor(level, column, row) == 0 && tile_wall(level, column, row) == 0 &&
           tile_ceiling(level, column, row) == 0;
}

// A floor of class 1 under `width` columns centred on a column, with four free rows above it.
Spot find_floor(const Level *level, int half, int first_column, int last_column) {
    // Rows are tried from the bottom up and columns from the left, so the lowest suitable floor
    // wins. Row r is the lowest free row and r + 1 the floor, which is why the scan starts at rows
    // - 2; ending at 4 keeps r - 3 inside the map.
    for (int r = level->rows - 2; r >= 4; --r) {
        for (int k = first_column; k <= last_column; ++k) {
            bool ok = true;
            for (int c = k - half; c <= k + half && ok; ++c) {
                ok = tile_floor(level, c, r + 1) == FLOOR_SOLID;
                for (int above = 0; above < 4 && ok; ++above) ok = open_tile(level, c, r - above);
            }
            // x is the middle of the column and y the top edge of the floor tile: k = 10 and r = 7
            // give x 168, y 128.
            if (ok) return {true, 16 * k + 8, 16 * (r + 1), k};
        }
    }
    return {};
}

// A wall tile with six columns of open floor before it.
bool find_wall(const Level *level, int *wall_column, int *floor_row) {
    // v is the floor row, and the two rows above it must be free. Starting at row 3 and column 8
    // keeps v - 2 and w - 6 inside the map.
    for (int v = 3; v < level->rows; ++v) {
        for (int w = 8; w <= 255; ++w) {
            if (tile_wall(level, w, v - 1) != WALL_SOLID) continue;
            bool ok = true;
            for (int c = w - 6; c <= w - 1 && ok; ++c)
                ok = tile_floor(level, c, v) == FLOOR_SOLID && open_tile(level, c, v - 1) &&
                     tile_floor(level, c, v - 2) == 0 && tile_wall(level, c, v - 2) == 0 &&
                     tile_ceiling(level, c, v - 2) == 0;
            if (ok) {
                *wall_column = w;
                *floor_row = v;
                return true;
            }
        }
    }
    return false;
}

// Writes one result line and counts a failure, which later decides the exit value. Details longer
// than 159 characters are cut off.
void report(SelfTest *t, bool pass, const char *name, const char *format, ...) {
    char detail[160];
    va_list args;
    va_start(args, format);
    SDL_vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    if (!pass) ++t->failures;
    std::fprintf(t->out, "%s  %-34s %s\n", pass ? "PASS" : "FAIL", name, detail);
}

// Starts the world afresh, then takes out enemies and elevators so that a scenario meets only
// those it places itself. The clearing has to follow world_start, or whatever that sets up would
// remain. The level's own objects stay unless empty_objects is set.
void reset(SelfTest *t, bool empty_objects) {
    World &w = t->world;
    world_start(&w);
    for (EnemyRecord &r : w.enemies.records) enemy_set_word(&r, ENEMY_APPEARANCE, ENEMY_NONE);
    for (Elevator &e : w.elevators.elevators) e.sprite = 0xFFFF;
    if (empty_objects) {
        for (WorldObject &o : w.objects.objects) o.sprite = SPRITE_EMPTY;
        w.objects.held.sprite = SPRITE_EMPTY;
    }
}

// The previous position is set as well, so that no movement from the old place is left over.
void place_hero(SelfTest *t, int x, int y) {
    Hero &h = t->world.hero;
    h.x = h.prev_x = x;
    h.y = h.prev_y = y;
}

// Uses slot 0 whatever it held, so a scenario can follow its object through objects[0]. The hero's
// hands are emptied too, and the wake counter is set to its full length.
void place_object(SelfTest *t, uint16_t sprite, int x, int y) {
    ObjectSet &o = t->world.objects;
    o.held.sprite = SPRITE_EMPTY;
    WorldObject &slot = o.objects[0];
    slot = WorldObject{};
    slot.sprite = sprite;
    slot.x = slot.prev_x = x;
    slot.y = slot.prev_y = y;
    slot.load_index = LOAD_NOTHING;
    o.wake = OBJECT_WAKE_TICKS;
}

// The default physics are passed on every tick, because the exact speeds and heights expected
// below depend on them.
TickEvents step(SelfTest *t, const HeroInput &input) { return world_step(&t->world, input, PHYSICS_DEFAULTS); }

bool heard(const TickEvents &e, int sound) {
    for (int i = 0; i < e.sound_count; ++i)
        if (e.sounds[i] == sound) return true;
    return false;
}

// Enemy 0 as a copy of the level's first enemy, its script at its appearance.
EnemyRecord &place_enemy(SelfTest *t) {
    EnemyRecord &r = t->world.enemies.records[0];
    r = t->first_enemy;
    enemy_set_word(&r, ENEMY_SCRIPT, script_find(enemy_word(r, ENEMY_APPEARANCE) & SPRITE_NUMBER_MASK));
    t->world.enemies.prev_x[0] = t->enemy_x;
    t->world.enemies.prev_y[0] = t->enemy_y;
    return r;
}

// The script is looked up again because it belongs to the appearance. Speed and knock are zeroed
// so that the enemy starts at rest.
void set_appearance(EnemyRecord &r, int appearance) {
    enemy_set_word(&r, ENEMY_APPEARANCE, appearance);
    enemy_set_word(&r, ENEMY_SCRIPT, script_find(appearance));
    enemy_set_word(&r, ENEMY_SPEED, 0);
    enemy_set_word(&r, ENEMY_KNOCK, 0);
}

// Puts a crate in mid-throw 40 pixels left of the enemy. At vx 224 it covers 14 pixels a tick, so
// the eight ticks the callers run are more than enough to reach it. The hero stands 120 pixels
// away, clear of the enemy. Call it after reset, which may empty the held object.
void flying_crate(SelfTest *t) {
    place_hero(t, t->enemy_x - 120, t->enemy_y);
    t->world.hero.throwing = true;
    WorldObject &held = t->world.objects.held;
    held = WorldObject{};
    held.sprite = 38;
    held.x = held.prev_x = t->enemy_x - 40;
    held.y = held.prev_y = t->enemy_y - 8;
    held.vx = 224;
    held.load_index = LOAD_NOTHING;
    t->world.objects.wake = OBJECT_WAKE_TICKS;
}

void hero_movement(SelfTest *t) {
    Hero &h = t->world.hero;
    const Spot &s = t->spot;
    int v[6];
    reset(t, false);
    place_hero(t, s.x, s.y);
    step(t, NONE);
    // The comma makes the step run before vx is read, so v[i] is the speed after tick i. It grows
    // by 16 a tick and stays at 64.
    for (int i = 0; i < 5; ++i) v[i] = (step(t, RIGHT), h.vx);
    report(t, v[0] == 16 && v[1] == 32 && v[2] == 48 && v[3] == 64 && v[4] == 64, "walk acceleration",
           "vx %d %d %d %d %d", v[0], v[1], v[2], v[3], v[4]);
    // Carries on from the speed of 64 without a reset. Each tick takes off 12, and the last step
    // goes from 4 to 0, not to -8.
    for (int i = 0; i < 6; ++i) v[i] = (step(t, NONE), h.vx);
    report(t, v[0] == 52 && v[1] == 40 && v[2] == 28 && v[3] == 16 && v[4] == 4 && v[5] == 0, "friction",
           "vx %d %d %d %d %d %d", v[0], v[1], v[2], v[3], v[4], v[5]);

    reset(t, false);
    place_hero(t, s.x, s.y);
    step(t, NONE);
    int start_y = h.y, least = h.y;
    // y grows downwards, so the smallest y is the top of the jump. While the button is held vy
    // gains 32 a tick: -48, -80, -112. The fourth value is printed but not checked.
    for (int i = 0; i < 4; ++i) {
        step(t, JUMP);
        v[i] = h.vy;
        least = std::min(least, h.y);
    }
    // The hero is still rising when the button is let go, so the peak is tracked here too, until
    // he is back on the floor.
    for (int i = 0; i < 36; ++i) {
        step(t, NONE);
        least = std::min(least, h.y);
    }
    report(t, v[0] == -48 && v[1] == -80 && v[2] == -112 && start_y - least == 50 && h.y == start_y && h.vy == 0,
           "held jump", "vy %d %d %d %d, peak %d px, back on y %d", v[0], v[1], v[2], v[3], start_y - least, h.y);

    reset(t, false);
    place_hero(t, s.x, s.y);
    step(t, NONE);
    start_y = least = h.y;
    // One tick of JUMP must give a peak of 9 pixels, against 50 for the held jump; this shows that
    // the height depends on how long the button is down.
    step(t, JUMP);
    least = std::min(least, h.y);
    for (int i = 0; i < 29; ++i) {
        step(t, NONE);
        least = std::min(least, h.y);
    }
    report(t, start_y - least == 9, "tapped jump", "peak %d px", start_y - least);

    reset(t, false);
    // The drop of 48 pixels is three tiles, which fits in the four free rows find_floor asked for.
    place_hero(t, s.x, s.y - 48);
    for (int i = 0; i < 40; ++i) step(t, NONE);
    report(t, h.y == s.y && h.vy == 0, "fall and land", "y %d (floor %d), vy %d", h.y, s.y, h.vy);

    int wall_column = 0, wall_row = 0;
    // A level without such a wall counts as a failure, not as a skipped test.
    if (!find_wall(&t->world.level, &wall_column, &wall_row)) {
        report(t, false, "wall stops the player", "no suitable wall in level 1");
        return;
    }
    reset(t, false);
    // 56 pixels before the wall is the middle of the fourth column in front of it, within the six
    // open ones: for wall column 20 the wall is at x 320 and the hero starts at 264.
    place_hero(t, 16 * wall_column - 56, 16 * wall_row);
    int greatest = h.x;
    for (int i = 0; i < 60; ++i) {
        step(t, RIGHT);
        greatest = std::max(greatest, h.x);
    }
    // The greatest x is compared, not the last, so a hero who entered the wall and was pushed back
    // would still fail.
    report(t, greatest < 16 * wall_column && h.vx == 0, "wall stops the player", "wall at x %d, stopped at x %d, vx %d",
           16 * wall_column, greatest, h.vx);
}

// The hero at the spot with an object just ahead, crouching and then taking it.
TickEvents pick_up(SelfTest *t, uint16_t sprite) {
    reset(t, false);
    place_hero(t, t->spot.x, t->spot.y);
    step(t, NONE);
    // Emptied after the idle tick, so that the object placed next is the only one within reach
    // when the hero crouches.
    for (WorldObject &obj : t->world.objects.objects) obj.sprite = SPRITE_EMPTY;
    place_object(t, sprite, t->spot.x + 12, t->spot.y);
    step(t, DOWN);
    // Only the events of this tick are returned, so the caller finds the pick-up sound only if the
    // object was taken now and not while crouching.
    return step(t, DOWN_ACTION);
}

void carrying(SelfTest *t) {
    World &w = t->world;
    Hero &h = w.hero;
    ObjectSet &o = w.objects;

    const TickEvents picked = pick_up(t, CRATE);
    report(t, h.carrying == HERO_CARRYING && o.objects[0].sprite == SPRITE_EMPTY &&
                  (o.held.sprite & SPRITE_NUMBER_MASK) == 38 && heard(picked, SOUND_PICK_UP),
           "pick up", "carry %d, slot %04X, held %04X", h.carrying, o.objects[0].sprite, o.held.sprite);

    // Two ticks without input separate the pick-up from the throw, so ACTION is let go and pressed
    // anew.
    step(t, NONE);
    step(t, NONE);
    const TickEvents thrown = step(t, ACTION);
    // Read after the throwing tick, so the difference is one full tick of flight: 14 pixels for vx
    // 224, with y unchanged.
    const int before_x = o.held.x, before_y = o.held.y;
    step(t, NONE);
    report(t, h.throwing && o.held.vx == 224 && o.held.x - before_x == 14 && o.held.y == before_y &&
                  heard(thrown, SOUND_THROW),
           "throw crate (projectile)", "projectile vx %d, moved %d px, y %d -> %d", o.held.vx, o.held.x - before_x,
           before_y, o.held.y);

    pick_up(t, BALL);
    step(t, NONE);
    step(t, NONE);
    step(t, ACTION);
    // A ball goes back into an object slot when thrown, unlike the crate, which flies on as the
    // held object. A slot outside the array is reported with vx 0 and fails the test.
    const int slot = o.last_released;
    const int vx = slot >= 0 && slot < OBJECT_SLOTS ? o.objects[slot].vx : 0;
    report(t, slot >= 0 && vx == 168 && !h.throwing, "throw ball (physics)", "slot %d vx %d, projectile %d", slot, vx,
           h.throwing ? 1 : 0);
}

void objects(SelfTest *t) {
    World &w = t->world;
    Hero &h = w.hero;
    WorldObject &slot = w.objects.objects[0];
    const Spot &s = t->spot;

    reset(t, true);
    place_hero(t, s.x, s.y);
    place_object(t, CRATE, s.x, s.y - 40);
    for (int i = 0; i < 40; ++i) step(t, NONE);
    report(t, slot.y == s.y && slot.vy == 0, "object falls and lands", "y %d (floor %d), vy %d", slot.y, s.y, slot.vy);

    reset(t, true);
    place_hero(t, s.x - 64, s.y);
    place_object(t, BALL, s.x, s.y - 64);
    int bounces = 0, least = 0;
    bool was_negative = false;
    for (int i = 0; i < 60; ++i) {
        step(t, NONE);
        const bool negative = slot.vy < 0;
        // Counts the starts of upward runs, not upward ticks: vy 30, -20, -10, 5, -8 makes two
        // bounces.
        if (negative && !was_negative) ++bounces;
        was_negative = negative;
        least = std::min(least, slot.vy);
    }
    report(t, bounces >= 1 && least < 0, "ball bounces", "%d bounces, strongest vy %d", bounces, least);

    reset(t, true);
    place_hero(t, s.x, s.y - 64);
    place_object(t, CRATE, s.x, s.y);
    for (int i = 0; i < 40; ++i) step(t, NONE);
    const SpriteInfo *crate = sprite_info(38);
    // The hero's y is at his feet, so standing on the crate means its y less its box height. 16
    // stands in when the sprite has no info.
    const int top = s.y - (crate ? crate->box_height : 16);
    report(t, h.y == top && h.vy == 0, "stand on a crate", "y %d, crate top %d, vy %d", h.y, top, h.vy);

    reset(t, true);
    place_hero(t, s.x, s.y - 80);
    place_object(t, SPRING, s.x, s.y);
    bool sprung = false;
    int strongest = 0;
    for (int i = 0; i < 30; ++i) {
        // heard comes first on purpose: with sprung in front, the || would skip the world step
        // once the sound had been heard.
        sprung = heard(step(t, NONE), SOUND_SPRING) || sprung;
        strongest = std::min(strongest, h.vy);
    }
    report(t, sprung && strongest < 0, "spring bounces Vokle", "strongest upward vy %d, sound %s", strongest,
           sprung ? "yes" : "no");
}

void enemies(SelfTest *t) {
    World &w = t->world;
    Hero &h = w.hero;

    reset(t, false);
    place_enemy(t);
    place_hero(t, t->enemy_x - 4, t->enemy_y);
    TickEvents e{};
    for (int i = 0; i < 3; ++i) {
        e = step(t, NONE);
        // Stops at the first hit so that e still holds that tick's events for the checks.
        if (e.hits != 0) break;
    }
    report(t, e.hits == 1 && heard(e, SOUND_HERO_HIT) && h.knock_timer > 0 && std::abs(h.vx) == 50,
           "enemy contact hurts", "hits %d, knock-back %d, vx %d vy %d", e.hits, h.knock_timer, h.vx, h.vy);

    reset(t, false);
    place_enemy(t);
    place_hero(t, t->enemy_x - 4, t->enemy_y);
    // Ten ticks outlast the single step below, so the contact falls within the immunity.
    h.immunity_timer = 10;
    e = step(t, NONE);
    report(t, e.hits == 0 && h.knock_timer == 0, "immune to contact", "hits %d, knock-back %d", e.hits, h.knock_timer);

    reset(t, true);
    place_enemy(t);
    flying_crate(t);
    bool hit = false;
    for (int i = 0; i < 8; ++i) hit = heard(step(t, NONE), SOUND_ENEMY_HIT) || hit;
    // A value of 0x40 or more means that at least one of the top two bits is set, which marks the
    // enemy as defeated. The boss scenario checks the opposite, 0x3F or less.
    const int flags = enemy_byte(w.enemies.records[0], ENEMY_KIND + 1);
    report(t, hit && flags >= 0x40, "thrown crate defeats an enemy", "hit sound %s, enemy flags %02X, star %d",
           hit ? "yes" : "no", flags, w.objects.vanish_timer);

    reset(t, false);
    // place_enemy runs first, as the argument, and its script is then replaced by the boss's. One
    // crate must take the hit points from 10 to 9 and leave the boss count at 1.
    set_appearance(place_enemy(t), BOSS_APPEARANCE);
    w.enemies.boss_hit_points = 10;
    w.enemies.boss_count = 1;
    flying_crate(t);
    for (int i = 0; i < 8; ++i) step(t, NONE);
    const int boss_flags = enemy_byte(w.enemies.records[0], ENEMY_KIND + 1);
    report(t, w.enemies.boss_hit_points == 9 && boss_flags <= 0x3F && w.enemies.boss_count == 1,
           "a boss takes several hits", "hit points %d, enemy flags %02X, bosses left %d", w.enemies.boss_hit_points,
           boss_flags, w.enemies.boss_count);

    reset(t, false);
    set_appearance(place_enemy(t), CARRIED_APPEARANCE);
    place_hero(t, t->enemy_x + 10, t->enemy_y);
    // Facing and mirrored sprite are set together so that they agree: the hero stands to the right
    // of the enemy and looks left at it.
    h.sprite = SPRITE_MIRRORED;
    h.facing = -1;
    step(t, DOWN);
    step(t, DOWN_ACTION);
    const int appearance = enemy_word(w.enemies.records[0], ENEMY_APPEARANCE);
    report(t, h.carrying == HERO_CARRYING && appearance == ENEMY_NONE, "pick up an enemy from behind",
           "carry %d, held sprite %d, enemy record %04X", h.carrying, w.objects.held.sprite & SPRITE_NUMBER_MASK,
           appearance);
}

// The start values equal the current ones, as for a platform that has not moved yet. At speed 1 a
// travel length of 200 is far more than the 24 ticks a scenario runs, so it does not turn round.
void place_platform(SelfTest *t, int x, int y, uint8_t direction) {
    Elevator &e = t->world.elevators.elevators[0];
    e = Elevator{};
    e.sprite = PLATFORM;
    e.x = e.prev_x = e.start_x = x;
    e.y = e.prev_y = e.start_y = y;
    e.direction = e.start_direction = direction;
    e.speed = 1;
    e.travel_length = 200;
}

void elevators(SelfTest *t) {
    World &w = t->world;
    Hero &h = w.hero;
    const Elevator &e = w.elevators.elevators[0];
    const Spot &s = t->wide;
    // One failure stands for both elevator scenarios here, and the rest of the self-test still
    // runs.
    if (!s.found) {
        report(t, false, "ride an elevator", "no open floor wide enough in level 1");
        return;
    }
    reset(t, false);
    place_platform(t, 16 * s.column - 8, s.y - 32, ELEVATOR_RIGHT);
    place_hero(t, 16 * s.column + 8, s.y - 60);
    // The hero starts 28 pixels above the platform and has these ticks to land before the ride is
    // measured.
    for (int i = 0; i < 14; ++i) step(t, NONE);
    const int hero_x = h.x, platform_x = e.x;
    for (int i = 0; i < 10; ++i) step(t, NONE);
    // Hero and platform must move by the same amount and by more than 0, otherwise two that stood
    // still would pass.
    report(t, h.y == e.y && h.vy == 0 && h.x - hero_x == e.x - platform_x && h.x - hero_x > 0, "ride an elevator",
           "y %d (platform %d), vy %d, moved %d px with it (%d)", h.y, e.y, h.vy, h.x - hero_x, e.x - platform_x);

    reset(t, false);
    place_platform(t, 16 * s.column - 8, s.y - 8, ELEVATOR_UP);
    place_hero(t, 16 * s.column + 8, s.y - 20);
    for (int i = 0; i < 10; ++i) step(t, NONE);
    // Noted once the hero has landed; at speed 1 the next ten ticks must lift him by exactly 10
    // pixels.
    const int noted_y = h.y;
    for (int i = 0; i < 10; ++i) step(t, NONE);
    report(t, noted_y - h.y == 10 && h.y == e.y, "lifted by an elevator", "rose %d px, platform y %d, Vokle y %d",
           noted_y - h.y, e.y, h.y);
}

}  // namespace

int selftest_run(FILE *out) {
    static SelfTest t;
    t = SelfTest{};
    t.out = out;
    if (!world_tables_load() || !level_list_build()) {
        std::fputs("FAIL  could not load the game data\n", out);
        return 1;
    }
    Level &level = t.world.level;
    if (!level_load(&level, 0)) {
        std::fputs("FAIL  could not load level 1\n", out);
        world_tables_free();
        return 1;
    }
    // Below six rows the search would have no row to try. The limits 4 and 251 leave room for the
    // column on either side.
    t.spot = level.rows > 5 ? find_floor(&level, 1, 4, 251) : Spot{};
    if (!t.spot.found) {
        std::fputs("FAIL  no open floor found in level 1\n", out);
        level_free(&level);
        world_tables_free();
        return 1;
    }
    // Nine columns wide, for the moving platform. Not finding it is no reason to stop, since
    // elevators reports it.
    t.wide = find_floor(&level, 4, 7, 248);
    static_assert(sizeof t.first_enemy.bytes == sizeof level.enemy_spawns[0]);
    // The record keeps this filling if the level has no enemy; otherwise the first spawn in use
    // replaces it.
    SDL_memset(t.first_enemy.bytes, 0xFF, sizeof t.first_enemy.bytes);
    for (const auto &spawn : level.enemy_spawns) {
        EnemyRecord r;
        SDL_memcpy(r.bytes, spawn, sizeof r.bytes);
        if (enemy_word(r, ENEMY_APPEARANCE) == ENEMY_NONE) continue;
        t.first_enemy = r;
        break;
    }
    t.enemy_x = enemy_signed_word(t.first_enemy, ENEMY_X);
    t.enemy_y = enemy_signed_word(t.first_enemy, ENEMY_Y);

    hero_movement(&t);
    carrying(&t);
    objects(&t);
    enemies(&t);
    elevators(&t);

    reset(&t, false);
    // Two tiles below the map's lower edge: with 12 rows the map ends at y 192 and the hero starts
    // at 224. A single tick must report the death.
    place_hero(&t, t.spot.x, 16 * (level.rows + 2));
    const bool died = step(&t, NONE).death;
    report(&t, died, "falling out of the map", died ? "died" : "survived");

    level_free(&level);
    world_tables_free();
    std::fprintf(out, "%s: %d failure(s)\n", t.failures == 0 ? "OK" : "FAILED", t.failures);
    std::fflush(out);
    return t.failures == 0 ? 0 : 1;
}
