// The hero's tick: choosing an action from the input, the action's handler, then the move, the
// floor, the walls, the held object and the timers.
#include "world/hero.h"

#include <algorithm>
#include <cstdlib>

#include "world/elevators.h"
#include "world/level.h"
#include "world/objects.h"
#include "world/records.h"
#include "world/tables.h"
#include "world/tiles.h"

namespace {

// A move whose result would fall outside these limits is dropped whole, not shortened: at x 4080 a
// step of 10 pixels would give 4090, so the hero stays at 4080 for that tick.
constexpr int LEFT_LIMIT = 8, RIGHT_LIMIT = 4087;  // the hero's x never leaves these
constexpr int FRAMES_LIMIT = 65535;
constexpr int SNEAK_TICKS = 100;
constexpr int KNOCK_TICKS = 24;
constexpr int WALL_STUN_TICKS = 20;
constexpr int THROW_UP_SPEED = -160;
constexpr int THROW_OBJECT_SPEED = 168;
// Speeds are in sixteenths of a pixel per tick, because the moves shift them right by 4: 224
// carries the missile 14 pixels a tick.
constexpr int MISSILE_SPEED = 224;
constexpr int PICK_REACH = 19;
constexpr int SPRITE_FALLING = 10, SPRITE_FALLING_CARRYING = 21, SPRITE_FALLING_STUNNED = 15;
constexpr int SPRITE_CRAWL_SLOW = 6, SPRITE_CLIMB_START = 12, SPRITE_CLIMB_START_CARRYING = 23;
constexpr int SPRITE_LADDER_DOWN = 14, SPRITE_IDLE = 29;

// The eight records one update works through.
struct Context {
    // The pointers are borrowed for one call of hero_update, which has already turned away null
    // records. input points to that call's own copy, where a buffered jump may have been added to
    // the player's keys.
    Hero *hero;
    Level *level;
    ObjectSet *objects;
    EnemySet *enemies;
    ElevatorSet *elevators;
    const HeroInput *input;
    const PhysicsSettings *physics;
    TickEvents *events;
};

// This reads the sprite last stored, while facing_sprite goes by the facing field. The two can
// differ until a handler writes the new sprite, so code that runs after the animation step sees
// the new direction.
bool mirrored(const Hero &h) { return (h.sprite & SPRITE_MIRRORED) != 0; }

uint16_t facing_sprite(const Hero &h, int number) {
    return static_cast<uint16_t>((number & SPRITE_NUMBER_MASK) | (h.facing < 0 ? SPRITE_MIRRORED : 0));
}

// --- Velocity rules ---

void accelerate(Hero *h, const PhysicsSettings &p, int limit) {
    // The surface value is a shift: 0 gives full acceleration, 1 half, 3 an eighth. The clamp
    // below applies even without a key, so a speed gained elsewhere above the limit is cut to it
    // here.
    if (h->moving_key) h->vx += (h->facing * p.accel) >> h->surface;
    h->vx = std::clamp(h->vx, -limit, limit);
}

// Friction takes speed toward 0 and stops there, so it can't reverse the hero. With a friction of
// 32 on surface 1, f is 16: a vx of -20 becomes -4, then 0.
void apply_friction(Hero *h, const PhysicsSettings &p) {
    const int f = p.friction >> h->surface;
    const int speed = std::max(0, std::abs(h->vx) - f);
    h->vx = h->vx < 0 ? -speed : speed;
}

// --- Holding and releasing ---

void place_held_in_hands(Hero *h, ObjectSet *o) {
    o->held.x = mirrored(*h) ? h->x - 10 : h->x + 12;
    o->held.y = h->y - 4;
}

// Takes a sprite into the hands; the record it came from is emptied by the caller.
void pick_up(Context &c, uint16_t sprite, int prev_x, int prev_y) {
    Hero *h = c.hero;
    ObjectSet *o = c.objects;
    events_add_sound(c.events, SOUND_PICK_UP);
    objects_wake(o);
    // The slot is cleared first so that no speed or marks of its last occupant pass to the new
    // one.
    o->held = WorldObject{};
    o->held.sprite = sprite;
    o->held.prev_x = prev_x;
    o->held.prev_y = prev_y;
    o->held.load_index = LOAD_NOTHING;
    // A new occupant of the held slot ends whatever effect was running there.
    o->spin_timer = 0;
    o->vanish_timer = 0;
    if ((sprite & 0xFF) == OBJECT_SHADE_FOLDED) o->hover_mode = 0;
    // carrying holds the offset between an empty-handed action and its carrying form, not just a
    // yes or no: handle_stand adds it straight to an action number.
    h->carrying = HERO_CARRYING;
    place_held_in_hands(h, o);
}

// The object must lie 0 to 19 pixels ahead and its height must fit. With the hero at y 100 and a
// box 16 high, an object at 114 passes, since its top is at 99, but one at 115 does not. Above the
// hero, 91 passes and 90 does not.
bool ahead_and_level(const Hero &h, int x, int y, int box_height) {
    if (std::abs(h.y - y) > PICK_REACH) return false;
    const int ahead = mirrored(h) ? h.x - x : x - h.x;
    if (ahead < 0 || ahead > PICK_REACH) return false;
    const int reach = box_height - 1;
    return y >= h.y ? y - reach < h.y : h.y - 10 < y;
}

// Loose objects are searched before the visible enemies, both in list order, and the first that
// fits is taken even if a nearer one follows. Finding nothing leaves the hands empty.
void pick_up_something(Context &c) {
    Hero *h = c.hero;
    ObjectSet *o = c.objects;
    for (WorldObject &obj : o->objects) {
        if (obj.sprite == SPRITE_EMPTY || (obj.marks & OBJECT_SPENT)) continue;
        if (!ahead_and_level(*h, obj.x, obj.y, sprite_box_height(obj.sprite, 16))) continue;
        const uint16_t sprite = obj.sprite;
        obj.sprite = SPRITE_EMPTY;
        pick_up(c, sprite, obj.prev_x, obj.prev_y);
        return;
    }
    EnemySet *e = c.enemies;
    // The count is clamped so that a bad value can't take the loop outside the visible array.
    const int count = std::clamp(e->visible_count, 0, ENEMY_SLOTS);
    for (int i = 0; i < count; ++i) {
        EnemySprite &entry = e->visible[i];
        if (entry.sprite == ENEMY_NONE) continue;
        if (!ahead_and_level(*h, entry.x, entry.y, sprite_box_height(entry.sprite, 16))) continue;
        // A low half of 15 in the carry class marks an enemy that can't be picked up.
        const int carry = carry_class((entry.sprite & SPRITE_NUMBER_MASK) - SPRITE_ENEMY_BASE);
        if ((carry & 0x0F) == 0x0F) continue;
        // An entry above 100 is still a live enemy: it must be approached from behind, and its
        // record is marked gone as well, because the visible list is built from the records. The
        // entry then takes its carried sprite before going into the hands. Lower values skip all
        // of this.
        if ((entry.sprite & 0xFF) > 100) {
            const bool enemy_mirrored = (entry.sprite & SPRITE_MIRRORED) != 0;
            if (enemy_mirrored ? h->x > entry.x : h->x < entry.x) continue;  // only from behind
            if (entry.index >= 0 && entry.index < ENEMY_SLOTS)
                enemy_set_word(&e->records[entry.index], ENEMY_APPEARANCE, ENEMY_NONE);
            entry.sprite = static_cast<uint16_t>(carry_sprite(carry) + SPRITE_ENEMY_BASE);
        }
        const uint16_t sprite = entry.sprite;
        entry.sprite = ENEMY_NONE;
        pick_up(c, sprite, entry.prev_x, entry.prev_y);
        return;
    }
}

// An object let go under a low ceiling may land in a wall tile, so it is shifted one column: left,
// or right when the left column is wall too. At x 165 in column 10 it goes to 149. prev_x shifts
// with it, so the correction doesn't look like movement. A negative slot means there is nothing to
// shift.
void push_dropped_object_out(ObjectSet *o, const Level *level, int slot) {
    if (slot < 0) return;
    WorldObject &obj = o->objects[slot];
    const int column = obj.x >> 4, row = obj.y >> 4;
    if (!(tile_wall(level, column, row) & 1)) return;
    const int shift = (tile_wall(level, column - 1, row) & 1) ? 16 : -16;
    obj.x += shift;
    obj.prev_x += shift;
}

// --- Choosing the action ---

struct Choice {
    int action;
    int facing;  // -1 left, 1 right, 0 unchanged
};

// Turns the input and the hero's state into one action number. It also changes the hero, through
// the button flags, the sneak timer and the knock kind, so choose should run once per tick.
struct Chooser {
    Hero *h;
    const HeroInput &in;
    int c;  // the carrying value
    Choice result{0, 0};

