// Objects: the physics of the 40 objects lying about a level (sliding, falling, landing, bouncing,
// resting on each other, dropping on the hero, the hovering shade) and their sprite animations.
#include "world/objects.h"

#include <algorithm>
#include <cstdlib>

#include "world/level.h"
#include "world/records.h"
#include "world/tables.h"
#include "world/tiles.h"

namespace {

constexpr int MAP_RIGHT_PUSH = 4087;  // objects past this are pushed back left
constexpr int MAP_LEFT_PUSH = 9;      // and below this, right
constexpr int EDGE_PUSH_SPEED = 32;
constexpr int HOVER_TICKS = 200;
constexpr int SPIN_TICKS = 32;
constexpr int STUN_TICKS = 24;
constexpr int PLATE_PRESS = 5;   // pixels a pressed plate lowers what stands on it
constexpr int PLATE_WAKE = 3;

// Sprites with behaviours of their own (low eight bits of the sprite value).
constexpr int LANDING_DUST = 46;
constexpr int BALL = 39;  // lands on deadly floor class 8 instead of sinking into it

enum Next : int32_t { NEXT_HOVER, NEXT_SLIDE, NEXT_VERTICAL };  // the step an object goes on with

int low_byte(uint16_t sprite) { return sprite & 0xFF; }
int number(uint16_t sprite) { return sprite & SPRITE_NUMBER_MASK; }
bool animated(uint16_t sprite) { return (sprite & SPRITE_ANIMATED) != 0; }
bool is_shade(int lb) { return lb >= OBJECT_SHADE_FOLDED && lb <= OBJECT_SHADE_OPEN_B; }
uint16_t with_low_byte(uint16_t sprite, int lb) { return static_cast<uint16_t>((sprite & 0xFF00) | lb); }
// Springs and balls: a sprite of the first hundred with the bouncy flag.
bool bouncy(uint16_t sprite) { return number(sprite) <= 100 && (sprite_flags(sprite) & SPRITE_FLAG_BOUNCY); }

// Tiles are 16 pixels; positions may be negative, so the shift rounds toward minus infinity.
int tile_of(int pixels) { return pixels >> 4; }
int step_of(int velocity) { return velocity >> 4; }

void empty(WorldObject *o) {
    o->sprite = SPRITE_EMPTY;
    o->load_bits = 0;
    o->load_index = LOAD_NOTHING;
}

// A falling object that drops on the hero from high enough stuns it; a harmful one hurts once.
void drop_on_hero(const WorldObject &o, Hero *hero, TickEvents *events, bool *harmful_spent) {
    if (o.fall_count <= 9 || hero->vy > 191 || (o.marks & OBJECT_SPENT) || hero->immunity_timer != 0) return;
    if (std::abs(hero->y - o.y) > 31 || std::abs(hero->x - o.x) > 31) return;
    const bool across = hero->x < o.x ? hero->x + 24 >= o.x : o.x + sprite_box_width(o.sprite, 16) >= hero->x;
    const bool above = o.y < hero->y ? hero->y - 32 < o.y : o.y - (sprite_box_height(o.sprite, 16) - 1) < hero->y;
    if (!across || !above) return;
    events_add_sound(events, SOUND_OBJECT_ON_HERO);
    hero->stun_timer = STUN_TICKS;
    if (o.marks & OBJECT_HARMFUL) {
        events->damage += 1;
        *harmful_spent = true;
    }
}

struct Physics {
    ObjectSet *set;
    const Level *level;
    Hero *hero;
    TickEvents *events;

    // Gravity: speeds up toward the sprite's fall limit, moves, and may land on the hero.
    void fall_step(WorldObject *o) {
        const int lb = low_byte(o->sprite), n = number(o->sprite);
        const SpriteInfo *info = sprite_info(n);
        const int limit = (lb > 100 || n > 100 || !info) ? 15 : info->fall_limit;
        const int v = o->vy;
        if (v < 0) {
            set->wake = OBJECT_WAKE_TICKS;
            o->y += step_of(v);
            if (step_of(v) < limit) {
                o->vy = v + 16;
                if (o->vy > 0) o->fall_count += 1;
            }
        } else if (v <= 15) {
            if (limit > 0) {
                o->vy = v + 16;
                o->fall_count += 1;
            }
        } else {
            set->wake = OBJECT_WAKE_TICKS;
            o->y += step_of(v);
            if (step_of(v) < limit) {
                o->vy = v + 16;
                o->fall_count += 1;
            }
        }
        bool harmful_spent = false;
        drop_on_hero(*o, hero, events, &harmful_spent);
        if (harmful_spent) o->marks &= static_cast<uint8_t>(~OBJECT_HARMFUL);
    }

