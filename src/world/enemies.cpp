// Enemies and bosses: the records copied from the level's spawns, their scripted animation, the
// nineteen behaviour kinds, contacts with the hero, hits by objects and missiles, and the enemy
// projectiles.
#include "world/enemies.h"

#include <cstdlib>

#include "world/hero.h"
#include "world/level.h"
#include "world/objects.h"
#include "world/tables.h"
#include "world/tiles.h"

namespace {

// Script addresses count bytes while the table counts words, hence the factor 2; the end itself is
// exclusive.
constexpr int SCRIPT_END_ADDRESS = SCRIPT_FIRST_ADDRESS + 2 * SCRIPT_WORD_COUNT;
// Met as a frame word, this hides the enemy. The script position is not advanced past it, so the
// enemy stays hidden for as long as the script is left there.
constexpr int SCRIPT_VANISH = 0x55AA;
// A frame word carrying this bit signals the behaviour code: enemy_animate strips it from the
// picture and raises ENEMY_SCRIPT_FLAG, which the states read on a later update.
constexpr int SCRIPT_FLAG_BIT = 0x2000;
// Bounds how many jump words enemy_animate follows in a row, so jumps that lead to one another
// cannot hang the tick.
constexpr int JUMP_LIMIT = 16;
constexpr uint8_t STATE_STILL = 255;       // a defeated enemy that stays where it is
// While the flash runs, further hits on a boss by objects do not count. Bit 1 of the counter
// drives the blinking: it shows at 7, 6, 3 and 2 and is dark at 9, 8, 5, 4 and 1.
constexpr int BOSS_FLASH_TICKS = 10;
// In sixteenths of a pixel per tick: 176 >> 4 moves a shot 11 pixels.
constexpr int PROJECTILE_SPEED = 176;
constexpr int PROJECTILE_KNOCK = 70;
constexpr int IMPACT_SPRITE = 45;
constexpr int IMPACT_TICKS = 5;
constexpr int HEAVY_STONE = 73;            // rolls on through the enemies it hits
constexpr int SPIKY_APPEARANCE = 178;      // does not turn round on contact


bool has_appearance(const EnemyRecord &r) { return enemy_word(r, ENEMY_APPEARANCE) != ENEMY_NONE; }
int appearance_number(const EnemyRecord &r) { return enemy_word(r, ENEMY_APPEARANCE) & SPRITE_NUMBER_MASK; }
int kind_of(const EnemyRecord &r) { return enemy_word(r, ENEMY_KIND) & SPRITE_NUMBER_MASK; }
// The state bits share a word with the kind, in its upper byte, which is why kind_of masks and why
// the bits are written through a byte access.
int state_bits(const EnemyRecord &r) { return enemy_byte(r, ENEMY_KIND + 1); }
bool defeated(const EnemyRecord &r) { return (state_bits(r) & ENEMY_DEFEATED) != 0; }
bool shows_script_flag(const EnemyRecord &r) { return (state_bits(r) & ENEMY_SCRIPT_FLAG) != 0; }
// Set by enemy_animate and cleared at the start of collide_record, so during an update it tells
// whether the enemy was shown by the last collision pass.
bool on_screen(const EnemyRecord &r) { return (enemy_word(r, ENEMY_APPEARANCE) & ENEMY_ON_SCREEN) != 0; }
bool vanished(const EnemyRecord &r) { return enemy_word(r, ENEMY_APPEARANCE) == ENEMY_VANISHED; }

void set_state_bits(EnemyRecord *r, int bits) { enemy_set_byte(r, ENEMY_KIND + 1, bits); }

int x_of(const EnemyRecord &r) { return enemy_signed_word(r, ENEMY_X); }
int y_of(const EnemyRecord &r) { return enemy_signed_word(r, ENEMY_Y); }
void set_x(EnemyRecord *r, int x) { enemy_set_word(r, ENEMY_X, x); }
void set_y(EnemyRecord *r, int y) { enemy_set_word(r, ENEMY_Y, y); }
// Positive speed moves left, because movement subtracts it from x. A negative speed moves right
// and also mirrors the picture in enemy_animate.
int speed_of(const EnemyRecord &r) { return enemy_signed_word(r, ENEMY_SPEED); }
void set_speed(EnemyRecord *r, int speed) { enemy_set_word(r, ENEMY_SPEED, speed); }
int state_of(const EnemyRecord &r) { return enemy_byte(r, ENEMY_STATE); }
void set_state(EnemyRecord *r, int state) { enemy_set_byte(r, ENEMY_STATE, state); }
int script_of(const EnemyRecord &r) { return enemy_word(r, ENEMY_SCRIPT); }
void set_script(EnemyRecord *r, int address) { enemy_set_word(r, ENEMY_SCRIPT, address); }

bool in_script(int address) { return address >= SCRIPT_FIRST_ADDRESS && address < SCRIPT_END_ADDRESS; }

// The first word of the next sequence: past the jump word that ends the current one.
void script_next(EnemyRecord *r) {
    // Relies on the script resting on a frame, as enemy_animate leaves it. With the script at 100,
    // frames at 102 and 104 and a jump at 106, the scan stops at 104 and the script becomes 108.
    int p = script_of(*r);
    while (in_script(p + 2) && script_word(p + 2) >= 0) p += 2;
    set_script(r, p + 4);
}

// The last frame of the previous sequence, whose jump leads to that sequence's loop.
void script_back(EnemyRecord *r, int sequences) {
    // Each round finds the first frame of the current sequence and steps over the jump before it.
    // From a sequence starting at 108 with a jump at 106, the script becomes 104; the next
    // animation shows that frame and then follows the jump.
    for (int i = 0; i < sequences; ++i) {
        int p = script_of(*r);
        while (in_script(p - 2) && script_word(p - 2) >= 0) p -= 2;
        set_script(r, p - 4);
    }
}

// The jump word that ends the current sequence.
void script_to_jump(EnemyRecord *r) {
    // Unlike script_next this stops on the jump itself, so the next enemy_animate follows it
    // straight into the frame it leads to.
    int p = script_of(*r);
    while (in_script(p + 2) && script_word(p + 2) >= 0) p += 2;
    set_script(r, p + 2);
}

int sign_of(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
int magnitude(int v) { return v < 0 ? -v : v; }

// Bundles what one update or collision pass works on. The methods are const but change the world
// through these pointers, which the context does not own.
struct Context {
    EnemySet *set;
    // Null during enemies_collide, so nothing reached from collide_record may ask for tiles.
    const Level *level;
    Hero *hero;
    // May be null; code that touches objects has to test it first.
    ObjectSet *objects;
    // Zero during the collision pass; timed_walker is the one behaviour that reads it.
    uint32_t tick;
    TickEvents *events;

    int hero_dx(const EnemyRecord &r) const { return magnitude(hero->x - x_of(r)); }
    int hero_dy(const EnemyRecord &r) const { return magnitude(hero->y - y_of(r)); }

    // speed = -s when the enemy is at or left of the hero (it then moves right), else +s.
    void toward_hero(EnemyRecord *r, int s) const { set_speed(r, x_of(*r) <= hero->x ? -s : s); }

    int home_x(const EnemyRecord &r) const { return enemy_signed_word(r, ENEMY_WALKER_HOME_X); }
    int home_y(const EnemyRecord &r) const { return enemy_signed_word(r, ENEMY_WALKER_HOME_Y); }

    // Whether a walker's home lies outside the view by more than the given margins (in tiles).
    bool home_off_screen(const EnemyRecord &r, int a, int b) const {
        // The view size is rounded up to whole tiles, so a partly shown column or row counts as in
        // view.
        const int columns = (set->view_width + 15) / 16, rows = (set->view_height + 15) / 16;
        // Wrapping to 16 bits lets one comparison cover both sides: a home two rows above the view
        // gives -2, which becomes 65534 and exceeds the limit.
        const int dy = ((home_y(r) >> 4) - (set->camera_y >> 4)) & 0xFFFF;
        const int dx = ((home_x(r) >> 4) - (set->camera_x >> 4)) & 0xFFFF;
        // The two limits differ by one: rows must exceed rows + a, while columns need only reach
        // columns + b. With a 320-pixel view and b = 1, the home is outside from column 21 on.
        return dy > rows + a || dx >= columns + b;
    }

    // Resets a walker to its waiting state at its home. The caller passes how many sequences the
    // script has moved on since state 0, so that the waiting animation returns with it.
    void go_home(EnemyRecord *r, int sequences) const {
        set_state(r, 0);
        set_x(r, home_x(*r));
        set_y(r, home_y(*r));
        script_back(r, sequences);
    }

    // x -= speed, except that a move below 0 turns the enemy round instead.
    static void advance(EnemyRecord *r) {
        // On the tick it turns, the enemy does not move, so x stays at 0 or above.
        const int x = x_of(*r) - speed_of(*r);
        if (x < 0) set_speed(r, -speed_of(*r));
        else set_x(r, x);
    }

    // Moves first and checks the range afterwards. Outside it the speed is pointed at the centre
    // rather than flipped, so an enemy still outside after one step does not turn back again.
    // Centre 200, range 32, speed 2: from 169 it goes to 167, which is 33 away, and the speed
    // becomes -2.
    void patrol(EnemyRecord *r) const {
        const int x = x_of(*r) - speed_of(*r);
        set_x(r, x);
        const int centre = enemy_signed_word(*r, ENEMY_PATROL_CENTRE), range = enemy_word(*r, ENEMY_PATROL_RANGE);
        if (magnitude(x - centre) > range) {
            const int s = magnitude(speed_of(*r));
            set_speed(r, x < centre ? -s : s);
        }
    }

    // The walking of kinds 9, 10 and 11 along a floor, turning at its end and at walls.
    void walk(EnemyRecord *r) const {
        const int kind = kind_of(*r);
        // The column takes x as an unsigned 16-bit value; y is the feet line, so its row is that
        // of the floor tile.
        const int column = (x_of(*r) & 0xFFFF) >> 4, row = y_of(*r) >> 4;
        // Points the speed at the home position whatever the present direction, so repeated calls
        // on consecutive ticks do not make the enemy jitter.
        auto turn_home = [&] {
            const int s = magnitude(speed_of(*r));
            set_speed(r, x_of(*r) < home_x(*r) ? -s : s);
        };
        // These kinds do not fall: a missing floor sends them back toward home.
        if (tile_floor(level, column, row) == 0) turn_home();
        // Keeps the feet on the upper edge of the floor tile, for example y 100 becomes 96.
        set_y(r, y_of(*r) & ~15);
        // Positive speed is leftward, so the column ahead is the lower one.
        int ahead = speed_of(*r) > 0 ? column - 1 : column + 1;
        if (kind == ENEMY_KIND_WALKING_SHOOTER) ahead = column;
        // Walls are tested one row above the floor, where the body is. A sleeper heads for home;
        // the other kinds simply reverse.
        if (tile_wall(level, ahead, row - 1) & 1) {
            if (kind == ENEMY_KIND_SLEEPER) turn_home();
            else set_speed(r, -speed_of(*r));
        }
        advance(r);
    }

    // The walking step of kinds 7, 8 and 14: falls while nothing is underneath; false then.
    bool walk_step(EnemyRecord *r) const {
        const int x = x_of(*r), y = y_of(*r);
        // Without floor the fall speeds up by 1 pixel a tick to at most 16, and sideways movement
        // stops until landing. Callers use the false result to skip decisions that need a walking
        // enemy.
        if (tile_floor(level, x >> 4, y >> 4) == 0) {
            int fall = enemy_byte(*r, ENEMY_WALKER_FALL);
            if (fall < 16) fall += 1;
            enemy_set_byte(r, ENEMY_WALKER_FALL, fall);
            set_y(r, y + fall);
            return false;
        }
        // A nonzero fall on solid floor means this is the landing tick: the enemy picks its
        // direction toward the hero afresh, and the feet snap to the tile edge, as from 0x0123 to
        // 0x0120. Clearing the fall count keeps this from repeating on every step.
        if (enemy_byte(*r, ENEMY_WALKER_FALL) != 0) {
            toward_hero(r, enemy_byte(*r, ENEMY_WALKER_PACE));
            enemy_set_byte(r, ENEMY_Y, enemy_byte(*r, ENEMY_Y) & 0xF0);
            enemy_set_byte(r, ENEMY_WALKER_FALL, 0);
        }
        const int column = x_of(*r) >> 4;
        const int ahead = speed_of(*r) > 0 ? column - 1 : column + 1;
        // The reversal comes before advance, so the step of this tick already leads away from the
        // wall.
        if (tile_wall(level, ahead, (y_of(*r) >> 4) - 1) & 1) set_speed(r, -speed_of(*r));
        advance(r);
        return true;
    }

    // A shot from the enemy's current script position (just past its firing frame).
    bool fire(const EnemyRecord &r) const {
        // Takes the first free slot and returns false, with nothing changed, when all are in use.
        for (EnemySprite &shot : set->projectiles) {
            if (shot.sprite != ENEMY_NONE) continue;
            // Callers first move the script on by 4. With the flagged frame at 200, animation
            // leaves the script at 202 and the caller makes it 206; the shot's picture is then
            // read from 202 and its height from 204.
            const int p = script_of(r);
            const int x = x_of(r), y = y_of(r);
            const bool rightward = x < hero->x;
            shot = EnemySprite{};
            shot.sprite = static_cast<uint16_t>(((script_word(p - 4) & SPRITE_NUMBER_MASK) + 30) |
                                                (rightward ? SPRITE_MIRRORED : 0));
            shot.vx = rightward ? PROJECTILE_SPEED : -PROJECTILE_SPEED;
            // The height is a signed byte measured upward from the feet, so 0xF0 (-16) starts the
            // shot 16 pixels lower.
            shot.y = y - static_cast<int8_t>(script_word(p - 2) & 0xFF);
            // The shot starts 11 pixels in front of the enemy, one tick of its flight, with prev_x
            // left at the enemy itself.
            shot.x = x + 11 * sign_of(shot.vx);
            shot.prev_x = x;
            shot.prev_y = shot.y;
            // Visible entries hold a record number here; a projectile belongs to no record.
            shot.index = -1;
            return true;
        }
        return false;
    }

    // Lets walking_shooter learn that fire will succeed before it moves the script.
    bool any_projectile_free() const {
        for (const EnemySprite &shot : set->projectiles)
            if (shot.sprite == ENEMY_NONE) return true;
        return false;
    }

    // A shooter stands still: its speed of 0 or -1 serves only to choose the mirrored picture.
    // State 0 waits for the hero; a nonzero state is a countdown until the flagged frame releases
    // the shot.
    void shooter(EnemyRecord *r) const {
        if (!on_screen(*r)) return;
        const int x = x_of(*r);
        // Values below 64 face the hero and fire to both sides. 0x40 faces left and fires at a
        // hero on the left; 0x80 faces right and fires at one on the right.
        const int side_byte = enemy_byte(*r, ENEMY_SHOOTER_SIDE);
        if (side_byte < 64) set_speed(r, x < hero->x ? -1 : 0);
        else set_speed(r, (side_byte & 0x40) ? 0 : -1);
        const int state = state_of(*r);
        if (state == 0) {
            int pause = enemy_byte(*r, ENEMY_SHOOTER_PAUSE);
            // The pause runs down only in state 0 while the enemy is on screen, and reaching 0
            // allows a shot on that same tick.
            if (pause > 0) enemy_set_byte(r, ENEMY_SHOOTER_PAUSE, --pause);
            if (pause != 0 || hero_dy(*r) >= 25) return;
            if (hero_dx(*r) > (enemy_word(*r, ENEMY_SHOOTER_REACH) & 0x3FFF)) return;
            const int side = side_byte >> 6;
            if ((side == 1 && hero->x > x) || (side >= 2 && hero->x < x)) return;
            set_state(r, 30);
            script_next(r);
            return;
        }
        // At most 30 ticks are allowed for the flagged frame to appear; firing ends the countdown
        // early.
        set_state(r, state - 1);
        if (!shows_script_flag(*r)) return;
        // Steps over the two words of shot data, so that fire can find them behind the script and
        // they are not played as frames.
        set_script(r, script_of(*r) + 4);
        // The reload pause starts only if a slot was free; otherwise the pause stays at 0.
        if (fire(*r)) enemy_set_byte(r, ENEMY_SHOOTER_PAUSE, enemy_byte(*r, ENEMY_SHOOTER_RELOAD));
        set_state(r, 0);
    }

    // State 0 patrols until the hero is in front and above, state 1 leaps with a shrinking upward
    // step, and state 2 falls back to the height stored at take-off.
    void riser(EnemyRecord *r) const {
        const int lift = enemy_byte(*r, ENEMY_RISER_HEIGHT);
        switch (state_of(*r)) {
        case 0: {
            patrol(r);
            if (!on_screen(*r)) return;
            const int x = x_of(*r), y = y_of(*r);
            const int d = y - hero->y;
            // Distance to the hero in the direction of movement, negative when he is behind.
            const int ahead = speed_of(*r) < 0 ? hero->x - x : x - hero->x;
            const int centre = enemy_signed_word(*r, ENEMY_PATROL_CENTRE), range = enemy_word(*r, ENEMY_PATROL_RANGE);
            if (d < 0 || d > lift || ahead < 0 || ahead > 47 || magnitude(hero->x - centre) > range) return;
            // Finds how many shrinking steps add up to the hero's height. For d = 20 the sums run
            // 1, 3, 6, 10, 15, 21, so n = 6, and a leap of 6 + 5 + 4 + 3 + 2 + 1 rises 21 pixels
            // unless the lift limit stops it first.
            int n = 1, sum = 1;
            while (sum % 256 < d && n < 512) sum += ++n;
            set_state(r, 1);
            enemy_set_word(r, ENEMY_RISER_RISE, -n);
            enemy_set_word(r, ENEMY_RISER_HOME_Y, y);
            script_next(r);
            return;
        }
        case 1: {
            if (!on_screen(*r)) return;
            int rise = enemy_signed_word(*r, ENEMY_RISER_RISE);
            set_y(r, y_of(*r) + rise);
            // While rising the enemy covers four times its patrol distance each tick.
            set_x(r, x_of(*r) - 4 * speed_of(*r));
            bool top = rise == -1;
            if (!top) {
                enemy_set_word(r, ENEMY_RISER_RISE, ++rise);
                // The leap also ends once the enemy has risen by the full lift, even if upward
                // steps remain.
                top = y_of(*r) <= enemy_signed_word(*r, ENEMY_RISER_HOME_Y) - lift;
            }
            if (!top) return;
            set_state(r, 2);
            script_next(r);
            enemy_set_word(r, ENEMY_RISER_RISE, 0);
            const int s = magnitude(speed_of(*r));
            set_speed(r, enemy_signed_word(*r, ENEMY_PATROL_CENTRE) < x_of(*r) ? -s : s);
            return;
        }
        case 2: {
            if (!on_screen(*r)) return;
            const int rise = enemy_signed_word(*r, ENEMY_RISER_RISE);
            set_y(r, y_of(*r) + rise);
            enemy_set_word(r, ENEMY_RISER_RISE, rise + 1);
            set_x(r, x_of(*r) - speed_of(*r));
            // The fall gains 1 pixel a tick and can overshoot, so y is set to the stored height
            // exactly; otherwise the patrol would sink with every leap.
            const int home = enemy_signed_word(*r, ENEMY_RISER_HOME_Y);
            if (y_of(*r) < home) return;
            set_state(r, 0);
            set_y(r, home);
            set_x(r, x_of(*r) - speed_of(*r));
            // Undoes the two script_next calls made at take-off and at the top.
            script_back(r, 2);
            return;
        }
        default: return;
        }
    }

    void diver(EnemyRecord *r) const {
        // Patrolling goes on in every state and off screen too; the dive only adds vertical
        // movement, and it freezes while the enemy is off screen.
        patrol(r);
        if (!on_screen(*r)) return;
        const int depth = enemy_byte(*r, ENEMY_DIVER_DEPTH);
        const int y = y_of(*r);
        switch (state_of(*r)) {
        case 0:
            if (magnitude(y - hero->y) > depth || hero_dx(*r) > 40) return;
            set_state(r, 1);
            // Dives toward the hero, upward when he is level with the enemy or above it.
            enemy_set_word(r, ENEMY_DIVER_STEP, y >= hero->y ? -2 : 2);
            enemy_set_word(r, ENEMY_DIVER_HOME_Y, y);
            script_next(r);
            return;
        case 1: {
            const int step = enemy_signed_word(*r, ENEMY_DIVER_STEP);
            set_y(r, y + step);
            // The turn comes at the first step that reaches the depth: with depth 15 and steps of
            // 2, at 16 pixels.
            if (magnitude(y_of(*r) - enemy_signed_word(*r, ENEMY_DIVER_HOME_Y)) < depth) return;
            enemy_set_word(r, ENEMY_DIVER_STEP, -step);
            set_state(r, 2);
            script_next(r);
            return;
        }
        case 2:
            set_y(r, y + enemy_signed_word(*r, ENEMY_DIVER_STEP));
            // An exact comparison works because the way back uses the same step size as the way
            // out, so it lands on the stored height.
            if (y_of(*r) != enemy_signed_word(*r, ENEMY_DIVER_HOME_Y)) return;
            script_back(r, 2);
            set_state(r, 0);
            return;
        default: return;
        }
    }

    // Chaser, state 1 (and state 3 until its frame with the script flag shows).
    void chase(EnemyRecord *r, bool may_strike) const {
        // A falling chaser neither gives up nor strikes.
        if (!walk_step(r)) return;
        if (hero_dx(*r) >= 641 || hero_dy(*r) >= 400) {
            set_state(r, 2);
            return;
        }
        if (!may_strike) return;
        const SpriteInfo *info = sprite_info(appearance_number(*r));
        // Striking distance grows with the width of the picture shown at the moment, plus 6
        // pixels.
        const int reach = (info ? info->width : 0) + 6;
        if (hero_dx(*r) <= reach && hero_dy(*r) <= 8) {
            set_state(r, 3);
            script_next(r);
        }
    }

    void chaser(EnemyRecord *r) const {
        switch (state_of(*r)) {
        case 0: {
            const int y = y_of(*r);
            // Wakes for a hero at the same height or up to 200 pixels below, but not for one
            // above.
            if (y > hero->y || hero->y - y > 200 || hero_dx(*r) > enemy_word(*r, ENEMY_WALKER_REACH)) return;
            set_state(r, 1);
            script_next(r);
            toward_hero(r, enemy_byte(*r, ENEMY_WALKER_PACE));
            return;
        }
        case 1: chase(r, true); return;
        case 3:
            // The flagged frame ends the strike. Until then the chaser keeps walking but cannot
            // start another strike, which would move the script on again.
            if (shows_script_flag(*r)) set_state(r, 1);
            else chase(r, false);
            return;
        case 2:
            // Having given up, the enemy stands still until its home is out of view, so that it
            // does not appear there before the player's eyes.
            if (home_off_screen(*r, 1, 1)) go_home(r, 1);
            return;
        default: return;
        }
    }

    void lurker(EnemyRecord *r) const {
        switch (state_of(*r)) {
        case 0:
            // Waits as long as the hero is near and sets off once he is beyond the view size plus
            // a margin: with a view 320 wide, from 341 pixels sideways.
            if (hero_dx(*r) <= set->view_width + 20 && hero_dy(*r) <= set->view_height + 37) return;
            set_state(r, 1);
            script_next(r);
            toward_hero(r, enemy_byte(*r, ENEMY_WALKER_PACE));
            return;
        case 1:
            // The distance is checked only after a real walking step, so a falling lurker does not
            // give up.
            if (walk_step(r) && hero_dx(*r) >= 640) set_state(r, 2);
            return;
        case 2:
            if (home_off_screen(*r, 0, -1)) go_home(r, 1);
            return;
        default: return;
        }
    }

    // Walks in state 1 and breaks off for a scripted pause, state 3, whenever the tick is a
    // multiple of 128. State 2 has lost the hero and waits to be put back home.
    void timed_walker(EnemyRecord *r) const {
        const int pace = enemy_byte(*r, ENEMY_WALKER_PACE);
        int state = state_of(*r);
        if (state == 0) {
            if (hero_dx(*r) > enemy_word(*r, ENEMY_WALKER_REACH) || hero_dy(*r) > 60) return;
            set_state(r, 1);
            script_next(r);
            toward_hero(r, pace);
            return;
        }
        if (state == 1) {
            // One counter for the whole set, advanced by each timed walker in state 1, so several
            // walkers influence each other's choice below.
            set->walk_counter += 1;
            if (tick % 128 != 0) {
                walk(r);
                if (hero_dx(*r) >= 1280) set_state(r, 2);
                return;
            }
            // On every fourth pause, if bit 2 of the counter is clear, one sequence is skipped and
            // the pause plays the one after it.
            if (tick % 512 == 0 && (set->walk_counter & 4) == 0) script_next(r);
            set_state(r, 3);
            script_next(r);
            // The local copy changes too, so that state 3 is already handled on this tick.
            state = 3;
        }
        if (state == 3) {
            // Off screen the collision pass does not animate, so the flagged frame would not come.
            // The script is therefore put on the sequence's closing jump and animated once by
            // hand, with the picture thrown away, and the walk resumes.
            if (!on_screen(*r)) {
                script_to_jump(r);
                uint16_t shown = 0;
                enemy_animate(r, &shown);
                toward_hero(r, pace);
                set_state(r, 1);
            } else if (shows_script_flag(*r)) {
                toward_hero(r, pace);
                set_state(r, 1);
            }
            return;
        }
        if (state == 2 && home_off_screen(*r, 0, 5)) go_home(r, 1);
    }

    // State 0 sleeps, state 1 is roused but stays in place, state 2 walks and state 3 waits to go
    // home. Sneaking freezes the first two states but does not stop a sleeper that already walks.
    void sleeper(EnemyRecord *r) const {
        const bool sneaking = hero->sneak_timer > 0;
        const int reach = enemy_word(*r, ENEMY_WALKER_REACH);
        switch (state_of(*r)) {
        case 0:
            if (sneaking || hero_dx(*r) > reach || hero_dy(*r) > 26) return;
            set_state(r, 1);
            script_next(r);
            toward_hero(r, enemy_byte(*r, ENEMY_WALKER_PACE));
            return;
        case 1:
            if (sneaking) return;
            if (hero_dx(*r) > reach) {
                script_back(r, 1);
                set_state(r, 0);
            } else if (hero_dx(*r) + 50 <= reach && hero_dy(*r) <= 60) {
                set_state(r, 2);
                script_next(r);
            }
            return;
        case 2:
            walk(r);
            if (hero_dx(*r) >= 640) set_state(r, 3);
            return;
        case 3:
            // Two sequences back, since both rousing and setting off moved the script on.
            if (home_off_screen(*r, 1, 1)) go_home(r, 2);
            return;
        default: return;
        }
    }

    void walking_shooter(EnemyRecord *r) const {
        const int pace = enemy_byte(*r, ENEMY_WALKER_PACE);
        switch (state_of(*r)) {
        case 0:
            if (hero_dx(*r) > enemy_word(*r, ENEMY_WALKER_REACH) || hero_dy(*r) > 26) return;
            set_state(r, 1);
            script_next(r);
            toward_hero(r, pace);
            return;
        case 1: {
            walk(r);
            if (hero_dx(*r) >= 640) {
                set_state(r, 2);
                return;
            }
            int pause = enemy_byte(*r, ENEMY_WALKING_SHOOTER_PAUSE);
            // The pause counts down while walking and, at 0, permits a shot on the same tick.
            if (pause > 0) enemy_set_byte(r, ENEMY_WALKING_SHOOTER_PAUSE, --pause);
            if (pause != 0 || hero_dx(*r) > 64 || hero_dy(*r) > 20) return;
            toward_hero(r, pace);
            set_state(r, 3);
            script_next(r);
            // The pause is set when the shot begins, so it applies even if no projectile slot
            // turns out to be free.
            enemy_set_byte(r, ENEMY_WALKING_SHOOTER_PAUSE, 20);
            return;
        }
        case 3:
            if (!shows_script_flag(*r)) return;
            // The script moves past the shot data only when fire can use it. Either way the enemy
            // goes back to walking, so full slots do not leave it stuck in this state.
            if (any_projectile_free()) {
                set_script(r, script_of(*r) + 4);
                fire(*r);
            }
            script_back(r, 1);
            set_state(r, 1);
            return;
        case 2:
            if (home_off_screen(*r, 1, 1)) go_home(r, 1);
            return;
        default: return;
        }
    }

    // A bounce mirrors itself: a first step of 4 rises 4 + 3 + 2 + 1 = 10 pixels, then falls 0 + 1
    // + 2 + 3 + 4 = 10. Tiles are not consulted, so the stored base height is the only floor.
    static void bouncer(EnemyRecord *r) {
        switch (state_of(*r)) {
        case 0:
            script_next(r);
            set_state(r, 1);
            enemy_set_word(r, ENEMY_BOUNCER_STEP, enemy_word(*r, ENEMY_BOUNCER_FIRST_STEP));
            enemy_set_word(r, ENEMY_BOUNCER_BASE_Y, y_of(*r));
            return;
        case 1: {
            const int step = enemy_signed_word(*r, ENEMY_BOUNCER_STEP);
            set_y(r, y_of(*r) - step);
            enemy_set_word(r, ENEMY_BOUNCER_STEP, step - 1);
            if (enemy_word(*r, ENEMY_BOUNCER_STEP) == 0) set_state(r, 2);
            return;
        }
        case 2: {
            const int step = enemy_signed_word(*r, ENEMY_BOUNCER_STEP);
            set_y(r, y_of(*r) + step);
            enemy_set_word(r, ENEMY_BOUNCER_STEP, step + 1);
            const int base = enemy_signed_word(*r, ENEMY_BOUNCER_BASE_Y);
            // Reaching or passing the base ends the fall, and y is set to it exactly so that
            // bounces do not drift.
            if (y_of(*r) < base) return;
            set_y(r, base);
            set_state(r, 3);
            enemy_set_byte(r, ENEMY_BOUNCER_REST, enemy_byte(*r, ENEMY_BOUNCER_PAUSE));
            script_back(r, 1);
            return;
        }
        case 3: {
            // Decrements before testing, in a byte: a pause of 0 wraps to 255 and so rests for 256
            // ticks.
            const int pause = (enemy_byte(*r, ENEMY_BOUNCER_REST) - 1) & 0xFF;
            enemy_set_byte(r, ENEMY_BOUNCER_REST, pause);
            if (pause == 0) set_state(r, 0);
            return;
        }
        default: return;
        }
    }

    void leaper(EnemyRecord *r) const {
        switch (state_of(*r)) {
        case 0: {
            const int s = magnitude(speed_of(*r));
            // Turns to face the hero while waiting; the direction is then fixed for the whole
            // leap.
            set_speed(r, hero->x >= x_of(*r) ? -s : s);
            if (hero_dx(*r) > enemy_word(*r, ENEMY_LEAPER_REACH) || hero_dy(*r) > 40) return;
            script_next(r);
            set_state(r, 1);
            // The leap rises 10 + 9 + ... + 1 = 55 pixels in 10 ticks.
            enemy_set_word(r, ENEMY_LEAPER_STEP, 10);
            return;
        }
        case 1: {
            const int step = enemy_signed_word(*r, ENEMY_LEAPER_STEP);
            set_y(r, y_of(*r) - step);
            set_x(r, x_of(*r) - speed_of(*r));
            enemy_set_word(r, ENEMY_LEAPER_STEP, step - 1);
            if (enemy_word(*r, ENEMY_LEAPER_STEP) != 0) return;
            script_next(r);
            set_state(r, 2);
            return;
        }
        case 2: {
            const int step = enemy_signed_word(*r, ENEMY_LEAPER_STEP);
            set_y(r, y_of(*r) + step);
            set_x(r, x_of(*r) - speed_of(*r));
            enemy_set_word(r, ENEMY_LEAPER_STEP, step + 1);
            // Steps 0 to 10 are applied on the way down, 55 pixels in 11 ticks, so the leaper
            // lands at its starting height without asking for a floor.
            if (step + 1 <= 10) return;
            set_state(r, 3);
            script_next(r);
            enemy_set_byte(r, ENEMY_LEAPER_REST, enemy_byte(*r, ENEMY_LEAPER_PAUSE));
            return;
        }
        case 3: {
            const int pause = (enemy_byte(*r, ENEMY_LEAPER_REST) - 1) & 0xFF;
            enemy_set_byte(r, ENEMY_LEAPER_REST, pause);
            if (pause != 0) return;
            // Three sequences back, one for each script_next since the wait.
            script_back(r, 3);
            set_state(r, 0);
            return;
        }
        default: return;
        }
    }

    // Lets something fall from the enemy when the hero passes below it, at most every limit ticks.
    void dropper(EnemyRecord *r) const {
        const int count = enemy_word(*r, ENEMY_DROPPER_COUNT), limit = enemy_word(*r, ENEMY_DROPPER_INTERVAL);
        if (count < limit) {
            enemy_set_word(r, ENEMY_DROPPER_COUNT, count + 1);
            return;
        }
        // A hero too far to the side restarts the whole interval, whereas one too far below leaves
        // the count full, so the test repeats next tick.
        if (magnitude(x_of(*r) - hero->x) > enemy_word(*r, ENEMY_DROPPER_SIDE)) {
            enemy_set_word(r, ENEMY_DROPPER_COUNT, 0);
            return;
        }
        if (hero->y - y_of(*r) > enemy_signed_word(*r, ENEMY_DROPPER_BELOW)) return;
        // The slot is checked before the script is touched. The next sequence supplies the picture
        // of the falling thing, and script_back afterwards returns to the enemy's own animation.
        if (objects && has_free_object_slot()) {
            script_next(r);
            WorldObject dropping{};
            dropping.sprite = static_cast<uint16_t>((script_word(script_of(*r)) & SPRITE_NUMBER_MASK) | SPRITE_MIRRORED);
            dropping.x = dropping.prev_x = x_of(*r);
            dropping.y = dropping.prev_y = y_of(*r);
            // The spent mark also makes hit_by_object pass over it, so it does not strike enemies
            // on its way down.
            dropping.marks = OBJECT_SPENT | OBJECT_HARMFUL;
            dropping.load_index = LOAD_NOTHING;
            object_add(objects, dropping);
            objects_wake(objects);
            script_back(r, 1);
        }
        // The interval restarts even when no slot was free; that drop is simply left out.
        enemy_set_word(r, ENEMY_DROPPER_COUNT, 0);
    }

    // Needs a non-null object set; dropper tests that first.
    bool has_free_object_slot() const {
        for (const WorldObject &o : objects->objects)
            if (o.sprite == SPRITE_EMPTY) return true;
        return false;
    }

    void guard(EnemyRecord *r) const {
        const int post_x = enemy_signed_word(*r, ENEMY_GUARD_POST_X), post_y = enemy_signed_word(*r, ENEMY_GUARD_POST_Y);
        int target_x = post_x, target_y = post_y;
        // The reach is measured from the post, not from the guard, so a chase ends when the hero
        // leaves the guarded area and the guard then returns.
        if (magnitude(hero->x - post_x) <= enemy_word(*r, ENEMY_GUARD_REACH_X) &&
            magnitude(hero->y - post_y) <= enemy_word(*r, ENEMY_GUARD_REACH_Y)) {
            target_x = hero->x;
            target_y = hero->y;
        }
        const int s = magnitude(speed_of(*r));
        set_speed(r, x_of(*r) < target_x ? -s : s);
        // Moves sideways on every tick, even at the target: with speed 2 and both at 100, x
        // alternates between 98 and 100.
        set_x(r, x_of(*r) - speed_of(*r));
        const int step = static_cast<int8_t>(enemy_byte(*r, ENEMY_GUARD_CLIMB));
        const int y = y_of(*r);
        if (y < target_y) set_y(r, y + step);
        else if (y > target_y) set_y(r, y - step);
    }

    // Runs for undefeated enemies only; update_record handles defeated ones itself.
    void behave(EnemyRecord *r) const {
        switch (kind_of(*r)) {
        case ENEMY_KIND_PATROL:
        case ENEMY_KIND_PATROL_B: patrol(r); return;
        case ENEMY_KIND_SHOOTER: shooter(r); return;
        case ENEMY_KIND_RISER:
        case ENEMY_KIND_RISER_B: riser(r); return;
        case ENEMY_KIND_DIVER:
        case ENEMY_KIND_DIVER_B: diver(r); return;
        case ENEMY_KIND_CHASER: chaser(r); return;
        case ENEMY_KIND_LURKER:
        case ENEMY_KIND_LURKER_B: lurker(r); return;
        case ENEMY_KIND_TIMED_WALKER: timed_walker(r); return;
        case ENEMY_KIND_SLEEPER: sleeper(r); return;
        case ENEMY_KIND_WALKING_SHOOTER: walking_shooter(r); return;
        case ENEMY_KIND_BOUNCER: bouncer(r); return;
        case ENEMY_KIND_LEAPER: leaper(r); return;
        case ENEMY_KIND_DROPPER: dropper(r); return;
        case ENEMY_KIND_GUARD: guard(r); return;
        default: return;  // 15, 16 and unknown kinds stay put
        }
    }

    // The impact star in the held slot follows the enemy it struck while it shows.
    void move_impact(int dy) const {
        if (objects && objects->vanish_timer > 0) objects->held.y += dy;
    }

    void update_record(int i) const {
        EnemyRecord *r = &set->records[i];
        // Taken before anything moves; collide_record copies these into the visible entry next to
        // the new position.
        set->prev_x[i] = x_of(*r);
        set->prev_y[i] = y_of(*r);
        const int kind = kind_of(*r);
        // Clearing the bits here cancels a defeat recorded by the last collision pass before it
        // can take effect.
        if (enemy_kind_undefeatable(kind))
            set_state_bits(r, state_bits(*r) & ~(ENEMY_DEFEAT_HANDLED | ENEMY_DEFEATED));
        const int bits = state_bits(*r);
        // The first update after the defeat, which chooses between two endings; the handled bit
        // makes this happen once.
        if ((bits & ENEMY_DEFEATED) && !(bits & ENEMY_DEFEAT_HANDLED)) {
            set_state_bits(r, bits | ENEMY_DEFEAT_HANDLED);
            const int carry = carry_class(appearance_number(*r));
            // An upper half other than 15 names an enemy that turns into a resting picture and
            // stays. With 15, as in 0xF3, it is tossed up and drops out of the level instead.
            if ((carry >> 4) != 15) {
                const int mirror = enemy_word(*r, ENEMY_APPEARANCE) & SPRITE_MIRRORED;
                enemy_set_word(r, ENEMY_APPEARANCE, fall_sprite(carry) | mirror);
                set_state(r, STATE_STILL);
                set_speed(r, 0);
            } else {
                set_y(r, y_of(*r) - 10);
                move_impact(-10);
                // From here on speed is vertical: after the first 10 pixels come 9, 8 and so on up
                // to the peak, then a fall that gains 1 a tick up to 20. Collide_record removes
                // the enemy once it leaves the view.
                set_speed(r, -9);
                set_state(r, 0);
            }
        } else if (bits & ENEMY_DEFEATED) {
            if (state_of(*r) == STATE_STILL) return;
            const int speed = speed_of(*r);
            set_y(r, y_of(*r) + speed);
            move_impact(speed);
            if (speed <= 19) set_speed(r, speed + 1);
        } else {
            behave(r);
        }
    }

    void update_projectiles() const {
        for (EnemySprite &shot : set->projectiles) {
            if (shot.sprite == ENEMY_NONE) continue;
            shot.prev_x = shot.x;
            shot.prev_y = shot.y;
            if (shot.vx != 0) {
                shot.x += shot.vx >> 4;
                // Whole columns from the left of the view; a shot is removed when it is left of
                // column 0 or beyond column n, the one just past the right edge.
                const int c = (shot.x >> 4) - (set->camera_x >> 4);
                const int n = (set->view_width + 15) / 16;
                if (c < 0 || c > n) {
                    shot.sprite = ENEMY_NONE;
                    continue;
                }
                // In column n itself the shot is kept, but its vertical movement is suspended.
                if (c != n) {
                    shot.y += shot.vy >> 4;
                    if ((shot.y >> 4) < (set->camera_y >> 4)) {
                        shot.sprite = ENEMY_NONE;
                        continue;
                    }
                }
            }
            // An immune hero does not use up the shot; it flies on through him.
            if (hero->immunity_timer > 0) continue;
            if (!sprite_overlap(hero->x, hero->y, hero->sprite, shot.x, shot.y, shot.sprite)) continue;
            // The position handed over lies 176 pixels back along the flight, because vx is in
            // sixteenths: a shot at 300 flying right reports 124.
            hero_hit(hero, objects, shot.x - shot.vx, PROJECTILE_KNOCK, events);
            shot.sprite = ENEMY_NONE;
        }
    }

    // The enemy shown by a visible entry is struck.
    void hit(EnemyRecord *r, EnemySprite *entry) const {
        events_add_sound(events, SOUND_ENEMY_HIT);
        // Ends the throw, so hit_by_missile fails for the remaining enemies of this pass and one
        // missile strikes one enemy.
        hero->throwing = false;
        if (!is_boss(appearance_number(*r))) {
            // Only the mark is set here; the change of picture or the toss follows in the next
            // update_record.
            set_state_bits(r, state_bits(*r) | ENEMY_DEFEATED);
            return;
        }
        // The sound has played already, but a flashing boss loses no hit point.
        if (set->hit_flash > 0) return;
        set->hit_flash = BOSS_FLASH_TICKS;
        entry->sprite |= ENEMY_FLASH;
        // The hit points belong to the set, not to a record, so bosses in one level share them.
        // The hit that takes them from 1 to 0 defeats the boss struck.
        const int before = set->boss_hit_points;
        set->boss_hit_points -= 1;
        if (before == 1) {
            set->boss_count -= 1;
            set_state_bits(r, state_bits(*r) | ENEMY_DEFEATED);
        }
    }

    // A moving object flung into the enemy: the first in slot order.
    bool hit_by_object(EnemyRecord *r, EnemySprite *entry) const {
        if (!objects || objects->wake <= 0) return false;
        for (WorldObject &o : objects->objects) {
            if (o.sprite == SPRITE_EMPTY || (o.marks & OBJECT_SPENT)) continue;
            // Something moving sideways always counts, but a purely falling object must have a
            // fall count of at least 10.
            if (o.vx == 0 && !(o.vy != 0 && o.fall_count > 9)) continue;
            const SpriteInfo *info = sprite_info(o.sprite & SPRITE_NUMBER_MASK);
            if (info && (info->flags & SPRITE_FLAG_RULE_4)) continue;
            if (!sprite_overlap(o.x, o.y, o.sprite, entry->x, entry->y, entry->sprite)) continue;
            // Other objects bounce back from the enemy; the heavy stone keeps its direction and
            // can strike more enemies on later ticks.
            if ((o.sprite & 0xFF) != HEAVY_STONE) o.vx = -o.vx;
            if ((o.sprite & SPRITE_NUMBER_MASK) > 100) {
                o.marks |= OBJECT_SPENT;
                o.sprite |= SPRITE_ANIMATED;
            }
            hit(r, entry);
            return true;
        }
        return false;
    }

    // The hero's missile: it turns into an impact star where it struck.
    bool hit_by_missile(EnemyRecord *r, EnemySprite *entry) const {
        if (!objects || !hero->throwing || hero->carrying) return false;
        WorldObject &held = objects->held;
        if (held.sprite == SPRITE_EMPTY) return false;
        if (!sprite_overlap(held.x, held.y, held.sprite, entry->x, entry->y, entry->sprite)) return false;
        // Clearing the flash first lets a missile hurt a boss that is still flashing, which a
        // flung object cannot do.
        set->hit_flash = 0;
        // The held slot is reused for the star, and update_record moves it along with a defeated
        // enemy through move_impact while the timer runs.
        held.sprite = IMPACT_SPRITE;
        objects->vanish_timer = IMPACT_TICKS;
        held.vx = 0;
        held.vy = 0;
        hit(r, entry);
        return true;
    }

    void touch_hero(EnemyRecord *r, const EnemySprite &entry) const {
        if (!kind_hurts(kind_of(*r))) return;
        if (!sprite_overlap(hero->x, hero->y, hero->sprite, entry.x, entry.y, entry.sprite)) return;
        // Contact turns the enemy round, except for these two. This happens even when its knock is
        // 0 and the hero is not hit.
        if ((enemy_word(*r, ENEMY_KIND) & 0xFF) != ENEMY_KIND_WALKING_SHOOTER && appearance_number(*r) != SPIKY_APPEARANCE)
            set_speed(r, -speed_of(*r));
        const int n = entry.sprite & SPRITE_NUMBER_MASK;
        if (n >= 154 && n <= 156) hero->knock_kind = 1;
        const int knock = enemy_signed_word(*r, ENEMY_KNOCK);
        if (knock != 0) hero_hit(hero, objects, x_of(*r), knock, events);
    }

    void collide_record(int i) const {
        EnemyRecord *r = &set->records[i];
        // Cleared first, so an enemy that fails the view test is treated as off screen by the next
        // update.
        enemy_set_word(r, ENEMY_APPEARANCE, enemy_word(*r, ENEMY_APPEARANCE) & ~ENEMY_ON_SCREEN);
        const int sx = x_of(*r) - set->camera_x, sy = y_of(*r) - set->camera_y;
        // The view is widened by 32 pixels left, right and below but not above: with a width of
        // 320, sx may run from -32 to 352.
        const bool seen = sx >= -32 && sx <= set->view_width + 32 && sy >= 0 && sy <= set->view_height + 32;
        if (!seen) {
            if (defeated(*r)) enemy_set_word(r, ENEMY_APPEARANCE, ENEMY_NONE);  // gone for good
            return;
        }
        if (set->visible_count >= ENEMY_SLOTS) return;
        enemy_set_word(r, ENEMY_APPEARANCE, enemy_word(*r, ENEMY_APPEARANCE) | ENEMY_ON_SCREEN);
        EnemySprite *entry = &set->visible[set->visible_count++];
        *entry = EnemySprite{};
        entry->x = x_of(*r);
        entry->y = y_of(*r);
        entry->prev_x = set->prev_x[i];
        entry->prev_y = set->prev_y[i];
        entry->index = i;
        // Must come before the contact tests, which use the picture it stores in the entry. It
        // also means that scripts stand still for enemies out of view.
        enemy_animate(r, &entry->sprite);
        if ((set->hit_flash & 2) && is_boss(appearance_number(*r))) entry->sprite |= ENEMY_FLASH;
        // A defeated enemy is still drawn but no longer touches the hero or gets struck.
        if (defeated(*r)) return;
        const bool gone = vanished(*r);
        if (gone && hero->knock_timer == 0) return;
        // The hero is touched only when neither knocked nor immune; objects and missiles can
        // strike the enemy regardless.
        if (!gone && hero->knock_timer == 0 && hero->immunity_timer == 0) touch_hero(r, *entry);
        // One strike per enemy and pass: the missile is tried only if no object hit.
        if (!hit_by_object(r, entry)) hit_by_missile(r, entry);
    }
};

}  // namespace

void enemies_init(EnemySet *set, const Level *level) {
    if (!set) return;
    // Saves the view fields, which the reset below would wipe although they come from outside and
    // not from the level.
    const EnemySet kept = *set;
    *set = EnemySet{};
    set->camera_x = kept.camera_x;
    set->camera_y = kept.camera_y;
    set->view_width = kept.view_width;
    set->view_height = kept.view_height;
    for (EnemySprite &v : set->visible) {
        v.sprite = ENEMY_NONE;
        v.index = -1;
    }
    for (EnemySprite &p : set->projectiles) {
        p.sprite = ENEMY_NONE;
        p.index = -1;
    }
    for (EnemyRecord &r : set->records)
        for (uint8_t &b : r.bytes) b = 0xFF;
    // Without a level the set stays empty, every record byte 0xFF.
    if (!level) return;
    for (int i = 0; i < ENEMY_SLOTS && i < LEVEL_ENEMY_SLOTS; ++i) {
        EnemyRecord *r = &set->records[i];
        // Bounded by both sizes, so a difference between record and spawn neither overruns nor
        // reads too far; bytes not covered keep 0xFF.
        for (int b = 0; b < ENEMY_RECORD_SIZE && b < LEVEL_ENEMY_SPAWN_SIZE; ++b) r->bytes[b] = level->enemy_spawns[i][b];
        set->prev_x[i] = x_of(*r);
        set->prev_y[i] = y_of(*r);
        if (!has_appearance(*r)) continue;
        // The script start follows from the spawn's picture, so it must be found before animation
        // begins to overwrite the appearance.
        set_script(r, script_find(appearance_number(*r)));
        if (is_boss(appearance_number(*r))) set->boss_count += 1;
    }
    set->boss_hit_points = level->boss_hit_points;
}

void enemy_animate(EnemyRecord *record, uint16_t *out) {
    if (!record) return;
    uint16_t shown = ENEMY_NONE;
    const int appearance = enemy_word(*record, ENEMY_APPEARANCE);
    // Once the defeat is handled, the picture is shown as stored and the script no longer runs.
    if (state_bits(*record) >= ENEMY_DEFEAT_HANDLED) {
        shown = static_cast<uint16_t>((appearance & ~ENEMY_ON_SCREEN) + SPRITE_ENEMY_BASE);
        enemy_set_word(record, ENEMY_APPEARANCE, appearance | ENEMY_ON_SCREEN);
    } else {
        // The flag describes just the frame now being shown, so the previous one is dropped first.
        set_state_bits(record, state_bits(*record) & ~ENEMY_SCRIPT_FLAG);
        int p = script_of(*record);
        // Jump words are negative byte offsets from their own address: -6 at 106 leads to 100.
        for (int i = 0; i < JUMP_LIMIT && script_word(p) < 0; ++i) p = (p + script_word(p)) & 0xFFFF;
        const int w = script_word(p);
        if (w == SCRIPT_VANISH) {
            enemy_set_word(record, ENEMY_APPEARANCE, ENEMY_VANISHED);
        } else {
            if (w & SCRIPT_FLAG_BIT) set_state_bits(record, state_bits(*record) | ENEMY_SCRIPT_FLAG);
            const int mirror = speed_of(*record) < 0 ? SPRITE_MIRRORED : 0;
            const int look = ((w & ~SCRIPT_FLAG_BIT) & 0x7FFF) | mirror;
            // The picture handed out is shifted by SPRITE_ENEMY_BASE, while the record keeps the
            // unshifted number that appearance_number and is_boss work with.
            shown = static_cast<uint16_t>(look + SPRITE_ENEMY_BASE);
            p += 2;
            // Follows a closing jump at once, so the script rests on the coming frame, as
            // script_next and script_back expect.
            if (script_word(p) < 0) p += script_word(p);
            set_script(record, p);
            // The appearance is overwritten with each frame, so tests on its number see the
            // current frame and not the spawn's picture.
            enemy_set_word(record, ENEMY_APPEARANCE, look | ENEMY_ON_SCREEN);
        }
    }
    if (out) *out = shown;
}

void enemies_update(EnemySet *set, const Level *level, Hero *hero, ObjectSet *objects, uint32_t tick,
                    TickEvents *events) {
    // Objects may be null; the other pointers are required, and without them nothing happens.
    if (!set || !level || !hero || !events) return;
    const Context c{set, level, hero, objects, tick, events};
    // Counted down once per update, before the enemies move, so the collision pass that follows
    // sees the new value.
    if (set->hit_flash > 0) set->hit_flash -= 1;
    for (int i = 0; i < ENEMY_SLOTS; ++i)
        if (has_appearance(set->records[i])) c.update_record(i);
    c.update_projectiles();
}

void enemies_collide(EnemySet *set, Hero *hero, ObjectSet *objects, TickEvents *events) {
    if (!set || !hero || !events) return;
    // Level and tick are not needed for contacts, so they are passed as null and 0.
    const Context c{set, nullptr, hero, objects, 0, events};
    for (EnemySprite &v : set->visible) {
        v.sprite = ENEMY_NONE;
        v.index = -1;
    }
    // The visible list is rebuilt from nothing on each pass, in record order, so entries and
    // indexes from an earlier pass must not be kept.
    set->visible_count = 0;
    for (int i = 0; i < ENEMY_SLOTS; ++i)
        if (has_appearance(set->records[i])) c.collide_record(i);
}