    void set(int base) { result.action = base + c; }
    // Called while the action button is up, or counts as up. button_armed allows a throw and
    // button_used stops a second pick-up or put-down in one press. Picking up clears button_armed,
    // so the press that lifted an object can't also throw it.
    void arm() {
        h->button_armed = true;
        h->button_used = false;
    }
    // While a missile is in flight it occupies the held slot, so no other throw can start until
    // move_held ends that flight.
    void throw_rule(int base) {
        if (c == HERO_CARRYING && !h->throwing && h->button_armed) set(HERO_THROW);
        else set(base);
    }
    // What the action button means depends on the posture: crouching or crawling it picks up or
    // puts down, otherwise it throws. Under a low ceiling the button counts as released, and
    // during a missile's flight the plain action is kept.
    void pick(int base) {
        if (!in.action || h->low_ceiling) {
            arm();
            set(base);
        } else if (h->throwing) {
            set(base);
        } else if (base == HERO_CRAWL || base == HERO_CROUCH) {
            h->button_armed = false;
            set(HERO_PICK_UP);
        } else {
            throw_rule(base);
        }
    }
    void jump() {
        // Jumping out of an empty-handed crouch starts the sneak period, in which choose_and_act
        // swaps standing and walking for their sneaking forms. The carrying crouch has another
        // action number and doesn't start it.
        if (h->action == HERO_CROUCH) h->sneak_timer = SNEAK_TICKS;
        pick(HERO_JUMP);
    }
    void idle() {
        if (in.right) {
            result.facing = 1;
            pick(HERO_WALK);
        } else if (!in.action) {
            arm();
            set(HERO_STAND);
        } else {
            throw_rule(HERO_STAND);
        }
    }
    // air drops by one per tick of footing after a fall, so a landed hero can jump again when the
    // count reaches 0, not before.
    bool can_jump() const { return in.jump && h->air == 0; }

    // climbing, low_ceiling and air are what the previous tick's floor reaction left. Their order
    // matters: a ladder comes before a low ceiling, and both before the airborne and ground rules.
    // Left also wins when both directions are held.
    void left_held() {
        result.facing = -1;
        if (h->climbing) {
            pick(HERO_CLIMB);
        } else if (h->low_ceiling) {
            set(HERO_CRAWL);
            arm();
        } else if (h->air == HERO_AIRBORNE) {
            // In the air a held jump key doesn't start a jump; the hero steers with the walk
            // action and may still throw.
            if (in.jump) {
                pick(HERO_WALK);
            } else if (!in.action) {
                arm();
                set(HERO_WALK);
            } else if (c == HERO_CARRYING && !h->throwing && h->button_armed) {
                set(HERO_THROW);
            } else {
                set(HERO_WALK);
            }
        } else if (!in.down) {
            if (in.jump) {
                if (h->air == 0) jump();
                else pick(HERO_WALK);
            } else if (in.action) {
                throw_rule(HERO_WALK);
            } else {
                arm();
                set(HERO_WALK);
            }
        } else {
            if (can_jump()) jump();
            else pick(HERO_CRAWL);
        }
    }

    void left_not_held() {
        if (h->climbing) {
            if (in.right) result.facing = 1;
            pick(HERO_CLIMB);
        } else if (h->low_ceiling) {
            arm();
            if (in.right) {
                set(HERO_CRAWL);
                result.facing = 1;
            } else {
                set(HERO_CROUCH);
            }
        } else if (h->air == HERO_AIRBORNE) {
            idle();
        } else if (in.down) {
            if (in.right) {
                result.facing = 1;
                if (can_jump()) jump();
                else pick(HERO_CRAWL);
            } else if (can_jump()) {
                jump();
            } else if (in.action) {
                if (h->throwing) {
                    set(HERO_CROUCH);
                } else {
                    // Disarming here keeps the same press from throwing the object once the hero
                    // stands up with it.
                    h->button_armed = false;
                    set(HERO_PICK_UP);
                }
            } else {
                arm();
                set(HERO_CROUCH);
            }
        } else if (can_jump()) {
            jump();
        } else {
            idle();
        }
    }

