// The demo game's creatures and the world tables that give its sprites their parts: an enemy
// maker per behaviour kind, the hero's animations, the creatures' scripts, what can be carried,
// the boss and the final scene.
#include <cmath>
#include "kit/demo.h"
#include "kit/world_writer.h"

namespace {

KitEnemy base(int x, int y, uint16_t look, uint16_t kind, int speed, int knock) {
    KitEnemy e;
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    e.appearance = look;
    e.kind = kind;
    e.speed = static_cast<int16_t>(speed);
    e.knock = static_cast<int16_t>(knock);
    return e;
}

// The walking kinds go home when the hero has left them far behind.
KitEnemy walker(int x, int y, uint16_t look, uint16_t kind, int pace, int knock) {
    KitEnemy e = base(x, y, look, kind, 0, knock);
    e.set_word(ENEMY_WALKER_HOME_X, static_cast<uint16_t>(x));
    e.set_word(ENEMY_WALKER_HOME_Y, static_cast<uint16_t>(y));
    e.set_byte(ENEMY_WALKER_PACE, static_cast<uint8_t>(pace));
    return e;
}

}  // namespace

// Walks to and fro around its spawn point.
KitEnemy demo_patrol(int x, int y, uint16_t look, int speed, int range, int knock, uint16_t kind) {
    KitEnemy e = base(x, y, look, kind, speed, knock);
    e.set_word(ENEMY_PATROL_CENTRE, static_cast<uint16_t>(x));
    e.set_word(ENEMY_PATROL_RANGE, static_cast<uint16_t>(range));
    return e;
}

// Stands and fires at the hero when it comes within reach on its level.
KitEnemy demo_shooter(int x, int y, uint16_t look, int reload, int reach, int knock) {
    KitEnemy e = base(x, y, look, ENEMY_KIND_SHOOTER, 0, knock);
    e.set_byte(ENEMY_SHOOTER_PAUSE, 0);  // it may fire at once
    e.set_byte(ENEMY_SHOOTER_RELOAD, static_cast<uint8_t>(reload));
    // The side bits stay 0: it faces the hero and fires to either side.
    e.set_word(ENEMY_SHOOTER_REACH, static_cast<uint16_t>(reach & 0x3FFF));
    return e;
}

// Patrols, and leaps up at a hero passing above it (at most `height` pixels up).
KitEnemy demo_riser(int x, int y, uint16_t look, int speed, int range, int height, int knock, uint16_t kind) {
    KitEnemy e = demo_patrol(x, y, look, speed, range, knock, kind);
    e.set_byte(ENEMY_RISER_HEIGHT, static_cast<uint8_t>(height));
    return e;
}

// Patrols in the air, and dives `depth` pixels toward a hero below (or above) it.
KitEnemy demo_diver(int x, int y, uint16_t look, int speed, int range, int depth, int knock, uint16_t kind) {
    KitEnemy e = demo_patrol(x, y, look, speed, range, knock, kind);
    e.set_byte(ENEMY_DIVER_DEPTH, static_cast<uint8_t>(depth));
    return e;
}

// Waits until the hero is near and level with it or below it, then runs at it and butts.
KitEnemy demo_chaser(int x, int y, uint16_t look, int pace, int reach, int knock) {
    KitEnemy e = walker(x, y, look, ENEMY_KIND_CHASER, pace, knock);
    e.set_word(ENEMY_WALKER_REACH, static_cast<uint16_t>(reach));
    return e;
}

// Stirs while the hero is far away and then paces its floor from wall to wall.
KitEnemy demo_lurker(int x, int y, uint16_t look, int pace, int knock, uint16_t kind) {
    return walker(x, y, look, kind, pace, knock);
}

// Walks at the hero once it comes within reach, and stops now and then to wind itself up.
KitEnemy demo_timed_walker(int x, int y, uint16_t look, int pace, int reach, int knock) {
    KitEnemy e = walker(x, y, look, ENEMY_KIND_TIMED_WALKER, pace, knock);
    e.set_word(ENEMY_WALKER_REACH, static_cast<uint16_t>(reach));
    return e;
}

