/*
 * Turns a run's progress, and the quick save of play and world when there is one, into a
 * checksummed byte image and back, and keeps that image in a file. save_world_of copies the live
 * world, save_encode lays the records out, and save_write_file puts the bytes on disk.
 * save_read_file goes the other way through decode, which refuses values outside their ranges.
 * Writer and Reader run through the same visit lists, so the order of those lists is the file
 * format. save_game_identity ties a save to the game's data. Reasons for a refusal go into the
 * shared g_refusal, which the next read overwrites.
 */
#include "game/save.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "core/platform.h"
#include "data/assets.h"
#include "data/game_files.h"
#include "world/enemy_fields.h"
#include "world/level.h"
#include "world/tables.h"

namespace {

// Eight characters fill the array with no room for a closing zero, so the mark is written and
// compared by its size, not as a string.
constexpr char MAGIC[8] = {'L', 'U', 'M', 'B', 'S', 'A', 'V', 'E'};
constexpr size_t WRITE_PIECE = 4096;
constexpr int MOST_ROWS = 255;

// A record that gains a field must gain it in its visit below as well, or a save loses it; these
// sizes are the records' as visited (the same on every build the engine has).
static_assert(sizeof(Hero) == 120, "a new Hero field goes into visit(Hero)");
static_assert(sizeof(WorldObject) == 44, "a new WorldObject field goes into visit(WorldObject)");
static_assert(sizeof(ObjectSet) == 1856, "a new ObjectSet field goes into visit(ObjectSet)");
static_assert(sizeof(EnemySprite) == 32, "a new EnemySprite field goes into visit(EnemySprite)");
static_assert(sizeof(EnemySet) == 3464, "a new EnemySet field goes into visit(EnemySet)");
static_assert(sizeof(Elevator) == 48, "a new Elevator field goes into visit(Elevator)");
static_assert(sizeof(ElevatorSet) == 496, "a new ElevatorSet field goes into visit(ElevatorSet)");
static_assert(sizeof(Camera) == 28, "a new Camera field goes into visit(Camera)");

// Null means no hook. save_write_file calls it after each piece it hands to the stream.
SaveWriteHook g_write_hook = nullptr;

// --- Bytes in a fixed order ---

struct Writer {
    std::vector<uint8_t> *out;
    // Writer's methods share their names with Reader's and take references too, so that one visit
    // body compiles for either of them.
    void u8(const uint8_t &v) { out->push_back(v); }
    void boolean(const bool &v) { out->push_back(v ? 1 : 0); }
    // The low byte goes first whatever the byte order of the machine: 0x1234 is written as 34 12.
    void u16(const uint16_t &v) {
        out->push_back(static_cast<uint8_t>(v));
        out->push_back(static_cast<uint8_t>(v >> 8));
    }
    void i16(const int16_t &v) { u16(static_cast<uint16_t>(v)); }
    void u32(const uint32_t &v) {
        for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
    }
    void i32(const int32_t &v) { u32(static_cast<uint32_t>(v)); }
    // The bits travel unchanged, so a float comes back exactly, even one that is not a number;
    // check_world looks for those after reading.
    void f32(const float &v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void bytes(const uint8_t *p, size_t n) { out->insert(out->end(), p, p + n); }
};

// Reads the same fields back; past the end (or on a bad value) it stops and keeps the failure.
struct Reader {
    const uint8_t *p;
    // at never passes size, because the reading methods move it only after take has agreed. That
    // keeps the subtraction in take from wrapping below zero.
    size_t size, at;
    bool failed;
    // Comparing what is left, rather than at + n with size, can't overflow for a large n. Once
    // failed is set each later read does nothing, so the visits need no checks of their own and
    // decode tests failed once at the end.
    bool take(size_t n) {
        if (failed || size - at < n) {
            failed = true;
            return false;
        }
        return true;
    }
    void u8(uint8_t &v) {
        if (take(1)) v = p[at++];
    }
    void boolean(bool &v) {
        if (!take(1)) return;
        // The writer only makes 0 and 1. A 2 marks the whole read as failed, and the field becomes
        // false.
        if (p[at] > 1) failed = true;
        v = p[at++] == 1;
    }
    void u16(uint16_t &v) {
        if (!take(2)) return;
        v = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
        at += 2;
    }
    void i16(int16_t &v) {
        uint16_t u = 0;
        u16(u);
        v = static_cast<int16_t>(u);
    }
    void u32(uint32_t &v) {
        if (!take(4)) return;
        // The bytes are widened before the shift: a plain p[at + 3] is promoted to int, where a
        // byte of 128 or more shifted by 24 would reach the sign bit.
        v = static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
            static_cast<uint32_t>(p[at + 2]) << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
        at += 4;
    }
    // A read past the end stores 0 here, as in i16 and f32, while u8, u16 and u32 leave the field
    // as it was. Neither value gets out, since decode drops the result when failed is set.
    void i32(int32_t &v) {
        uint32_t u = 0;
        u32(u);
        v = static_cast<int32_t>(u);
    }
    void f32(float &v) {
        uint32_t bits = 0;
        u32(bits);
        std::memcpy(&v, &bits, sizeof v);
    }
    void bytes(uint8_t *out, size_t n) {
        if (!take(n)) return;
        std::memcpy(out, p + at, n);
        at += n;
    }
};

// --- The records, field by field in their order; one list for writing and reading ---

template <typename V, typename R>
using Ref = std::conditional_t<std::is_same_v<V, Writer>, const R &, R &>;

// Swapping two fields of the same width would still decode without an error but put the values in
// the wrong places. A change of order, width or number of fields therefore needs a new
// SAVE_VERSION, which decode compares.
template <typename V>
void visit(V &v, Ref<V, Hero> h) {
    v.i32(h.x), v.i32(h.y), v.i32(h.prev_x), v.i32(h.prev_y);
    v.u16(h.sprite);
    v.i32(h.vx), v.i32(h.vy), v.i32(h.surface);
    v.i16(h.facing);
    v.i32(h.action), v.i32(h.anim_cursor), v.i32(h.carrying);
    v.boolean(h.throwing), v.boolean(h.button_armed), v.boolean(h.button_used), v.boolean(h.climbing),
        v.boolean(h.low_ceiling);
    v.i32(h.air), v.i32(h.drop_timer), v.i32(h.sneak_timer), v.i32(h.stun_timer), v.i32(h.knock_timer),
        v.i32(h.knock_kind);
    v.boolean(h.on_floor);
    v.i32(h.jump_frames), v.i32(h.frames_in_action), v.i32(h.support);
    v.boolean(h.moving_key);
    v.i32(h.respawn_x), v.i32(h.respawn_y), v.i32(h.immunity_timer);
    v.boolean(h.jump_held);
    v.i32(h.jump_buffer);
}

// Only the fields are written, not the padding between them: 36 bytes in the file for the 44 of
// the record in memory.
template <typename V>
void visit(V &v, Ref<V, WorldObject> o) {
    v.i32(o.x), v.i32(o.y), v.i32(o.prev_x), v.i32(o.prev_y);
    v.u16(o.sprite);
    v.i32(o.vx), v.i32(o.vy), v.i32(o.fall_count);
    v.u8(o.load_bits);
    v.i32(o.load_index);
    v.u8(o.marks);
}

// No count goes before the objects, and unused slots are written like used ones. Reader relies on
// the array having the same length, so another number of slots is another file format.
template <typename V>
void visit(V &v, Ref<V, ObjectSet> s) {
    for (auto &o : s.objects) visit<V>(v, o);
    visit<V>(v, s.held);
    v.i32(s.wake), v.i32(s.hover_mode), v.i32(s.hover_timer), v.i32(s.spin_timer), v.i32(s.vanish_timer),
        v.i32(s.last_released);
    v.boolean(s.special_saved);
    v.i32(s.saved_x), v.i32(s.saved_y);
    v.i32(s.camera_x), v.i32(s.camera_y), v.i32(s.view_width), v.i32(s.view_height);
}

template <typename V>
void visit(V &v, Ref<V, EnemySprite> e) {
    v.i32(e.x), v.i32(e.y), v.i32(e.prev_x), v.i32(e.prev_y);
    v.u16(e.sprite);
    v.i32(e.vx), v.i32(e.vy), v.i32(e.index);
}

// The enemy records are copied as raw bytes, as they stand in memory. The visible list is written
// in full, whatever visible_count says, which keeps the size of this part fixed.
template <typename V>
void visit(V &v, Ref<V, EnemySet> s) {
    for (auto &r : s.records) v.bytes(r.bytes, ENEMY_RECORD_SIZE);
    for (auto &x : s.prev_x) v.i32(x);
    for (auto &y : s.prev_y) v.i32(y);
    for (auto &e : s.visible) visit<V>(v, e);
    v.i32(s.visible_count);
    for (auto &e : s.projectiles) visit<V>(v, e);
    v.i32(s.boss_hit_points), v.i32(s.boss_count), v.i32(s.hit_flash), v.i32(s.walk_counter);
    v.i32(s.camera_x), v.i32(s.camera_y), v.i32(s.view_width), v.i32(s.view_height);
}

template <typename V>
void visit(V &v, Ref<V, Elevator> e) {
    v.i32(e.x), v.i32(e.y), v.i32(e.prev_x), v.i32(e.prev_y);
    v.u16(e.sprite);
    v.u8(e.direction);
    v.i32(e.speed), v.i32(e.travel_length), v.i32(e.start_x), v.i32(e.start_y);
    v.u8(e.start_direction);
    v.i32(e.step_count);
    v.boolean(e.on_screen);
}

template <typename V>
void visit(V &v, Ref<V, ElevatorSet> s) {
    for (auto &e : s.elevators) visit<V>(v, e);
    v.i32(s.camera_x), v.i32(s.camera_y), v.i32(s.view_width), v.i32(s.view_height);
}

template <typename V>
void visit(V &v, Ref<V, Camera> c) {
    v.f32(c.x), v.f32(c.y), v.f32(c.prev_x), v.f32(c.prev_y);
    v.boolean(c.scrolling_x), v.boolean(c.scrolling_y);
    v.i32(c.target_column), v.i32(c.target_row);
}

// Enums travel as int32 through a plain integer.
template <typename V, typename E>
void visit_enum(V &v, E &value) {
    // When reading, the cast accepts any number, so the range has to be tested afterwards;
    // check_play does that for the difficulty.
    int32_t n = static_cast<int32_t>(value);
    v.i32(n);
    if constexpr (!std::is_same_v<V, Writer>) value = static_cast<E>(n);
}

template <typename V>
void visit(V &v, Ref<V, SaveProgress> p) {
    v.i32(p.level), v.i32(p.lives), v.i32(p.bonus);
}

// The [player] physics values through their named table, with their count first.
template <typename V>
void visit_physics(V &v, Ref<V, PhysicsSettings> physics) {
    // The table decides which values are written and in which order, so adding an entry or moving
    // one changes the file as much as a change in a visit does.
    const std::span<const PhysicsField> fields = session_physics_fields();
    uint32_t count = static_cast<uint32_t>(fields.size());
    if constexpr (std::is_same_v<V, Writer>) {
        v.u32(count);
        for (const PhysicsField &f : fields) v.i32(physics.*f.field);
    } else {
        v.u32(count);
        // A file with another number of values is refused here, before its values could be read
        // into the wrong fields. If the count itself is cut off, count keeps the table's size, the
        // loop reads nothing, and failed is already set.
        if (count != fields.size()) {
            v.failed = true;
            return;
        }
        for (const PhysicsField &f : fields) v.i32(physics.*f.field);
    }
}

template <typename V>
void visit(V &v, Ref<V, SavePlay> p) {
    v.u32(p.tick_count);
    v.i32(p.lives), v.i32(p.energy), v.i32(p.bonus), v.i32(p.energy_bar_timer), v.i32(p.warp_counter),
        v.i32(p.animation_phase);
    if constexpr (std::is_same_v<V, Writer>) {
        Difficulty d = p.difficulty;
        visit_enum(v, d);
    } else {
        visit_enum(v, p.difficulty);
    }
    visit_physics<V>(v, p.physics);
    v.boolean(p.assists.jump_buffer), v.boolean(p.assists.separate_jump);
    v.i32(p.assists.game_speed);
}

template <typename V>
void visit(V &v, Ref<V, SaveWorld> w) {
    v.i32(w.level), v.i32(w.rows);
    if constexpr (std::is_same_v<V, Writer>) {
        // The map goes out without a length of its own. Reader works the length out from rows, so
        // the map must hold exactly rows * LEVEL_WIDTH bytes.
        v.bytes(w.map.data(), w.map.size());
    } else {
        // rows comes straight from the file and sets the size of the allocation below, so it is
        // tested before use. At 255 rows of 256 tiles the map takes 65280 bytes at most. A read
        // that ran out leaves rows at 0 and is refused here as well.
        if (w.rows < 1 || w.rows > MOST_ROWS) {
            v.failed = true;
            return;
        }
        w.map.assign(static_cast<size_t>(w.rows) * LEVEL_WIDTH, 0);
        v.bytes(w.map.data(), w.map.size());
    }
    visit<V>(v, w.hero);
    visit<V>(v, w.objects);
    visit<V>(v, w.enemies);
    visit<V>(v, w.elevators);
    visit<V>(v, w.camera);
    v.boolean(w.camera_locked);
    v.u32(w.step_count);
}

// --- What the game can produce: every field within it, or the file is refused with the field named ---

constexpr int32_t LEVEL_PIXELS = LEVEL_WIDTH * 16;
constexpr int32_t MOST_ABOVE = 1 << 15;       // how far above the map anything goes (springs, high jumps)
constexpr int32_t MOST_SPEED = 1 << 20;       // sixteenths of a pixel per tick, [player] values at their most
constexpr int32_t MOST_TIMER = 65535;         // the frame counters stop here; every timer is shorter
constexpr int32_t MOST_BONUS = 99999;         // far past the energy every level holds
constexpr int32_t MOST_PHYSICS = 1000;        // engine.ini's clamp of the [player] values

// Holds the reason for the last refusal and is empty after a successful decode. A longer text is
// cut to fit.
char g_refusal[160];

// Collects the outcome of many range tests. The callers don't look at each result: the first
// failure sticks, and decode asks for ok at the end.
struct Check {
    bool ok = true;
    // One field: within lo..hi, or the first field outside is named.
    bool in(int64_t value, int64_t lo, int64_t hi, const char *what, int index = -1) {
        // After a failure this returns at once, so a later field can't replace the reason. A hero
        // x of 5000 gives "hero x 5000 outside 0..4095". The int64 parameters hold int32 fields
        // and their limits without loss.
        if (!ok || (value >= lo && value <= hi)) return ok;
        ok = false;
        if (index >= 0)
            SDL_snprintf(g_refusal, sizeof g_refusal, "%s %d: %lld outside %lld..%lld", what, index,
                         static_cast<long long>(value), static_cast<long long>(lo), static_cast<long long>(hi));
        else
            SDL_snprintf(g_refusal, sizeof g_refusal, "%s %lld outside %lld..%lld", what, static_cast<long long>(value),
                         static_cast<long long>(lo), static_cast<long long>(hi));
        return false;
    }
};

// Levels count from 0 here, so the last valid one is this number less one. Before a game's levels
// are known, the number of level letters serves as the limit.
int32_t most_levels() { return level_count() > 0 ? level_count() : LEVEL_LETTER_COUNT; }

void check_progress(Check &k, const SaveProgress &p) {
    // The limits come from the rules in force at the time of reading, so a save with more lives
    // than they now allow is refused.
    const GameRules rules = game_rules();
    k.in(p.level, 0, most_levels() - 1, "continue level");  // every file is written after a level start
    k.in(p.lives, 0, rules.max_lives, "continue lives");
    k.in(p.bonus, 0, MOST_BONUS, "continue bonus");
}

void check_play(Check &k, const SavePlay &p) {
    const GameRules rules = game_rules();
    k.in(p.lives, 0, rules.max_lives, "lives");
    k.in(p.energy, 0, rules.max_energy, "energy");
    k.in(p.bonus, 0, MOST_BONUS, "bonus");
    k.in(p.energy_bar_timer, 0, MOST_TIMER, "energy bar timer");
    k.in(p.warp_counter, 0, 1 << 30, "warp counter");  // one a debug key press
    k.in(p.animation_phase, 0, 2, "animation phase");
    k.in(p.difficulty, DIFFICULTY_HIGH, DIFFICULTY_LOW, "difficulty");
    int n = 0;
    // n gives the value's place in the table, so the reason shows both its name and its position.
    for (const PhysicsField &f : session_physics_fields()) k.in(p.physics.*f.field, 0, MOST_PHYSICS, f.name, n++);
    k.in(p.assists.game_speed, 50, 100, "game speed");
    // The speed goes in steps of ten: 80 leaves 0 and passes, while 85 lies within 50..100 but
    // leaves 5 and is refused.
    k.in(p.assists.game_speed % 10, 0, 0, "game speed step");
}

// A point of the level (x across its 4096 pixels, y from above the map to below it), with a margin
// of a screen for what flies out of it before it is gone.
void check_point(Check &k, int32_t x, int32_t y, int32_t rows, const char *what, int index = -1) {
    // For a level 4096 pixels wide this allows -4096..8192, one level's width to either side.
    k.in(x, -LEVEL_PIXELS, 2 * LEVEL_PIXELS, what, index);
    // With 50 rows the lowest allowed y is (50 + 16) * 16 = 1056.
    k.in(y, -MOST_ABOVE, (rows + 16) * 16, what, index);
}

void check_speed(Check &k, int32_t vx, int32_t vy, const char *what, int index = -1) {
    k.in(vx, -MOST_SPEED, MOST_SPEED, what, index);
    k.in(vy, -MOST_SPEED, MOST_SPEED, what, index);
}

void check_hero(Check &k, const Hero &h, int32_t rows) {
    // The hero's x never leaves the level (the move refuses it); its y ends at a death below.
    k.in(h.x, 0, LEVEL_PIXELS - 1, "hero x");
    k.in(h.prev_x, 0, LEVEL_PIXELS - 1, "hero previous x");
    k.in(h.respawn_x, 0, LEVEL_PIXELS - 1, "hero respawn x");
    k.in(h.y, -MOST_ABOVE, (rows + 8) * 16, "hero y");
    k.in(h.prev_y, -MOST_ABOVE, (rows + 8) * 16, "hero previous y");
    k.in(h.respawn_y, -MOST_ABOVE, (rows + 8) * 16, "hero respawn y");
    check_speed(k, h.vx, h.vy, "hero speed");
    k.in(h.surface, 0, 3, "hero surface");
    k.in(h.facing, -1, 1, "hero facing");
    k.in(h.action, 0, HERO_ACTION_COUNT - 1, "hero action");
    k.in(h.anim_cursor, -1, MOST_TIMER, "hero animation cursor");
    k.in(h.carrying, 0, HERO_CARRYING, "hero carrying");
    // Only two values are valid, 0 and HERO_CARRYING. The range test above lets through what lies
    // between them, and this one refuses it.
    if (h.carrying != 0) k.in(h.carrying, HERO_CARRYING, HERO_CARRYING, "hero carrying");
    k.in(h.air, 0, HERO_AIRBORNE, "hero air");
    for (const int32_t *timer : {&h.drop_timer, &h.sneak_timer, &h.stun_timer, &h.knock_timer, &h.immunity_timer})
        k.in(*timer, 0, MOST_TIMER, "hero timer", static_cast<int>(timer - &h.drop_timer));
    k.in(h.knock_kind, 0, 1, "hero knock kind");
    k.in(h.jump_frames, 0, MOST_PHYSICS, "hero jump frames");  // up to [player] jump_frames, or 255 at a ceiling
    k.in(h.frames_in_action, 0, MOST_TIMER, "hero frames in action");
    // 255 is a value of its own beside 0..3, so it is let through before the range test.
    if (h.support != 255) k.in(h.support, 0, 3, "hero support");
    k.in(h.jump_buffer, 0, ASSIST_JUMP_BUFFER_TICKS, "hero jump buffer");
}

void check_object(Check &k, const WorldObject &o, int32_t rows, const char *what, int index) {
    check_point(k, o.x, o.y, rows, what, index);
    check_point(k, o.prev_x, o.prev_y, rows, what, index);
    check_speed(k, o.vx, o.vy, what, index);
    k.in(o.fall_count, 0, MOST_TIMER, what, index);
    k.in(o.load_index, LOAD_IS_HERO, OBJECT_SLOTS - 1, what, index);
}

void check_world(Check &k, const SaveWorld &w) {
    k.in(w.level, 0, most_levels() - 1, "level");
    const int32_t rows = w.rows;
    check_hero(k, w.hero, rows);
    const ObjectSet &o = w.objects;
    for (int i = 0; i < OBJECT_SLOTS; ++i) check_object(k, o.objects[i], rows, "object", i);
    check_object(k, o.held, rows, "held object", 0);
    k.in(o.wake, 0, MOST_TIMER, "object wake");
    k.in(o.hover_mode, 0, 2, "hover mode");
    for (const int32_t *timer : {&o.hover_timer, &o.spin_timer, &o.vanish_timer})
        k.in(*timer, 0, MOST_TIMER, "object timer", static_cast<int>(timer - &o.hover_timer));
    k.in(o.last_released, -1, OBJECT_SLOTS - 1, "last released object");
    check_point(k, o.saved_x, o.saved_y, rows, "checkpoint object");
    const EnemySet &e = w.enemies;
    k.in(e.visible_count, 0, ENEMY_SLOTS, "visible enemies");
    for (int i = 0; i < ENEMY_SLOTS; ++i) {
        const EnemyRecord &r = e.records[i];
        // The kind is tested only in slots in use, as a slot marked ENEMY_NONE may hold anything
        // there. The mask leaves the sprite number without the other bits of the word.
        if (enemy_word(r, ENEMY_APPEARANCE) != ENEMY_NONE)
            k.in(enemy_word(r, ENEMY_KIND) & SPRITE_NUMBER_MASK, 0, ENEMY_KIND_COUNT - 1, "enemy kind", i);
        const EnemySprite &v = e.visible[i];
        // -1 is allowed for an entry that points at no enemy record; other values must be an index
        // into the records.
        k.in(v.index, -1, ENEMY_SLOTS - 1, "visible enemy", i);
        check_point(k, v.x, v.y, rows, "visible enemy", i);
        check_point(k, v.prev_x, v.prev_y, rows, "visible enemy", i);
        check_point(k, e.prev_x[i], e.prev_y[i], rows, "enemy", i);
    }
    for (int i = 0; i < ENEMY_PROJECTILES; ++i) {
        const EnemySprite &p = e.projectiles[i];
        k.in(p.index, -1, ENEMY_SLOTS - 1, "projectile", i);
        check_point(k, p.x, p.y, rows, "projectile", i);
        check_point(k, p.prev_x, p.prev_y, rows, "projectile", i);
        check_speed(k, p.vx, p.vy, "projectile", i);
    }
    k.in(e.boss_hit_points, 0, MOST_TIMER, "boss hit points");
    k.in(e.boss_count, 0, ENEMY_SLOTS, "bosses");
    k.in(e.hit_flash, 0, MOST_TIMER, "boss hit flash");
    k.in(e.walk_counter, 0, 1 << 30, "enemy walk counter");  // one a tick at most: years of play
    for (int i = 0; i < ELEVATOR_SLOTS; ++i) {
        const Elevator &v = w.elevators.elevators[i];
        check_point(k, v.x, v.y, rows, "elevator", i);
        check_point(k, v.prev_x, v.prev_y, rows, "elevator", i);
        check_point(k, v.start_x, v.start_y, rows, "elevator", i);
        k.in(v.speed, 0, 7, "elevator speed", i);
        k.in(v.travel_length, 0, MOST_TIMER, "elevator travel", i);
        k.in(v.step_count, 0, MOST_TIMER, "elevator step", i);
    }
    for (const int32_t *view : {&o.camera_x, &o.camera_y, &e.camera_x, &e.camera_y, &w.elevators.camera_x,
                                &w.elevators.camera_y})
        k.in(*view, -LEVEL_PIXELS, 2 * LEVEL_PIXELS, "view position");
    for (const int32_t *view : {&o.view_width, &o.view_height, &e.view_width, &e.view_height,
                                &w.elevators.view_width, &w.elevators.view_height})
        k.in(*view, 0, 4096, "view size");
    const Camera &c = w.camera;
    for (const float *f : {&c.x, &c.y, &c.prev_x, &c.prev_y}) {
        const bool finite = std::isfinite(*f);
        // The yes or no is turned into a number for the range test: an infinite or undefined
        // position gives 1, which is outside 0..0.
        k.in(finite ? 0 : 1, 0, 0, "camera position (not a number)");
        // Clamped before it becomes an integer, so that the reason can name it.
        const float near = finite ? std::clamp(*f, -2.0f * LEVEL_PIXELS, 4.0f * LEVEL_PIXELS) : 0.0f;
        // Converting a float too large for the integer is undefined, hence the clamp. Its limits,
        // -8192..16384, are wider than the -4096..8192 allowed here, so a position of 1e30 becomes
        // 16384 and is still refused.
        k.in(static_cast<int64_t>(near), -LEVEL_PIXELS, 2 * LEVEL_PIXELS, "camera position");
    }
    k.in(c.target_column, -LEVEL_WIDTH, 2 * LEVEL_WIDTH, "camera column");
    k.in(c.target_row, -LEVEL_WIDTH, 2 * LEVEL_WIDTH, "camera row");
}

}  // namespace

// The common CRC-32, as in zip and PNG, worked out bit by bit without a table. 0u - (crc & 1u) is
// all ones when the lowest bit is set and 0 otherwise, so the polynomial is applied without a
// branch. The text "123456789" gives 0xCBF43926, and no bytes at all give 0.
uint32_t save_crc32(const uint8_t *p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

uint32_t read_u32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t read_u64(const uint8_t *p) { return read_u32(p) | static_cast<uint64_t>(read_u32(p + 4)) << 32; }

}  // namespace

const char *save_result_text(SaveResult result) {
    switch (result) {
    case SAVE_OK: return "ok";
    case SAVE_MISSING: return "no save";
    case SAVE_CUT_SHORT: return "cut short";
    case SAVE_NOT_A_SAVE: return "not a save";
    case SAVE_NEWER: return "made by a newer version";
    case SAVE_DAMAGED: return "damaged";
    case SAVE_FOREIGN: return "made for another game";
    case SAVE_NOT_A_FILE: return "not a regular file";
    }
    return "?";
}

namespace {

struct Fnv {
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
    // Continues from the present hash, so the order of the calls counts: the same pieces added in
    // another order give another result.
    void add(const uint8_t *p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            hash ^= p[i];
            hash *= 0x100000001B3ull;
        }
    }
    // Split into bytes by shifting, low byte first, so that the hash is the same on machines of
    // either byte order.
    void add_u64(uint64_t v) {
        uint8_t b[8];
        for (int k = 0; k < 8; ++k) b[k] = static_cast<uint8_t>(v >> (8 * k));
        add(b, sizeof b);
    }
};

}  // namespace

