/*
 * Runs the game as a state machine stepped once per tick: session_tick counts the tick, moves the
 * fades along and hands control to the handler of the current state. Most changes of screen go
 * through request_transition, after which session_tick darkens the picture, lets
 * perform_transition switch the state in the dark and brightens it again; pausing, the options and
 * a quick load during play switch at once. During play, tick_playing steps the world and
 * session_apply_events turns what happened there into energy, lives, sounds and notices. A level
 * enters through install_level, either fresh from its file or with a quick save laid over it. The
 * session must be set up before it is ticked, and session_free releases its level, pictures and
 * tables.
 */
#include "game/session.h"

#include <SDL3/SDL.h>

#include <cstring>

#include "audio/audio.h"
#include "input/input.h"
#include "menu/password.h"
#include "video/video.h"
#include "world/tables.h"

namespace {

// Brightness taken or added per tick. From 255 a fade out passes 231, 207 and so on down to 15,
// and the eleventh tick reaches 0; a fade in likewise reaches 255 on its eleventh tick.
constexpr int FADE_STEP = 24;
constexpr int FULL_BRIGHTNESS = 255;
constexpr int TITLE_FIRST_TICKS = 109;
constexpr int TITLE_PICTURE_TICKS = 721;
constexpr int TALLY_TICKS = 15;
// Counted from the start of the introduction, tally included, so after a tally the keys work at
// once.
constexpr int INTRO_EARLIEST_LEAVE = 12;
constexpr int INTRO_LONGEST = 216;
constexpr int NOTICE_TICKS = 72;
constexpr int NOTICE_EARLIEST_LEAVE = 12;
constexpr int ENDING_QUIET_TICKS = 36;
constexpr int ENDING_TICKS = 1080;
constexpr int ENERGY_BAR_TICKS = 50;
constexpr int LAST_LEVEL_SLOT = 16;  // finishing its boss starts the final sequence
constexpr int SPECIAL_CODE_LEVEL = 13;  // the level index the special code bonus names
constexpr int DEATH_COUNTDOWN = 2;      // a lost life shows from the same tick's end
constexpr int DEATH_JUMP_SPEED = 15;    // how fast the dying hero leaps up at first
constexpr int DEATH_JUMP_TICKS = 60;
constexpr int SONG_WAIT_TICKS = 287;    // the dying and level-complete screens wait this long at most for their song
constexpr int COMPLETE_EARLIEST_LEAVE = 36;
constexpr int GAME_OVER_EARLIEST_LEAVE = 51;
constexpr int GAME_OVER_TICKS = 2520;         // with sound; its song has usually looped by then
constexpr int GAME_OVER_SILENT_TICKS = 181;   // without sound
constexpr int LOW_DIFFICULTY_IMMUNITY = 72;   // ticks a hit leaves the hero untouchable on LOW
constexpr int FLASH_TICKS = 54;               // a quick save's or load's line shows this long

// The main menu, with CONTINUE first when there is somewhere to go on from.
const char *const MAIN_MENU_WITH_CONTINUE[5] = {"CONTINUE", "START GAME", "PASSWORD", "OPTIONS", "QUIT"};
// The values are positions in the menu without CONTINUE. With it, a chosen position less the
// offset of 1 gives the same values: position 0 becomes -1, which is MAIN_CONTINUE, and position 1
// becomes MAIN_START.
enum MainMenuEntry : int { MAIN_START = 0, MAIN_PASSWORD = 1, MAIN_OPTIONS = 2, MAIN_QUIT = 3, MAIN_CONTINUE = -1 };
// Positions in PAUSE_MENU_ENTRIES; the two must keep the same order, as tick_pause compares the
// chosen position with these.
enum PauseEntry : int { PAUSE_CONTINUE = 0, PAUSE_RESTART = 1, PAUSE_OPTIONS = 2, PAUSE_MAIN_MENU = 3, PAUSE_QUIT = 4 };

// The view the world is seen in: the window's, or the one a headless run gives.
int view_width(const Session *s) { return s->shown.view_width > 0 ? s->shown.view_width : video_view_width(); }
int view_height(const Session *s) { return s->shown.view_height > 0 ? s->shown.view_height : video_view_height(); }

// The first request wins: until session_tick has performed it, further ones are dropped. The
// darkening itself is done by session_tick, which also holds back the state handlers meanwhile, so
// what a caller sets beside its request stays put until the switch.
void request_transition(Session *s, Transition transition) {
    if (s->pending_transition != TRANSITION_NONE) return;
    s->pending_transition = transition;
    s->shown.fade_speed = -FADE_STEP;
}

// Remembers the song as well as starting it: play_menu_song uses this to avoid a restart, and
// tick_play to tell a jingle from the level's own song.
void play_song(Session *s, int song) {
    s->shown.current_song = song;
    audio_play_song(song);
}

// Does nothing when the menu song is already the current one, so it runs on from the title picture
// into the menu.
void play_menu_song(Session *s) {
    if (s->shown.current_song != SONG_MENU) play_song(s, SONG_MENU);
}

// A screen that waits for a key: the menus' own confirm keys, or the game's action or jump.
bool go_on_pressed() {
    return input_menu_pressed(INPUT_MENU_CONFIRM) || input_pressed(ACTION_ACTION) || input_pressed(ACTION_JUMP);
}

// Wider than go_on_pressed by the back, menu and pause keys. The title, the game over screen and
// the ending take these; the introduction, the notice and the final sequence do not.
bool confirm_pressed() {
    return go_on_pressed() || input_menu_pressed(INPUT_MENU_BACK) || input_pressed(ACTION_MENU) ||
           input_pressed(ACTION_PAUSE);
}

// A negative setting means the game's own rule. 0 is a real choice: the hero then plays his last
// life, since lose_life ends the game at 0.
int start_lives(const Session *s) {
    const int32_t lives = s->settings.start_lives;
    return lives >= 0 ? lives : game_rules().start_lives;
}

// Copies every current position into its previous one, so that drawing shows the world standing still.
void freeze_motion(Session *s) { world_freeze(&s->play.world); }

bool can_continue(const Session *s) { return progress_can_continue(&s->saves); }

// selected is an entry of the menu without CONTINUE; MAIN_CONTINUE selects CONTINUE.
void show_main_menu(Session *s, int selected) {
    s->state = STATE_MAIN_MENU;
    s->front.menu_offset = can_continue(s) ? 1 : 0;
    // With CONTINUE listed, MAIN_CONTINUE (-1) becomes position 0 and MAIN_START (0) position 1.
    // Without it, SDL_max turns a -1 into the first entry.
    if (s->front.menu_offset) menu_list_init(&s->front.menu, MAIN_MENU_WITH_CONTINUE, 5, selected + 1);
    else menu_list_init(&s->front.menu, MAIN_MENU_ENTRIES, 4, SDL_max(selected, 0));
}

void show_pause_menu(Session *s, int selected) {
    s->state = STATE_PAUSE;
    menu_list_init(&s->front.menu, PAUSE_MENU_ENTRIES, PAUSE_MENU_COUNT, selected);
}

// A new text replaces one still showing and starts the full time again. session_tick counts the
// time down, during fades as well.
void flash(Session *s, const char *text) {
    SDL_strlcpy(s->shown.flash, text, sizeof s->shown.flash);
    s->shown.flash_ticks = FLASH_TICKS;
}

// --- The save file (game/progress) ---

// A level began afresh after its introduction (in play) or from the command line.
void note_level_start(Session *s, int index, bool in_play) {
    progress_level_started(&s->saves, index, s->play.lives, s->play.bonus, in_play);
}

void refuse_save(Session *s, SaveResult result) {
    char line[32];
    switch (result) {
    case SAVE_MISSING: SDL_strlcpy(line, "NO QUICK SAVE", sizeof line); break;
    case SAVE_FOREIGN: SDL_strlcpy(line, "SAVE OF ANOTHER GAME", sizeof line); break;
    case SAVE_NEWER: SDL_strlcpy(line, "SAVE OF A NEWER VERSION", sizeof line); break;
    case SAVE_CUT_SHORT: SDL_strlcpy(line, "SAVE CUT SHORT", sizeof line); break;
    case SAVE_NOT_A_FILE: SDL_strlcpy(line, "SAVE IS NO FILE", sizeof line); break;
    // Takes SAVE_DAMAGED as well as SAVE_NOT_A_SAVE, which has no wording of its own here.
    default: SDL_strlcpy(line, "SAVE DAMAGED", sizeof line); break;
    }
    flash(s, line);
}

// Starts over at a level, for START GAME and for a password alike, so a password brings no lives
// or bonus with it. The numbers are set before the introduction because its tally works on them; a
// bonus of 0 means there is nothing to tally.
void new_game(Session *s, int level) {
    s->play.lives = start_lives(s);
    s->play.energy = game_rules().start_energy;
    s->play.bonus = 0;
    s->play.level_to_start = level;
    s->play.resume_at_checkpoint = false;
    request_transition(s, TRANSITION_INTRO);
}

// CONTINUE: the quick save, or the start of the furthest level reached with the lives and bonus
// the player had there.
void continue_game(Session *s) {
    const ProgressContinue to = progress_continue(&s->saves);
    if (to.kind == PROGRESS_QUICK_LOAD) {
        request_transition(s, TRANSITION_QUICK_LOAD);
        return;
    }
    // Any other kind leaves the menu as it is, with no transition.
    if (to.kind != PROGRESS_LEVEL) return;
    // The stored bonus passes through the introduction's tally like any other: 10 or more of it
    // would be turned into lives there.
    const SaveProgress &p = to.at;
    s->play.lives = p.lives;
    s->play.bonus = p.bonus;
    s->play.energy = game_rules().start_energy;
    s->play.level_to_start = p.level;
    s->play.resume_at_checkpoint = false;
    request_transition(s, TRANSITION_INTRO);
}

// A level without an entry, or with a negative song, plays in silence. The current song is then
// set to -1, so that a later play_menu_song sees a difference and starts the menu song.
void start_level_song(Session *s) {
    const LevelEntry *entry = level_entry(s->play.world.level.list_index);
    const int song = entry ? entry->song : -1;
    if (song >= 0) {
        play_song(s, song);
    } else {
        s->shown.current_song = -1;
        audio_stop_music();
    }
}

void centre_camera(Session *s) { world_centre_camera(&s->play.world, view_width(s), view_height(s)); }

// Called by session_tick once the picture is black and the pending transition has been cleared. It
// changes the state and whatever the new screen counts from; the fade in is started by the caller
// afterwards.
void perform_transition(Session *s, int transition) {
    switch (transition) {
    case TRANSITION_TITLE_PICTURE:
        s->state = STATE_TITLE;
        s->front.title_phase = 1;
        s->front.screen_ticks = 0;
        play_song(s, SONG_MENU);
        break;
    case TRANSITION_MAIN_MENU:
        // Must come before the menu is built, because can_continue decides whether CONTINUE is
        // listed and selected.
        if (s->play.level_loaded) progress_drop_quick_save(&s->saves);  // the level was left
        show_main_menu(s, can_continue(s) ? MAIN_CONTINUE : MAIN_START);
        play_menu_song(s);
        break;
    case TRANSITION_QUICK_LOAD:
        if (!session_quick_load(s)) {  // the file went bad since the menu was shown: it is no save
            // The flash text holds the reason at this point, put there by the failed
            // session_quick_load. The save is forgotten before the menu is shown, so that CONTINUE
            // isn't offered on the strength of it.
            SDL_snprintf(s->front.message, sizeof s->front.message, "The save can't be used: %s", s->shown.flash);
            progress_forget(&s->saves);
            show_main_menu(s, MAIN_CONTINUE);
        }
        break;
    case TRANSITION_INTRO:
        s->state = STATE_INTRO;
        s->front.intro_ticks = 0;
        s->front.tally_step = 0;
        // After a death with a checkpoint the loaded level is kept and its world set back here,
        // before the introduction. The flag stays set so that TRANSITION_PLAY knows there is
        // nothing to load. Without the flag the substate is left as it was, which
        // session_start_level relies on to recognise a restart after a death.
        if (s->play.resume_at_checkpoint) {
            world_restart(&s->play.world);
            centre_camera(s);
            s->play.energy = game_rules().start_energy;
            s->play.substate = PLAY_PLAYING;
            s->play.death_countdown = 0;
        }
        play_song(s, SONG_INTRO);
        break;
    case TRANSITION_PLAY:
        if (s->play.resume_at_checkpoint) {
            // Used up here: left set, it would make the next TRANSITION_PLAY skip loading its
            // level.
            s->play.resume_at_checkpoint = false;
            s->state = STATE_PLAYING;
            start_level_song(s);
        } else if (session_start_level(s, s->play.level_to_start)) {
            note_level_start(s, s->play.world.level.list_index, true);
        } else {
            const LevelEntry *entry = level_entry(s->play.level_to_start);
            SDL_snprintf(s->front.message, sizeof s->front.message, "Level %d can't be loaded (%s.sqz)",
                         s->play.level_to_start + 1, entry ? entry->name : "?");
            // Performed directly rather than requested, as the picture is already black: the menu
            // appears in the same tick.
            perform_transition(s, TRANSITION_MAIN_MENU);
        }
        break;
    case TRANSITION_ENDING:
        s->state = STATE_ENDING;
        s->front.screen_ticks = 0;
        play_song(s, SONG_ENDING);
        break;
    case TRANSITION_NOTICE:
        s->state = STATE_NOTICE;
        s->play.notice_ticks = 0;
        break;
    case TRANSITION_NOTICE_DONE:
        s->state = STATE_PLAYING;
        // An empty first line is how tick_playing knows there is no notice; if the text stayed, it
        // would ask for the same notice again on the next tick.
        s->play.notice[0][0] = s->play.notice[1][0] = 0;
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
    } parts[] = {{s->shown.pictures.font.texture, "fonts.sqz"},       {s->shown.pictures.first_picture, "vokle.sqz"},
                 {s->shown.pictures.title_picture, "titre.sqz"},    {s->shown.pictures.menu_picture, "menu.sqz"},
                 {s->shown.pictures.ending_picture, "levela.sqz"}};
    // Room for all five names with their separators, which come to 53 characters.
    char missing[96] = "";
    for (const auto &p : parts) {
        if (p.texture) continue;
        SDL_strlcat(missing, missing[0] ? ", " : "", sizeof missing);
        SDL_strlcat(missing, p.file, sizeof missing);
    }
    if (missing[0]) SDL_snprintf(s->front.message, sizeof s->front.message, "Can't show %s", missing);
}

// Phase 0 leads to the title picture and phase 1 to the menu, each after its own time or a key. A
// key therefore skips one picture, not both.
void tick_title(Session *s) {
    ++s->front.screen_ticks;
    const int limit = s->front.title_phase == 0 ? TITLE_FIRST_TICKS : TITLE_PICTURE_TICKS;
    const Transition next = s->front.title_phase == 0 ? TRANSITION_TITLE_PICTURE : TRANSITION_MAIN_MENU;
    if (s->front.screen_ticks >= limit || confirm_pressed()) request_transition(s, next);
}

void open_options(Session *s, bool from_pause) {
    options_init(&s->front.options, from_pause);
    s->front.options_from_pause = from_pause;
    s->state = STATE_OPTIONS;
}

void tick_main_menu(Session *s) {
    const int chosen = menu_list_update(&s->front.menu);
    // QUIT is the last entry with or without CONTINUE, so its position comes from the count.
    const int quit = s->front.menu.count - 1;
    if (chosen == MENU_BACK) {
        // Back first moves the selection to QUIT; back again, with QUIT selected, leaves the game.
        if (s->front.menu.selected == quit) s->quit_request = true;
        else s->front.menu.selected = quit;
        return;
    }
    if (chosen < 0) return;
    // Removes the shift that CONTINUE causes. With CONTINUE shown, START GAME is position 1 and 1
    // - 1 = 0; without it the offset is 0 and START GAME is position 0 already.
    switch (chosen - s->front.menu_offset) {
    case MAIN_CONTINUE:
        continue_game(s);
        break;
    case MAIN_START:
        new_game(s, 0);
        break;
    case MAIN_PASSWORD:
        s->state = STATE_PASSWORD;
        password_init(&s->front.password);
        break;
    case MAIN_OPTIONS:
        open_options(s, false);
        break;
    case MAIN_QUIT:
        s->quit_request = true;
        break;
    default:
        break;
    }
}

// A result of 0 or more is the list index of the level the password names. Other negative results
// than the cancel one leave the screen as it is.
void tick_password(Session *s) {
    const int result = password_update(&s->front.password);
    if (result == PASSWORD_CANCEL) {
        show_main_menu(s, MAIN_PASSWORD);
        play_menu_song(s);
    } else if (result >= 0) {
        new_game(s, result);
    }
}

// Turns the bonus into lives first, then waits for a key or the time limit. With a bonus of 23,
// one point goes every 15 ticks; the tenth, at tick 150, gives a life, the twentieth, at tick 300,
// another, and 3 points remain. As the tally's ticks count towards INTRO_LONGEST, the level then
// follows on the next tick.
void tick_intro(Session *s) {
    ++s->front.intro_ticks;
    // The second half keeps a started group of ten going once the bonus has dropped below 10. A
    // group begins with 10 points or more and takes exactly ten, so the bonus can't fall below 0.
    if (s->play.bonus >= 10 || s->front.tally_step > 0) {
        if (s->front.intro_ticks % TALLY_TICKS != 0) return;
        --s->play.bonus;
        if (s->front.tally_step == 9) {
            s->front.tally_step = 0;
            // At the most lives allowed, the ten points are spent without a gain.
            s->play.lives = SDL_min(s->play.lives + 1, game_rules().max_lives);
        } else {
            ++s->front.tally_step;
        }
        return;
    }
    if (s->front.intro_ticks >= INTRO_LONGEST ||
        (s->front.intro_ticks >= INTRO_EARLIEST_LEAVE && go_on_pressed()))
        request_transition(s, TRANSITION_PLAY);
}

void tick_pause(Session *s) {
    freeze_motion(s);
    const int chosen = menu_list_update(&s->front.menu);
    // The pause key and the menu's back both resume, whatever entry is selected.
    if (input_pressed(ACTION_PAUSE) || chosen == MENU_BACK) {
        audio_pause(false);
        s->state = STATE_PLAYING;
        return;
    }
    if (chosen == MENU_NOTHING) return;
    audio_pause(false);
    // Play is resumed before the choice is looked at, so PAUSE_CONTINUE needs no case of its own.
    // The choices that request a transition don't let the world move meanwhile, because
    // session_tick returns before tick_play while one is pending.
    s->state = STATE_PLAYING;
    switch (chosen) {
    case PAUSE_RESTART:
        s->play.level_to_start = s->play.world.level.list_index;
        s->play.resume_at_checkpoint = false;
        // Goes straight to TRANSITION_PLAY, without the introduction and its tally. The level is
        // read afresh and the energy refilled, while lives and bonus stay as they are.
        request_transition(s, TRANSITION_PLAY);
        break;
    case PAUSE_OPTIONS:  // the game stays paused behind the options
        audio_pause(true);
        open_options(s, true);
        break;
    case PAUSE_MAIN_MENU:
        request_transition(s, TRANSITION_MAIN_MENU);
        break;
    case PAUSE_QUIT:
        s->quit_request = true;
        break;
    default:
        break;
    }
}

void tick_notice(Session *s) {
    freeze_motion(s);
    // Loads without a fade: restore puts the session back into play and clears the notice. When
    // the load is refused, the notice stays up and this tick isn't counted.
    if (input_pressed(ACTION_QUICK_LOAD)) {
        session_quick_load(s);
        return;
    }
    ++s->play.notice_ticks;
    if (s->play.notice_ticks >= NOTICE_TICKS ||
        (s->play.notice_ticks >= NOTICE_EARLIEST_LEAVE && go_on_pressed()))
        request_transition(s, TRANSITION_NOTICE_DONE);
}

// Keys are ignored during the first ticks, so a press meant for the screen before doesn't end this
// one at once.
void tick_ending(Session *s) {
    ++s->front.screen_ticks;
    if (s->front.screen_ticks < ENDING_QUIET_TICKS) return;
    if (s->front.screen_ticks >= ENDING_TICKS || confirm_pressed()) request_transition(s, TRANSITION_MAIN_MENU);
}

// Works on a copy of the values: options_update reports what changed, options_apply puts it into
// the copy, and the copy is written back here.
void tick_options(Session *s) {
    if (s->front.options_from_pause) freeze_motion(s);
    OptionsValues values = session_options_values(s);
    const OptionsChanges changes = options_update(&s->front.options, values);
    options_apply(&s->front.options, changes, &values);
    // Difficulty and status line are written back on each tick, changed or not, and reach this
    // session alone; the settings for a new run don't get them from here.
    s->settings.difficulty = static_cast<Difficulty>(values.difficulty);
    s->shown.status_line = values.status_line;
    // The camera and the assists: this run's copy and the settings a new run would start from.
    if (changes.effect == OPTIONS_CAMERA || changes.effect == OPTIONS_ASSISTS) {
        for (SessionSettings *to : {&s->settings, session_settings()}) {
            to->camera.mode = static_cast<CameraMode>(values.camera_mode);
            to->camera.speed = values.camera_speed;
            to->assists.jump_buffer = values.jump_buffer;
            to->assists.separate_jump = values.separate_jump;
            to->assists.game_speed = values.game_speed;
        }
    }
    if (!changes.finished) return;
    if (s->front.options_from_pause) {
        s->front.options_from_pause = false;
        // The sound stays paused through the options and is resumed by tick_pause when the pause
        // menu is left.
        show_pause_menu(s, PAUSE_OPTIONS);
        return;
    }
    show_main_menu(s, MAIN_OPTIONS);
    play_menu_song(s);
}

// --- Play ---

void lose_life(Session *s) {
    // 0 lives means the last one is being played: starting with 2, the third death ends the game.
    // The end is only marked here; tick_playing acts on it.
    if (s->play.lives == 0) s->play.game_over_pending = true;
    else --s->play.lives;
    // Set for a game over too. While it is above 0, session_apply_events takes no further energy.
    s->play.death_countdown = DEATH_COUNTDOWN;
}

// The tick count starts at 0 again because the dying, game over and level complete screens measure
// their waiting times with it.
void enter_substate(Session *s, PlaySubstate substate) {
    s->play.substate = substate;
    s->play.substate_ticks = 0;
}

// Puts the hero at the next of the level's gates, elevators and finish in turn.
void warp(Session *s) {
    const WorldWarp to = world_warp(&s->play.world, static_cast<uint32_t>(s->play.warp_counter), view_width(s),
                                    view_height(s));
    ++s->play.warp_counter;
    SDL_Log("warp to %s: x %d y %d", to.kind, to.x, to.y);
}

// Runs on any play tick before the pause and quick save keys are looked at, whatever the substate.
void debug_actions(Session *s) {
    // The index wraps round the level list, so going back from the first level gives the last.
    // These jumps skip the introduction and aren't passed to note_level_start.
    if (input_pressed(ACTION_DEBUG_PREV_LEVEL)) session_start_level(s, s->play.world.level.list_index - 1);
    if (input_pressed(ACTION_DEBUG_NEXT_LEVEL)) session_start_level(s, s->play.world.level.list_index + 1);
    if (input_pressed(ACTION_DEBUG_NEXT_SONG)) {
        // A current song of -1, meaning none, leads to song 0.
        play_song(s, (s->shown.current_song + 1) % 16);
        SDL_Log("song %d", s->shown.current_song);
    }
    if (input_pressed(ACTION_DEBUG_SFX)) {
        audio_play_sfx(s->debug.sound);
        SDL_Log("sfx %d", s->debug.sound);
        s->debug.sound = (s->debug.sound + 1) % 14;
    }
    // With the level above 0 the picture fades out by 8 a tick, and from 0 it fades in again;
    // session_tick applies the speed and stops at both ends.
    if (input_pressed(ACTION_DEBUG_FADE)) s->debug.fade_speed = s->debug.fade_level > 0 ? -8 : 8;
    if (input_pressed(ACTION_DEBUG_OVERLAY)) s->debug.overlay = !s->debug.overlay;
    if (input_pressed(ACTION_DEBUG_DIE) && !s->settings.invincible && s->play.substate == PLAY_PLAYING)
        lose_life(s);
    if (input_pressed(ACTION_DEBUG_WARP) && s->play.substate == PLAY_PLAYING) warp(s);
}

int level_letter(const Session *s) {
    const LevelEntry *entry = level_entry(s->play.world.level.list_index);
    return entry ? entry->letter_index : -1;
}

// The final sequence begins on the last level once no boss is left: the camera rests on the
// level's drawn part.
void start_final_sequence(Session *s) {
    enter_substate(s, PLAY_FINAL);
    final_sequence_start(&s->play.final_sequence);
    world_frame_level(&s->play.world, view_width(s), view_height(s));
}

// Just stores the text: tick_playing asks for the notice at the end of its tick. A second notice
// in the same tick replaces the first, so a code shown together with a checkpoint is the one seen.
void set_notice(Session *s, const char *line1, const char *line2) {
    SDL_strlcpy(s->play.notice[0], line1, sizeof s->play.notice[0]);
    SDL_strlcpy(s->play.notice[1], line2, sizeof s->play.notice[1]);
    SDL_Log("notice: %s %s", s->play.notice[0], s->play.notice[1]);
}

}  // namespace