// Sleeps; a hero who comes within reach wakes it unless sneaking, and a closer one is chased.
KitEnemy demo_sleeper(int x, int y, uint16_t look, int pace, int reach, int knock) {
    KitEnemy e = walker(x, y, look, ENEMY_KIND_SLEEPER, pace, knock);
    e.set_word(ENEMY_WALKER_REACH, static_cast<uint16_t>(reach));
    return e;
}

// Walks at the hero once it comes within reach, and shoots when close.
KitEnemy demo_walking_shooter(int x, int y, uint16_t look, int pace, int reach, int pause, int knock) {
    KitEnemy e = walker(x, y, look, ENEMY_KIND_WALKING_SHOOTER, pace, knock);
    e.set_byte(ENEMY_WALKING_SHOOTER_PAUSE, static_cast<uint8_t>(pause));
    e.set_word(ENEMY_WALKER_REACH, static_cast<uint16_t>(reach));
    return e;
}

// Bounces in place for ever: height_step is the first step up (the bounce is its triangle number).
KitEnemy demo_bouncer(int x, int y, uint16_t look, int height_step, int pause, int knock) {
    KitEnemy e = base(x, y, look, ENEMY_KIND_BOUNCER, 0, knock);
    e.set_word(ENEMY_BOUNCER_FIRST_STEP, static_cast<uint16_t>(height_step));
    e.set_byte(ENEMY_BOUNCER_PAUSE, static_cast<uint8_t>(pause));
    return e;
}

// Faces the hero and leaps at it when it comes within reach.
KitEnemy demo_leaper(int x, int y, uint16_t look, int speed, int reach, int pause, int knock) {
    KitEnemy e = base(x, y, look, ENEMY_KIND_LEAPER, speed, knock);
    e.set_byte(ENEMY_LEAPER_PAUSE, static_cast<uint8_t>(pause));
    e.set_word(ENEMY_LEAPER_REACH, static_cast<uint16_t>(reach));
    return e;
}

// Stays where it is: ENEMY_KIND_STILL cannot be defeated, ENEMY_KIND_STILL_B can.
KitEnemy demo_still(int x, int y, uint16_t look, int knock, uint16_t kind) { return base(x, y, look, kind, 0, knock); }

// Hangs in the air and lets something fall when the hero passes below within `side` pixels.
KitEnemy demo_dropper(int x, int y, uint16_t look, int side, int every, int below, int knock) {
    KitEnemy e = base(x, y, look, ENEMY_KIND_DROPPER, 0, knock);
    e.set_word(ENEMY_DROPPER_SIDE, static_cast<uint16_t>(side));
    e.set_word(ENEMY_DROPPER_INTERVAL, static_cast<uint16_t>(every));
    e.set_word(ENEMY_DROPPER_BELOW, static_cast<uint16_t>(below));
    return e;
}

// Keeps its post, and flies at the hero while it is within range_x and range_y of the post.
KitEnemy demo_guard(int x, int y, uint16_t look, int speed, int climb, int range_x, int range_y, int knock) {
    KitEnemy e = base(x, y, look, ENEMY_KIND_GUARD, speed, knock);
    e.set_word(ENEMY_GUARD_REACH_X, static_cast<uint16_t>(range_x));
    e.set_word(ENEMY_GUARD_REACH_Y, static_cast<uint16_t>(range_y));
    e.set_byte(ENEMY_GUARD_CLIMB, static_cast<uint8_t>(climb));
    e.set_word(ENEMY_GUARD_POST_X, static_cast<uint16_t>(x));
    e.set_word(ENEMY_GUARD_POST_Y, static_cast<uint16_t>(y));
    return e;
}

