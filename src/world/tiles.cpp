// Tile queries, bonuses, the sprite overlap test and the tick's event record.
#include "world/tiles.h"

#include <cstdlib>

#include "world/level.h"
#include "world/tables.h"

void events_clear(TickEvents *events) {
    *events = TickEvents{};
    // Zeroing is not enough here: 0 would count as a song request, because -1 is the value
    // events_any takes for none.
    events->song = -1;
}

bool events_any(const TickEvents &e) {
    return e.song != -1 || e.energy_gains != 0 || e.damage != 0 || e.hits != 0 || e.death || e.code_notice ||
           e.special_code || e.checkpoint || e.sound_count != 0;
}

void events_add_sound(TickEvents *events, int number) {
    // The negative check matters too, since sound_count is the index written below.
    if (events->sound_count < 0 || events->sound_count >= EVENT_SOUND_LIMIT) return;
    events->sounds[events->sound_count++] = number;
}

int tile_at(const Level *level, int column, int row) {
    if (!level || !level->map || column < 0 || column >= LEVEL_WIDTH || row < 0 || row >= level->rows) return 0;
    return level->map[row * LEVEL_WIDTH + column];
}

// A place outside the map reads as tile 0, so it gets entry 0 of the class table.
int tile_wall(const Level *level, int column, int row) {
    return level ? level->wall_class[tile_at(level, column, row)] : 0;
}

int tile_floor(const Level *level, int column, int row) {
    return level ? level->floor_class[tile_at(level, column, row)] : 0;
}

int tile_ceiling(const Level *level, int column, int row) {
    return level ? level->ceiling_class[tile_at(level, column, row)] & 0x7F : 0;
}

int tile_frame(const Level *level, int tile, int phase) {
    if (!level || tile < 0 || tile >= LEVEL_TILE_COUNT) return 0;
    phase %= 3;
    // The remainder keeps the sign in C++: phase -1 gives -1 and becomes 2, phase -3 gives 0.
    if (phase < 0) phase += 3;
    return level->tile_frames[phase][tile];
}

int bonus_take(Level *level, int column, int row) {
    if (!level) return -1;
    for (int i = 0; i < level->bonus_count; ++i) {
        const LevelBonus &b = level->bonuses[i];
        if (b.column != column || b.row != row) continue;
        // The tile is returned even when the map can't take the one underneath.
        if (row >= 0 && row < level->rows && column >= 0 && column < LEVEL_WIDTH && level->map)
            level->map[row * LEVEL_WIDTH + column] = b.underneath;
        return b.tile;
    }
    return -1;
}

bool sprite_overlap(int x1, int y1, int sprite1, int x2, int y2, int sprite2) {
    const SpriteInfo *a = sprite_info(sprite1 & SPRITE_NUMBER_MASK);
    const SpriteInfo *b = sprite_info(sprite2 & SPRITE_NUMBER_MASK);
    if (!a || !b) return false;
    if (std::abs(x1 - x2) > 63 || std::abs(y1 - y2) > 69) return false;
    // The lower of the two (the second on a tie) must reach up past the other's feet.
    const bool second_lower = y2 >= y1;
    const int lower_y = second_lower ? y2 : y1, upper_y = second_lower ? y1 : y2;
    const int lower_box = second_lower ? b->box_height : a->box_height;
    // At least four pixels must be shared: with the lower feet at 100 and a box of 20, the other's
    // feet at 83 miss and at 84 touch.
    if (lower_y - lower_box + 3 >= upper_y) return false;
    const int l1 = x1 - (a->x_offset & 0xFF), l2 = x2 - (b->x_offset & 0xFF);
    // Half the left one's box must pass the other's left edge: l1 = 100 with width 20 touches l2
    // up to 109.
    if (l1 <= l2) return l1 + a->box_width / 2 > l2;
    return l2 + b->box_width / 2 > l1;
}
