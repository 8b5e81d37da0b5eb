// The game as the player sees it: title, menus, password, level introduction, play with its pause
// menu and notices, and the ending, as one record driven by fixed logic ticks.
#pragma once
#include <cstdint>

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
};

// Songs the session starts itself.
constexpr int SONG_INTRO = 0, SONG_DYING = 1, SONG_GAME_OVER = 2, SONG_LEVEL_COMPLETE = 4, SONG_ENDING = 9,
              SONG_MENU = 15;

// Where the play tick takes the hero's input of each world tick from, when not from the live
// actions (or a replay being played): next fills the input and may set the game's tick count.
struct PlayInput {
    void (*next)(void *context, const World &world, HeroInput *input, uint32_t *tick_count);
    void *context;
};

struct Session {
    SessionState state;
    PlaySubstate play_substate;
    int32_t substate_ticks;
    bool quit_request;
    World world;  // the level, hero, objects, enemies, elevators and camera
    FinalSequence final_sequence;
    bool camera_locked;
    Tileset tileset;
    SpriteAtlas atlas;
    bool level_loaded;
    FrontAssets front;
    MenuList menu;
    PasswordEntry password;
    OptionsScreen options;
    int32_t title_phase;
    int32_t screen_ticks;
    int32_t level_to_start;
    bool resume_at_checkpoint;
    int32_t intro_ticks;
    int32_t tally_step;
    int32_t death_jump_speed;
    int32_t lives;
    int32_t energy;
    int32_t bonus;
    int32_t energy_bar_timer;
    int32_t death_countdown;
    bool game_over_pending;
    uint32_t tick_count;
    int32_t animation_phase;
    int32_t current_song;
    int32_t debug_sound;
    int32_t debug_fade_level;
    int32_t debug_fade_speed;
    int32_t brightness;
    int32_t fade_speed;
    Transition pending_transition;
    bool debug_overlay;
    int32_t warp_counter;
    int32_t measured_fps;
    char notice[2][32];
    int32_t notice_ticks;
    char menu_message[96];  // what the title and menus tell under their pictures (a missing file)
    PlayInput play_input;   // empty: the live actions
};

// Names for logs and traces: "title", "main_menu", ... and "playing", "dying", ...
const char *session_state_name(SessionState state);
const char *session_play_name(PlaySubstate substate);

// Builds the level list, world tables, sprite atlas and front-end pictures, then shows the title
// or, with start_level n > 0, starts level n at once. False when the game cannot run.
bool session_init(Session *session, int start_level);
// Why the last session_init failed, for the player ("" when it did not).
const char *session_error();
// One logic tick, after the input update.
void session_tick(Session *session);
// Releases the level, textures, pictures and world tables.
void session_free(Session *session);
// Loads and starts the level at a list index (wrapping); false leaves the session unchanged.
bool session_start_level(Session *session, int index);

// Starts a level without a window, seen in the replay's view with its settings (a headless check).
struct ReplayHeader;
bool session_play_headless(Session *session, const ReplayHeader &header);

// Carries out what the options screen changed: the difficulty, the music device, the view size,
// and the engine.ini lines; tells the screen when something failed.
void session_apply_options(OptionsScreen *options, const OptionsChanges &changes, int32_t *difficulty);

// Turns what one world tick reported into lives, energy, bonus, notices, songs and sounds.
void session_apply_events(Session *session, const TickEvents &events);

// The hero's input from this tick's actions: the keyboard's up also jumps; a gamepad's up jumps
// only with pad_up_jumps or next to a ladder.
HeroInput session_hero_input(const World *world, bool pad_up_jumps);

// Draws the session into the view; alpha is the fraction of a tick since the last one.
void session_draw(const Session *session, float alpha);
// The part of the view (view pixels) that the frame's first drawing covers with opaque art: the
// play field's tiles, or a whole-screen picture. False when there is none.
bool session_opaque_area(const Session *session, float alpha, SDL_Rect *area);
// Draws what belongs at window resolution over the composed view (the options screen).
void session_draw_overlay(const Session *session);