// Damage is worked through before energy gains, so a gain in the same tick comes too late to
// prevent a death. Notices are set last but for the outright death, and tick_playing drops them if
// the hero is no longer playing.
void session_apply_events(Session *s, const TickEvents &e) {
    const SessionSettings *settings = &s->settings;
    if (e.song >= 0) play_song(s, e.song);
    for (int i = 0; i < e.sound_count && i < EVENT_SOUND_LIMIT; ++i) audio_play_sfx(e.sounds[i]);
    // Only hits count double on HIGH. With 1 damage and 2 hits the total is 5 there and 3 on the
    // other difficulties.
    const int total = e.damage + (settings->difficulty == DIFFICULTY_HIGH ? 2 : 1) * e.hits;
    if (total > 0) {
        // A life already lost in the last tick or so takes no more damage, so one blow can't cost
        // two lives through the energy.
        if (!settings->invincible && s->play.death_countdown == 0) {
            for (int i = 0; i < total; ++i) {
                // Energy 0 is still alive; the next point costs the life. With energy 2 and a
                // total of 3, the first two points bring it to 0 and the third calls lose_life,
                // after which the rest is dropped.
                if (s->play.energy == 0) {
                    lose_life(s);
                    break;
                }
                --s->play.energy;
            }
        }
        // Shown for an invincible hero too, whose energy doesn't change.
        s->play.energy_bar_timer = ENERGY_BAR_TICKS;
        if (e.hits != 0 && settings->difficulty == DIFFICULTY_LOW)
            world_grant_immunity(&s->play.world, LOW_DIFFICULTY_IMMUNITY);
    }
    for (int i = 0; i < e.energy_gains; ++i) {
        s->play.energy_bar_timer = ENERGY_BAR_TICKS;
        if (s->play.energy < game_rules().max_energy) ++s->play.energy;
        else ++s->play.bonus;
    }
    if (e.checkpoint) set_notice(s, "CHECKPOINT", "");
    if (e.code_notice) {
        // The number shown is one more than the list index, so the special code is announced as
        // level 14.
        const int k = e.special_code ? SPECIAL_CODE_LEVEL : s->play.world.level.list_index;
        const char *code = level_code(k);
        char line1[32], line2[32];
        SDL_snprintf(line1, sizeof line1, "CODE  %s", code ? code : "____");
        SDL_snprintf(line2, sizeof line2, "LEVEL  %d", k + 1);
        set_notice(s, line1, line2);
    }
    if (e.death && !settings->invincible && s->play.substate == PLAY_PLAYING) lose_life(s);
}

