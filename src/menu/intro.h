// The level introduction, the notice, and the final sequence after the last level: two actors
// walking towards each other, meeting, and the closing pictures, from tables in the GameImage.
#pragma once
#include <SDL3/SDL.h>

#include <cstdint>

#include "video/font.h"

// Draws "LEVEL  n", the level's title, the extra bonus and the lives.
void intro_draw(const Font *font, SDL_Renderer *renderer, int level_number, const char *title, int bonus, int lives);
// Draws up to two lines centred, 24 pixels apart from first_y (below the screen's top); empty
// lines are skipped.
void notice_draw(const Font *font, SDL_Renderer *renderer, const char *const *lines, int line_count, int first_y);

constexpr int FINAL_LIST_MAX = 32;
constexpr int FINAL_PATH_MAX = 64;

struct FinalSequenceScript {
    bool valid;
    int16_t walk_a[FINAL_LIST_MAX];
    int32_t walk_a_count;
    int16_t walk_b[FINAL_LIST_MAX];
    int32_t walk_b_count;
    int16_t meeting[FINAL_LIST_MAX];
    int32_t meeting_count;
    int32_t path_x[FINAL_PATH_MAX], path_y[FINAL_PATH_MAX];
    int32_t path_count;
};

enum FinalPhase : int32_t {
    FINAL_WALKING = 0,
    FINAL_MEETING = 1,
    FINAL_PATH = 2,
    FINAL_CLOSING = 3,
    FINAL_ENDED = 4,
};

struct FinalActor {
    int32_t x, y, prev_x, prev_y;
    uint16_t sprite;
};

struct FinalSequence {
    int32_t phase;
    int32_t ticks;
    FinalActor a;  // comes from the left
    FinalActor b;  // comes from the right
    int32_t index_a, index_b;
    int32_t path_index;
};

// The closing pictures shown from the closing phase on.
constexpr int FINAL_CLOSING_SPRITE_LEFT = 335;
constexpr int FINAL_CLOSING_SPRITE_RIGHT = 336;

// Reads the script from the GameImage; returns whether it gives a usable scene (logged if not).
bool final_sequence_load();
const FinalSequenceScript *final_sequence_script();
void final_sequence_start(FinalSequence *sequence);
// One tick; confirm tells whether action or jump was pressed this tick.
void final_sequence_update(FinalSequence *sequence, bool confirm);