    // Stun outranks a knock, and a knock outranks the input. In both cases the facing stays 0 for
    // unchanged, so the keys can't turn the hero.
    Choice choose() {
        if (h->stun_timer > 0) {
            set(HERO_STUNNED);
        } else if (h->knock_timer > 0) {
            set(HERO_KNOCKED + h->knock_kind);
        } else {
            h->knock_kind = 0;
            if (in.left) left_held();
            else left_not_held();
        }
        return result;
    }
};

// --- Action handlers ---

// Every handler but stand's begins here: a new action restarts its animation.
void enter_action(Hero *h, int action) {
    // Staying in the same action keeps the cursor, so the animation runs on from tick to tick
    // instead of freezing on its first step.
    if (h->action == action) return;
    h->action = action;
    h->anim_cursor = anim_start(action);
}

void step_animation(Hero *h) { h->sprite = facing_sprite(*h, anim_step(&h->anim_cursor)); }

// Standing resets the cursor every tick and peeks at it without stepping, so it shows one fixed
// pose. The skid pose replaces it while more than 15 of speed is left after friction and the hero
// moves the way it looks: with a friction of 32, a vx of 60 leaves 28 and skids, and the next tick
// stands.
void handle_stand(Hero *h, const PhysicsSettings &p, int action) {
    h->action = action;
    const int speed_after = std::abs(h->vx) - (p.friction >> h->surface);
    const bool moves_as_facing = (h->vx < 0 && mirrored(*h)) || (h->vx > 0 && !mirrored(*h));
    apply_friction(h, p);
    const int pose_action = speed_after > 15 && moves_as_facing ? h->carrying + HERO_SKID : action;
    h->anim_cursor = anim_start(pose_action);
    h->sprite = facing_sprite(*h, anim_peek(h->anim_cursor));
}

// The jump key held longer gives a higher jump: the rise is at least jump_min and grows by
// jump_step per tick until jump_frames is used up. Releasing the key changes the action, so the
// floor test runs again, finds the hero rising and lets it fall. air is set at the end so that a
// held key can't start another jump.
void handle_jump(Hero *h, const PhysicsSettings &p) {
    if (h->jump_frames < p.jump_frames) {
        h->vy = std::min(h->vy - p.jump_step, -p.jump_min);
        ++h->jump_frames;
        accelerate(h, p, p.max_walk);
        step_animation(h);
    } else {
        h->air = HERO_AIRBORNE;
    }
}

void handle_climb(Context &c, bool first_tick) {
    Hero *h = c.hero;
    const PhysicsSettings &p = *c.physics;
    if (h->moving_key) accelerate(h, p, p.max_walk);
    else apply_friction(h, p);
    // The start sprite lasts only if the hero enters the ladder without up or down; otherwise the
    // animation step below replaces it.
    if (first_tick) h->sprite = h->carrying ? SPRITE_CLIMB_START_CARRYING : SPRITE_CLIMB_START;
    if (!c.input->up && !c.input->down) {
        h->vy = 0;
        return;
    }
    step_animation(h);
    // Snaps the hero to the middle of the ladder's column, trying its own column, then the left,
    // then the right. At x 165 the base is 168, and a ladder found to the left gives 152. With
    // none found, the middle of its own column is used.
    const int base = (h->x & ~15) + 8, row = h->y >> 4;
    if (tile_floor(c.level, h->x >> 4, row) == FLOOR_LADDER) h->x = base;
    else if (tile_floor(c.level, (h->x - 16) >> 4, row) == FLOOR_LADDER) h->x = base - 16;
    else if (tile_floor(c.level, (h->x + 16) >> 4, row) == FLOOR_LADDER) h->x = base + 16;
    else h->x = base;
    h->vy = c.input->up ? -p.ladder_speed : p.ladder_speed;
}

void handle_pick_up(Context &c) {
    Hero *h = c.hero;
    ObjectSet *o = c.objects;
    step_animation(h);
    apply_friction(h, *c.physics);
    // One press does one thing. Picking up changes the action to its carrying form on the next
    // tick, which sets frames_in_action back to 1, and without this test the object would be put
    // down at once.
    if (h->button_used) return;
    h->button_used = true;
    if (!h->carrying) {
        pick_up_something(c);
        return;
    }
    if (h->frames_in_action == 1) {
        hero_release(h, o, 0, 0);
        const int slot = o->last_released;
        if (slot < 0 || o->objects[slot].sprite == SPRITE_EMPTY) return;
        WorldObject &obj = o->objects[slot];
        const int column = obj.x >> 4, row = obj.y >> 4;
        if (tile_floor(c.level, column, row) & 7)
            obj.vx = (tile_floor(c.level, column + 1, row) & 7) ? 48 : -48;
    } else {
        place_held_in_hands(h, o);
    }
}

// There are three ways to throw. With jump or up the object is released upward; a sprite up to 100
// with the thrown-object flag is released sideways as a loose object; all else stays in the held
// slot as a missile that move_held flies. The hands end up empty in each case, though the slot
// does not in the third.
void handle_throw(Context &c) {
    Hero *h = c.hero;
    ObjectSet *o = c.objects;
    step_animation(h);
    apply_friction(h, *c.physics);
    if (!h->carrying) return;
    const uint16_t held = o->held.sprite;
    const int direction = mirrored(*h) ? -1 : 1;
    if (c.input->jump || c.input->up) {
        hero_release(h, o, 0, THROW_UP_SPEED);
    } else {
        o->held.y = h->y - 16;
        const int number = held & SPRITE_NUMBER_MASK;
        const SpriteInfo *info = sprite_info(number);
        if (number <= 100 && info && (info->flags & SPRITE_FLAG_THROWN_OBJECT)) {
            hero_release(h, o, direction * THROW_OBJECT_SPEED, 0);
        } else {
            h->throwing = true;
            o->held.vx = direction * MISSILE_SPEED;
            o->held.vy = 0;
            events_add_sound(c.events, SOUND_THROW);
        }
    }
    h->sprite = facing_sprite(*h, SPRITE_FALLING);
    h->carrying = 0;
}

// Maps each action number to its handler. Crawling while carrying shares the walk handler and its
// speed limit, and a number with no case stands empty-handed.
void run_handler(Context &c, int action, bool first_tick) {
    Hero *h = c.hero;
    const PhysicsSettings &p = *c.physics;
    switch (action) {
    case HERO_STAND:
    case HERO_SNEAK_STAND:
    case HERO_CARRYING + HERO_STAND:
        handle_stand(h, p, action);
        return;
    case HERO_WALK:
    case HERO_CARRYING + HERO_WALK:
    case HERO_CARRYING + HERO_CRAWL:
        enter_action(h, action);
        accelerate(h, p, p.max_walk);
        step_animation(h);
        return;
    case HERO_SNEAK:
        enter_action(h, action);
        accelerate(h, p, p.max_sneak);
        step_animation(h);
        return;
    case HERO_JUMP:
    case HERO_CARRYING + HERO_JUMP:
        enter_action(h, action);
        handle_jump(h, p);
        return;
    case HERO_CRAWL:
        enter_action(h, action);
        step_animation(h);
        accelerate(h, p, p.max_crawl);
        if (std::abs(h->vx) < p.max_crawl) h->sprite = facing_sprite(*h, SPRITE_CRAWL_SLOW);
        return;
    case HERO_CROUCH:
        enter_action(h, action);
        step_animation(h);
        apply_friction(h, p);
        // The equality makes this happen once per crouch. For the next ticks the drop timer makes
        // drop-through floors, elevators and objects count as nothing, so the hero sinks through.
        // The carrying crouch has no such step.
        if (h->frames_in_action == p.drop_crouch_frames) {
            h->drop_timer = 6;
            h->vy = 0;
        }
        return;
    case HERO_CARRYING + HERO_CROUCH:
        enter_action(h, action);
        step_animation(h);
        apply_friction(h, p);
        return;
    case HERO_CLIMB:
    case HERO_CARRYING + HERO_CLIMB:
        enter_action(h, action);
        handle_climb(c, first_tick);
        return;
    case HERO_PICK_UP:
    case HERO_CARRYING + HERO_PICK_UP:
        enter_action(h, action);
        handle_pick_up(c);
        return;
    case HERO_THROW:
    case HERO_CARRYING + HERO_THROW:
        enter_action(h, action);
        handle_throw(c);
        return;
    case HERO_STUNNED:
        h->vx = 0;
        enter_action(h, action);
        step_animation(h);
        return;
    case HERO_CARRYING + HERO_STUNNED:
        // Stun empties the hands. The next tick then chooses the plain stunned action, since
        // carrying is 0.
        if (h->carrying) hero_release(h, c.objects, 0, 0);
        h->vx = 0;
        enter_action(h, action);
        step_animation(h);
        return;
    case HERO_KNOCKED:
    case HERO_KNOCKED_FAR:
    case HERO_CARRYING + HERO_KNOCKED:
    case HERO_CARRYING + HERO_KNOCKED_FAR:
        enter_action(h, action);
        // Gravity is added here because fall leaves a knocked hero alone. No acceleration or
        // friction is applied, so the sideways speed of the hit lasts.
        h->vy = std::min(h->vy + p.gravity, p.max_fall);
        step_animation(h);
        return;
    default:
        handle_stand(h, p, HERO_STAND);
        return;
    }
}

void choose_and_act(Context &c) {
    Hero *h = c.hero;
    const HeroInput &in = *c.input;
    Chooser chooser{h, in, h->carrying ? HERO_CARRYING : 0};
    const Choice choice = chooser.choose();
    int action = choice.action;

    // facing is 1 only while right is chosen, and falls back to 0, which still looks right. -1
    // stays after left is let go. Releasing right therefore counts as a change below and restarts
    // frames_in_action, while releasing left does not.
    const int facing = choice.facing < 0 ? -1 : choice.facing > 0 ? 1 : (h->facing < 0 ? -1 : 0);
    h->moving_key = in.left || in.right;
    bool first_tick;
    if (facing != h->facing) {
        h->frames_in_action = 1;
        h->facing = static_cast<int16_t>(facing);
        first_tick = true;
    } else {
        // The sneaking offset must be added before the comparison with h->action, which holds the
        // number after that offset; otherwise each sneaking tick would look like a new action.
        // Carrying actions have other numbers and don't sneak.
        if ((action == HERO_STAND || action == HERO_WALK) && h->sneak_timer > 0) action += HERO_SNEAK_STAND;
        if (action == h->action) {
            h->frames_in_action = std::min(h->frames_in_action + 1, FRAMES_LIMIT);
            first_tick = false;
        } else {
            h->frames_in_action = 1;
            first_tick = true;
        }
    }
    if (action >= HERO_ACTION_COUNT) action = HERO_STAND;
    run_handler(c, action, first_tick);
}

// --- Tile reactions ---

// Takes the bonus tile at (column, row); returns what bonus_take gives (below 0: none there).
int take_bonus(Context &c, int column, int row) {
    const int r = bonus_take(c.level, column, row);
    // A tile with nothing to take ends here, before objects are woken or energy is counted.
    if (r < 0) return r;
    objects_wake(c.objects);
    if (r > BONUS_ENERGY_ABOVE) {
        ++c.events->energy_gains;
        c.events->song = SONG_ENERGY;
    }
    return r;
}

void code_bonus(Context &c, int column, int row, bool special) {
    // The song is set before the take, so an energy bonus from the same tile replaces it. The
    // notice needs a take that succeeded.
    c.events->song = SONG_CODE;
    if (take_bonus(c, column, row) < 0) return;
    c.events->code_notice = true;
    c.events->special_code = special;
}

void checkpoint_touch(Context &c, int column, int row) {
    Hero *h = c.hero;
    ObjectSet *o = c.objects;
    c.events->song = SONG_CHECKPOINT;
    if (take_bonus(c, column, row) < 0) return;
    h->respawn_x = h->x;
    h->respawn_y = h->y;
    c.events->checkpoint = true;
    // The slot is tested rather than carrying, so a glowing object in flight is saved as well. The
    // position saved is the hero's, not the object's.
    const int held = o->held.sprite == SPRITE_EMPTY ? -1 : (o->held.sprite & SPRITE_NUMBER_MASK);
    if (held == OBJECT_GLOW_A || held == OBJECT_GLOW_B) {
        o->special_saved = true;
        o->saved_x = h->x;
        o->saved_y = h->y;
    }
}

// What every footing gives: the air count eases, the jump ends and the hero is supported.
void touch_ground(Hero *h) {
    if (h->air > 0) --h->air;
    h->jump_frames = 0;
    h->support = 2;
}

void land(Hero *h) {
    // Snaps the feet to the top of the floor tile: a hero that fell to y 165 is set back to 160.
    h->vy = 0;
    h->y &= ~15;
    touch_ground(h);
}

void stand_on_floor(Hero *h, int floor_class) {
    h->on_floor = true;
    // The floor classes become the shift used by accelerate and apply_friction: class 1 gives 0
    // for full grip, and each class above it halves the grip again.
    h->surface = floor_class - 1;
    // A rising hero passes through the floor: it isn't snapped down, and the foot counts as having
    // nothing below.
    if (h->vy < 0) h->support |= 1;
    else land(h);
}

void climb_ladder(Hero *h) {
    touch_ground(h);
    h->climbing = true;
}

void fall_sprite_and_speed(Context &c) {
    Hero *h = c.hero;
    const PhysicsSettings &p = *c.physics;
    accelerate(h, p, p.max_walk);
    h->vy = std::min(h->vy + p.gravity, p.max_fall);
    const int sprite = h->stun_timer > 0 ? SPRITE_FALLING_STUNNED : h->carrying ? SPRITE_FALLING_CARRYING : SPRITE_FALLING;
    h->sprite = facing_sprite(*h, sprite);
}

// row is the tile row just above the feet, and the ceiling is read one row higher. A hero moving
// vertically is stopped by a solid ceiling, while one at rest on the ground is made to stoop and
// loses what it carries.
void ceiling_check(Context &c, int column, int row) {
    Hero *h = c.hero;
    const int wall = tile_wall(c.level, column, row);
    const int ceiling = tile_ceiling(c.level, column, row - 1);
    if (ceiling == CEILING_CHECKPOINT) {
        checkpoint_touch(c, column, row - 1);
    } else if (ceiling == CEILING_DEADLY) {
        c.events->death = true;
    } else if (ceiling == CEILING_SOLID) {
        if (h->vy != 0) {
            h->vy = 0;
            // A value this large ends the jump, as handle_jump stops lifting once the count
            // reaches the setting. y then moves to the next tile edge below, for example from 165
            // to 176.
            h->jump_frames = 255;
            h->y = (h->y & ~15) + 16;
        } else if ((h->sprite & 0xFF) != SPRITE_FALLING && (h->sprite & 0xFF) != SPRITE_FALLING_CARRYING &&
                   h->air != HERO_AIRBORNE) {
            h->low_ceiling = true;
            if (h->carrying) {
                hero_release(h, c.objects, 0, 0);
                push_dropped_object_out(c.objects, c.level, c.objects->last_released);
            }
        }
    } else if (ceiling == CEILING_LADDER) {
        // A jump straight up grabs the ladder; with any sideways speed the hero passes it by.
        if (h->vy < 0 && h->vx == 0) {
            h->jump_frames = 10;
            h->climbing = true;
        }
    }
    // A hero inside a wall tile is eased out 2 pixels per tick, against its motion if the column
    // behind is clear, otherwise the other way. With both sides blocked it stays.
    if ((wall & 1) && h->y > 0) {
        const int d = h->vx > 0 ? -1 : 1;
        if (tile_wall(c.level, column + d, row) == 0) h->x += 2 * d;
        else if (tile_wall(c.level, column - d, row) == 0) h->x -= 2 * d;
    }
}

// The flags are cleared on each call, so when the second foot is tested its tile replaces the
// first foot's result.
void floor_reaction(Context &c, int column, int row) {
    Hero *h = c.hero;
    h->on_floor = h->climbing = h->low_ceiling = false;
    // Above the map there are no tiles to test, so the hero just falls. The support value 255
    // keeps nothing_underneath from running and adding gravity a second time.
    if (h->y < 0) {
        h->air = HERO_AIRBORNE;
        if (h->knock_timer == 0) fall_sprite_and_speed(c);
        h->support = 255;
        return;
    }
    bool solid_floor = false;  // the floor class was 1 to 5 and held the hero
    // The floor is skipped during the jump action. Otherwise the rising hero would count as
    // unsupported, and nothing_underneath would mark it airborne after one tick, ending the jump.
    // The remainder gives the action without its carrying offset.
    if (h->action % HERO_CARRYING != HERO_JUMP) {
        const int f = tile_floor(c.level, column, row + 1);
        const int a = h->action % HERO_CARRYING;
        switch (f) {
        case FLOOR_SOLID:
        case FLOOR_SLIPPERY:
        case FLOOR_MORE_SLIPPERY:
        case FLOOR_ICE:
            stand_on_floor(h, f);
            solid_floor = true;
            break;
        case FLOOR_DROP_THROUGH:
            h->surface = 0;
            if (h->drop_timer > 0) {
                h->support |= 1;
            } else {
                stand_on_floor(h, FLOOR_SOLID);
                solid_floor = true;
            }
            break;
        case FLOOR_LADDER:
            // A ladder is floor or ladder depending on the action. Stun falls through it; walking,
            // crawling, picking up and throwing treat it as floor; crouching steps 8 pixels down
            // into it. Otherwise a hero already inside a ladder tile climbs, and one at its top
            // stands or, when climbing without up, goes down.
            if (h->stun_timer > 0) {
                h->support |= 1;
            } else if (a == HERO_WALK || a == HERO_CRAWL || a == HERO_PICK_UP || a == HERO_THROW) {
                stand_on_floor(h, FLOOR_SOLID);
            } else if (a == HERO_CROUCH) {
                h->support |= 1;
                h->y += 8;
                h->sprite = SPRITE_LADDER_DOWN;
                climb_ladder(h);
            } else if (tile_floor(c.level, column, row) == FLOOR_LADDER) {
                climb_ladder(h);
            } else if (a == HERO_STAND || (a == HERO_CLIMB && c.input->up)) {
                stand_on_floor(h, FLOOR_SOLID);
            } else {
                climb_ladder(h);
            }
            break;
        case FLOOR_NONE:
            h->support |= 1;
            break;
        case FLOOR_BONUS:
            take_bonus(c, column, row + 1);
            break;
        case FLOOR_DEADLY:
        case FLOOR_DEADLY_9:
        case FLOOR_DEADLY_10:
            c.events->death = true;
            break;
        case FLOOR_CODE:
            code_bonus(c, column, row + 1, false);
            break;
        case FLOOR_CHECKPOINT:
            checkpoint_touch(c, column, row + 1);
            break;
        case FLOOR_SPECIAL_CODE:
            code_bonus(c, column, row + 1, true);
            break;
        default:
            break;
        }
    }
    // A hero falling past is not tested against ceilings, and in row 0 there is no tile above to
    // read.
    if (row > 0 && (solid_floor || h->vy <= 0)) ceiling_check(c, column, row);
}

// --- Standing on elevators and objects ---

struct Body {
    int left, width;
};

Body hero_body(const Hero &h) {
    const SpriteInfo *info = sprite_info(0);
    if (!info) return {h.x - 16, 28};
    return {h.x - (info->x_offset & 0xFF), info->box_width};
}

bool ride_elevator(Context &c) {
    Hero *h = c.hero;
    const Body body = hero_body(*h);
    for (Elevator &e : c.elevators->elevators) {
        // Elevators are tried in list order and the first that fits carries the hero. The rough
        // distance test comes before the exact overlap of the two boxes.
        if (e.sprite == 0xFFFF || !e.on_screen || !(e.sprite & ELEVATOR_CARRIES)) continue;
        if (std::abs(e.x - h->x) > 63 || std::abs(e.y - h->y) > 15) continue;
        const SpriteInfo *info = sprite_info(e.sprite & SPRITE_NUMBER_MASK);
        if (!info) continue;
        const bool across = e.x > body.left ? e.x < body.left + body.width : body.left < e.x + info->box_width;
        // The elevator's top may be at most 1 pixel below the feet: with the hero at y 100, 101
        // fits and 102 does not. If the top is at 94 or higher, its box must reach below 94.
        const bool along = e.y <= h->y - 6 ? h->y - 6 < e.y + info->box_height : e.y < h->y + 2;
        if (!across || !along) continue;
        if (h->frames_in_action == 14) h->frames_in_action = 16;
        // The hero is set on the elevator's top and then given its step for this tick, so the two
        // stay together. A sideways step bypasses vx and isn't checked against the limits of the
        // hero's own move.
        h->y = e.y;
        h->vy = 0;
        touch_ground(h);
        switch (e.direction) {
        case ELEVATOR_DOWN: h->y += e.speed; break;
        case ELEVATOR_LEFT: h->x -= e.speed; break;
        case ELEVATOR_RIGHT: h->x += e.speed; break;
        default: break;
        }
        return true;
    }
    return false;
}

// An object at 48 gives the hero 64, or 4 pixels a tick, while one at -48 gives -48, or 3 pixels
// to the left.
void follow_object_speed(Hero *h, const WorldObject &obj) { h->vx = obj.vx > 0 ? obj.vx + 16 : obj.vx; }

// Returns true when the hero bounced on a spring (it then falls in the same tick).
bool stand_on_object(Context &c, bool *found) {
    Hero *h = c.hero;
    ObjectSet *o = c.objects;
    const SpriteInfo *hero_info = sprite_info(0);
    const int width = hero_info ? hero_info->width : 32;
    const int extent = hero_info ? hero_info->box_width : 28;
    int top = 0;
    const int slot = object_find_support(o, h->x, h->y, width, extent, -1, &top);
    *found = slot >= 0;
    if (slot < 0) return false;
    WorldObject &obj = o->objects[slot];
    h->y = top;
    const int low = obj.sprite & 0xFF;
    const bool hero_mirrored = mirrored(*h);
    // An open shade glides at 96 the way the hero looks, so turning on it turns the shade. The
    // hero then takes over its speed.
    if (low == OBJECT_SHADE_OPEN_A || low == OBJECT_SHADE_OPEN_B) {
        obj.vx = hero_mirrored ? -96 : 96;
        obj.sprite = static_cast<uint16_t>((obj.sprite & ~SPRITE_MIRRORED) | (h->sprite & SPRITE_MIRRORED));
        objects_wake(o);
        o->hover_mode = 0;
        follow_object_speed(h, obj);
    } else {
        if (low == OBJECT_PLATE_DOWN || low == OBJECT_PLATE_UP) {
            // The hero is entered as the plate's load on each tick it stands there.
            obj.load_bits |= LOAD_HERO;
            obj.load_index = LOAD_IS_HERO;
        }
        // These objects start to move once the hero has stood still on them for more than 10
        // ticks; before that they just pass on any speed they already have.
        if (h->frames_in_action > 10 && (h->action == HERO_STAND || h->action == HERO_CARRYING) && h->vy == 0 &&
            (low == 83 || low == 94)) {
            obj.vx = hero_mirrored ? -48 : 48;
            obj.sprite = static_cast<uint16_t>((obj.sprite & ~SPRITE_MIRRORED) | (h->sprite & SPRITE_MIRRORED));
            objects_wake(o);
            follow_object_speed(h, obj);
        } else if (obj.vx != 0) {
            follow_object_speed(h, obj);
        }
    }
    const int number = obj.sprite & SPRITE_NUMBER_MASK;
    const SpriteInfo *info = sprite_info(number);
    // A bounce needs a fall faster than 48, or 3 pixels a tick. Falling at 100, the hero goes up
    // at 148 with jump held and at 84 without, so unaided bounces die out. Holding down gives 0.
    // Numbers above 100 are left out.
    if (h->drop_timer == 0 && h->vy > 48 && number <= 100 && info && (info->flags & SPRITE_FLAG_BOUNCY)) {
        const int extra = c.input->jump ? 48 : -16;
        const int bounce = c.input->down ? 0 : std::max(0, h->vy + extra);
        h->frames_in_action = 0;
        h->vy = -bounce;
        if (obj.vy == 0) {
            events_add_sound(c.events, SOUND_SPRING);
            obj.vy = bounce;
            obj.y -= bounce / 16;
            objects_wake(o);
        }
        return true;
    }
    // The hero takes the object's vertical speed so that it follows an object that is itself
    // falling.
    h->vy = obj.vy;
    touch_ground(h);
    h->surface = 0;
    return false;
}

void fall(Context &c) {
    Hero *h = c.hero;
    h->air = HERO_AIRBORNE;
    // The knocked action has already added gravity this tick; adding it here would double it.
    if (h->knock_timer > 0) return;
    fall_sprite_and_speed(c);
}

void nothing_underneath(Context &c) {
    Hero *h = c.hero;
    // A hero that is rising, dropping through or stunned skips elevators and objects and falls.
    // Elevators are tried before objects, and a bounce still goes on to fall, so gravity is taken
    // off its first tick.
    if (h->drop_timer == 0 && h->stun_timer == 0 && h->vy >= 0) {
        if (ride_elevator(c)) return;
        bool found = false;
        const bool bounced = stand_on_object(c, &found);
        if (found && !bounced) return;
    }
    fall(c);
}

// --- Walls ---

void wall_reaction(Context &c, int column, int row, bool all_classes) {
    Hero *h = c.hero;
    const int wall = tile_wall(c.level, column, row);
    switch (wall) {
    case WALL_SOLID:
        // Only the row at the feet passes all_classes. In the higher rows solid, deadly,
        // checkpoint and special-code tiles do nothing.
        if (!all_classes) return;
        h->x -= h->vx >> 4;
        h->vx = 0;
        // A knock that ends against a wall while the hero is on the ground turns into a stun. In
        // the air the hero just loses its sideways speed.
        if (h->knock_timer > 0 && h->air != HERO_AIRBORNE) {
            h->stun_timer = WALL_STUN_TICKS;
            h->knock_timer = 0;
        }
        return;
    case WALL_BONUS: take_bonus(c, column, row); return;
    case WALL_DEADLY:
        if (all_classes) c.events->death = true;
        return;
    case WALL_CODE: code_bonus(c, column, row, false); return;
    case WALL_CHECKPOINT:
        if (all_classes) checkpoint_touch(c, column, row);
        return;
    case WALL_SPECIAL_CODE:
        if (all_classes) code_bonus(c, column, row, true);
        return;
    default: return;
    }
}

// --- The held object and the timers ---

void move_held(Context &c) {
    Hero *h = c.hero;
    ObjectSet *o = c.objects;
    WorldObject &held = o->held;
    // A missile uses the held slot although carrying is 0, so this case must come before the
    // carrying test.
    if (h->throwing) {
        auto end_flight = [&] {
            held.sprite = SPRITE_EMPTY;
            h->throwing = false;
        };
        const int nx = held.x + (held.vx >> 4);
        // The flight ends at the map's sides or 40 pixels outside the view, and below at 20 pixels
        // above or under it. The slot is simply emptied: the missile doesn't become a loose object
        // again.
        if (nx < 0 || nx > 4095 || nx < o->camera_x - 40 || nx > o->camera_x + o->view_width + 40) {
            end_flight();
            return;
        }
        held.x = nx;
        const int ny = held.y + (held.vy >> 4);
        if (ny < 0 || ny > c.level->rows * 16 - 1 || ny < o->camera_y - 20 || ny > o->camera_y + o->view_height + 20) {
            end_flight();
            return;
        }
        held.y = ny;
        return;
    }
    if (!h->carrying) return;
    if (!h->climbing && (h->action == HERO_CARRYING + HERO_CROUCH || h->action == HERO_CARRYING + HERO_PICK_UP)) {
        place_held_in_hands(h, o);
        return;
    }
    const int n = h->sprite & SPRITE_NUMBER_MASK;
    const int a = h->action % HERO_CARRYING;
    // During these actions the handler has already placed the object, and moving it overhead here
    // would undo that.
    if ((a == HERO_PICK_UP || a == HERO_THROW) && n != SPRITE_LADDER_DOWN) return;
    if (n == 23 || n == 24) held.x = mirrored(*h) ? h->x + 10 : h->x - 8;
    else held.x = h->x + 2;
    // The bottom of the object sits on the hero's head: with y 100 and a box 32 high it is at 69.
    // The height follows the current sprite, so the object rises and sinks with the pose.
    held.y = h->y - sprite_box_height(n, 16) + 1;
}

void count_down(int32_t *timer) {
    if (*timer > 0) --*timer;
}

void timers(Hero *h, ObjectSet *o) {
    count_down(&o->hover_timer);
    count_down(&h->drop_timer);
    count_down(&o->wake);
    count_down(&h->sneak_timer);
    count_down(&h->knock_timer);
    count_down(&h->immunity_timer);
    // Stun doesn't wear off while the hero is moving up or down, so a stunned hero that falls
    // stays stunned until it comes to rest. A knock ends early once both speeds are 0.
    if (h->vy == 0) {
        count_down(&h->stun_timer);
        if (h->vx == 0) h->knock_timer = 0;
    }
    // 0 means the timer is off, so the slot is emptied only at the step from 1 to 0. An object
    // held with no effect running is left alone.
    if (o->vanish_timer > 0 && --o->vanish_timer == 0) o->held.sprite = SPRITE_EMPTY;
    // The sprite advances at multiples of 4 above 0: a timer of 12 changes it at 8 and at 4.
    // Reaching sprite 48 ends the effect early and empties the slot.
    if (o->spin_timer > 0 && --o->spin_timer > 0 && o->spin_timer % 4 == 0 && o->held.sprite != SPRITE_EMPTY) {
        if ((o->held.sprite & 0xFF) == 48) {
            o->spin_timer = 0;
            o->held.sprite = SPRITE_EMPTY;
        } else {
            o->held.sprite = sprite_plus_one(o->held.sprite);
        }
    }
}

void move_and_react(Context &c) {
    Hero *h = c.hero;
    // Step 4: the move.
    const int new_x = h->x + (h->vx >> 4);
    if (new_x >= LEFT_LIMIT && new_x <= RIGHT_LIMIT) h->x = new_x;
    h->y += h->vy >> 4;
    // y is the line of the feet, so the body's lowest row is one less than the floor's: at y 160
    // the body is in row 9 and the floor in row 10. It is worked out after the move, and the tests
    // below use the new place.
    const int row = (h->y >> 4) - 1;
    const int front = h->vx > 0 ? 8 : h->vx < 0 ? -8 : 0;
    const int body_height = sprite_box_height(h->sprite, 32);
    // The hero dies a little more than one tile row below the map: with 20 rows, when y passes
    // 336.
    if (h->y > 0 && h->y > (c.level->rows + 1) * 16) c.events->death = true;

    // Step 5: the floor under each foot.
    h->support = 0;
    // The feet are 4 pixels left and 5 right of x. At 165 both are in column 10 and one test is
    // enough; at 158 they are in columns 9 and 10, and the right one is tried if the left found
    // nothing.
    const int left_foot = (h->x - 4) >> 4, right_foot = (h->x + 5) >> 4;
    floor_reaction(c, left_foot, row);
    if (h->support == 1 && right_foot != left_foot) floor_reaction(c, right_foot, row);
    // Step 6: nothing underneath.
    if (h->support == 1) nothing_underneath(c);

    // Step 7: walls at the front, the extra rows only for bonuses.
    if (h->y > 0) {
        const int column = (h->x + front) >> 4;
        wall_reaction(c, column, row, true);
        // Covers the rest of the sprite's height: a box of 32 adds one row above the feet, a box
        // of 16 none.
        for (int k = 1; row - k >= 0 && body_height - 16 * k > 0; ++k) wall_reaction(c, column, row - k, false);
    }
    // The held object is placed after floors and walls have corrected the hero's position, or it
    // would trail behind it. The timers come last, so a value set during this tick has already
    // lost one by the next.
    move_held(c);
    timers(h, c.objects);
    // Step 10: the idle pose.
    if (h->action == HERO_STAND && h->on_floor && h->frames_in_action > 139) {
        // The idle sprite shows from frame 140 to 174. At 175 the count goes back to 0, and the
        // wait starts over. Only the low byte changes, so the mirror bit stays.
        h->sprite = static_cast<uint16_t>((h->sprite & 0xFF00) | SPRITE_IDLE);
        if (h->frames_in_action > 174) {
            h->sprite = static_cast<uint16_t>(h->sprite & 0xFF00);
            h->frames_in_action = 0;
        }
    }
}

}  // namespace

