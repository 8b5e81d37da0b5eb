// The game as the player sees it: title, menus, password, level introduction, play with its pause
// menu and notices, and the ending, as one record driven by fixed logic ticks.
#pragma once
#include <cstdint>

#include "game/play_input.h"
#include "game/progress.h"
#include "game/save.h"
#include "game/settings.h"
#include "menu/intro.h"
#include "menu/menu.h"
#include "menu/options.h"
#include "menu/password.h"
#include "video/gfx.h"
#include "world/world.h"

enum SessionState : int32_t {
    STATE_TITLE = 0,
    STATE_MAIN_MENU = 1,
    STATE_PASSWORD = 2,
    STATE_INTRO = 3,
    STATE_PLAYING = 4,
    STATE_PAUSE = 5,
    STATE_NOTICE = 6,
    STATE_ENDING = 7,
    STATE_OPTIONS = 8,
};

enum PlaySubstate : int32_t {
    PLAY_PLAYING = 0,
    PLAY_DYING = 1,
    PLAY_GAME_OVER = 2,
    PLAY_COMPLETE = 3,
    PLAY_FINAL = 4,
};

// Screen changes, each made at the dark point of a fade.
enum Transition : int32_t {
    TRANSITION_NONE = 0,
    TRANSITION_TITLE_PICTURE = 1,
    TRANSITION_MAIN_MENU = 2,
    TRANSITION_INTRO = 3,
    TRANSITION_PLAY = 4,
    TRANSITION_ENDING = 5,
    TRANSITION_NOTICE = 6,
    TRANSITION_NOTICE_DONE = 7,
    TRANSITION_QUICK_LOAD = 8,  // CONTINUE from the quick save
};

// Songs the session starts itself.
constexpr int SONG_INTRO = 0, SONG_DYING = 1, SONG_GAME_OVER = 2, SONG_LEVEL_COMPLETE = 4, SONG_ENDING = 9,
              SONG_MENU = 15;

// The front end: the title, the menus, the password, the options screen and the introduction.
struct FrontEnd {
    int32_t title_phase;   // 0 the first picture, 1 the title picture
    int32_t screen_ticks;  // on the title pictures and the ending
    MenuList menu;         // the main menu, or the pause menu in play
    PasswordEntry password;
    OptionsScreen options;
    int32_t intro_ticks;
    int32_t tally_step;    // bonus points counted toward the next life
    char message[96];      // what the title and menus tell under their pictures (a missing file)
    int32_t menu_offset;   // 1 while the main menu starts with CONTINUE, else 0
    bool options_from_pause;  // the options screen returns to the pause menu
};

// Level play: the world and the counters of the play rules.
struct Play {
    World world;  // the level, hero, objects, enemies, elevators and camera
    bool level_loaded;
    PlaySubstate substate;
    int32_t substate_ticks;
    int32_t level_to_start;  // the level the next introduction leads to
    bool resume_at_checkpoint;
    int32_t lives, energy, bonus;
    int32_t energy_bar_timer;
    int32_t death_countdown;
    int32_t death_jump_speed;
    bool game_over_pending;
    int32_t warp_counter;
    FinalSequence final_sequence;
    char notice[2][32];
    int32_t notice_ticks;
};

// What is shown and heard: the art, the fades, the music chosen and the view the world is seen in.
struct Presentation {
    Tileset tileset;
    SpriteAtlas atlas;
    FrontAssets pictures;  // the font, the title, menu and ending pictures
    int32_t view_width, view_height;  // the view the world is seen in; 0 x 0: the window's
    int32_t brightness;
    int32_t fade_speed;
    int32_t animation_phase;  // the tiles' animation, 0..2
    int32_t current_song;
    bool status_line;         // lives, energy and bonus along the top of the view in play
    char flash[32];           // a short line over play ("GAME SAVED"); empty: none
    int32_t flash_ticks;
};


// What the debug keys change, and the frame rate the loop measured.
struct DebugState {
    int32_t sound;
    int32_t fade_level, fade_speed;
    bool overlay;
    int32_t measured_fps;
};

struct Session {
    SessionState state;
    Transition pending_transition;
    uint32_t tick_count;
    bool quit_request;
    SessionSettings settings;  // this run's [player], [camera] and other session settings
    PlayInput input;           // where world ticks take the hero's input from
    FrontEnd front;
    Play play;
    Presentation shown;
    DebugState debug;
    Saves saves;
};

// Names for logs and traces: "title", "main_menu", ... and "playing", "dying", ...
const char *session_state_name(SessionState state);
const char *session_play_name(PlaySubstate substate);

// Builds the level list, world tables, sprite atlas and front-end pictures with these settings,
// then shows the title or, with start_level n > 0, starts level n at once. False when the game
// cannot run.
bool session_init(Session *session, const SessionSettings &settings, int start_level);
// Why the last session_init failed, for the player ("" when it did not).
const char *session_error();
// One logic tick, after the input update.
void session_tick(Session *session);
// Releases the level, textures, pictures and world tables.
void session_free(Session *session);
// Loads and starts the level at a list index (wrapping); false leaves the session unchanged.
bool session_start_level(Session *session, int index);

// Starts level n (1 = the first) without a window, seen in a view of this size (a headless run).
bool session_play_headless(Session *session, const SessionSettings &settings, int level, int view_width,
                           int view_height);

// Quick saves go to (and CONTINUE comes from) the save file of this game in this folder; "" for
// SDL's per-user folder. Reads what the file holds; a file that is refused is named in the log and
// on the menu. Returns whether a save of this game is there.
bool session_open_saves(Session *session, const char *folder);
// Writes the whole play state as the quick save; false (with a notice) when it can't be made now
// or written.
bool session_quick_save(Session *session);
// Puts the quick save back; false (with a notice) when there is none or it is refused.
bool session_quick_load(Session *session);

// Turns what one world tick reported into lives, energy, bonus, notices, songs and sounds.
void session_apply_events(Session *session, const TickEvents &events);

// The hero's input from this tick's actions: the keyboard's up also jumps; a gamepad's up jumps
// only with pad_up_jumps or next to a ladder. With separate_jump (the assist) up jumps from no
// device but next to a ladder, to catch it: up climbs and looks, and `jump` jumps.
HeroInput session_hero_input(const World *world, bool pad_up_jumps, bool separate_jump = false);

// Draws the session into the view; alpha is the fraction of a tick since the last one.
void session_draw(const Session *session, float alpha);
// The part of the view (view pixels) that the frame's first drawing covers with opaque art: the
// play field's tiles, or a whole-screen picture. False when there is none.
bool session_opaque_area(const Session *session, float alpha, SDL_Rect *area);
// Draws what belongs at window resolution over the composed view (the options screen).
void session_draw_overlay(const Session *session);
// The settings the options screen shows, from the session.
OptionsValues session_options_values(const Session *session);