    // Steps 1 and 2: the map's side edges and the hovering shade.
    Next edges_and_hover(WorldObject *o, uint32_t tick) {
        const int lb = low_byte(o->sprite);
        if (o->x < MAP_LEFT_PUSH) {
            o->vx = EDGE_PUSH_SPEED;
            o->vy = 0;
        } else if (o->x > MAP_RIGHT_PUSH) {
            o->vx = -EDGE_PUSH_SPEED;
            o->vy = 0;
        } else if (tick % 4 == 0 && o->vy > 0) {
            if (set->hover_mode == 2) {
                if (lb != OBJECT_SHADE_OPEN_A && lb != OBJECT_SHADE_OPEN_B) return NEXT_SLIDE;
                set->wake = OBJECT_WAKE_TICKS;
            } else if (lb == OBJECT_SHADE_FOLDED) {
                // A falling folded shade opens up and starts to hover.
                const int old_vx = o->vx;
                o->vx /= 2;
                o->sprite = sprite_plus_one(o->sprite);
                set->hover_mode = 1;
                set->hover_timer = HOVER_TICKS;
                return old_vx >= 0 && o->vx == 0 ? NEXT_VERTICAL : NEXT_SLIDE;
            } else if (lb == OBJECT_SHADE_OPENING) {
                o->vx = 0;
                o->sprite = sprite_plus_one(o->sprite);
                set->hover_mode = 1;
                set->hover_timer = HOVER_TICKS;
                return NEXT_VERTICAL;
            }
        }
        if (lb != OBJECT_SHADE_OPEN_A && lb != OBJECT_SHADE_OPEN_B) return NEXT_SLIDE;
        // The open shade keeps the set awake and floats at the hero's height until its time is up.
        set->wake = OBJECT_WAKE_TICKS;
        if (set->hover_mode != 0) {
            o->fall_count = 0;
            const int level_y = hero->y - 8;
            o->vy = o->y == level_y ? 0 : (o->y < level_y ? 16 : -16);
        }
        if (set->hover_timer == 0) {
            o->vx = 0;
            o->sprite = OBJECT_SHADE_FOLDED;
            set->hover_mode = 2;
            return NEXT_VERTICAL;
        }
        return NEXT_SLIDE;
    }

    // Step 3: sliding along, bouncing off walls, slowing down.
    void slide(WorldObject *o) {
        if (o->vx == 0) return;
        const int tx = tile_of(o->x), row = tile_of(o->y - 1);
        bool bounce = (tile_wall(level, tx, row) & 1) != 0;
        if (!bounce && tile_of(o->x + step_of(o->vx)) != tx) {
            const int next = o->vx > 0 ? tx + 1 : tx - 1;
            bounce = next < 0 || next >= LEVEL_WIDTH || (tile_wall(level, next, row) & 1) != 0;
        }
        if (bounce) {
            o->vx = -o->vx;
            o->x += step_of(o->vx);  // back by the old step, rounded away from the wall
        }
        set->wake = OBJECT_WAKE_TICKS;
        o->x += step_of(o->vx);
        const int drop = (o->vy >= -15 && o->vy <= 15) ? 3 : 1;
        o->vx += o->vx > 0 ? -drop : drop;
        if (o->vx >= -15 && o->vx <= 15) o->vx = 0;
    }

    // Step 5: object q comes down on object p whose top is at top.
    void rest_on(int q_slot, int p_slot, int top) {
        WorldObject *q = &set->objects[q_slot];
        WorldObject *p = &set->objects[p_slot];
        q->fall_count = 0;
        if (bouncy(p->sprite)) {
            p->load_bits |= LOAD_OBJECT;
            p->load_index = q_slot;
            if (q->vy <= 64) {
                q->vy = 0;
                q->y = top;
            } else {
                const int c = (q->vy + 1) / 2;
                p->vy = 32 - c;
                q->vy = 16 - c;
                p->vx = q->vx / 2;
                fall_step(q);
            }
            return;
        }
        q->y = top;
        if (bouncy(q->sprite) && q->vy >= 16) {
            set->wake = OBJECT_WAKE_TICKS;
            q->fall_count = 0;
            q->vy = std::min(0, 48 - q->vy);
        } else {
            q->vy = 0;
        }
    }

    // The end of a fall on a tile: a ball bounces, anything else stops (and raises some dust).
    void land(WorldObject *o) {
        if (bouncy(o->sprite)) {
            set->wake = OBJECT_WAKE_TICKS;
            o->vy = std::min(0, 48 - o->vy);
            o->fall_count = 0;
            return;
        }
        o->vy = 0;
        if (is_shade(low_byte(o->sprite))) {
            o->sprite = with_low_byte(o->sprite, OBJECT_SHADE_FOLDED);
            set->hover_mode = 0;
        }
        if (animated(o->sprite) && set->held.sprite == SPRITE_EMPTY) {
            set->held.sprite = LANDING_DUST;
            set->held.x = set->held.prev_x = o->x;
            set->held.y = set->held.prev_y = o->y;
            set->spin_timer = SPIN_TICKS;
        }
    }