namespace {

// The hero's input of this world tick: from the play input the session was handed, or the live
// actions; whoever watches the ticks sees it.
HeroInput next_hero_input(Session *s) {
    HeroInput input{};
    // The source gets the tick count by address and may set it. The observer below is called
    // afterwards and so sees the count and the input that the world tick will use.
    if (s->input.next) s->input.next(s->input.context, s->play.world, &input, &s->tick_count);
    else input = session_hero_input(&s->play.world, s->settings.pad_up_jumps, s->settings.assists.separate_jump);
    if (s->input.taken) s->input.taken(s->input.context, input, s->tick_count);
    return input;
}

// One step of the world and its consequences, in a fixed order: input, world, events, camera, then
// finish or death, then notices. The events must be applied before the death checks, since they
// are what sets the countdown and the game over mark.
void tick_playing(Session *s) {
    World &w = s->play.world;
    // Looked at before the world is stepped, so the tick that removes the last boss completes
    // normally and the final sequence begins on the next one.
    if (level_letter(s) == LAST_LEVEL_SLOT && w.enemies.boss_count == 0) {
        start_final_sequence(s);
        return;
    }
    const HeroInput input = next_hero_input(s);
    // Set anew on each tick, so a change in the options or a loaded save counts from the next
    // step.
    w.jump_buffer_ticks = s->settings.assists.jump_buffer ? ASSIST_JUMP_BUFFER_TICKS : 0;
    const WorldTickOutcome tick = world_play_tick(&w, input, s->settings.physics, s->tick_count, level_letter(s),
                                                  view_width(s), view_height(s));
    if (tick.took_gate) {  // the new room fades in
        // No transition is involved: the picture goes black at once and the world keeps running
        // while it brightens.
        s->shown.brightness = 0;
        s->shown.fade_speed = FADE_STEP;
    }
    session_apply_events(s, tick.events);
    world_follow_camera(&w, s->settings.camera, view_width(s), view_height(s));
    if (tick.finished) {
        // Finishing the level wins over dying in the same tick: the pending death or game over is
        // cancelled before it can show.
        s->play.game_over_pending = false;
        s->play.death_countdown = 0;
        enter_substate(s, PLAY_COMPLETE);
        s->play.notice[0][0] = s->play.notice[1][0] = 0;
        play_song(s, SONG_LEVEL_COMPLETE);
    } else {
        // A life lost in this tick has set the countdown to 2; this takes it to 1, the value that
        // starts the dying below. The game over check comes first, as a lost last life sets both.
        if (s->play.death_countdown > 0) --s->play.death_countdown;
        if (s->play.game_over_pending) {
            enter_substate(s, PLAY_GAME_OVER);
            world_hero_down(&w, false);
            play_song(s, SONG_GAME_OVER);
        } else if (s->play.death_countdown == 1) {
            enter_substate(s, PLAY_DYING);
            s->play.death_jump_speed = DEATH_JUMP_SPEED;
            world_hero_down(&w, true);
            play_song(s, SONG_DYING);
        }
    }
    if (s->play.notice[0][0]) {
        // A notice is shown while the hero plays on; one that came with a death or a finish is
        // dropped, so it can't turn up later.
        if (s->play.substate == PLAY_PLAYING && s->play.death_countdown == 0) request_transition(s, TRANSITION_NOTICE);
        else s->play.notice[0][0] = s->play.notice[1][0] = 0;
    }
}

// The hero leaps for 60 ticks, then the screen waits for its song, up to tick 287. Freezing comes
// before the jump so that the previous position is the one he leaps from on this tick.
void tick_dying(Session *s) {
    freeze_motion(s);
    ++s->play.substate_ticks;
    if (s->play.substate_ticks <= DEATH_JUMP_TICKS) {
        world_death_jump(&s->play.world, &s->play.death_jump_speed);
        return;
    }
    if (s->play.substate_ticks > SONG_WAIT_TICKS || audio_music_finished()) {
        // Chooses between going on in the loaded level and reading it anew from its file.
        // level_to_start matters for the second case.
        s->play.resume_at_checkpoint = !s->settings.restart_on_death;
        s->play.level_to_start = s->play.world.level.list_index;
        // The substate remains PLAY_DYING during a restart from the file, until
        // session_start_level has used it.
        request_transition(s, TRANSITION_INTRO);
    }
}

void tick_game_over(Session *s) {
    freeze_motion(s);
    ++s->play.substate_ticks;
    if (s->play.substate_ticks < GAME_OVER_EARLIEST_LEAVE) return;
    // Without sound there is no song to wait for, so the screen gives way much sooner.
    const int limit = audio_is_open() ? GAME_OVER_TICKS : GAME_OVER_SILENT_TICKS;
    if (confirm_pressed() || audio_music_looped() || s->play.substate_ticks >= limit)
        request_transition(s, TRANSITION_MAIN_MENU);
}

// Takes no keys: it stays for at least 36 ticks, then until the song ends or tick 287 has passed.
// Lives and bonus carry over into the next level's introduction, where the bonus is tallied.
void tick_level_complete(Session *s) {
    freeze_motion(s);
    ++s->play.substate_ticks;
    if (s->play.substate_ticks < COMPLETE_EARLIEST_LEAVE) return;
    if (s->play.substate_ticks <= SONG_WAIT_TICKS && !audio_music_finished()) return;
    const int next = s->play.world.level.list_index + 1;
    // The last level of the list has no next one and leads to the ending instead.
    if (next < level_count()) {
        s->play.level_to_start = next;
        s->play.resume_at_checkpoint = false;
        request_transition(s, TRANSITION_INTRO);
    } else {
        request_transition(s, TRANSITION_ENDING);
    }
}

void tick_final(Session *s) {
    freeze_motion(s);
    final_sequence_update(&s->play.final_sequence, go_on_pressed());
    if (s->play.final_sequence.phase == FINAL_ENDED) request_transition(s, TRANSITION_ENDING);
}

// The order matters: pausing, quick saving and quick loading each return before the world is
// stepped, so none of them lets the hero move on their tick. The debug keys come first and may
// already have changed the level or the substate.
void tick_play(Session *s) {
    if (s->play.energy_bar_timer > 0) --s->play.energy_bar_timer;
    // Runs through 0, 1, 2, one step every 4 ticks, so a round takes 12.
    if (s->tick_count % 4 == 0) s->shown.animation_phase = (s->shown.animation_phase + 1) % 3;
    debug_actions(s);
    if (input_pressed(ACTION_PAUSE) || input_pressed(ACTION_MENU)) {
        freeze_motion(s);
        show_pause_menu(s, PAUSE_CONTINUE);
        audio_pause(true);
        return;
    }
    // A quick save or load takes the tick: the world stands still on it.
    if (input_pressed(ACTION_QUICK_SAVE)) {
        session_quick_save(s);
        return;
    }
    if (input_pressed(ACTION_QUICK_LOAD)) {
        session_quick_load(s);
        return;
    }
    switch (s->play.substate) {
    case PLAY_PLAYING: tick_playing(s); break;
    case PLAY_DYING: tick_dying(s); break;
    case PLAY_GAME_OVER: tick_game_over(s); break;
    case PLAY_COMPLETE: tick_level_complete(s); break;
    case PLAY_FINAL: tick_final(s); break;
    default: break;
    }
    // Asked again after the handler, since it may have changed the substate: a dying or finished
    // hero keeps that song. A jingle played in the level is followed by the level's song, whereas
    // the level's own song isn't started again here.
    if (s->play.substate == PLAY_PLAYING) {
        const LevelEntry *entry = level_entry(s->play.world.level.list_index);
        const int song = entry ? entry->song : -1;
        if (song >= 0 && song != s->shown.current_song && audio_music_finished()) play_song(s, song);
    }
}

// Why the session could not start, for the player.
char g_session_error[256];

// A level index taken round the level list; -1 without levels.
int wrapped_level(int index) {
    // The remainder of a negative number is negative in C++, hence the added count. With 17
    // levels, -1 gives -1 + 17 = 16, the last, and 17 gives 0.
    const int count = level_count();
    return count > 0 ? ((index % count) + count) % count : -1;
}

// The format must hold exactly one %s, for detail. Returning false lets a caller report and give
// up in one statement.
bool fail(const char *format, const char *detail) {
    SDL_snprintf(g_session_error, sizeof g_session_error, format, detail);
    SDL_Log("%s", g_session_error);
    return false;
}

}  // namespace

