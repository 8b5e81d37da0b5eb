#include "game/session.h"

#include <SDL3/SDL.h>

#include <cstring>

#include "core/config.h"
#include "audio/audio.h"
#include "game/settings.h"
#include "input/input.h"
#include "video/video.h"
#include "game/replay.h"
#include "menu/password.h"
#include "world/tables.h"

namespace {

constexpr int FADE_STEP = 24;
constexpr int FULL_BRIGHTNESS = 255;
constexpr int TITLE_FIRST_TICKS = 109;
constexpr int TITLE_PICTURE_TICKS = 721;
constexpr int TALLY_TICKS = 15;
constexpr int INTRO_EARLIEST_LEAVE = 12;
constexpr int INTRO_LONGEST = 216;
constexpr int NOTICE_TICKS = 72;
constexpr int NOTICE_EARLIEST_LEAVE = 12;
constexpr int ENDING_QUIET_TICKS = 36;
constexpr int ENDING_TICKS = 1080;
constexpr int ENERGY_BAR_TICKS = 50;
constexpr int LAST_LEVEL_SLOT = 16;  // finishing its boss starts the final sequence

// The view the world is seen in: the window's, or the one a headless replay check gives.
struct ViewOverride {
    int width, height;
};
ViewOverride g_view_override;

int view_width() { return g_view_override.width > 0 ? g_view_override.width : video_view_width(); }
int view_height() { return g_view_override.height > 0 ? g_view_override.height : video_view_height(); }

void request_transition(Session *s, Transition transition) {
    if (s->pending_transition != TRANSITION_NONE) return;
    s->pending_transition = transition;
    s->fade_speed = -FADE_STEP;
}

void play_song(Session *s, int song) {
    s->current_song = song;
    audio_play_song(song);
}

void play_menu_song(Session *s) {
    if (s->current_song != SONG_MENU) play_song(s, SONG_MENU);
}

bool confirm_pressed() {
    return input_pressed(ACTION_ACTION) || input_pressed(ACTION_JUMP) || input_pressed(ACTION_MENU) ||
           input_pressed(ACTION_PAUSE);
}

int start_lives() {
    const int32_t lives = session_settings()->start_lives;
    return lives >= 0 ? lives : game_rules().start_lives;
}

// Copies every current position into its previous one, so that drawing shows the world standing still.
void freeze_motion(Session *s) { world_freeze(&s->world); }

void show_main_menu(Session *s, int selected) {
    s->state = STATE_MAIN_MENU;
    menu_list_init(&s->menu, MAIN_MENU_ENTRIES, 4, selected);
}

void new_game(Session *s, int level) {
    s->lives = start_lives();
    s->energy = game_rules().start_energy;
    s->bonus = 0;
    s->level_to_start = level;
    s->resume_at_checkpoint = false;
    request_transition(s, TRANSITION_INTRO);
}

void start_level_song(Session *s) {
    const LevelEntry *entry = level_entry(s->world.level.list_index);
    const int song = entry ? entry->song : -1;
    if (song >= 0) {
        play_song(s, song);
    } else {
        s->current_song = -1;
        audio_stop_music();
    }
}

// Tells the objects, enemies and elevators where the camera is (in whole pixels).
void give_view(Session *s) {
    world_set_view(&s->world, static_cast<int>(s->world.camera.x), static_cast<int>(s->world.camera.y),
                   view_width(), view_height());
}

void centre_camera(Session *s) {
    camera_init(&s->world.camera, &s->world.level, s->world.hero.x, s->world.hero.y, view_width(),
                view_height());
    s->camera_locked = false;
    give_view(s);
}

void perform_transition(Session *s, int transition) {
    switch (transition) {
    case TRANSITION_TITLE_PICTURE:
        s->state = STATE_TITLE;
        s->title_phase = 1;
        s->screen_ticks = 0;
        play_song(s, SONG_MENU);
        break;
    case TRANSITION_MAIN_MENU:
        show_main_menu(s, 0);
        play_menu_song(s);
        break;
    case TRANSITION_INTRO:
        s->state = STATE_INTRO;
        s->intro_ticks = 0;
        s->tally_step = 0;
        if (s->resume_at_checkpoint) {
            world_restart(&s->world);
            centre_camera(s);
            s->energy = game_rules().start_energy;
            s->play_substate = PLAY_PLAYING;
            s->death_countdown = 0;
        }
        play_song(s, SONG_INTRO);
        break;
    case TRANSITION_PLAY:
        if (s->resume_at_checkpoint) {
            s->resume_at_checkpoint = false;
            s->state = STATE_PLAYING;
            start_level_song(s);
        } else if (!session_start_level(s, s->level_to_start)) {
            const LevelEntry *entry = level_entry(s->level_to_start);
            SDL_snprintf(s->menu_message, sizeof s->menu_message, "Level %d can't be loaded (%s.sqz)",
                         s->level_to_start + 1, entry ? entry->name : "?");
            perform_transition(s, TRANSITION_MAIN_MENU);
        }
        break;
    case TRANSITION_ENDING:
        s->state = STATE_ENDING;
        s->screen_ticks = 0;
        play_song(s, SONG_ENDING);
        break;
    case TRANSITION_NOTICE:
        s->state = STATE_NOTICE;
        s->notice_ticks = 0;
        break;
    case TRANSITION_NOTICE_DONE:
        s->state = STATE_PLAYING;
        s->notice[0][0] = s->notice[1][0] = 0;
        break;
    default:
        break;
    }
}

// Pictures and the font that did not load are named on the title and menu screens.
void note_missing_pictures(Session *s) {
    if (!video_renderer()) return;  // nothing is drawn without a window anyway
    const struct {
        const void *texture;
        const char *file;
    } parts[] = {{s->front.font.texture, "fonts.sqz"},       {s->front.first_picture, "vokle.sqz"},
                 {s->front.title_picture, "titre.sqz"},    {s->front.menu_picture, "menu.sqz"},
                 {s->front.ending_picture, "levela.sqz"}};
    char missing[96] = "";
    for (const auto &p : parts) {
        if (p.texture) continue;
        SDL_strlcat(missing, missing[0] ? ", " : "", sizeof missing);
        SDL_strlcat(missing, p.file, sizeof missing);
    }
    if (missing[0]) SDL_snprintf(s->menu_message, sizeof s->menu_message, "Can't show %s", missing);
}

void tick_title(Session *s) {
    ++s->screen_ticks;
    const int limit = s->title_phase == 0 ? TITLE_FIRST_TICKS : TITLE_PICTURE_TICKS;
    const Transition next = s->title_phase == 0 ? TRANSITION_TITLE_PICTURE : TRANSITION_MAIN_MENU;
    if (s->screen_ticks >= limit || confirm_pressed()) request_transition(s, next);
}

void tick_main_menu(Session *s) {
    const int chosen = menu_list_update(&s->menu);
    switch (chosen) {
    case 0:
        new_game(s, 0);
        break;
    case 1:
        s->state = STATE_PASSWORD;
        password_init(&s->password);
        break;
    case 2:
        options_init(&s->options);
        s->state = STATE_OPTIONS;
        break;
    case 3:
        s->quit_request = true;
        break;
    case MENU_BACK:
        if (s->menu.selected == 3) s->quit_request = true;
        else s->menu.selected = 3;
        break;
    default:
        break;
    }
}

void tick_password(Session *s) {
    const int result = password_update(&s->password);
    if (result == PASSWORD_CANCEL) {
        show_main_menu(s, 1);
        play_menu_song(s);
    } else if (result >= 0) {
        new_game(s, result);
    }
}

void tick_intro(Session *s) {
    ++s->intro_ticks;
    if (s->bonus >= 10 || s->tally_step > 0) {
        if (s->intro_ticks % TALLY_TICKS != 0) return;
        --s->bonus;
        if (s->tally_step == 9) {
            s->tally_step = 0;
            s->lives = SDL_min(s->lives + 1, game_rules().max_lives);
        } else {
            ++s->tally_step;
        }
        return;
    }
    if (s->intro_ticks >= INTRO_LONGEST ||
        (s->intro_ticks >= INTRO_EARLIEST_LEAVE && (input_pressed(ACTION_ACTION) || input_pressed(ACTION_JUMP))))
        request_transition(s, TRANSITION_PLAY);
}

void tick_pause(Session *s) {
    freeze_motion(s);
    const int chosen = menu_list_update(&s->menu);
    if (input_pressed(ACTION_PAUSE) || chosen == MENU_BACK) {
        audio_pause(false);
        s->state = STATE_PLAYING;
        return;
    }
    if (chosen == MENU_NOTHING) return;
    audio_pause(false);
    s->state = STATE_PLAYING;
    switch (chosen) {
    case 1:
        s->level_to_start = s->world.level.list_index;
        s->resume_at_checkpoint = false;
        request_transition(s, TRANSITION_PLAY);
        break;
    case 2:
        request_transition(s, TRANSITION_MAIN_MENU);
        break;
    case 3:
        s->quit_request = true;
        break;
    default:
        break;
    }
}

void tick_notice(Session *s) {
    freeze_motion(s);
    ++s->notice_ticks;
    if (s->notice_ticks >= NOTICE_TICKS ||
        (s->notice_ticks >= NOTICE_EARLIEST_LEAVE && (input_pressed(ACTION_ACTION) || input_pressed(ACTION_JUMP))))
        request_transition(s, TRANSITION_NOTICE_DONE);
}

void tick_ending(Session *s) {
    ++s->screen_ticks;
    if (s->screen_ticks < ENDING_QUIET_TICKS) return;
    if (s->screen_ticks >= ENDING_TICKS || confirm_pressed()) request_transition(s, TRANSITION_MAIN_MENU);
}

void tick_options(Session *s) {
    SessionSettings *settings = session_settings();
    const OptionsChanges changes = options_update(&s->options, settings->difficulty);
    int32_t difficulty = settings->difficulty;
    session_apply_options(&s->options, changes, &difficulty);
    settings->difficulty = static_cast<Difficulty>(difficulty);
    if (!changes.finished) return;
    show_main_menu(s, 2);
    play_menu_song(s);
}

// --- Play ---

void lose_life(Session *s) {
    if (s->lives == 0) s->game_over_pending = true;
    else --s->lives;
    s->death_countdown = 2;
}

void enter_substate(Session *s, PlaySubstate substate) {
    s->play_substate = substate;
    s->substate_ticks = 0;
}

// Puts the hero at the next of the level's gates, elevators and finish in turn.
void warp(Session *s) {
    World &w = s->world;
    struct Target {
        const char *kind;
        int x, y;
    };
    Target targets[LEVEL_GATE_SLOTS + ELEVATOR_SLOTS + 1];
    int count = 0;
    for (int i = 0; i < w.level.gate_count && i < LEVEL_GATE_SLOTS; ++i)
        targets[count++] = {"gate", w.level.gates[i].entrance_column * 16 + 8, w.level.gates[i].entrance_row * 16};
    for (const Elevator &e : w.elevators.elevators)
        if (e.sprite != 0xFFFF) targets[count++] = {"elevator", e.x + 16, e.y - 24};
    targets[count++] = {"finish", w.level.finish_x + 8, w.level.finish_y};
    const Target &t = targets[static_cast<unsigned>(s->warp_counter) % static_cast<unsigned>(count)];
    ++s->warp_counter;
    w.hero.x = w.hero.prev_x = t.x;
    w.hero.y = w.hero.prev_y = t.y;
    w.hero.vx = w.hero.vy = 0;
    centre_camera(s);
    SDL_Log("warp to %s: x %d y %d", t.kind, t.x, t.y);
}

void debug_actions(Session *s) {
    if (input_pressed(ACTION_DEBUG_PREV_LEVEL)) session_start_level(s, s->world.level.list_index - 1);
    if (input_pressed(ACTION_DEBUG_NEXT_LEVEL)) session_start_level(s, s->world.level.list_index + 1);
    if (input_pressed(ACTION_DEBUG_NEXT_SONG)) {
        play_song(s, (s->current_song + 1) % 16);
        SDL_Log("song %d", s->current_song);
    }
    if (input_pressed(ACTION_DEBUG_SFX)) {
        audio_play_sfx(s->debug_sound);
        SDL_Log("sfx %d", s->debug_sound);
        s->debug_sound = (s->debug_sound + 1) % 14;
    }
    if (input_pressed(ACTION_DEBUG_FADE)) s->debug_fade_speed = s->debug_fade_level > 0 ? -8 : 8;
    if (input_pressed(ACTION_DEBUG_OVERLAY)) s->debug_overlay = !s->debug_overlay;
    if (input_pressed(ACTION_DEBUG_DIE) && !session_settings()->invincible && s->play_substate == PLAY_PLAYING)
        lose_life(s);
    if (input_pressed(ACTION_DEBUG_WARP) && s->play_substate == PLAY_PLAYING) warp(s);
}

int level_letter(const Session *s) {
    const LevelEntry *entry = level_entry(s->world.level.list_index);
    return entry ? entry->letter_index : -1;
}

// The final sequence begins on the last level once no boss is left: the camera rests on the
// level's drawn part.
void start_final_sequence(Session *s) {
    enter_substate(s, PLAY_FINAL);
    final_sequence_start(&s->final_sequence);
    const Level &level = s->world.level;
    int last_column = 1;
    for (int column = LEVEL_WIDTH - 1; column > 0 && last_column == 1; --column)
        for (int row = 0; row < level.rows; ++row)
            if (tile_at(&level, column, row) != 0) {
                last_column = column + 1;
                break;
            }
    Camera &camera = s->world.camera;
    camera.scrolling_x = camera.scrolling_y = false;
    camera.x = camera.prev_x = static_cast<float>((last_column * 16 - view_width()) / 2);
    camera.y = camera.prev_y = static_cast<float>((level.rows * 16 - view_height()) / 2);
    s->camera_locked = true;
}

void take_gate(Session *s, int gate_index) {
    World &w = s->world;
    const LevelGate &g = w.level.gates[gate_index];
    w.hero.x = w.hero.prev_x = g.exit_column * 16;
    w.hero.y = w.hero.prev_y = g.exit_row * 16;
    w.hero.vx = w.hero.vy = 0;
    camera_place(&w.camera, &w.level, g.camera_column, g.camera_row, view_width(), view_height());
    give_view(s);
    s->camera_locked = g.camera_locked;
    w.objects.held.x = w.objects.held.prev_x = w.hero.x;
    w.objects.held.y = w.objects.held.prev_y = w.hero.y;
    objects_begin_tick(&w.objects);
    s->brightness = 0;
    s->fade_speed = FADE_STEP;
}

void set_notice(Session *s, const char *line1, const char *line2) {
    SDL_strlcpy(s->notice[0], line1, sizeof s->notice[0]);
    SDL_strlcpy(s->notice[1], line2, sizeof s->notice[1]);
    SDL_Log("notice: %s %s", s->notice[0], s->notice[1]);
}

}  // namespace