// Returns 0 when no game image is loaded, and a hash of the image alone when no folder is set.
// Changing, adding, removing or renaming one of the .sqz files gives another identity, and decode
// then refuses the earlier saves as foreign. A change in letter case alone does not.
uint64_t save_game_identity() {
    const uint8_t *image = assets_image();
    if (!image) return 0;
    Fnv fnv;
    fnv.add(image, GAME_IMAGE_SIZE);
    // Every .SQZ file of the game's folder, by its name in lower case, in the order of the names:
    // levels, pictures, fonts and sprites all make the game this save was made in.
    const char *dir = game_files_dir();
    if (!dir || !dir[0]) return fnv.hash;
    int count = 0;
    char **found = SDL_GlobDirectory(dir, "*.sqz", SDL_GLOB_CASEINSENSITIVE, &count);
    // The lower-case name is for sorting and hashing. The name as found is kept for opening the
    // file, since some file systems tell the cases apart.
    std::vector<std::pair<std::string, std::string>> names;  // lower case, as found
    for (int i = 0; found && i < count; ++i) {
        std::string lower = found[i];
        for (char &c : lower) c = static_cast<char>(SDL_tolower(static_cast<unsigned char>(c)));
        names.emplace_back(lower, found[i]);
    }
    SDL_free(found);
    // A directory listing comes in no fixed order, and the hash depends on order, so the same
    // files must be sorted to give the same identity.
    std::sort(names.begin(), names.end());
    for (const auto &[lower, name] : names) {
        // The closing zero is hashed too, and the size goes before the contents, so the end of one
        // part can't be taken for the start of the next.
        fnv.add(reinterpret_cast<const uint8_t *>(lower.c_str()), lower.size() + 1);
        const std::string path = std::string(dir) + "/" + name;
        size_t size = 0;
        void *bytes = platform_is_regular_file(path.c_str()) ? SDL_LoadFile(path.c_str(), &size) : nullptr;
        fnv.add_u64(bytes ? size : UINT64_MAX);  // a file that can't be read counts as one of its own
        if (bytes) fnv.add(static_cast<const uint8_t *>(bytes), size);
        SDL_free(bytes);
    }
    return fnv.hash;
}