const char *session_error() { return g_session_error; }

// The names are indexed by the state's value, so they must follow the order of the enum; a value
// past the list gives "?".
const char *session_state_name(SessionState state) {
    static constexpr const char *NAMES[] = {"title",   "main_menu", "password", "intro",  "playing",
                                            "pause",   "notice",    "ending",   "options"};
    return state >= 0 && state < static_cast<int>(SDL_arraysize(NAMES)) ? NAMES[state] : "?";
}

const char *session_play_name(PlaySubstate substate) {
    static constexpr const char *NAMES[] = {"playing", "dying", "game_over", "complete", "final"};
    return substate >= 0 && substate < static_cast<int>(SDL_arraysize(NAMES)) ? NAMES[substate] : "?";
}

namespace {

// start_level counts from 1, and 0 or less opens the title. A view size of 0 stands for the
// window's own size, see view_width. The order matters: the level list, the world tables and the
// sprites must be there before a level can be started at the end.
bool init(Session *s, const SessionSettings &settings, int start_level, int view_width, int view_height) {
    *s = Session{};
    s->settings = settings;
    // A record that never set the game speed (0) plays at the full rate.
    AssistSettings &assists = s->settings.assists;
    assists.game_speed = assists.game_speed > 0 ? assist_game_speed(assists.game_speed) : ASSIST_DEFAULTS.game_speed;
    s->shown.view_width = view_width;
    s->shown.view_height = view_height;
    g_session_error[0] = 0;
    if (!level_list_build())
        return fail("%s has no levels this engine can read (its level table is damaged).", "VEQ.COM");
    if (!world_tables_load()) return fail("%s: the world tables can't be read.", "VEQ.COM");
    if (!gfx_atlas_build(&s->shown.atlas))
        return fail("%s is missing or doesn't fit the sprite table of VEQ.COM, so no sprite can be drawn.",
                    "SPREXP.SQZ");
    // Its textures are made now, so that starting a level only colours them.
    const uint32_t no_colours[16] = {};
    gfx_atlas_texture(&s->shown.atlas, video_renderer(), no_colours);
    menu_load_assets(&s->shown.pictures, video_renderer());
    note_missing_pictures(s);
    final_sequence_load();
    s->debug.fade_level = FULL_BRIGHTNESS;
    // No song yet, so the first play_menu_song or level song counts as a change.
    s->shown.current_song = -1;
    s->shown.status_line = settings.status_line;
    progress_clear(&s->saves);
    // The result isn't looked at: a session without a usable save folder still starts, and quick
    // saving then answers with a line on the screen.
    if (settings.saves) session_open_saves(s, settings.save_dir);
    s->play.lives = start_lives(s);
    s->play.bonus = 0;
    s->play.energy = game_rules().start_energy;
    if (start_level > 0) {
        // A level started directly appears at full brightness, without a fade in.
        s->shown.brightness = FULL_BRIGHTNESS;
        if (session_start_level(s, start_level - 1)) {
            note_level_start(s, s->play.world.level.list_index, false);
            return true;
        }
        // Wrapped the same way as in session_start_level, so the message names the level that was
        // tried.
        const LevelEntry *entry = level_entry(wrapped_level(start_level - 1));
        char name[32];
        SDL_snprintf(name, sizeof name, "%s.sqz", entry ? entry->name : "?");
        return fail("%s is missing or not a level of this VEQ.COM.", name);
    }
    s->state = STATE_TITLE;
    s->shown.brightness = 0;
    s->shown.fade_speed = FADE_STEP;
    return true;
}

}  // namespace