// The keys take bits 0 to 5 in the order left, right, up, down, jump, action, so left with jump is
// 17. hero_input_from_bits must use the same order, and it ignores higher bits.
uint8_t hero_input_bits(const HeroInput &in) {
    return static_cast<uint8_t>(in.left | in.right << 1 | in.up << 2 | in.down << 3 | in.jump << 4 | in.action << 5);
}

HeroInput hero_input_from_bits(unsigned bits) {
    HeroInput in{};
    in.left = bits & 1;
    in.right = bits & 2;
    in.up = bits & 4;
    in.down = bits & 8;
    in.jump = bits & 16;
    in.action = bits & 32;
    return in;
}

void hero_init(Hero *hero, const Level *level) {
    *hero = Hero{};
    // The level's start serves as the respawn point until a checkpoint replaces it. prev_x and
    // prev_y start equal to the position, so the first tick has no movement behind it.
    hero->respawn_x = hero->x = hero->prev_x = level->start_x;
    hero->respawn_y = hero->y = hero->prev_y = level->start_y;
    hero->anim_cursor = -1;
}

void hero_respawn(Hero *hero) {
    // The respawn point is read before the record is reset, which would wipe it. All else,
    // including carrying and the timers, starts again from its default.
    const int32_t x = hero->respawn_x, y = hero->respawn_y;
    *hero = Hero{};
    hero->respawn_x = hero->x = hero->prev_x = x;
    hero->respawn_y = hero->y = hero->prev_y = y;
    hero->anim_cursor = -1;
}