// Takes copies, the map's bytes included, so the result stays as it is while the world plays on.
// Without a loaded map the map stays empty.
SaveWorld save_world_of(const World &world) {
    SaveWorld w{};
    w.level = world.level.list_index;
    w.rows = world.level.rows;
    if (world.level.map && w.rows > 0) w.map.assign(world.level.map, world.level.map + static_cast<size_t>(w.rows) * LEVEL_WIDTH);
    w.hero = world.hero;
    w.objects = world.objects;
    w.enemies = world.enemies;
    w.elevators = world.elevators;
    w.camera = world.camera;
    w.camera_locked = world.camera_locked;
    w.step_count = world.step_count;
    return w;
}

// The level saved.level must already be loaded in world, with room for the saved rows: the map is
// copied into the buffer that is there, and neither the level number nor the row count is set
// here.
void save_world_restore(const SaveWorld &saved, World *world) {
    SDL_memcpy(world->level.map, saved.map.data(), saved.map.size());
    world->hero = saved.hero;
    world->objects = saved.objects;
    world->enemies = saved.enemies;
    world->elevators = saved.elevators;
    world->camera = saved.camera;
    world->camera_locked = saved.camera_locked;
    world->step_count = saved.step_count;
}

// The layout is the mark at 0, the version at 8, the identity at 12, the body's size at 20, then
// the body, then the checksum.
std::vector<uint8_t> save_encode(const SaveFile &file, uint64_t identity) {
    std::vector<uint8_t> out;
    Writer w{&out};
    w.bytes(reinterpret_cast<const uint8_t *>(MAGIC), sizeof MAGIC);
    w.u32(SAVE_VERSION);
    w.u32(static_cast<uint32_t>(identity));
    w.u32(static_cast<uint32_t>(identity >> 32));
    w.u32(0);  // the body's size, filled in below
    visit<Writer>(w, file.progress);
    w.boolean(file.has_quick_save);
    if (file.has_quick_save) {
        visit<Writer>(w, file.play);
        visit<Writer>(w, file.world);
    }
    const uint32_t body = static_cast<uint32_t>(out.size() - SAVE_HEADER_SIZE);
    // Filled in before the checksum is taken, because that covers the header as well. A body of
    // 300 bytes, 0x12C, puts 2C 01 00 00 at offsets 20 to 23.
    for (int k = 0; k < 4; ++k) out[20 + k] = static_cast<uint8_t>(body >> (8 * k));
    w.u32(save_crc32(out.data(), out.size()));
    return out;
}