void session_apply_events(Session *s, const TickEvents &e) {
    const SessionSettings *settings = session_settings();
    if (e.song >= 0) play_song(s, e.song);
    for (int i = 0; i < e.sound_count && i < EVENT_SOUND_LIMIT; ++i) audio_play_sfx(e.sounds[i]);
    const int total = e.damage + (settings->difficulty == DIFFICULTY_HIGH ? 2 : 1) * e.hits;
    if (total > 0) {
        if (!settings->invincible && s->death_countdown == 0) {
            for (int i = 0; i < total; ++i) {
                if (s->energy == 0) {
                    lose_life(s);
                    break;
                }
                --s->energy;
            }
        }
        s->energy_bar_timer = ENERGY_BAR_TICKS;
        if (e.hits != 0 && settings->difficulty == DIFFICULTY_LOW) s->world.hero.immunity_timer = 72;
    }
    for (int i = 0; i < e.energy_gains; ++i) {
        s->energy_bar_timer = ENERGY_BAR_TICKS;
        if (s->energy < game_rules().max_energy) ++s->energy;
        else ++s->bonus;
    }
    if (e.checkpoint) set_notice(s, "CHECKPOINT", "");
    if (e.code_notice) {
        const int k = e.special_code ? 13 : s->world.level.list_index;
        const char *code = level_code(k);
        char line1[32], line2[32];
        SDL_snprintf(line1, sizeof line1, "CODE  %s", code ? code : "____");
        SDL_snprintf(line2, sizeof line2, "LEVEL  %d", k + 1);
        set_notice(s, line1, line2);
    }
    if (e.death && !settings->invincible && s->play_substate == PLAY_PLAYING) lose_life(s);
}

