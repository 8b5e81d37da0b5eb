// The command-line tools that run before SDL starts: the two music listings; and the usage text.
#include "app/tools.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "audio/adlib.h"
#include "audio/pcspeaker.h"
#include "core/log_catch.h"
#include "data/assets.h"
#include "game/replay.h"
#include "game/session.h"
#include "input/input.h"
#include "selftest/selftest.h"
#include "selftest/world_trace.h"
#include "world/level.h"

namespace {
// The usage text below spells out this 2000 by hand, so the two must change together. The world
// trace doesn't use it.
constexpr int DEFAULT_TICKS = 2000;

// argv[0] is the tool's own name, so the count is the third entry: "--dump-opl 3 500" arrives with
// argc 3 and gives 500, while "--dump-opl 3" has argc 2 and gives 2000. atoi turns text that is no
// number into 0, hence the need for arguments checked beforehand.
int ticks_argument(int argc, char **argv) { return argc > 2 ? std::atoi(argv[2]) : DEFAULT_TICKS; }
}  // namespace

// Reads the game image through assets_image, so main calls it only once load_game has succeeded. A
// missing song number returns 2, the same exit code main gives for a bad command line.
int tools_dump_opl(int argc, char **argv) {
    if (argc < 2) return 2;
    music_dump(stdout, assets_image(), GAME_IMAGE_SIZE, std::atoi(argv[1]), ticks_argument(argc, argv));
    std::fflush(stdout);
    return 0;
}

// The same argument layout and exit codes as tools_dump_opl, with a sound number in place of the
// song.
int tools_dump_pcspk(int argc, char **argv) {
    if (argc < 2) return 2;
    speaker_dump(stdout, assets_image(), GAME_IMAGE_SIZE, std::atoi(argv[1]), ticks_argument(argc, argv));
    std::fflush(stdout);
    return 0;
}

int tools_selftest(int, char **) { return selftest_run(stdout); }

int tools_dump_world(int argc, char **argv) { return trace_main(argc, argv); }

namespace {

// Menus and notices take no input from the replay, so its end alone can't bound the loop in
// tools_replay_check. Reaching this cap reports "input ended" with exit code 3.
constexpr int MOST_REPLAY_TICKS = 40'000'000;  // session ticks of a replay check, menus and notices included

// One line of the session trace, without its tick: what a player would see change in play.
std::string trace_line(const Session &s) {
    char line[160];
    // list_index counts from 0 and the printed level from 1, as in the replay header: index 4
    // prints as 5.
    SDL_snprintf(line, sizeof line, "%s %s %d %d %d %d %d,%d", session_state_name(s.state),
                 session_play_name(s.play.substate), s.play.world.level.list_index + 1, s.play.lives, s.play.energy,
                 s.play.bonus, s.play.world.hero.respawn_x, s.play.world.hero.respawn_y);
    return line;
}

}  // namespace

// Sets up a session from the replay's header, then ticks it until the level is completed, the game
// is over, the input runs out or the tick cap is reached. trace only adds printed lines; the run
// and its exit code are the same without it.
int tools_replay_check(const char *path, FILE *out, FILE *err, bool trace) {
    char error[256];
    if (!replay_load(path, error, sizeof error)) {
        std::fprintf(err, "replay: %s\n", error);
        return 1;
    }
    const ReplayHeader header = *replay_header();
    // A copy, so that the recorded settings apply to this run and leave the program's own session
    // settings as they were.
    SessionSettings settings = *session_settings();
    replay_apply_settings(header, &settings);
    auto session = std::make_unique<Session>();
    if (!session_play_headless(session.get(), settings, header.level, header.view_width, header.view_height)) {
        // The session names the file; loading the level once more names why it can't be played.
        std::fprintf(err, "replay: %s: %s\n", path, session_error());
        char reason[256] = "";
        Level level;
        // The catch encloses just this one load, so the reason is what the load itself logged.
        // Header levels count from 1 and level_load from 0: level 3 loads index 2. A number above
        // level_count skips the load.
        log_catch_begin();
        const bool loads = header.level <= level_count() && level_load(&level, header.level - 1);
        log_catch_end(reason, sizeof reason);
        // If the level loads after all, the session failed for another reason, and the message
        // already printed stands alone.
        if (loads) level_free(&level);
        else if (reason[0]) std::fprintf(err, "replay: %s: level %d can't be played: %s\n", path, header.level, reason);
        session_free(session.get());
        replay_reset();
        return 1;
    }
    session->input = replay_playback_input();
    // These starting values cover a replay that simply runs out. Only a completed level changes
    // the code to 0; death and game over keep 3.
    const char *ending = "input ended";
    int code = 3;
    int world_ticks = 0;
    // The last line compared. It starts empty, so the first tick is printed; after that, a state
    // unchanged from tick 10 to tick 49 gives one line, at 10.
    std::string traced;
    if (trace) std::fputs("# tick state substate level lives energy bonus checkpoint\n", out);
    // The session runs on as in a window, through deaths; a world tick takes one input of the replay.
    const Session &s = *session;
    for (int tick = 1; tick <= MOST_REPLAY_TICKS && replay_playing(); ++tick) {
        session_tick(session.get());
        // Differs from tick, which also counts session ticks that use up no input. Trace lines
        // show tick, the closing line this count.
        world_ticks = replay_ticks_played();
        if (trace) {
            std::string line = trace_line(s);
            if (line != traced) std::fprintf(out, "%d %s\n", tick, line.c_str());
            traced = std::move(line);
        }
        // Tested before replay_ended, so a run whose very last input completes the level counts as
        // complete, not as out of input.
        if (s.state == STATE_PLAYING || s.state == STATE_PAUSE) {
            if (s.play.substate == PLAY_COMPLETE || s.play.substate == PLAY_FINAL) {
                ending = "level complete";
                code = 0;
                break;
            }
            if (s.play.substate == PLAY_GAME_OVER) {
                ending = "game over";
                break;
            }
        }
        // Dying matters only here: an earlier death, with input still left, lets the loop go on.
        if (replay_ended()) {
            if (s.play.substate == PLAY_DYING) ending = "death";  // the run's last input killed the hero
            break;
        }
    }
    std::fprintf(out, "%s after %d ticks\n", ending, world_ticks);
    std::fflush(out);
    // The session's input came from the replay, so the session is freed first and the replay reset
    // after it, as on the failure path above.
    session_free(session.get());
    replay_reset();
    return code;
}