namespace {

SaveResult refuse(SaveResult result, const char *why) {
    if (why) SDL_strlcpy(g_refusal, why, sizeof g_refusal);
    return result;
}

// The tests run from the outside in, each relying on those before it: the mark, the version, the
// sizes, the checksum, the identity, and then the fields. file is written only when all have
// passed, so after a refusal the caller's data is unchanged; a null file just tests the bytes.
SaveResult decode(const uint8_t *bytes, size_t size, uint64_t identity, SaveFile *file) {
    if (!bytes || size < sizeof MAGIC) return refuse(SAVE_CUT_SHORT, "shorter than a header");
    if (std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0) return refuse(SAVE_NOT_A_SAVE, "no save's mark");
    if (size < SAVE_HEADER_SIZE + 4) return refuse(SAVE_CUT_SHORT, "shorter than a header");
    // Tested before the sizes and the checksum, since a newer format may lay those out differently
    // and would otherwise be reported as damaged.
    if (read_u32(bytes + 8) > SAVE_VERSION) return refuse(SAVE_NEWER, "a newer version");
    const uint32_t body = read_u32(bytes + 20);
    // body is compared with the limit first, so the sum after it works with a small number even
    // when the file claims close to 4 GB.
    if (body > SAVE_MOST_BYTES || size < SAVE_HEADER_SIZE + body + 4) return refuse(SAVE_CUT_SHORT, "shorter than it says");
    if (size > SAVE_HEADER_SIZE + body + 4) return refuse(SAVE_DAMAGED, "longer than it says");
    // Comes before the identity test, so that a flipped bit in the identity is reported as damage
    // and not as another game's save.
    if (save_crc32(bytes, SAVE_HEADER_SIZE + body) != read_u32(bytes + SAVE_HEADER_SIZE + body))
        return refuse(SAVE_DAMAGED, "the checksum is wrong");
    if (read_u64(bytes + 12) != identity) return refuse(SAVE_FOREIGN, "another game's");
    if (read_u32(bytes + 8) != SAVE_VERSION) return refuse(SAVE_DAMAGED, "an older version");

    Reader r{bytes + SAVE_HEADER_SIZE, body, 0, false};
    SaveFile decoded{};
    visit<Reader>(r, decoded.progress);
    r.boolean(decoded.has_quick_save);
    if (decoded.has_quick_save) {
        visit<Reader>(r, decoded.play);
        visit<Reader>(r, decoded.world);
    }
    // Bytes left over count as an error too: a body longer than its fields was not written by this
    // layout.
    if (r.failed || r.at != body) return refuse(SAVE_DAMAGED, "its fields don't fit its size");
    Check k;
    check_progress(k, decoded.progress);
    if (decoded.has_quick_save) {
        check_play(k, decoded.play);
        check_world(k, decoded.world);
    }
    if (!k.ok) return SAVE_DAMAGED;  // the reason names the field
    if (file) *file = std::move(decoded);
    g_refusal[0] = 0;
    return SAVE_OK;
}

}  // namespace

