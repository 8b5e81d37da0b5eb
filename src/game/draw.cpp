// Drawing the session once per frame: the front-end screens and the play field, moved smoothly
// between the last two ticks.
#include <SDL3/SDL.h>

#include <cmath>

#include "game/session.h"
#include "game/settings.h"
#include "menu/intro.h"
#include "video/video.h"
#include "world/tables.h"

namespace {

constexpr int ENERGY_UNITS = 16;
constexpr int STATUS_LINE_Y = 2;
constexpr int STATUS_LINE_HEIGHT = 14;
constexpr int FLASH_FROM_BOTTOM = 28;  // a quick save's line sits this far above the view's bottom
// The two halves of the game-over picture, which slide in from either side.
constexpr int GAME_OVER_SPRITE_LEFT = 333, GAME_OVER_SPRITE_RIGHT = 334;

// Rounds to the nearest whole pixel: from 10 to 14 at alpha 0.25 gives 11. Alpha 0 gives the
// previous position and 1 the current one.
int lerp(int previous, int current, float alpha) {
    return static_cast<int>(std::lround(static_cast<float>(previous) + static_cast<float>(current - previous) * alpha));
}

// What the play-field helpers share for one frame. play_view fills it by position, so the order of
// the fields matters. Subtracting cx and cy turns a level position into a view position.
struct View {
    SDL_Renderer *renderer;
    GfxTarget target;  // tiles and sprites
    int width, height;
    int cx, cy;  // camera, in level pixels
};

// A world sprite value at a hot-spot position: bit 15 mirrors, 0xFFFF is an empty slot.
void draw_sprite_value(const Session *s, const View &v, uint16_t value, int x, int y, bool flash = false) {
    // Callers pass most slots without looking at them and rely on this test. It has to precede the
    // masking, which would turn the empty value into a mirrored sprite number.
    if (value == 0xFFFF) return;
    const int number = value & SPRITE_NUMBER_MASK;
    const bool mirrored = (value & SPRITE_MIRRORED) != 0;
    const float px = static_cast<float>(sprite_draw_x(number, x, mirrored) - v.cx);
    const float py = static_cast<float>(sprite_draw_y(number, y) - v.cy);
    const SDL_FlipMode flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    if (flash) gfx_draw_sprite_flash(&s->shown.atlas, v.target, number, px, py, flip);
    else gfx_draw_sprite(&s->shown.atlas, v.target, number, px, py, flip);
}

// The visible tile range.
struct TileRange {
    int first_row, last_row, first_column, last_column;
};

// Rows are limited to the level and columns to 0..255. The last index may lie just past the edge:
// with cy 40 and height 200 the rows are 2 to 15, though row 15 starts at pixel 240, the first one
// below the view. A camera outside the level can give last below first, which the drawing loops
// take as nothing to draw.
TileRange visible_tiles(const Level &level, const View &v) {
    TileRange r;
    r.first_row = SDL_max(0, static_cast<int>(std::floor(v.cy / 16.0)));
    r.last_row = SDL_min((v.cy + v.height) / 16, level.rows - 1);
    r.first_column = SDL_max(0, static_cast<int>(std::floor(v.cx / 16.0)));
    // Column 255 starts at pixel 255 * 16 = 4080, so a right edge at or beyond that is pinned to
    // the last column.
    r.last_column = v.cx + v.width < 4080 ? (v.cx + v.width) / 16 : 255;
    return r;
}

void draw_tiles(const Session *s, const View &v) {
    const TileRange r = visible_tiles(s->play.world.level, v);
    const int phase = SDL_clamp(s->shown.animation_phase, 0, 2);
    int tiles[256];  // a row of the level at most
    for (int row = r.first_row; row <= r.last_row; ++row) {
        int count = 0;
        for (int column = r.first_column; column <= r.last_column && count < 256; ++column)
            tiles[count++] = tile_frame(&s->play.world.level, tile_at(&s->play.world.level, column, row), phase);
        // The whole row goes out in one call, placed by its first tile. That tile may begin left
        // of the view: with cx 40 the first column is 2 and x is 32 - 40 = -8.
        gfx_draw_tile_row(&s->shown.tileset, v.target, tiles, count, static_cast<float>(r.first_column * 16 - v.cx),
                          static_cast<float>(row * 16 - v.cy));
    }
}

void fill(SDL_Renderer *renderer, int x, int y, int w, int h) {
    const SDL_FRect rect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderFillRect(renderer, &rect);
}

void outline(SDL_Renderer *renderer, int x, int y, int w, int h) {
    const SDL_FRect rect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderRect(renderer, &rect);
}

// Draws 16 cells, 8 pixels apart, inside a 320-pixel area centred in the view. A unit the hero has
// is a bar 16 high; a missing one is a 4 by 4 square centred on the same height. With energy 5,
// cells 0 to 4 are bars and 5 to 15 squares. Energy above 16 looks the same as 16.
void draw_energy_bar(const Session *s, const View &v) {
    const LevelColor &c = s->play.world.level.palette[1];
    // Blend mode and colour are renderer state that outlasts the call, so each helper here that
    // fills or outlines depends on them being set beforehand.
    SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(v.renderer, c.r, c.g, c.b, 255);
    const int x0 = (v.width - 320) / 2 + 96;
    const int y0 = s->shown.status_line ? STATUS_LINE_HEIGHT : 0;  // below the status line
    for (int i = 0; i < ENERGY_UNITS; ++i) {
        if (i < s->play.energy) fill(v.renderer, x0 + 8 * i, y0 + 9, 4, 16);
        else fill(v.renderer, x0 + 8 * i, y0 + 15, 4, 4);
    }
}

struct Rgb {
    uint8_t r, g, b;
};

Rgb floor_class_colour(int floor_class) {
    static constexpr Rgb COLOURS[14] = {{0, 0, 0},       {40, 255, 40},    {120, 220, 255}, {80, 180, 255}, {40, 120, 255},
                                        {255, 255, 0},   {255, 160, 0},    {255, 0, 255},   {255, 0, 0},    {255, 0, 0},
                                        {255, 0, 0},     {255, 255, 255},  {255, 255, 255}, {255, 255, 255}};
    // The bounds test must keep step with the table's 14 entries. Classes 8 to 10 share red and 11
    // to 13 share white, so the colour alone does not tell those apart.
    return floor_class >= 0 && floor_class < 14 ? COLOURS[floor_class] : Rgb{0, 0, 0};
}

// Marks tile classes, sprite boxes, the finish, the gates and the hero's state over the finished
// field. Boxes use the positions of the current tick, while the sprites beneath are interpolated,
// so a moving sprite can trail its box by part of a tick.
void draw_debug_overlay(const Session *s, const View &v) {
    SDL_Renderer *r = v.renderer;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    const TileRange range = visible_tiles(s->play.world.level, v);
    for (int row = range.first_row; row <= range.last_row; ++row) {
        for (int column = range.first_column; column <= range.last_column; ++column) {
            const int tile = tile_at(&s->play.world.level, column, row);
            const int x = column * 16 - v.cx, y = row * 16 - v.cy;
            // A wall class tints the whole tile, fainter for class 1. Floor classes take the top
            // two pixel rows and ceiling classes the bottom two, so one tile can show all three.
            if (const int wall = s->play.world.level.wall_class[tile]) {
                SDL_SetRenderDrawColor(r, 255, 40, 40, wall == 1 ? 70 : 140);
                fill(r, x, y, 16, 16);
            }
            if (const int floor = s->play.world.level.floor_class[tile]) {
                const Rgb c = floor_class_colour(floor);
                SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 220);
                fill(r, x, y, 16, 2);
            }
            // Bit 7 is dropped before the test, so a value of 0x80 draws no strip.
            if (const int ceiling = s->play.world.level.ceiling_class[tile] & 0x7F) {
                if (ceiling == 2) SDL_SetRenderDrawColor(r, 255, 160, 0, 220);
                else SDL_SetRenderDrawColor(r, 200, 200, 0, 220);
                fill(r, x, y + 14, 16, 2);
            }
        }
    }
    const World &w = s->play.world;
    // With centred set, x and y are the middle of the bottom edge: a 32 by 24 sprite at 100, 80 is
    // outlined from 84, 56. Otherwise they are the top left corner, as for elevators.
    auto box = [&](uint16_t sprite, int x, int y, bool centred) -> bool {
        const SpriteInfo *info = sprite == 0xFFFF ? nullptr : sprite_info(sprite & SPRITE_NUMBER_MASK);
        if (!info) return false;
        if (centred) outline(r, x - info->width / 2 - v.cx, y - info->height - v.cy, info->width, info->height);
        else outline(r, x - v.cx, y - v.cy, info->width, info->height);
        return true;
    };
    // Sets the colour before calling box, which draws in whatever colour is current. Solid sprites
    // get a full-strength outline and others a faint one.
    auto object_box = [&](const WorldObject &o) {
        const SpriteInfo *info = o.sprite == SPRITE_EMPTY ? nullptr : sprite_info(o.sprite & SPRITE_NUMBER_MASK);
        if (!info) return;
        SDL_SetRenderDrawColor(r, 0, 255, 255, (info->flags & SPRITE_FLAG_SOLID) ? 255 : 120);
        box(o.sprite, o.x, o.y, true);
    };
    for (const WorldObject &o : w.objects.objects) object_box(o);
    // The carried object is kept apart from the slot array, so the loop above does not reach it.
    object_box(w.objects.held);
    for (const Elevator &e : w.elevators.elevators) {
        if (e.sprite == 0xFFFF) continue;
        SDL_SetRenderDrawColor(r, 255, 0, 255, e.on_screen ? 255 : 120);
        box(e.sprite, e.x, e.y, false);
    }
    SDL_SetRenderDrawColor(r, 255, 0, 0, 255);
    // The finish is stored in pixels, while the gate entrances below are stored in tiles and need
    // the factor of 16.
    outline(r, s->play.world.level.finish_x - v.cx, s->play.world.level.finish_y - v.cy, 32, 32);
    SDL_SetRenderDrawColor(r, 255, 160, 0, 255);
    for (int i = 0; i < s->play.world.level.gate_count; ++i) {
        const LevelGate &g = s->play.world.level.gates[i];
        outline(r, g.entrance_column * 16 - v.cx, g.entrance_row * 16 - v.cy, 16, 16);
    }
    const Hero &h = s->play.world.hero;
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    // Pixel offsets from the hero's position, x then y, with negative y upwards.
    static constexpr int PROBES[5][2] = {{-4, 0}, {5, 0}, {-8, -8}, {8, -8}, {0, -24}};
    for (const auto &p : PROBES) SDL_RenderPoint(r, static_cast<float>(h.x - v.cx + p[0]), static_cast<float>(h.y - v.cy + p[1]));

