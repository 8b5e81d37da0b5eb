/*
 * Draws the level card and short notices, and runs the ending scene as a small state machine.
 * final_sequence_load reads sprite lists and a path from the asset data into one shared script. It
 * has to run before final_sequence_start, which picks the first phase by whether that script is
 * valid; without one the scene opens in its closing phase. After that, final_sequence_update is
 * called once per tick and goes through walking, meeting, path and closing to ended, with ticks
 * counting from the start of the current phase.
 */
#include "menu/intro.h"

#include "data/assets.h"
#include "menu/menu.h"
#include "video/video.h"

namespace {

// The first three are byte offsets of word lists for read_list, the last that of a table of x, y
// byte pairs.
constexpr uint16_t WALK_A_OFFSET = 0x6609;
constexpr uint16_t WALK_B_OFFSET = 0x65E3;
constexpr uint16_t MEETING_OFFSET = 0x661D;
constexpr uint16_t PATH_OFFSET = 0x663F;

constexpr int ACTOR_A_START_X = -100, ACTOR_B_START_X = 420, ACTORS_START_Y = 180;
constexpr uint16_t ACTOR_A_FIRST_SPRITE = 343, ACTOR_B_FIRST_SPRITE = 337;
constexpr int WALK_SPEED = 3;
constexpr int MEETING_DISTANCE = 28;
constexpr uint16_t ACTOR_B_MET_SPRITE = 0x815A;
constexpr int ACTOR_B_STEP_BACK = 24;
constexpr int ACTOR_A_LIFT = 16;
constexpr int MEETING_TICKS = 16;
constexpr uint16_t ACTOR_A_PATH_SPRITE = 355;
constexpr int PATH_TICKS = 1079;
constexpr int CLOSING_TICKS = 102;
constexpr int CLOSING_CONFIRM_TICKS = 31;

FinalSequenceScript script;

// Reads words until one is negative (a jump back, stored too) or the list is full.
int32_t read_list(uint16_t offset, int16_t *out) {
    int32_t count = 0;
    while (count < FINAL_LIST_MAX) {
        const uint16_t at = static_cast<uint16_t>(offset + 2 * count);
        const int16_t word = static_cast<int16_t>(assets_word(at));
        // Stored before the test, since step_list needs the negative word to find its way back.
        out[count++] = word;
        if (word < 0) break;
    }
    return count;
}

// Moves a list cursor on, following a jump word, and gives the sprite value it lands on.
uint16_t step_list(const int16_t *list, int32_t count, int32_t *index) {
    if (count <= 0) return 0;
    int32_t i = *index + 1;
    // Past the end the list starts over. A negative word is a jump in bytes from its own place,
    // halved because an entry is two bytes: -8 at index 4 lands on 4 - 4 = 0.
    if (i >= count) i = 0;
    else if (list[i] < 0) i = SDL_max(0, i + list[i] / 2);
    *index = i;
    return static_cast<uint16_t>(list[i]);
}

void hold_position(FinalActor *actor) {
    actor->prev_x = actor->x;
    actor->prev_y = actor->y;
}

}  // namespace

void intro_draw(const Font *font, SDL_Renderer *renderer, int level_number, const char *title, int bonus, int lives) {
    const int cx = video_view_width() / 2, top = menu_screen_top();
    char line[48];
    SDL_snprintf(line, sizeof line, "LEVEL  %d", level_number);
    font_draw_centred(font, renderer, cx, top + 60, line, 255);
    font_draw_centred(font, renderer, cx, top + 76, title ? title : "", 255);
    SDL_snprintf(line, sizeof line, "%-13s%5d", "EXTRA BONUS", bonus);
    font_draw_centred(font, renderer, cx, top + 120, line, 255);
    SDL_snprintf(line, sizeof line, "%-13s%5d", "LIVES", lives);
    font_draw_centred(font, renderer, cx, top + 132, line, 255);
}

void notice_draw(const Font *font, SDL_Renderer *renderer, const char *const *lines, int line_count, int first_y) {
    const int cx = video_view_width() / 2, top = menu_screen_top();
    // A null or empty line still keeps its row, so the second line stays 24 below the first
    // position.
    for (int i = 0; i < line_count && i < 2; ++i)
        if (lines[i] && lines[i][0]) font_draw_centred(font, renderer, cx, first_y + 24 * i + top, lines[i], 255);
}