// These are the same states in which the chooser refuses a jump, so a buffered press isn't spent
// on a tick that can't use it.
bool hero_can_start_jump(const Hero &h) {
    return h.air == 0 && h.stun_timer == 0 && h.knock_timer == 0 && !h.climbing && !h.low_ceiling;
}

void hero_update(Hero *hero, Level *level, ObjectSet *objects, EnemySet *enemies, ElevatorSet *elevators,
                 const HeroInput &input, const PhysicsSettings &physics, int jump_buffer_ticks, TickEvents *events) {
    if (!hero || !level || !objects || !enemies || !elevators || !events) return;
    // The jump buffer changes this copy, so the caller's input stays as it was given.
    HeroInput in = input;
    if (jump_buffer_ticks > 0) {
        // A press that can't start a jump now waits; the first tick that can takes it as jump held.
        const bool pressed = input.jump && !hero->jump_held;
        // A press counts on the tick the key goes down. With 3 buffer ticks the next three ticks
        // can still use it: each one either jumps, if the hero can, or lowers the count.
        if (pressed) hero->jump_buffer = jump_buffer_ticks;
        else if (hero->jump_buffer > 0 && hero_can_start_jump(*hero)) in.jump = true;
        else if (hero->jump_buffer > 0) --hero->jump_buffer;
        // Clearing the buffer when the jump starts keeps one press from causing a second jump on
        // landing.
        if (in.jump && hero_can_start_jump(*hero)) hero->jump_buffer = 0;
        // The real key is stored, not the buffered one; otherwise a buffered jump would hide a new
        // press on the next tick.
        hero->jump_held = input.jump;
    } else {
        hero->jump_held = false;  // off, the record stays as the DOS game's
        hero->jump_buffer = 0;
    }
    Context c{hero, level, objects, enemies, elevators, &in, &physics, events};
    // The old position must be saved before any handler runs, since climbing already changes x.
    // The action comes before the move because it sets the speeds that the move applies.
    hero->prev_x = hero->x;
    hero->prev_y = hero->y;
    choose_and_act(c);
    move_and_react(c);
}

