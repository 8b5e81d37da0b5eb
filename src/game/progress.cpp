/*
 * Keeps a Saves in memory in step with one save file on disk. progress_open finds the path and
 * reads the file, level starts and quick saves are written through write, and progress_continue
 * answers from memory alone. progress_clear has to come before progress_open, which resets the
 * path and the flags but leaves the continue point as it was. An empty path turns writing off.
 */
#include "game/progress.h"

#include <SDL3/SDL.h>

namespace {

SaveFile file_of(const Saves *s) {
    SaveFile f{};
    f.progress = s->progress;
    return f;
}

// The flags in Saves change only once the file is written; after a failure they stay as they were.
bool write(Saves *s, const SaveFile &f) {
    if (s->kept_for_newer) {
        SDL_Log("save: %s is a newer version's save: not written over", s->path);
        return false;
    }
    const std::vector<uint8_t> bytes = save_encode(f, s->identity);
    if (!save_write_file(s->path, bytes.data(), bytes.size())) return false;
    s->exists = true;
    s->has_quick_save = f.has_quick_save;
    if (f.has_quick_save) s->quick_save_level = f.world.level;
    return true;
}

void log_not_used(const Saves *s, SaveResult result) {
    SDL_Log("save: %s: %s, not used (%s)", s->path, save_result_text(result), save_refusal());
}

}  // namespace

void progress_clear(Saves *s) {
    if (!s) return;
    *s = Saves{};
    s->progress.level = -1;
}

bool progress_open(Saves *s, const char *folder, char *message, size_t capacity) {
    if (!s) return false;
    // Cleared before the folder is looked for: without a folder the path stays empty and this run
    // saves nothing.
    s->path[0] = 0;
    s->exists = s->has_quick_save = s->kept_for_newer = false;
    char where[768];
    if (!save_folder(folder, where, sizeof where)) return false;
    s->identity = save_game_identity();
    save_path(where, s->identity, s->path, sizeof s->path);
    SaveFile f{};
    const SaveResult result = save_read_file(s->path, s->identity, &f);
    if (result == SAVE_MISSING) return false;
    if (result != SAVE_OK) {
        log_not_used(s, result);
        if (message && capacity) SDL_snprintf(message, capacity, "The save can't be used: %s", save_result_text(result));
        s->kept_for_newer = result == SAVE_NEWER;
        return false;
    }
    s->exists = true;
    s->has_quick_save = f.has_quick_save;
    s->quick_save_level = f.has_quick_save ? f.world.level : -1;
    s->progress = f.progress;
    return true;
}

void progress_level_started(Saves *s, int index, int32_t lives, int32_t bonus, bool in_play) {
    if (!s) return;
    // Equal counts as well: starting level 3 again with fewer lives moves the continue point to
    // those lives.
    const bool further = index >= s->progress.level;
    if (further) s->progress = SaveProgress{index, lives, bonus};
    if (!in_play || !s->path[0]) return;
    // With the continue point and a quick save in level 4, starting level 2 sets left: the file is
    // rewritten without the quick save, and the continue point stays at 4.
    const bool left = s->has_quick_save && s->quick_save_level != index;
    if (!further && !left && s->exists) return;
    SaveFile f{};
    // Saves knows only the quick save's level, so its play state is read back from the file before
    // rewriting. If that fails, the continue point is written alone.
    if (!left && s->has_quick_save && save_read_file(s->path, s->identity, &f) == SAVE_OK && f.has_quick_save) {
        f.progress = s->progress;  // the quick save stays; the continue point moves on
        write(s, f);
        return;
    }
    write(s, file_of(s));
}

void progress_drop_quick_save(Saves *s) {
    if (!s || !s->path[0] || !s->exists || !s->has_quick_save) return;
    write(s, file_of(s));
}

bool progress_write_quick_save(Saves *s, const SavePlay &play, const SaveWorld &world) {
    if (!s || !s->path[0]) return false;
    SaveFile f = file_of(s);
    f.has_quick_save = true;
    f.play = play;
    f.world = world;
    return write(s, f);
}

SaveResult progress_read_quick_save(const Saves *s, SaveFile *file) {
    if (!s || !s->path[0]) return SAVE_MISSING;
    SaveResult result = save_read_file(s->path, s->identity, file);
    if (result == SAVE_OK && !file->has_quick_save) result = SAVE_MISSING;
    if (result != SAVE_OK) log_not_used(s, result);
    return result;
}

void progress_quick_loaded(Saves *s, const SaveFile &f) {
    if (!s) return;
    s->progress = f.progress;
    s->exists = s->has_quick_save = true;
    s->quick_save_level = f.world.level;
}

void progress_forget(Saves *s) {
    // The path and the progress stay, so CONTINUE can still lead to a level start, and the next
    // level start in play writes the file again.
    if (s) s->exists = s->has_quick_save = false;
}

bool progress_can_continue(const Saves *s) { return progress_continue(s).kind != PROGRESS_NOWHERE; }

ProgressContinue progress_continue(const Saves *s) {
    ProgressContinue c{PROGRESS_NOWHERE, SaveProgress{-1, 0, 0}};
    if (!s) return c;
    if (s->has_quick_save) {
        c.kind = PROGRESS_QUICK_LOAD;
    } else if (s->progress.level >= 0) {
        c.kind = PROGRESS_LEVEL;
        c.at = s->progress;
    }
    return c;
}