namespace {

void tick_playing(Session *s) {
    World &w = s->world;
    if (level_letter(s) == LAST_LEVEL_SLOT && w.enemies.boss_count == 0) {
        start_final_sequence(s);
        return;
    }
    give_view(s);
    // A replay gives the input and the tick count of every world tick; a recording keeps them.
    HeroInput played{};
    if (s->play_input.next) {
        s->play_input.next(s->play_input.context, w, &played, &s->tick_count);
    } else if (replay_playing()) {
        uint32_t tick = s->tick_count;
        if (replay_next(&played, &tick)) s->tick_count = tick;
    } else {
        played = session_hero_input(&w, session_settings()->pad_up_jumps);
    }
    replay_record(played, s->tick_count);
    TickEvents events;
    world_update(&w, played, session_settings()->physics, s->tick_count, &events);
    const bool finished = world_at_finish(&w, level_letter(s));
    if (!finished) {
        const int gate = world_gate_at_hero(&w);
        if (gate >= 0) take_gate(s, gate);
    }
    objects_animate(&w.objects, &w.hero, s->tick_count);
    session_apply_events(s, events);
    if (s->camera_locked) {
        w.camera.prev_x = w.camera.x;
        w.camera.prev_y = w.camera.y;
    } else {
        camera_update(&w.camera, &w.level, &w.hero, &w.enemies, session_settings()->camera, view_width(),
                      view_height());
    }
    if (finished) {
        s->game_over_pending = false;
        s->death_countdown = 0;
        enter_substate(s, PLAY_COMPLETE);
        s->notice[0][0] = s->notice[1][0] = 0;
        play_song(s, SONG_LEVEL_COMPLETE);
    } else {
        if (s->death_countdown > 0) --s->death_countdown;
        if (s->game_over_pending) {
            enter_substate(s, PLAY_GAME_OVER);
            w.hero.sprite = 13;
            play_song(s, SONG_GAME_OVER);
        } else if (s->death_countdown == 1) {
            enter_substate(s, PLAY_DYING);
            s->death_jump_speed = 15;
            hero_drop_on_death(&w.hero, &w.objects);
            w.hero.sprite = 13;
            play_song(s, SONG_DYING);
        }
    }
    if (s->notice[0][0]) {
        if (s->play_substate == PLAY_PLAYING && s->death_countdown == 0) request_transition(s, TRANSITION_NOTICE);
        else s->notice[0][0] = s->notice[1][0] = 0;
    }
}

void tick_dying(Session *s) {
    freeze_motion(s);
    ++s->substate_ticks;
    if (s->substate_ticks <= 60) {
        const int speed = SDL_max(s->death_jump_speed, -15);
        s->world.hero.y -= speed - 1;
        s->death_jump_speed = speed - 1;
        return;
    }
    if (s->substate_ticks > 287 || audio_music_finished()) {
        s->resume_at_checkpoint = !session_settings()->restart_on_death;
        s->level_to_start = s->world.level.list_index;
        request_transition(s, TRANSITION_INTRO);
    }
}

void tick_game_over(Session *s) {
    freeze_motion(s);
    ++s->substate_ticks;
    if (s->substate_ticks < 51) return;
    const int limit = audio_is_open() ? 2520 : 181;
    if (confirm_pressed() || audio_music_looped() || s->substate_ticks >= limit)
        request_transition(s, TRANSITION_MAIN_MENU);
}

void tick_level_complete(Session *s) {
    freeze_motion(s);
    ++s->substate_ticks;
    if (s->substate_ticks < 36) return;
    if (s->substate_ticks <= 287 && !audio_music_finished()) return;
    const int next = s->world.level.list_index + 1;
    if (next < level_count()) {
        s->level_to_start = next;
        s->resume_at_checkpoint = false;
        request_transition(s, TRANSITION_INTRO);
    } else {
        request_transition(s, TRANSITION_ENDING);
    }
}

void tick_final(Session *s) {
    freeze_motion(s);
    final_sequence_update(&s->final_sequence, input_pressed(ACTION_ACTION) || input_pressed(ACTION_JUMP));
    if (s->final_sequence.phase == FINAL_ENDED) request_transition(s, TRANSITION_ENDING);
}

void tick_play(Session *s) {
    if (s->energy_bar_timer > 0) --s->energy_bar_timer;
    if (s->tick_count % 4 == 0) s->animation_phase = (s->animation_phase + 1) % 3;
    debug_actions(s);
    if (input_pressed(ACTION_PAUSE) || input_pressed(ACTION_MENU)) {
        freeze_motion(s);
        s->state = STATE_PAUSE;
        menu_list_init(&s->menu, PAUSE_MENU_ENTRIES, 4, 0);
        audio_pause(true);
        return;
    }
    switch (s->play_substate) {
    case PLAY_PLAYING: tick_playing(s); break;
    case PLAY_DYING: tick_dying(s); break;
    case PLAY_GAME_OVER: tick_game_over(s); break;
    case PLAY_COMPLETE: tick_level_complete(s); break;
    case PLAY_FINAL: tick_final(s); break;
    default: break;
    }
    if (s->play_substate == PLAY_PLAYING) {
        const LevelEntry *entry = level_entry(s->world.level.list_index);
        const int song = entry ? entry->song : -1;
        if (song >= 0 && song != s->current_song && audio_music_finished()) play_song(s, song);
    }
}

// Why the session could not start, for the player.
char g_session_error[256];

// A level index taken round the level list; -1 without levels.
int wrapped_level(int index) {
    const int count = level_count();
    return count > 0 ? ((index % count) + count) % count : -1;
}

bool fail(const char *format, const char *detail) {
    SDL_snprintf(g_session_error, sizeof g_session_error, format, detail);
    SDL_Log("%s", g_session_error);
    return false;
}

}  // namespace