bool final_sequence_load() {
    script = FinalSequenceScript{};
    script.walk_a_count = read_list(WALK_A_OFFSET, script.walk_a);
    script.walk_b_count = read_list(WALK_B_OFFSET, script.walk_b);
    script.meeting_count = read_list(MEETING_OFFSET, script.meeting);
    for (int k = 0; k < FINAL_PATH_MAX; ++k) {
        const uint8_t x = assets_byte(static_cast<uint16_t>(PATH_OFFSET + 2 * k));
        const uint8_t y = assets_byte(static_cast<uint16_t>(PATH_OFFSET + 2 * k + 1));
        // This pair ends the path only from index 18 on; earlier it is kept as an ordinary point.
        if (k >= 18 && x == 0xDC && y == 0xFF) break;
        script.path_x[k] = x;
        script.path_y[k] = y;
        script.path_count = k + 1;
    }
    // A list that begins with a negative word has a count of 1 and fails here.
    script.valid = script.walk_a_count > 1 && script.walk_b_count > 1 && script.meeting_count > 1 && script.path_count >= 1;
    if (!script.valid) SDL_Log("ending: no wedding scene in this VEQ.COM");
    return script.valid;
}

const FinalSequenceScript *final_sequence_script() { return &script; }

void final_sequence_start(FinalSequence *s) {
    *s = FinalSequence{};
    s->a = {ACTOR_A_START_X, ACTORS_START_Y, ACTOR_A_START_X, ACTORS_START_Y, ACTOR_A_FIRST_SPRITE};
    s->b = {ACTOR_B_START_X, ACTORS_START_Y, ACTOR_B_START_X, ACTORS_START_Y, ACTOR_B_FIRST_SPRITE};
    s->phase = script.valid ? FINAL_WALKING : FINAL_CLOSING;
}

void final_sequence_update(FinalSequence *s, bool confirm) {
    ++s->ticks;
    hold_position(&s->a);
    hold_position(&s->b);
    switch (s->phase) {
    case FINAL_WALKING:
        s->a.x += WALK_SPEED;
        s->a.sprite = step_list(script.walk_a, script.walk_a_count, &s->index_a);
        s->b.x -= WALK_SPEED;
        s->b.sprite = step_list(script.walk_b, script.walk_b_count, &s->index_b);
        // Starting 520 apart and closing 6 a tick, the two meet on tick 82 at x 146 and 174, a gap
        // of exactly 28.
        if (s->b.x > s->a.x + MEETING_DISTANCE) break;
        s->b.sprite = ACTOR_B_MET_SPRITE;
        s->b.x -= ACTOR_B_STEP_BACK;
        // The jump moves the previous position as well, so it doesn't count as travel within the
        // tick.
        s->b.prev_x = s->b.x;
        s->a.y -= ACTOR_A_LIFT;
        s->a.prev_y = s->a.y;
        s->index_a = 0;
        s->a.sprite = static_cast<uint16_t>(script.meeting[0]);
        s->phase = FINAL_MEETING;
        s->ticks = 0;
        break;
    case FINAL_MEETING:
        s->a.sprite = step_list(script.meeting, script.meeting_count, &s->index_a);
        // Sixteen ticks of 1 undo ACTOR_A_LIFT, from 164 back to 180.
        s->a.y += 1;
        if (s->ticks >= MEETING_TICKS) {
            s->phase = FINAL_PATH;
            s->ticks = 0;
        }
        break;
    case FINAL_PATH:
        s->a.sprite = ACTOR_A_PATH_SPRITE;
        if (script.path_count > 0) {
            s->a.x = s->a.prev_x = script.path_x[s->path_index];
            s->a.y = s->a.prev_y = script.path_y[s->path_index];
            s->path_index = (s->path_index + 1) % script.path_count;
        }
        // Ends on tick 1080, or at once on confirm, which the two earlier phases ignore.
        if (s->ticks > PATH_TICKS || confirm) {
            s->phase = FINAL_CLOSING;
            s->ticks = 0;
        }
        break;
    case FINAL_CLOSING:
        // Ends by itself on tick 103. confirm counts from tick 32, so the press that ended the
        // path phase can't end this one right away.
        if (s->ticks > CLOSING_TICKS || (s->ticks > CLOSING_CONFIRM_TICKS && confirm)) s->phase = FINAL_ENDED;
        break;
    default:
        break;
    }
}