namespace {

// Repeats every frame n times (the script shows one word per tick).
std::vector<uint16_t> held(std::initializer_list<uint16_t> frames, int n) {
    std::vector<uint16_t> out;
    for (uint16_t f : frames)
        for (int i = 0; i < n; ++i) out.push_back(f);
    return out;
}

uint16_t address_of_next(const KitScript &s) { return static_cast<uint16_t>(KIT_SCRIPT_ADDRESS + s.words.size() * 2); }

// Appends frames and a jump to `to` (the first of these frames when 0); returns the first frame.
uint16_t sequence(KitScript *s, const std::vector<uint16_t> &frames, uint16_t to = 0) {
    uint16_t first = address_of_next(*s);
    s->words.insert(s->words.end(), frames.begin(), frames.end());
    uint16_t jump_at = address_of_next(*s);
    s->words.push_back(static_cast<uint16_t>((to ? to : first) - jump_at));
    return first;
}

// A sequence that ends on a frame with the script flag, then goes on at `to`.
uint16_t flagged(KitScript *s, const std::vector<uint16_t> &frames, uint16_t last, uint16_t to) {
    std::vector<uint16_t> all = frames;
    all.push_back(static_cast<uint16_t>(last | KIT_SCRIPT_FLAG));
    return sequence(s, all, to);
}

// The creatures' scripts. A behaviour steps from one sequence to the next (waiting, moving, and
// so on) in the order written here; the first frame of each creature is where its script starts.
KitScript creature_scripts() {
    KitScript s;
    sequence(&s, held({DEMO_SNAPPER, DEMO_SNAPPER + 1, DEMO_SNAPPER + 2, DEMO_SNAPPER + 3}, 4));
    sequence(&s, held({DEMO_HOPPER, DEMO_HOPPER + 1}, 6));      // waits
    sequence(&s, held({DEMO_HOPPER + 2}, 1));                   // rises
    sequence(&s, held({DEMO_HOPPER + 2, DEMO_HOPPER + 3}, 4));  // falls
    sequence(&s, held({DEMO_HOPPER + 3}, 1));                   // rests
    uint16_t watch = sequence(&s, held({DEMO_SPITTER, DEMO_SPITTER + 1}, 8));
    {
        std::vector<uint16_t> aim = held({DEMO_SPITTER + 3}, 6);  // aims, spits, watches again
        s.words.insert(s.words.end(), aim.begin(), aim.end());
        kit_script_shot_frame(&s, DEMO_SPITTER + 2, 40, 10);  // the pellet is sprite 40
        uint16_t jump_at = address_of_next(s);
        s.words.push_back(static_cast<uint16_t>(watch - jump_at));
    }
    sequence(&s, held({DEMO_BUZZER, DEMO_BUZZER + 1}, 3));        // hovers
    sequence(&s, held({DEMO_BUZZER + 2, DEMO_BUZZER + 3}, 3));    // dives
    sequence(&s, held({DEMO_BUZZER, DEMO_BUZZER + 1}, 2));        // climbs back
    sequence(&s, held({DEMO_BOUNCER, DEMO_BOUNCER + 1}, 5));      // sits
    sequence(&s, held({DEMO_BOUNCER + 2, DEMO_BOUNCER + 3}, 4));  // in the air
    sequence(&s, held({DEMO_BEETLE, DEMO_BEETLE + 1, DEMO_BEETLE + 2, DEMO_BEETLE + 3}, 5));
    sequence(&s, held({DEMO_RAM}, 4));                                                // waits
    uint16_t run = sequence(&s, held({DEMO_RAM + 1, DEMO_RAM + 2}, 3));               // runs
    flagged(&s, held({DEMO_RAM}, 4), DEMO_RAM, run);                                  // butts, then runs on
    sequence(&s, held({DEMO_BOSS, DEMO_BOSS + 1, DEMO_BOSS + 2, DEMO_BOSS + 3}, 6));  // crouches, watching
    sequence(&s, held({DEMO_BOSS + 4, DEMO_BOSS + 5}, 5));                            // leaps
    sequence(&s, held({DEMO_BOSS + 6, DEMO_BOSS + 5}, 5));                            // comes down
    sequence(&s, held({DEMO_BOSS + 7}, 1));                                           // lands
    sequence(&s, held({DEMO_SPIKY, DEMO_SPIKY + 1}, 5));  // trots

    sequence(&s, held({DEMO_FROG, DEMO_FROG + 1}, 8));                                      // croaks
    sequence(&s, held({DEMO_FROG + 2}, 1));                                                 // leaps up
    sequence(&s, held({DEMO_FROG + 3}, 1));                                                 // drops back
    sequence(&s, held({DEMO_FIREFISH, DEMO_FIREFISH + 1}, 4));                              // swims in the lava
    sequence(&s, held({DEMO_FIREFISH + 2}, 1));                                             // leaps
    sequence(&s, held({DEMO_FIREFISH + 3}, 1));                                             // falls back
    sequence(&s, held({DEMO_BAT, DEMO_BAT + 1}, 3));                                        // flutters
    sequence(&s, held({DEMO_BAT + 2, DEMO_BAT + 3}, 2));                                    // swoops
    sequence(&s, held({DEMO_BAT, DEMO_BAT + 1}, 2));                                        // climbs back
    sequence(&s, held({DEMO_MOLE, DEMO_MOLE + 1}, 10));                                     // peeks out of its hole
    sequence(&s, held({DEMO_MOLE + 2, DEMO_MOLE + 3}, 4));                                  // trots along
    sequence(&s, held({DEMO_CLOCKWORK, DEMO_CLOCKWORK + 1}, 10));                           // stands wound down
    uint16_t march = sequence(&s, held({DEMO_CLOCKWORK + 2, DEMO_CLOCKWORK + 1}, 4));       // marches
    flagged(&s, held({DEMO_CLOCKWORK + 3, DEMO_CLOCKWORK}, 5), DEMO_CLOCKWORK + 3, march);  // winds its key
    flagged(&s, held({DEMO_CLOCKWORK, DEMO_CLOCKWORK + 3}, 8), DEMO_CLOCKWORK, march);      // a long wind
    sequence(&s, held({DEMO_BEAR, DEMO_BEAR + 1}, 12));                                     // sleeps
    sequence(&s, held({DEMO_BEAR + 2, DEMO_BEAR + 3}, 6));                                  // sits up, sniffing
    sequence(&s, held({DEMO_BEAR + 4, DEMO_BEAR + 5}, 3));                                  // charges
    sequence(&s, held({DEMO_ARCHER, DEMO_ARCHER + 1}, 8));                                  // keeps watch
    sequence(&s, held({DEMO_ARCHER + 2, DEMO_ARCHER + 3}, 4));                              // walks
    {
        uint16_t first = address_of_next(s);  // whirls the sling, lets fly
        std::vector<uint16_t> whirl = held({DEMO_ARCHER + 4}, 6);
        s.words.insert(s.words.end(), whirl.begin(), whirl.end());
        kit_script_shot_frame(&s, DEMO_ARCHER + 5, 41, 14);  // the stone is sprite 41
        uint16_t jump_at = address_of_next(s);
        s.words.push_back(static_cast<uint16_t>(first - jump_at));
    }
    sequence(&s, held({DEMO_GOLEM}, 1));                                                      // a boulder at rest
    sequence(&s, held({DEMO_GOLEM + 1, DEMO_GOLEM + 2, DEMO_GOLEM + 3, DEMO_GOLEM + 2}, 4));  // rolls
    sequence(&s, held({DEMO_CLOUD, DEMO_CLOUD + 1}, 8));                                      // drifts
    sequence(&s, {43});  // what it lets fall: a raindrop (sprite 43)
    sequence(&s, held({DEMO_WISP, DEMO_WISP + 1, DEMO_WISP + 2, DEMO_WISP + 1}, 3));
    sequence(&s, held({DEMO_THORN, DEMO_THORN + 1, DEMO_THORN + 2, DEMO_THORN + 1}, 6));
    {
        std::vector<uint16_t> owl = held({DEMO_OWL}, 24);  // watches, and blinks
        std::vector<uint16_t> blink = held({DEMO_OWL + 1}, 3);
        owl.insert(owl.end(), blink.begin(), blink.end());
        sequence(&s, owl);
    }
    return s;
}

}  // namespace

