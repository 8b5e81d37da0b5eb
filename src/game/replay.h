// Recording and playing back a run: the hero's input of every world tick of one level, kept as a
// small text file a person can read and write.
//
//   lumbrel replay 1
//   engine 0.3.0
//   level 2                 the level in play order, 1 = the first
//   view 426x240            the view the camera followed the hero in
//   camera original 8 6     [camera] mode, speed and ease
//   difficulty HIGH
//   physics 16 12 64 48 32 32 48 3 6 16 192 64 15   ([player] values; only when not the defaults)
//   assist jump_buffer separate_jump game_speed 80   (the assists turned on; only when any is)
//   on_death restart        a death restarts the level from its file (only then; else checkpoint)
//   @118                    the session's tick count at the next world tick (when it jumps)
//   40 R                    40 world ticks with right held
//   3 RJ                    flags: L R U D J A, or - for none
//
// Lines starting with '#' are comments. The world is deterministic, so a replay played with the
// same header ends the same way on every machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "game/play_input.h"
#include "game/settings.h"
#include "world/hero.h"
#include "world/world_settings.h"

struct ReplayHeader {
    int level;  // 1 = the first in play order
    int view_width, view_height;
    CameraSettings camera;
    Difficulty difficulty;
    PhysicsSettings physics;  // written only when it differs from the built-in one
    AssistSettings assists;   // written only when any is on (a replay without the line has none)
    bool restart_on_death;    // [player] on_death: false = continue from the checkpoint
};

// A replay's camera, difficulty, physics, assists and on_death put into a run's settings; and a
// header of a run's settings for a recording.
void replay_apply_settings(const ReplayHeader &header, SessionSettings *settings);
ReplayHeader replay_header_of_settings(int level, int view_width, int view_height, const SessionSettings &settings);

// Reads a replay file for playback. False (with the reason in error) when the file can't be read
// or is not a replay.
bool replay_load(const char *path, char *error, size_t capacity);
// Reads a replay from text (path names it in messages).
bool replay_parse(const char *text, size_t size, const char *path, char *error, size_t capacity);
const ReplayHeader *replay_header();
bool replay_playing();
// The input and tick count of the next world tick during playback; false once the input has run out
// (the hero then stands still).
bool replay_next(HeroInput *input, uint32_t *tick);
// Whether playback has used up its input.
bool replay_ended();
// World ticks played back so far.
int replay_ticks_played();

// Starts recording into path with the header of the run.
void replay_start_recording(const char *path, const ReplayHeader &header);
bool replay_recording();
// Keeps one world tick's input.
void replay_record(const HeroInput &input, uint32_t tick);
// Writes the recording (logged) and stops it; harmless when nothing is recorded.
bool replay_finish_recording();

// Forgets playback and recording.
void replay_reset();

// The play input of a run being played back: each world tick takes the replay's next input and
// tick count; another level ends the playback (a death that restarts the level does not).
PlayInput replay_playback_input();
// The play input of a recorded run: the live actions, each world tick kept; another level writes
// the recording and ends it (a death that restarts the level does not).
PlayInput replay_recording_input();

// The text of a recording: header and runs (for tests and the writer).
bool replay_write(FILE *out);