// Points at the shared buffer, so copy the text if it must outlast the next read.
const char *save_refusal() { return g_refusal; }

SaveResult save_decode(const uint8_t *bytes, size_t size, uint64_t identity, SaveFile *file) {
    return decode(bytes, size, identity, file);
}

// The configured folder comes first, then the host's own place, then SDL's folder for the user.
// The result has to end in a separator, because save_path puts the file name straight after it. On
// failure out is an empty string.
bool save_folder(const char *configured, char *out, size_t capacity) {
    if (!out || capacity == 0) return false;
    out[0] = 0;
    if (configured && configured[0]) {
        SDL_strlcpy(out, configured, capacity);
        const size_t n = SDL_strlen(out);
        if (out[n - 1] != '/' && out[n - 1] != '\\') SDL_strlcat(out, "/", capacity);
        SDL_CreateDirectory(out);
        return true;
    }
    // A host with one place of its own for settings (the browser's storage) keeps the saves there.
    if (const char *kept = platform_settings_dir()) {
        SDL_snprintf(out, capacity, "%ssaves/", kept);
        SDL_CreateDirectory(out);
        return true;
    }
    char *pref = SDL_GetPrefPath(nullptr, "Lumbrel");
    if (!pref) {
        SDL_Log("save: no per-user folder (%s)", SDL_GetError());
        return false;
    }
    SDL_strlcpy(out, pref, capacity);
    SDL_free(pref);
    return true;
}