bool session_init(Session *s, const SessionSettings &settings, int start_level) {
    return init(s, settings, start_level, 0, 0);
}

bool session_play_headless(Session *s, const SessionSettings &settings, int level, int view_width, int view_height) {
    return init(s, settings, level, view_width, view_height);
}

// level_loaded is cleared last, so that nothing later takes the freed level for a loaded one.
void session_free(Session *s) {
    gfx_tileset_free(&s->shown.tileset);
    level_free(&s->play.world.level);
    gfx_atlas_free(&s->shown.atlas);
    menu_free_assets(&s->shown.pictures);
    world_tables_free();
    s->play.level_loaded = false;
}

// Up and jump are reported separately but can come from one control. Up on the keyboard also jumps
// unless separate_jump is set; up on a gamepad does so when pad_up_jumps is set and separate_jump
// is not. Near a ladder up gives both, whatever the settings. w may be null, which leaves the
// ladder out.
HeroInput session_hero_input(const World *w, bool pad_up_jumps, bool separate_jump) {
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
    const bool keyboard = input_keyboard_held(ACTION_UP) && !separate_jump;
    in.jump = keyboard || (pad_up_jumps && !separate_jump) || (w && world_ladder_near_hero(w)) || jump;
    return in;
}

namespace {

// The level becomes the session's, with its tiles and the sprites in its colours. A recording or a
// playback covers one level from its start: unless the run goes on, the live actions take over.
void install_level(Session *s, const Level &fresh, bool run_goes_on = false) {
    // The first level installed finds none loaded, so it doesn't end a recording or playback that
    // was set up before it.
    if (s->play.level_loaded && s->input.level_changed && !run_goes_on) {
        s->input.level_changed(s->input.context);
        s->input = PlayInput{};
    }
    // From here on fresh belongs to the session: the old level is freed and the new one copied in,
    // so the caller must not free it. Failures have to be found before this call, as there is no
    // way back to the old level.
    gfx_tileset_free(&s->shown.tileset);
    level_free(&s->play.world.level);
    s->play.world.level = fresh;
    s->play.level_loaded = true;

    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) {
        const LevelColor &c = s->play.world.level.palette[i];
        palette[i] = gfx_rgba(c.r, c.g, c.b, c.a);
    }
    SDL_Renderer *renderer = video_renderer();
    if (gfx_tileset_load(&s->shown.tileset, s->play.world.level.tile_pixels, LEVEL_TILE_PICTURE_SIZE, LEVEL_TILE_PICTURE_SIZE))
        gfx_tileset_texture(&s->shown.tileset, renderer, palette);
    // The sprites take their colours from the level's palette, so their texture is redone for each
    // level installed.
    gfx_atlas_texture(&s->shown.atlas, renderer, palette);
}

