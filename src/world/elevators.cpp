// Elevators: each shuttles along its path, turning round after its travel length.
#include "world/elevators.h"

#include "world/level.h"

namespace {

// Words are stored low byte first, so the bytes 0x34, 0x12 give 0x1234.
int spawn_word(const uint8_t *spawn, int offset) { return spawn[offset] | spawn[offset + 1] << 8; }

}  // namespace

void elevators_init(ElevatorSet *set, const Level *level) {
    if (!set || !level) return;
    for (int i = 0; i < ELEVATOR_SLOTS; ++i) {
        Elevator &e = set->elevators[i];
        e = Elevator{};
        e.sprite = 0xFFFF;
        const uint8_t *spawn = level->elevator_spawns[i];
        const int sprite = spawn_word(spawn, 4);
        // A slot without a sprite, or with a speed byte of 8 or more, keeps the 0xFFFF set above,
        // and elevators_update then never moves it.
        if (sprite == 0xFFFF || spawn[7] >= 8) continue;
        e.sprite = static_cast<uint16_t>(sprite + ELEVATOR_SPRITE_BASE);
        e.speed = spawn[7];
        e.travel_length = spawn_word(spawn, 10);
        e.start_x = static_cast<int16_t>(spawn_word(spawn, 12));
        e.start_y = static_cast<int16_t>(spawn_word(spawn, 14));
        e.start_direction = spawn[16];
        e.x = e.prev_x = e.start_x;
        e.y = e.prev_y = e.start_y;
        e.direction = e.start_direction;
    }
}

// Clearing the step count matters as much as the position: a leftover count would shorten the
// first leg and shift the whole path.
void elevators_reset(ElevatorSet *set) {
    if (!set) return;
    for (Elevator &e : set->elevators) {
        e.x = e.prev_x = e.start_x;
        e.y = e.prev_y = e.start_y;
        e.direction = e.start_direction;
        e.step_count = 0;
        e.on_screen = false;
    }
}

void elevators_begin_tick(ElevatorSet *set) {
    if (!set) return;
    for (Elevator &e : set->elevators) {
        e.prev_x = e.x;
        e.prev_y = e.y;
    }
}

void elevators_update(ElevatorSet *set) {
    if (!set) return;
    for (Elevator &e : set->elevators) {
        e.on_screen = false;
        e.prev_x = e.x;
        e.prev_y = e.y;
        if (e.sprite == 0xFFFF) continue;
        switch (e.direction) {
        case ELEVATOR_UP: e.y -= e.speed; break;
        case ELEVATOR_RIGHT: e.x += e.speed; break;
        case ELEVATOR_DOWN: e.y += e.speed; break;
        case ELEVATOR_LEFT: e.x -= e.speed; break;
        default: break;
        }
        // Directions above 3 neither move nor count. With speed 2 and length 3 an elevator covers
        // 6 pixels, turns on the third step and covers the same 6 back.
        if (e.direction <= ELEVATOR_LEFT && ++e.step_count == e.travel_length) {
            e.step_count = 0;
            // Flipping bit 1 swaps up (0) with down (2) and right (1) with left (3).
            e.direction ^= 2;
        }
        const int dx = e.x - set->camera_x, dy = e.y - set->camera_y;
        // Visibility is judged after the move, against the camera fields held in the set, with a
        // 16-pixel margin on the left, right and bottom but none at the top.
        e.on_screen = dx >= -16 && dx - 16 <= set->view_width && dy >= 0 && dy - 16 <= set->view_height;
    }
}