void hero_release(Hero *hero, ObjectSet *objects, int vx, int vy) {
    if (!hero || !objects) return;
    // The sprite is kept aside because the slot is emptied next. Its position is still read from
    // the slot below.
    const uint16_t sprite = objects->held.sprite;
    objects->held.sprite = SPRITE_EMPTY;
    hero->carrying = 0;
    // Marks the press as used up, so a hero still holding the button doesn't pick the object
    // straight up again.
    hero->button_used = true;
    objects_wake(objects);
    if (sprite == SPRITE_EMPTY) return;
    WorldObject obj{};
    // Equal old and new positions let the object start without any movement behind it.
    obj.x = obj.prev_x = objects->held.x;
    obj.y = obj.prev_y = objects->held.y;
    obj.sprite = sprite;
    obj.load_index = LOAD_NOTHING;
    obj.vx = vx;
    obj.vy = vy;
    const int slot = object_add(objects, obj);
    if (slot >= 0) objects->last_released = slot;
}

void hero_hit(Hero *hero, ObjectSet *objects, int enemy_x, int knock_speed, TickEvents *events) {
    // While the immunity timer runs the hit has no effect at all: no sound, no count, no knock.
    if (!hero || hero->immunity_timer > 0) return;
    if (events) {
        events_add_sound(events, SOUND_HERO_HIT);
        ++events->hits;
    }
    // Leaving the knocked action makes the next tick enter it anew, so a second hit during a knock
    // restarts the animation.
    hero->action = HERO_STAND;
    hero->vy = -128;
    // Stun must be cleared, since the chooser tests it first and the knock wouldn't show.
    hero->stun_timer = 0;
    hero->knock_timer = KNOCK_TICKS;
    // The hero is thrown away from the enemy for a positive knock_speed; at equal x it goes left.
    hero->vx = hero->x <= enemy_x ? -knock_speed : knock_speed;
    if (hero->carrying && objects) hero_release(hero, objects, 0, 0);
}

void hero_drop_on_death(Hero *hero, ObjectSet *objects) {
    // This has to run before hero_respawn, which resets carrying; after that nothing would be
    // released.
    if (hero && objects && hero->carrying) hero_release(hero, objects, 0, 0);
}