// Play as the quick save left it.
bool restore(Session *s, const SaveFile &f) {
    const SaveWorld &w = f.world;
    Level fresh;
    // These checks and the next come before the session is touched: a refused save leaves the
    // running game as it was.
    if (w.level < 0 || w.level >= level_count() || !level_load(&fresh, w.level)) return false;
    // The saved map is laid over the level just read, so both must have the same rows and the map
    // must hold rows x LEVEL_WIDTH bytes. A level file that changed its height since the save is
    // refused here.
    if (fresh.rows != w.rows || w.map.size() != static_cast<size_t>(w.rows) * LEVEL_WIDTH) {
        level_free(&fresh);
        return false;
    }
    install_level(s, fresh);
    // Needs the level of the same rows in place, so it follows install_level.
    save_world_restore(w, &s->play.world);

    const SavePlay &p = f.play;
    s->tick_count = p.tick_count;
    s->play.lives = p.lives;
    s->play.energy = p.energy;
    s->play.bonus = p.bonus;
    s->play.energy_bar_timer = p.energy_bar_timer;
    s->play.warp_counter = p.warp_counter;
    // Keeps to the three values tick_play cycles through.
    s->shown.animation_phase = SDL_clamp(p.animation_phase, 0, 2);
    // The difficulty, physics and assists of the save replace this session's; the settings for a
    // new run are not changed.
    s->settings.difficulty = p.difficulty;
    s->settings.physics = p.physics;
    s->settings.assists = p.assists;

    s->state = STATE_PLAYING;
    // None of these are in the save. They needn't be, because session_quick_save refuses unless
    // the hero is playing with no death under way and no transition pending.
    s->play.substate = PLAY_PLAYING;
    s->play.substate_ticks = 0;
    s->play.game_over_pending = false;
    s->play.death_countdown = 0;
    s->play.death_jump_speed = 0;
    s->play.notice[0][0] = s->play.notice[1][0] = 0;
    s->play.level_to_start = w.level;
    s->play.resume_at_checkpoint = false;
    start_level_song(s);
    return true;
}

}  // namespace