    // Shifting by 4 divides by the 16-pixel tile size: x 100 is column 6. The tile found here
    // supplies the floor class in the text below.
    const int hero_tile = tile_at(&s->play.world.level, h.x >> 4, h.y >> 4);
    SDL_RenderDebugTextFormat(r, 4, static_cast<float>(v.height - 22), "%d %s  lives %d energy %d bonus %d",
                              s->play.world.level.list_index + 1, s->play.world.level.title, s->play.lives, s->play.energy, s->play.bonus);
    SDL_RenderDebugTextFormat(r, 4, static_cast<float>(v.height - 12),
                              "st %d x %d y %d vx %d vy %d fl %d carry %04X song %d %d fps", h.action, h.x, h.y, h.vx,
                              h.vy, s->play.world.level.floor_class[hero_tile], w.objects.held.sprite, s->shown.current_song, s->debug.measured_fps);
}

// Lives, energy and bonus along the top of the view, in the game's font.
void draw_status_line(const Session *s, const View &v) {
    char line[48];
    SDL_snprintf(line, sizeof line, "LIVES %d  ENERGY %d  BONUS %d", s->play.lives, s->play.energy, s->play.bonus);
    font_draw_centred(&s->shown.pictures.font, v.renderer, v.width / 2, STATUS_LINE_Y, line, 255);
}