const char *session_error() { return g_session_error; }

const char *session_state_name(SessionState state) {
    static constexpr const char *NAMES[] = {"title",   "main_menu", "password", "intro",  "playing",
                                            "pause",   "notice",    "ending",   "options"};
    return state >= 0 && state < static_cast<int>(SDL_arraysize(NAMES)) ? NAMES[state] : "?";
}

const char *session_play_name(PlaySubstate substate) {
    static constexpr const char *NAMES[] = {"playing", "dying", "game_over", "complete", "final"};
    return substate >= 0 && substate < static_cast<int>(SDL_arraysize(NAMES)) ? NAMES[substate] : "?";
}

bool session_init(Session *s, int start_level) {
    *s = Session{};
    g_session_error[0] = 0;
    if (!level_list_build())
        return fail("%s has no levels this engine can read (its level table is damaged).", "VEQ.COM");
    if (!world_tables_load()) return fail("%s: the world tables can't be read.", "VEQ.COM");
    if (!gfx_atlas_build(&s->atlas))
        return fail("%s is missing or doesn't fit the sprite table of VEQ.COM, so no sprite can be drawn.",
                    "SPREXP.SQZ");
    menu_load_assets(&s->front, video_renderer());
    note_missing_pictures(s);
    final_sequence_load();
    s->debug_fade_level = FULL_BRIGHTNESS;
    s->current_song = -1;
    s->lives = start_lives();
    s->bonus = 0;
    s->energy = game_rules().start_energy;
    if (start_level > 0) {
        s->brightness = FULL_BRIGHTNESS;
        if (session_start_level(s, start_level - 1)) return true;
        const LevelEntry *entry = level_entry(wrapped_level(start_level - 1));
        char name[32];
        SDL_snprintf(name, sizeof name, "%s.sqz", entry ? entry->name : "?");
        return fail("%s is missing or not a level of this VEQ.COM.", name);
    }
    s->state = STATE_TITLE;
    s->brightness = 0;
    s->fade_speed = FADE_STEP;
    return true;
}

