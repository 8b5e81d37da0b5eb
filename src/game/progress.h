// The save file of the game being played, as play uses it: the continue point kept at every level
// start without asking, the quick save that lasts until its level is finished or left, and what
// CONTINUE on the main menu leads to. The session calls it; the file's layout is save.h's.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/save.h"

// The save file of this game: the quick save and the continue point.
struct Saves {
    char path[1024];        // "": no saves (a run without a save folder)
    uint64_t identity;      // the game's, written into the file
    bool exists;            // a save of this game is on disk
    bool has_quick_save;    // it holds a quick save
    int32_t quick_save_level;  // the level it was made in (list index)
    SaveProgress progress;  // the start of the furthest level reached; level -1: none yet
    bool kept_for_newer;    // the file is a newer version's: this run writes nothing over it
};

// Where CONTINUE leads.
enum ProgressContinueKind : int32_t {
    PROGRESS_NOWHERE = 0,     // nothing to go on from
    PROGRESS_QUICK_LOAD = 1,  // the quick save
    PROGRESS_LEVEL = 2,       // the start of the furthest level reached
};

struct ProgressContinue {
    ProgressContinueKind kind;
    SaveProgress at;  // PROGRESS_LEVEL: the level, with the lives and bonus the player had there
};

// No save file yet: nothing to continue (a session's saves before they are opened).
void progress_clear(Saves *saves);

// Opens the save file of this game in a folder ("" for SDL's per-user folder) and reads what it
// holds. A file that is refused leaves saves empty, names the reason in the log and, for the
// player, in message; a newer version's file is never written over. True when a save of this
// game is there.
bool progress_open(Saves *saves, const char *folder, char *message, size_t capacity);

// A level starts after its introduction with these lives and bonus: when it is the furthest
// reached yet it becomes the continue point. In play (not a level named on the command line)
// the file learns it at once, whether or not a file existed, and a quick save made in another
// level no longer applies (a restart of its own level keeps it).
void progress_level_started(Saves *saves, int index, int32_t lives, int32_t bonus, bool in_play);

// The quick save no longer applies (its level was left): the file keeps the continue point alone.
void progress_drop_quick_save(Saves *saves);

// Writes a quick save of this play state, with the continue point. False (logged) when it can't
// be written.
bool progress_write_quick_save(Saves *saves, const SavePlay &play, const SaveWorld &world);
// Reads the quick save; SAVE_MISSING when the file holds none. On SAVE_OK file holds it.
SaveResult progress_read_quick_save(const Saves *saves, SaveFile *file);
// A quick save was put back into play: the saves know the file as it is.
void progress_quick_loaded(Saves *saves, const SaveFile &file);
// The quick save could not be put back: the file is no save this run can use.
void progress_forget(Saves *saves);

// Whether the main menu offers CONTINUE, and where it leads.
bool progress_can_continue(const Saves *saves);
ProgressContinue progress_continue(const Saves *saves);