// The view of the play field: the camera between its last two positions.
View play_view(const Session *s, float alpha) {
    const SessionSettings *settings = &s->settings;
    if (!settings->interpolate) alpha = 1.0f;
    // In tile mode the camera goes straight to its latest position, while the sprites still move
    // smoothly by the caller's alpha.
    const float camera_alpha = settings->camera.mode == CAMERA_TILES ? 1.0f : alpha;
    const Camera &c = s->play.world.camera;
    View v{video_renderer(), video_target(), video_view_width(), video_view_height(), 0, 0};
    // The camera is rounded to whole pixels once, so tiles and sprites shift by the same amount.
    // From 100 to 108 at alpha 0.5 it stands at 104.
    v.cx = static_cast<int>(std::lround(c.prev_x + (c.x - c.prev_x) * camera_alpha));
    v.cy = static_cast<int>(std::lround(c.prev_y + (c.y - c.prev_y) * camera_alpha));
    return v;
}

// Paints from back to front: tiles, elevators, projectiles, enemies, objects, the carried object,
// the hero, then text and bars. Changing the order changes what covers what. The slot loops count
// down so that a lower slot lands on top of a higher one.
void draw_play_field(const Session *s, float alpha) {
    if (!s->play.level_loaded) return;
    // play_view adjusts its own copy of alpha, so the sprite positions below need the same
    // override here.
    if (!s->settings.interpolate) alpha = 1.0f;
    const View v = play_view(s, alpha);

    draw_tiles(s, v);
    // The final sequence replaces the usual sprites, and its early return also leaves out the
    // status line, the flash text and the debug overlay.
    if (s->play.substate == PLAY_FINAL) {
        const FinalSequence &f = s->play.final_sequence;
        draw_sprite_value(s, v, f.b.sprite, lerp(f.b.prev_x, f.b.x, alpha), lerp(f.b.prev_y, f.b.y, alpha));
        draw_sprite_value(s, v, f.a.sprite, lerp(f.a.prev_x, f.a.x, alpha), lerp(f.a.prev_y, f.a.y, alpha));
        if (f.phase >= FINAL_CLOSING) {
            // The ticks stop counting at 31, so t runs from 0 to 248. In a 320-pixel view the left
            // half slides from -118 to 130 and the right half from 438 to 190. Adding cx and cy
            // cancels the subtraction in draw_sprite_value and fixes both halves to the view
            // instead of the level.
            const int t = SDL_min(f.ticks, 31) * 8, o = (v.width - 320) / 2, y = (v.height - 200) / 2 + 100;
            draw_sprite_value(s, v, FINAL_CLOSING_SPRITE_LEFT, t + o - 118 + v.cx, y + v.cy);
            draw_sprite_value(s, v, FINAL_CLOSING_SPRITE_RIGHT, -t + o + 438 + v.cx, y + v.cy);
        }
        return;
    }
    const World &w = s->play.world;
    for (int i = ELEVATOR_SLOTS - 1; i >= 0; --i) {
        const Elevator &e = w.elevators.elevators[i];
        draw_sprite_value(s, v, e.sprite, lerp(e.prev_x, e.x, alpha), lerp(e.prev_y, e.y, alpha));
    }
    for (int i = ENEMY_PROJECTILES - 1; i >= 0; --i) {
        const EnemySprite &p = w.enemies.projectiles[i];
        draw_sprite_value(s, v, p.sprite, lerp(p.prev_x, p.x, alpha), lerp(p.prev_y, p.y, alpha));
    }
    // The count is capped at the number of slots before it is used as an index.
    for (int i = SDL_min(w.enemies.visible_count, ENEMY_SLOTS) - 1; i >= 0; --i) {
        const EnemySprite &e = w.enemies.visible[i];
        // Empty slots are skipped before the flash bit is masked off: 0xFFFF with a bit cleared
        // would no longer pass for empty in draw_sprite_value.
        if (e.sprite == ENEMY_NONE) continue;
        draw_sprite_value(s, v, e.sprite & ~ENEMY_FLASH, lerp(e.prev_x, e.x, alpha), lerp(e.prev_y, e.y, alpha),
                          (e.sprite & ENEMY_FLASH) != 0);
    }
    for (int i = OBJECT_SLOTS - 1; i >= 0; --i) {
        const WorldObject &o = w.objects.objects[i];
        draw_sprite_value(s, v, o.sprite, lerp(o.prev_x, o.x, alpha), lerp(o.prev_y, o.y, alpha));
    }
    const WorldObject &held = w.objects.held;
    draw_sprite_value(s, v, held.sprite, lerp(held.prev_x, held.x, alpha), lerp(held.prev_y, held.y, alpha));
    const Hero &h = s->play.world.hero;
    // Bit 1 of the timer makes the hero blink, two values hidden and two shown: 7 and 6 hide him,
    // 5 and 4 show him.
    if (!(h.immunity_timer > 0 && (h.immunity_timer & 2)))
        draw_sprite_value(s, v, h.sprite, lerp(h.prev_x, h.x, alpha), lerp(h.prev_y, h.y, alpha));
    if (s->play.substate == PLAY_GAME_OVER) {
        // The same slide as in the final sequence, timed by the ticks of the game-over substate.
        const int t = SDL_min(s->play.substate_ticks, 31) * 8, o = (v.width - 320) / 2, y = (v.height - 200) / 2 + 100;
        draw_sprite_value(s, v, GAME_OVER_SPRITE_LEFT, t + o - 118 + v.cx, y + v.cy);
        draw_sprite_value(s, v, GAME_OVER_SPRITE_RIGHT, -t + o + 438 + v.cx, y + v.cy);
    }
    if (s->play.substate == PLAY_PLAYING && s->play.energy_bar_timer > 0) draw_energy_bar(s, v);
    if (s->shown.status_line) draw_status_line(s, v);
    // The field is also drawn behind the pause and options screens, and the state test keeps the
    // flash text off those.
    if (s->shown.flash[0] && s->state == STATE_PLAYING)
        font_draw_centred(&s->shown.pictures.font, v.renderer, v.width / 2, v.height - FLASH_FROM_BOTTOM, s->shown.flash, 255);
    if (s->debug.overlay) draw_debug_overlay(s, v);
}