void session_free(Session *s) {
    gfx_tileset_free(&s->tileset);
    level_free(&s->world.level);
    gfx_atlas_free(&s->atlas);
    menu_free_assets(&s->front);
    world_tables_free();
    s->level_loaded = false;
    g_view_override = {};
}

HeroInput session_hero_input(const World *w, bool pad_up_jumps) {
    HeroInput in{};
    in.left = input_held(ACTION_LEFT);
    in.right = input_held(ACTION_RIGHT);
    in.down = input_held(ACTION_DOWN);
    in.action = input_held(ACTION_ACTION);
    const bool jump = input_held(ACTION_JUMP);
    if (!input_held(ACTION_UP)) {
        in.jump = jump;
        return in;
    }
    in.up = true;
    const bool keyboard = input_keyboard_held(ACTION_UP);
    in.jump = keyboard || pad_up_jumps || (w && world_ladder_near_hero(w)) || jump;
    return in;
}

bool session_start_level(Session *s, int index) {
    index = wrapped_level(index);
    if (index < 0) return false;
    Level fresh;
    if (!level_load(&fresh, index)) return false;

    // A recording or a playback covers one level from its start.
    if (s->level_loaded && (replay_recording() || replay_playing())) {
        replay_finish_recording();
        replay_reset();
    }
    gfx_tileset_free(&s->tileset);
    level_free(&s->world.level);
    s->world.level = fresh;
    s->level_loaded = true;

    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) {
        const LevelColor &c = s->world.level.palette[i];
        palette[i] = gfx_rgba(c.r, c.g, c.b, c.a);
    }
    SDL_Renderer *renderer = video_renderer();
    if (gfx_tileset_load(&s->tileset, s->world.level.tile_pixels, LEVEL_TILE_PICTURE_SIZE, LEVEL_TILE_PICTURE_SIZE))
        gfx_tileset_texture(&s->tileset, renderer, palette);
    gfx_atlas_texture(&s->atlas, renderer, palette);

    world_start(&s->world);
    centre_camera(s);

    s->state = STATE_PLAYING;
    s->play_substate = PLAY_PLAYING;
    s->substate_ticks = 0;
    s->game_over_pending = false;
    s->notice[0][0] = s->notice[1][0] = 0;
    s->energy = game_rules().start_energy;
    s->energy_bar_timer = 0;
    s->death_countdown = 0;
    s->warp_counter = 0;
    start_level_song(s);
    const LevelEntry *entry = level_entry(index);
    SDL_Log("level %d: %s (%s), song %d", index + 1, s->world.level.title, entry ? entry->name : "",
            entry ? entry->song : -1);
    return true;
}