// The identity is in the name as 16 hex digits, so each game's data has its own quick save: 0x2A
// gives quick-000000000000002a.sav. A null folder gives the bare name.
void save_path(const char *folder, uint64_t identity, char *out, size_t capacity) {
    SDL_snprintf(out, capacity, "%squick-%016llx.sav", folder ? folder : "", static_cast<unsigned long long>(identity));
}

// Writes a temporary file beside the save and renames it over the old one at the end, so a write
// that is cut off leaves the previous save whole. Being in the same folder keeps the rename within
// one file system.
bool save_write_file(const char *path, const uint8_t *bytes, size_t size) {
    if (SDL_GetPathInfo(path, nullptr) && !platform_is_regular_file(path)) {
        SDL_Log("save: %s can't be written (not a regular file)", path);
        return false;
    }
    // A name of this process and this write alone: two programs saving at once never share one.
    static uint32_t writes = 0;
    char temporary[1100];
    SDL_snprintf(temporary, sizeof temporary, "%s.%u-%u.tmp", path, platform_process_id(), ++writes);
    SDL_IOStream *io = SDL_IOFromFile(temporary, "wb");
    if (!io) {
        SDL_Log("save: %s can't be written (%s)", temporary, SDL_GetError());
        return false;
    }
    bool ok = true;
    // 10000 bytes go out as 4096, 4096 and 1808, and the hook hears 4096, 8192 and 10000. It is
    // called for a piece that failed as well, before the loop ends.
    for (size_t at = 0; at < size && ok; at += WRITE_PIECE) {
        const size_t n = SDL_min(WRITE_PIECE, size - at);
        ok = SDL_WriteIO(io, bytes + at, n) == n && SDL_FlushIO(io);
        if (g_write_hook) g_write_hook(at + n, size);
    }
    // The close stands first in the condition so that it also runs after a failed write. It can
    // fail itself when the last bytes don't reach the file, and the file must be closed before it
    // is renamed.
    ok = SDL_CloseIO(io) && ok;
    ok = ok && platform_sync_file(temporary);  // on the disk before it takes the save's name
    // The error is logged before the temporary file is removed, as the removal could put another
    // message in its place.
    if (!ok || !SDL_RenamePath(temporary, path)) {
        SDL_Log("save: %s can't be written (%s)", path, SDL_GetError());
        SDL_RemovePath(temporary);
        return false;
    }
    platform_files_changed();
    return true;
}

// A file that is there but can't be loaded also comes back as SAVE_MISSING; save_refusal tells the
// two apart.
SaveResult save_read_file(const char *path, uint64_t identity, SaveFile *file) {
    SDL_PathInfo info;
    if (!path || !SDL_GetPathInfo(path, &info)) return refuse(SAVE_MISSING, "no file");
    // Tested before the file is opened, since reading from something like a pipe could wait
    // without end. The size is then tested before loading, so that a huge file isn't brought into
    // memory just to be refused.
    if (!platform_is_regular_file(path)) return refuse(SAVE_NOT_A_FILE, "not a regular file");
    if (info.size > SAVE_MOST_BYTES) return refuse(SAVE_DAMAGED, "larger than any save");
    size_t size = 0;
    uint8_t *data = static_cast<uint8_t *>(SDL_LoadFile(path, &size));
    if (!data) return refuse(SAVE_MISSING, "can't be read");
    const SaveResult result = save_decode(data, size, identity, file);
    SDL_free(data);
    return result;
}

// Replaces the hook set before; null turns it off.
void save_set_write_hook(SaveWriteHook hook) { g_write_hook = hook; }