bool session_open_saves(Session *s, const char *folder) {
    return progress_open(&s->saves, folder, s->front.message, sizeof s->front.message);
}

bool session_quick_save(Session *s) {
    if (!s->saves.path[0]) {
        flash(s, "NO SAVE FOLDER");
        return false;
    }
    // Restricts a save to plain play, which is what restore sets up again. Pausing, a notice,
    // dying and the fades between screens are all refused.
    if (s->state != STATE_PLAYING || s->play.substate != PLAY_PLAYING || s->play.death_countdown > 0 ||
        s->pending_transition != TRANSITION_NONE) {
        flash(s, "CANNOT SAVE NOW");
        return false;
    }
    // Done before the world is copied, so the saved records have equal previous and current
    // positions and a loaded game starts without a jump in the drawing.
    freeze_motion(s);
    // The values must follow the order of SavePlay's fields. Several neighbours have the same
    // type, so two swapped ones would still compile.
    const SavePlay play{s->tick_count,          s->play.lives,           s->play.energy,
                        s->play.bonus,          s->play.energy_bar_timer, s->play.warp_counter,
                        s->shown.animation_phase, s->settings.difficulty, s->settings.physics,
                        s->settings.assists};
    if (!progress_write_quick_save(&s->saves, play, save_world_of(s->play.world))) {
        flash(s, "SAVE FAILED");
        return false;
    }
    SDL_Log("save: quick save of level %d at tick %u", s->play.world.level.list_index + 1, s->tick_count);
    flash(s, "GAME SAVED");
    return true;
}