void tools_print_usage(FILE *out) {
    std::fputs("Usage: lumbrel [LEVEL] [--debug] [--shot PATH] [--at SECONDS] [--press LIST]\n"
               "       lumbrel TOOL [ARGUMENTS] [--debug]\n"
               "\n"
               "Plays the game found in game_dir of engine.ini (by default the demo game beside the program).\n"
               "\n"
               "  LEVEL                 start level LEVEL at once (a word starts level 1); without it the\n"
               "                        title comes first\n"
               "  --debug               write the log to standard error\n"
               "  --shot PATH           save a screenshot (BMP) at the screenshot time, then quit\n"
               "  --at SECONDS          the screenshot time in seconds of game time (default 1.0)\n"
               "  --press LIST          scripted presses TICK:ACTION or TICK:key:NAME separated by commas,\n"
               "                        as 10:jump,40:right,60:key:Return\n"
               "  --record FILE         play (level 1, or LEVEL) and write every tick's input to FILE\n"
               "  --replay FILE         play a recorded run back in the window\n"
               "  --replay FILE --check      play it back without a window, as fast as it can, on\n"
               "                        through deaths, and print where it ended (exit 0 when the level\n"
               "                        was completed)\n"
               "  --replay FILE --trace      play it back the same way and print the session's state,\n"
               "                        lives, energy, bonus and checkpoint as they change\n"
               "  --replay FILE --timedemo   play it back drawing every tick as fast as it can and print\n"
               "                        the frames per second\n"
               "  --frame-log FILE      write a line per presented frame to FILE: seconds since the window\n"
               "                        opened, milliseconds since the frame before, what the game was doing\n"
               "  -h, --help            print this text and exit\n"
               "  --version             print the version and exit\n"
               "\n"
               "Tools (the first argument; no window):\n"
               "  --selftest                          run the physics self-test and exit with its result\n"
               "  --dump-opl SONG [TICKS]             print the music driver's chip writes, SONG 0..15\n"
               "  --dump-pcspk SOUND [TICKS]          print the PC speaker's tones, SOUND 0..15\n"
               "  --dump-world LEVEL [TICKS [SCRIPT]] print the world's state per tick\n"
               "  TICKS defaults to 2000 (200 for --dump-world).\n"
               "\n"
               "Controls, by action: keyboard, then gamepad (the defaults; [input] in engine.ini changes them):\n",
               out);
    // main prints the help before it reads engine.ini, so the bindings have to be set up here for
    // the names below to exist.
    input_init_defaults();
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a) {
        char keys[128], pads[128];
        input_key_names(a, keys, sizeof keys);
        input_pad_names(a, pads, sizeof pads);
        std::fprintf(out, "  %-18s  %-14s  %s\n", input_action_name(a), keys, pads);
    }
    std::fputs("  Up climbs ladders, and the keyboard's Up jumps too (unless [assist] separate_jump is on).\n"
               "  Down crouches; held, it drops through thin floors and takes gates; with Left or Right it\n"
               "  crawls. Down and action pick up what lies just ahead; action throws. quick_save keeps the\n"
               "  game in one slot per game, in [engine] save_dir or the per-user folder, and quick_load goes\n"
               "  back to it. Every level start is kept there too: CONTINUE on the main menu goes on from the\n"
               "  quick save or from the start of the furthest level reached.\n",
               out);
}