    // Step 4 while rising: a ceiling stops the object.
    void rise(WorldObject *o) {
        const int tx = tile_of(o->x), ty = tile_of(o->y);
        const SpriteInfo *info = sprite_info(number(o->sprite));
        const int k = info ? info->box_height / 16 + 1 : 2;
        const bool crosses = tile_of(o->y + step_of(o->vy)) != ty;
        if (tile_ceiling(level, tx, ty - k) != 0 || (crosses && tile_ceiling(level, tx, ty - k - 1) != 0)) {
            o->vy = 0;
            if (!bouncy(o->sprite)) o->y &= ~15;
            return;
        }
        fall_step(o);
    }

    // Step 4 while falling or still.
    void descend(int slot) {
        WorldObject *o = &set->objects[slot];
        const int n = number(o->sprite);
        const int bottom = level->rows * TILE_SIZE;
        if ((o->marks & OBJECT_SPENT) || ((sprite_flags(o->sprite) & SPRITE_FLAG_RULE_3) && o->vy > 159)) {
            if (animated(o->sprite) && o->y < (level->rows + 4) * TILE_SIZE) fall_step(o);
            else empty(o);
            return;
        }
        const int tx = tile_of(o->x), ty = tile_of(o->y);
        int floor = tile_floor(level, tx, ty);
        const int wall = tile_wall(level, tx, ty);
        if (o->y >= bottom) {
            floor = 0;
            if (o->y >= bottom + 64) {
                empty(o);
                return;
            }
        }
        if (o->y < 7) floor = 0;
        if (floor == FLOOR_DEADLY_9 || (floor == FLOOR_DEADLY && n != BALL)) {
            empty(o);
            return;
        }
        if (floor == FLOOR_DEADLY || (floor != FLOOR_LADDER && ((wall & 1) || (floor & 7)))) {
            o->vy = 0;
            if (!bouncy(o->sprite)) o->y &= ~15;
            return;
        }
        // Falling on: first onto another object, then onto the tiles of the rows crossed.
        const SpriteInfo *info = sprite_info(number(o->sprite));
        int top = 0;
        const int support = object_find_support(set, o->x, o->y, info ? info->width : 16,
                                                info ? info->box_width : 16, slot, &top);
        if (support >= 0) {
            rest_on(slot, support, top);
            return;
        }
        const int rows_crossed = tile_of(o->y + step_of(o->vy)) - ty;
        for (int r = ty + 1; r <= ty + rows_crossed; ++r) {
            const int f = tile_floor(level, tx, r);
            const int w = tile_wall(level, tx, r);
            if (f == FLOOR_DEADLY_9) {
                empty(o);
                return;
            }
            if ((f == FLOOR_DEADLY && n == BALL) || (f != FLOOR_LADDER && ((w & 1) || (f & 7)))) {
                o->y = (o->y & ~15) + 16;
                land(o);
                return;
            }
        }
        fall_step(o);
    }

    void update(int slot, uint32_t tick) {
        WorldObject *o = &set->objects[slot];
        Next next = edges_and_hover(o, tick);
        if (next == NEXT_SLIDE) slide(o);
        if (o->vy < 0) rise(o);
        else descend(slot);
    }
};

}  // namespace

void objects_init(ObjectSet *set, const Level *level) {
    if (!set) return;
    const ObjectSet kept = *set;
    *set = ObjectSet{};
    set->special_saved = kept.special_saved;
    set->saved_x = kept.saved_x;
    set->saved_y = kept.saved_y;
    set->camera_x = kept.camera_x;
    set->camera_y = kept.camera_y;
    set->view_width = kept.view_width;
    set->view_height = kept.view_height;
    for (WorldObject &o : set->objects) empty(&o);
    empty(&set->held);
    set->wake = OBJECT_WAKE_TICKS;
    set->last_released = -1;
    if (!level) return;
    for (int i = 0; i < level->object_count && i < LEVEL_OBJECT_SLOTS; ++i) {
        const LevelObjectSpawn &spawn = level->objects[i];
        if (spawn.slot < 0 || spawn.slot >= OBJECT_SLOTS) continue;
        WorldObject &o = set->objects[spawn.slot];
        o.x = o.prev_x = spawn.x;
        o.y = o.prev_y = spawn.y;
        o.sprite = static_cast<uint16_t>(spawn.sprite);
    }
    if (!set->special_saved) return;
    // The glow stone carried to a checkpoint waits there after a restart.
    for (WorldObject &o : set->objects) {
        if (o.sprite == SPRITE_EMPTY) continue;
        const int n = number(o.sprite);
        if (n != OBJECT_GLOW_A && n != OBJECT_GLOW_B) continue;
        o.x = o.prev_x = set->saved_x;
        o.y = o.prev_y = set->saved_y;
        break;
    }
}