void session_tick(Session *s) {
    ++s->tick_count;
    s->debug_fade_level = SDL_clamp(s->debug_fade_level + s->debug_fade_speed, 0, FULL_BRIGHTNESS);

    if (s->pending_transition != TRANSITION_NONE) {
        if (s->level_loaded) freeze_motion(s);
        if (s->brightness - FADE_STEP > 0) {
            s->brightness -= FADE_STEP;
            return;
        }
        s->brightness = 0;
        const int transition = s->pending_transition;
        s->pending_transition = TRANSITION_NONE;
        perform_transition(s, transition);
        s->fade_speed = FADE_STEP;
        return;
    }
    if (s->fade_speed > 0) {
        s->brightness += s->fade_speed;
        if (s->brightness >= FULL_BRIGHTNESS) {
            s->brightness = FULL_BRIGHTNESS;
            s->fade_speed = 0;
        }
    }
    switch (s->state) {
    case STATE_TITLE: tick_title(s); break;
    case STATE_MAIN_MENU: tick_main_menu(s); break;
    case STATE_PASSWORD: tick_password(s); break;
    case STATE_INTRO: tick_intro(s); break;
    case STATE_PLAYING: tick_play(s); break;
    case STATE_PAUSE: tick_pause(s); break;
    case STATE_NOTICE: tick_notice(s); break;
    case STATE_ENDING: tick_ending(s); break;
    case STATE_OPTIONS: tick_options(s); break;
    default: break;
    }
}