// A line of SDL's own text at the bottom of the screen: it shows even without the game's font.
void draw_menu_message(SDL_Renderer *renderer, const char *text, int width, int height) {
    // Centres the text by its character count: 20 characters of 8 pixels in a 320-pixel view start
    // at 80. Text too wide to fit gives a negative x, and the drawing call then starts it at 2 so
    // that its beginning stays readable.
    const float x = static_cast<float>(width - static_cast<int>(SDL_strlen(text)) * SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE) / 2;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 200);
    const SDL_FRect band = {0, static_cast<float>(height - 14), static_cast<float>(width), 12};
    SDL_RenderFillRect(renderer, &band);
    SDL_SetRenderDrawColor(renderer, 255, 220, 120, 255);
    SDL_RenderDebugText(renderer, x < 2 ? 2 : x, static_cast<float>(height - 12), text);
}

}  // namespace

// Reports, in view pixels, the rectangle that session_draw covers first with opaque content. False
// means no such area is known. The choice of picture, shift and alpha must stay the same as in
// session_draw, or the area would not match what is drawn. It may reach past the view's edges
// where tiles are partly visible.
bool session_opaque_area(const Session *s, float alpha, SDL_Rect *area) {
    if (!s || !area) return false;
    auto picture = [&](SDL_Texture *texture, int shift) { return menu_picture_rect(texture, shift, area); };
    const bool play_field = s->state == STATE_PLAYING || s->state == STATE_PAUSE ||
                            (s->state == STATE_OPTIONS && s->front.options_from_pause);
    if (play_field) {
        if (!s->play.level_loaded || !s->shown.tileset.texture) return false;
        // Paused and options screens draw the field at alpha 1, so the same value is used here.
        const View v = play_view(s, s->state == STATE_PLAYING ? alpha : 1.0f);
        const TileRange r = visible_tiles(s->play.world.level, v);
        if (r.last_row < r.first_row || r.last_column < r.first_column) return false;
        // The tiles drawn first are opaque: the part of the view they fill needs no clearing.
        *area = {r.first_column * 16 - v.cx, r.first_row * 16 - v.cy, (r.last_column - r.first_column + 1) * 16,
                 (r.last_row - r.first_row + 1) * 16};
        return true;
    }
    switch (s->state) {
    case STATE_TITLE: return picture(s->front.title_phase == 0 ? s->shown.pictures.first_picture : s->shown.pictures.title_picture, 0);
    case STATE_ENDING: return picture(s->shown.pictures.ending_picture, 0);
    case STATE_MAIN_MENU:
    case STATE_PASSWORD:
    case STATE_OPTIONS: return picture(s->shown.pictures.menu_picture, -menu_margin());
    default: return false;
    }
}

