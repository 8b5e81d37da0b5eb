// The enemy record: 26 bytes copied from a level's enemy spawn, which then serve as the enemy's
// live state. The first fifteen bytes mean the same for every enemy; bytes 15 to 25 are the
// kind's parameters and working values, named below by kind. The engine and the data kit both
// read and write enemies through these names.
#pragma once
#include <cstdint>

constexpr int ENEMY_RECORD_SIZE = 26;

struct EnemyRecord {
    uint8_t bytes[ENEMY_RECORD_SIZE];
};

// The fields every enemy has (byte offsets; words are little-endian).
enum EnemyField : int32_t {
    ENEMY_X = 0,           // signed word
    ENEMY_Y = 2,           // signed word
    ENEMY_APPEARANCE = 4,  // word: bits 0-12 sprite number - 101, bit 13 on screen, bit 15 mirrored
    ENEMY_KIND = 6,        // word: bits 0-12 the kind, bits 13-15 state (byte 7)
    ENEMY_SPEED = 8,       // signed word: x -= speed each step
    ENEMY_SCRIPT = 10,     // word: GameImage address of the current script word
    ENEMY_KNOCK = 12,      // signed word: the hero's knock speed on contact; 0 = harmless
    ENEMY_STATE = 14,      // byte: behaviour state
    ENEMY_PARAMS = 15,     // bytes 15-25: the kind's own, below
};

// The behaviour kinds (bits 0-12 of the kind word).
enum EnemyKind : int32_t {
    ENEMY_KIND_PATROL = 0,
    ENEMY_KIND_PATROL_B = 1,
    ENEMY_KIND_SHOOTER = 2,
    ENEMY_KIND_RISER = 3,
    ENEMY_KIND_RISER_B = 4,
    ENEMY_KIND_DIVER = 5,
    ENEMY_KIND_DIVER_B = 6,
    ENEMY_KIND_CHASER = 7,
    ENEMY_KIND_LURKER = 8,
    ENEMY_KIND_TIMED_WALKER = 9,
    ENEMY_KIND_SLEEPER = 10,
    ENEMY_KIND_WALKING_SHOOTER = 11,
    ENEMY_KIND_BOUNCER = 12,
    ENEMY_KIND_LEAPER = 13,
    ENEMY_KIND_LURKER_B = 14,  // a lurker that cannot be defeated
    ENEMY_KIND_STILL = 15,     // cannot be defeated
    ENEMY_KIND_STILL_B = 16,
    ENEMY_KIND_DROPPER = 17,
    ENEMY_KIND_GUARD = 18,
};
// How many kinds there are: the game's harm table has one entry per kind.
constexpr int ENEMY_KIND_COUNT = 19;

// Whether enemies of the kind shrug off every hit: their defeat is undone every tick.
constexpr bool enemy_kind_undefeatable(int kind) {
    return kind == ENEMY_KIND_BOUNCER || kind == ENEMY_KIND_LURKER_B || kind == ENEMY_KIND_STILL ||
           kind == ENEMY_KIND_DROPPER;
}

// --- The kinds' parameters: byte offsets into the record ---

// Patrolling (kinds 0 and 1, and 3 to 6 between their moves): x stays within range of the centre.
constexpr int ENEMY_PATROL_CENTRE = 15;  // signed word
constexpr int ENEMY_PATROL_RANGE = 17;   // word

// Shooter (kind 2).
constexpr int ENEMY_SHOOTER_PAUSE = 15;   // byte: ticks until it may fire, counting down
constexpr int ENEMY_SHOOTER_RELOAD = 16;  // byte: the pause after a shot
constexpr int ENEMY_SHOOTER_REACH = 17;   // word, bits 0-13: how far it fires
constexpr int ENEMY_SHOOTER_SIDE = 18;    // byte, bits 6-7: 0 either side, 1 only a hero on its left,
                                          // 2 or 3 only on its right; below 64 it faces the hero, else
                                          // bit 6 faces it left

// Riser (kinds 3 and 4): patrols, and leaps up at a hero passing above.
constexpr int ENEMY_RISER_HEIGHT = 19;  // byte: how far above it the hero may be
constexpr int ENEMY_RISER_RISE = 20;    // signed word: the rise speed while in the air
constexpr int ENEMY_RISER_HOME_Y = 22;  // word: where it left the ground