void objects_begin_tick(ObjectSet *set) {
    if (!set) return;
    for (WorldObject &o : set->objects) {
        o.prev_x = o.x;
        o.prev_y = o.y;
    }
    set->held.prev_x = set->held.x;
    set->held.prev_y = set->held.y;
}

void objects_wake(ObjectSet *set) {
    if (set) set->wake = OBJECT_WAKE_TICKS;
}

int object_add(ObjectSet *set, const WorldObject &object) {
    if (!set) return -1;
    for (int i = 0; i < OBJECT_SLOTS; ++i) {
        if (set->objects[i].sprite != SPRITE_EMPTY) continue;
        set->objects[i] = object;
        return i;
    }
    return -1;
}

int object_find_support(const ObjectSet *set, int x, int y, int c, int d, int skip, int *top) {
    if (!set) return -1;
    const int left = x - c / 2;
    for (int i = 0; i < OBJECT_SLOTS; ++i) {
        const WorldObject &o = set->objects[i];
        if (i == skip || o.sprite == SPRITE_EMPTY || !(sprite_flags(o.sprite) & SPRITE_FLAG_SOLID)) continue;
        if (std::abs(o.x - left) > 64 || std::abs(o.y - y) > 70) continue;
        const int w = sprite_box_width(o.sprite, 16), h = sprite_box_height(o.sprite, 16);
        const int o_left = o.x - w / 2;
        const bool across = left < o_left ? o_left < left + d : left < o_left + w;
        if (!across || y < o.y - h || y > o.y - h / 8) continue;
        if (top) *top = o.y - h;
        return i;
    }
    return -1;
}

void objects_update(ObjectSet *set, const Level *level, Hero *hero, uint32_t tick, TickEvents *events) {
    if (!set || !level || !hero || !events || set->wake <= 0) return;
    Physics physics{set, level, hero, events};
    for (int i = 0; i < OBJECT_SLOTS; ++i)
        if (set->objects[i].sprite != SPRITE_EMPTY) physics.update(i, tick);
}

namespace {

// A pressure plate springs up when nothing weighs on it, and goes down under a load, pressing the
// load down with it.
void animate_plate(ObjectSet *set, WorldObject *o, Hero *hero) {
    if (o->load_bits == 0) {
        o->sprite = with_low_byte(o->sprite, OBJECT_PLATE_UP);
        return;
    }
    o->load_bits = set->wake < 2 ? static_cast<uint8_t>(o->load_bits & LOAD_OBJECT) : 0;
    if (low_byte(o->sprite) == OBJECT_PLATE_UP) {
        if (o->load_index == LOAD_IS_HERO) {
            if (hero) hero->y += PLATE_PRESS;
        } else if (o->load_index >= 0 && o->load_index < OBJECT_SLOTS) {
            set->objects[o->load_index].y += PLATE_PRESS;
        }
        set->wake = PLATE_WAKE;
    }
    o->sprite = with_low_byte(o->sprite, OBJECT_PLATE_DOWN);
}

void animate_one(ObjectSet *set, WorldObject *o, Hero *hero, uint32_t tick) {
    if (o->sprite == SPRITE_EMPTY || !animated(o->sprite)) return;
    const int lb = low_byte(o->sprite);
    if (lb == OBJECT_PLATE_DOWN || lb == OBJECT_PLATE_UP) {
        animate_plate(set, o, hero);
        return;
    }
    if (tick % 8 != 0) return;
    if (lb == OBJECT_SHADE_OPEN_A) o->sprite = with_low_byte(o->sprite, OBJECT_SHADE_OPEN_B);
    else if (lb == OBJECT_SHADE_OPEN_B) o->sprite = with_low_byte(o->sprite, OBJECT_SHADE_OPEN_A);
    else if (lb == OBJECT_GLOW_A) o->sprite = with_low_byte(o->sprite, OBJECT_GLOW_B);
    else if (lb == OBJECT_GLOW_B && tick % 64 == 0) o->sprite = with_low_byte(o->sprite, OBJECT_GLOW_A);
}

}  // namespace

void objects_animate(ObjectSet *set, Hero *hero, uint32_t tick) {
    if (!set || tick % 2 != 0) return;
    animate_one(set, &set->held, hero, tick);
    for (WorldObject &o : set->objects) animate_one(set, &o, hero, tick);
}