// Draws the screen for the current state, then sets the brightness for the whole picture. Alpha
// matters just while playing; the other states show fixed positions. The session must not be null,
// as it is read without a test.
void session_draw(const Session *s, float alpha) {
    SDL_Renderer *renderer = video_renderer();
    if (!renderer) return;
    const int width = video_view_width();
    const int top = menu_screen_top(), m = menu_margin(), cx = width / 2;
    const Font *font = &s->shown.pictures.font;
    switch (s->state) {
    case STATE_TITLE:
        menu_draw_picture(renderer, s->front.title_phase == 0 ? s->shown.pictures.first_picture : s->shown.pictures.title_picture, 0);
        break;
    case STATE_MAIN_MENU:
        // Each step of menu_offset raises the list by 14 pixels: at 1 it starts at top + m + 132.
        menu_draw_picture(renderer, s->shown.pictures.menu_picture, -m);
        // CONTINUE, when there, goes above the band the picture leaves for the menu.
        menu_list_draw(&s->front.menu, font, &s->shown.pictures, renderer, cx,
                       top + m + 146 - 14 * s->front.menu_offset, s->tick_count);
        break;
    case STATE_PASSWORD:
        menu_draw_picture(renderer, s->shown.pictures.menu_picture, -m);
        password_draw(&s->front.password, font, renderer, cx, top + m + 152, s->tick_count);
        break;
    case STATE_INTRO: {
        // When resuming at a checkpoint the level shown is the one held in the world, otherwise
        // the one about to start. The index counts from 0, hence k + 1, and an index with no entry
        // gets an empty title.
        const int k = s->play.resume_at_checkpoint ? s->play.world.level.list_index : s->play.level_to_start;
        const LevelEntry *entry = level_entry(k);
        intro_draw(font, renderer, k + 1, entry ? entry->title : "", s->play.bonus, s->play.lives);
        break;
    }
    case STATE_PLAYING:
        draw_play_field(s, alpha);
        break;
    case STATE_PAUSE:
        draw_play_field(s, 1.0f);
        // Darkens what is already drawn, so it must come after the field and before the text that
        // should stay bright.
        menu_dim(renderer, 160);
        font_draw_centred(font, renderer, cx, top + 64, "PAUSE", 255);
        menu_list_draw(&s->front.menu, font, &s->shown.pictures, renderer, cx, top + 96, s->tick_count);
        break;
    case STATE_NOTICE: {
        const char *lines[2] = {s->play.notice[0], s->play.notice[1]};
        // With an empty second line, the single line starts 12 pixels lower.
        notice_draw(font, renderer, lines, 2, s->play.notice[1][0] ? 80 : 92);
        break;
    }
    case STATE_ENDING:
        menu_draw_picture(renderer, s->shown.pictures.ending_picture, 0);
        break;
    case STATE_OPTIONS:
        if (s->front.options_from_pause) draw_play_field(s, 1.0f);
        else menu_draw_picture(renderer, s->shown.pictures.menu_picture, -m);
        // Just the dimmed background is drawn here; session_draw_overlay adds the options
        // themselves.
        menu_dim(renderer, 170);
        break;
    default:
        break;
    }
    if (s->front.message[0] && (s->state == STATE_TITLE || s->state == STATE_MAIN_MENU || s->state == STATE_PASSWORD))
        draw_menu_message(renderer, s->front.message, width, video_view_height());
    // Multiplying before dividing keeps the scale in whole numbers: a fade of 128 and a brightness
    // of 128 give 64.
    video_set_brightness(static_cast<uint8_t>(s->debug.fade_level * s->shown.brightness / 255));
}

void session_draw_overlay(const Session *s) {
    if (!s || s->state != STATE_OPTIONS) return;
    // An accent of 0 means the font supplies none, and the fallback colour is used.
    const uint32_t accent = s->shown.pictures.font.accent ? s->shown.pictures.font.accent : OPTIONS_FALLBACK_ACCENT;
    // The same product as in session_draw, handed to options_draw so the options fade in step with
    // the background.
    const int brightness = SDL_clamp(s->debug.fade_level * s->shown.brightness / 255, 0, 255);
    const OptionsValues values = session_options_values(s);
    options_draw(&s->front.options, values, video_renderer(), accent, static_cast<uint8_t>(brightness));
}
