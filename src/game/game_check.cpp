// Whether a folder holds a game this engine can play.
#include "game/game_check.h"

#include <SDL3/SDL.h>

#include "data/assets.h"
#include "data/game_files.h"
#include "world/level.h"

namespace {

// The files the front end and the play field read besides the levels.
constexpr const char *NEEDED_FILES[] = {"fonts.sqz", "sprexp.sqz", "vokle.sqz", "titre.sqz", "menu.sqz",
                                        "levela.sqz"};

// Stops at the first thing wrong, so reason names a single problem. It replaces the loaded game
// and the level list as it goes; game_check puts the old ones back.
bool check_files(const char *dir, char *reason, size_t capacity) {
    if (!assets_load(dir)) {
        SDL_strlcpy(reason, assets_error(), capacity);
        return false;
    }
    if (!level_list_build() || level_count() <= 0) {
        SDL_strlcpy(reason, "VEQ.COM names no levels.", capacity);
        return false;
    }
    for (const char *name : NEEDED_FILES) {
        size_t size = 0;
        uint8_t *bytes = game_files_load_sqz(name, &size);
        SDL_free(bytes);
        if (!bytes || size == 0) {
            SDL_snprintf(reason, capacity, "%s is missing or damaged.", name);
            return false;
        }
    }
    for (int i = 0; i < level_count(); ++i) {
        Level level{};
        const bool ok = level_load(&level, i);
        // Freed before ok is looked at, so whatever a failed load left in level is released as
        // well.
        level_free(&level);
        if (!ok) {
            const LevelEntry *entry = level_entry(i);
            SDL_snprintf(reason, capacity, "%s.sqz is missing or not a level of this VEQ.COM.",
                         entry ? entry->name : "?");
            return false;
        }
    }
    return true;
}

}  // namespace

bool game_check(const char *dir, char *reason, size_t capacity) {
    char scratch[8];
    if (!reason || capacity == 0) {
        // A caller that wants no reason still gives check_files somewhere to write; messages are
        // then cut to seven characters and the closing zero.
        reason = scratch;
        capacity = sizeof scratch;
    }
    reason[0] = '\0';
    if (!dir || !dir[0]) {
        SDL_strlcpy(reason, "No folder named.", capacity);
        return false;
    }
    char previous[1024] = "";
    // The name is copied before check_files loads dir, since that load can change what
    // assets_game_dir returns.
    if (assets_game_dir()) SDL_strlcpy(previous, assets_game_dir(), sizeof previous);
    const bool ok = check_files(dir, reason, capacity);
    if (!ok) SDL_Log("check: %s can't be played: %s", dir, reason);
    // The level list is built from the loaded game, so the assets have to come first. With
    // previous empty nothing is put back.
    if (previous[0] && assets_load(previous)) level_list_build();
    return ok;
}