bool demo_world_tables(KitImage *image) {
    // The hero's animations, one list per action (see the hero pictures in demo_art.cpp).
    std::array<std::vector<int16_t>, 30> hero = {
        kit_loop({0}),                                               // 0 stand
        kit_loop({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}),              // 1 walk
        kit_loop({10}),                                              // 2 jump
        kit_loop({7, 7, 7, 8, 8, 8}),                                // 3 crawl
        kit_loop({5}),                                               // 4 skid
        kit_loop({9}),                                               // 5 crouch
        kit_loop({12, 12, 12, 17, 17, 17}),                          // 6 climb
        kit_loop({11}),                                              // 7 pick up
        kit_loop({10}),                                              // 8 throw
        kit_loop({28}),                                              // 9 stand, sneaking
        kit_loop({28, 28, 28, 28, 1, 1, 1, 1}),                      // 10 sneak
        kit_loop({16, 16, 16, 16, 19, 19, 19, 19}),                  // 11 stunned
        kit_loop({18}),                                              // 12 knocked back
        kit_loop({15}),                                              // 13 knocked back far
        kit_loop({0}),                                               // 14
        kit_loop({0}),                                               // 15
        kit_loop({20}),                                              // 16 stand, carrying
        kit_loop({25, 25, 25, 20, 20, 20, 22, 22, 22, 20, 20, 20}),  // 17 walk, carrying
        kit_loop({21}),                                              // 18 jump, carrying
        kit_loop({25, 25, 25, 22, 22, 22}),                          // 19 crawl keys, carrying
        kit_loop({20}),                                              // 20
        kit_loop({23}),                                              // 21 crouch, carrying
        kit_loop({26}),                                              // 22 climb, carrying
        kit_loop({23}),                                              // 23 put down
        kit_loop({24}),                                              // 24 throw
        kit_loop({20}),                                              // 25
        kit_loop({20}),                                              // 26
        kit_loop({16, 16, 16, 16, 19, 19, 19, 19}),                  // 27 stunned, carrying
        kit_loop({27}),                                              // 28 knocked back, carrying
        kit_loop({27}),                                              // 29
    };
    bool ok = kit_put_hero_animations(image, hero);
    ok = ok && kit_put_script(image, creature_scripts());

    // Who can be carried, and what they look like carried and falling.
    std::array<uint8_t, 255> carry;
    carry.fill(0xFF);
    auto family = [&](uint16_t first, int count, uint8_t value) {
        for (int i = 0; i < count; ++i) carry[first + i] = value;
    };
    family(DEMO_SNAPPER, 4, 0x00);
    family(DEMO_HOPPER, 4, 0x22);
    family(DEMO_SPITTER, 4, 0x3F);
    family(DEMO_BUZZER, 4, 0x4F);
    family(DEMO_BEETLE, 4, 0x11);
    family(DEMO_RAM, 3, 0x55);
    family(DEMO_FROG, 4, 0x2F);
    family(DEMO_BAT, 4, 0x4F);
    family(DEMO_MOLE, 4, 0x13);
    family(DEMO_CLOCKWORK, 4, 0x34);
    family(DEMO_BEAR, 6, 0x5F);
    family(DEMO_ARCHER, 6, 0x3F);
    family(DEMO_THORN, 4, 0x0F);
    std::array<uint16_t, 7> carried{};
    std::array<uint16_t, 6> falling{};
    for (int i = 0; i < 7; ++i) carried[i] = static_cast<uint16_t>(DEMO_CARRIED_FORMS + i);
    for (int i = 0; i < 6; ++i) falling[i] = static_cast<uint16_t>(DEMO_FALLING_FORMS + i);
    ok = ok && kit_put_carry_tables(image, carry, carried, falling);
    const std::pair<uint16_t, uint16_t> bosses[] = {{DEMO_BOSS, 8}};
    ok = ok && kit_put_bosses(image, bosses);
    // Every kind hurts on contact but the one that only sits and watches.
    std::array<uint16_t, ENEMY_KIND_COUNT> harm;
    harm.fill(1);
    harm[ENEMY_KIND_STILL] = KIT_HARMLESS_KIND;
    ok = ok && kit_put_harmful_kinds(image, harm);

    // The final scene: Vokle walks in from the left, the bride from the right; after the
    // meeting a heart circles above them.
    const int16_t walk_a[] = {343, 343, 344, 344, 343, 343, 345, 345, -16};
    const int16_t walk_b[] = {337, 337, 337, 338, 338, 338, 339, 339, 339, 340, 340, 340, -24};
    const int16_t meeting[] = {347, 347, 348, 348, 349, 349, 350, 350, 351, 351, 352, 352, 353, 353, 354, 354, -32};
    std::vector<std::pair<uint8_t, uint8_t>> path;
    for (int k = 0; k < 18; ++k) {
        double a = k * 2 * 3.14159265358979 / 18;
        path.emplace_back(static_cast<uint8_t>(std::lround(150 + 36 * std::cos(a))),
                          static_cast<uint8_t>(std::lround(120 + 20 * std::sin(a))));
    }
    ok = ok && kit_put_final_sequence(image, walk_a, walk_b, meeting, path);
    return ok;
}