// Reads into a separate SaveFile and hands it to restore once it was accepted, so a refused file
// changes nothing but the flash line. perform_transition uses that line for its message when this
// returns false.
bool session_quick_load(Session *s) {
    if (!s->saves.path[0]) {
        flash(s, "NO SAVE FOLDER");
        return false;
    }
    SaveFile f{};
    const SaveResult result = progress_read_quick_save(&s->saves, &f);
    if (result != SAVE_OK) {
        refuse_save(s, result);
        return false;
    }
    if (!restore(s, f)) {
        SDL_Log("save: %s: its level doesn't match the level file, not used", s->saves.path);
        refuse_save(s, SAVE_DAMAGED);
        return false;
    }
    // Told after restore has succeeded, so the progress isn't changed by a save whose level
    // doesn't fit.
    progress_quick_loaded(&s->saves, f);
    SDL_Log("save: quick load of level %d at tick %u", s->play.world.level.list_index + 1, s->tick_count);
    flash(s, "GAME LOADED");
    return true;
}

// Wraps the index, reads the level and only then replaces the old one, so a level that can't be
// read leaves the running game in place. Energy and the play state are reset, but lives and bonus
// are the caller's to set.
bool session_start_level(Session *s, int index) {
    index = wrapped_level(index);
    if (index < 0) return false;
    Level fresh;
    if (!level_load(&fresh, index)) return false;

    // A death that restarts the level from its file is part of the run: a replay restarts it the
    // same way (its on_death). Another level, or a restart chosen on the pause menu, is not.
    const bool died_here =
        s->play.level_loaded && s->play.substate == PLAY_DYING && index == s->play.world.level.list_index;
    // died_here has to be worked out before this call and before the substate is reset below,
    // since it compares against the old level and PLAY_DYING.
    install_level(s, fresh, died_here);
    world_start(&s->play.world);
    centre_camera(s);

    s->state = STATE_PLAYING;
    s->play.substate = PLAY_PLAYING;
    s->play.substate_ticks = 0;
    s->play.game_over_pending = false;
    s->play.notice[0][0] = s->play.notice[1][0] = 0;
    s->play.energy = game_rules().start_energy;
    s->play.energy_bar_timer = 0;
    s->play.death_countdown = 0;
    s->play.warp_counter = 0;
    start_level_song(s);
    const LevelEntry *entry = level_entry(index);
    SDL_Log("level %d: %s (%s), song %d", index + 1, s->play.world.level.title, entry ? entry->name : "",
            entry ? entry->song : -1);
    return true;
}

// Advances the session by one tick. While a transition is pending it does nothing but darken the
// picture, and the tick that reaches black performs the switch; the new state gets its first tick
// afterwards.
void session_tick(Session *s) {
    ++s->tick_count;
    if (s->shown.flash_ticks > 0 && --s->shown.flash_ticks == 0) s->shown.flash[0] = 0;
    s->debug.fade_level = SDL_clamp(s->debug.fade_level + s->debug.fade_speed, 0, FULL_BRIGHTNESS);

    if (s->pending_transition != TRANSITION_NONE) {
        if (s->play.level_loaded) freeze_motion(s);
        // With 39 left this goes to 15 and waits for another tick; with 15 left the step would
        // pass 0, so the switch takes place now.
        if (s->shown.brightness - FADE_STEP > 0) {
            s->shown.brightness -= FADE_STEP;
            return;
        }
        s->shown.brightness = 0;
        const int transition = s->pending_transition;
        // Cleared before the switch is performed, because request_transition and
        // session_quick_save both look at it.
        s->pending_transition = TRANSITION_NONE;
        perform_transition(s, transition);
        s->shown.fade_speed = FADE_STEP;
        return;
    }
    // While brightening, the state's handler below already runs, so a level is in motion during
    // its fade in.
    if (s->shown.fade_speed > 0) {
        s->shown.brightness += s->shown.fade_speed;
        if (s->shown.brightness >= FULL_BRIGHTNESS) {
            s->shown.brightness = FULL_BRIGHTNESS;
            s->shown.fade_speed = 0;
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

// The values must follow the order of OptionsValues' fields, which tick_options reads back by
// name. Without a session it gives empty values. The status line comes from what is shown now, not
// from the settings.
OptionsValues session_options_values(const Session *s) {
    if (!s) return OptionsValues{};
    const SessionSettings &set = s->settings;
    return OptionsValues{set.difficulty,          s->shown.status_line,       set.camera.mode,
                         set.camera.speed,        set.assists.jump_buffer,    set.assists.separate_jump,
                         set.assists.game_speed};
}