// Diver (kinds 5 and 6): patrols, and swoops up or down at a hero close by.
constexpr int ENEMY_DIVER_DEPTH = 19;   // byte: how far it swoops
constexpr int ENEMY_DIVER_STEP = 20;    // signed word: pixels per tick of the swoop
constexpr int ENEMY_DIVER_HOME_Y = 22;  // word: where the swoop began

// Walkers (kinds 7 to 11 and 14) go home when the hero has left them far behind.
constexpr int ENEMY_WALKER_HOME_X = 15;  // signed word
constexpr int ENEMY_WALKER_HOME_Y = 17;  // signed word
constexpr int ENEMY_WALKER_PACE = 19;    // byte: the speed it turns toward the hero at
constexpr int ENEMY_WALKER_FALL = 21;    // byte: its fall speed while nothing is underneath (7, 8, 14)
constexpr int ENEMY_WALKER_REACH = 23;   // word: how near the hero must come to stir it (7, 9, 10, 11)
constexpr int ENEMY_WALKING_SHOOTER_PAUSE = 20;  // byte: ticks until it may fire again (11)

// Bouncer (kind 12): jumps on the spot.
constexpr int ENEMY_BOUNCER_FIRST_STEP = 15;  // word: the first step up; the jump is its triangle number
constexpr int ENEMY_BOUNCER_STEP = 17;        // signed word: the step of the jump under way
constexpr int ENEMY_BOUNCER_REST = 17;        // byte: ticks of rest left after landing (the same bytes)
constexpr int ENEMY_BOUNCER_PAUSE = 19;       // byte: the rest after each jump
constexpr int ENEMY_BOUNCER_BASE_Y = 20;      // word: the ground it jumps from

// Leaper (kind 13): faces the hero and leaps at it.
constexpr int ENEMY_LEAPER_PAUSE = 20;  // byte: the rest after each leap
constexpr int ENEMY_LEAPER_STEP = 21;   // signed word: the step of the leap under way
constexpr int ENEMY_LEAPER_REST = 21;   // byte: ticks of rest left (the same bytes)
constexpr int ENEMY_LEAPER_REACH = 23;  // word: how near the hero must come

// Dropper (kind 17): lets something fall on a hero passing below.
constexpr int ENEMY_DROPPER_SIDE = 15;      // word: how far to either side the hero may be
constexpr int ENEMY_DROPPER_INTERVAL = 17;  // word: ticks between two droppings at least
constexpr int ENEMY_DROPPER_COUNT = 19;     // word: ticks counted toward the interval
constexpr int ENEMY_DROPPER_BELOW = 21;     // signed word: how far below the hero may be

// Guard (kind 18): keeps to its post, and goes for a hero that comes near it.
constexpr int ENEMY_GUARD_REACH_X = 15;  // word
constexpr int ENEMY_GUARD_REACH_Y = 17;  // word
constexpr int ENEMY_GUARD_CLIMB = 19;    // signed byte: pixels per tick up or down
constexpr int ENEMY_GUARD_POST_X = 20;   // signed word
constexpr int ENEMY_GUARD_POST_Y = 22;   // signed word

// --- Field access, little-endian; offsets outside the record read 0 and write nothing ---

constexpr bool enemy_field_inside(int offset, int size) { return offset >= 0 && offset + size <= ENEMY_RECORD_SIZE; }

inline int enemy_byte(const EnemyRecord &record, int offset) {
    return enemy_field_inside(offset, 1) ? record.bytes[offset] : 0;
}

inline void enemy_set_byte(EnemyRecord *record, int offset, int value) {
    if (record && enemy_field_inside(offset, 1)) record->bytes[offset] = static_cast<uint8_t>(value);
}

// Unsigned 16-bit.
inline int enemy_word(const EnemyRecord &record, int offset) {
    if (!enemy_field_inside(offset, 2)) return 0;
    return record.bytes[offset] | record.bytes[offset + 1] << 8;
}

inline int enemy_signed_word(const EnemyRecord &record, int offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(enemy_word(record, offset)));
}

inline void enemy_set_word(EnemyRecord *record, int offset, int value) {
    if (!record || !enemy_field_inside(offset, 2)) return;
    record->bytes[offset] = static_cast<uint8_t>(value);
    record->bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}