bool session_play_headless(Session *s, const ReplayHeader &header) {
    g_view_override = {header.view_width, header.view_height};
    replay_use_settings(header);
    return session_init(s, header.level);
}

void session_apply_options(OptionsScreen *options, const OptionsChanges &changes, int32_t *difficulty) {
    switch (changes.effect) {
    case OPTIONS_DIFFICULTY:
        if (difficulty) *difficulty = changes.difficulty;
        break;
    case OPTIONS_SOUND_DEVICE:
        if (!audio_set_device(changes.sound_device))
            options_show_message(options, "No sound device: the game runs silent.");
        break;
    case OPTIONS_VIEW_SIZE:
        video_set_view_size_setting(changes.view_width, changes.view_height);
        break;
    default:
        break;
    }
    ConfigSetting settings[OPTIONS_MOST_SAVES];
    const int count = SDL_clamp(changes.save_count, 0, OPTIONS_MOST_SAVES);
    for (int i = 0; i < count; ++i)
        settings[i] = {changes.saves[i].section, changes.saves[i].key, changes.saves[i].value};
    const bool saved = count == 0 || config_save_all(settings, count);
    if (!saved) options_show_message(options, changes.unsaved_message);
    else if (changes.saved_message) options_show_message(options, changes.saved_message);
}
