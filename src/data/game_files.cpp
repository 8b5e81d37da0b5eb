/*
 * Keeps one static directory name and reads files from it whatever the case of their names.
 * game_files_load_sqz reads through game_files_read, which resolves the path with game_files_find,
 * so the directory must be set before either is called. game_files_find takes its own directory
 * and can probe one not yet set.
 */
#include "data/game_files.h"

#include <SDL3/SDL.h>

#include "data/sqz.h"

namespace {

struct GameFiles {
    char dir[512];
};
GameFiles files;

}  // namespace

void game_files_set_dir(const char *dir) { SDL_strlcpy(files.dir, dir ? dir : "", sizeof files.dir); }
const char *game_files_dir() { return files.dir; }

bool game_files_find(const char *dir, const char *name, char *path, size_t capacity) {
    int matches = 0;
    char **found = SDL_GlobDirectory(dir, name, SDL_GLOB_CASEINSENSITIVE, &matches);
    const bool any = found && matches > 0;
    // Glob results are relative to dir, so it is put back in front; of several matches the first
    // is taken.
    if (any) SDL_snprintf(path, capacity, "%s/%s", dir, found[0]);
    SDL_free(found);
    return any;
}

uint8_t *game_files_read(const char *name, size_t *size) {
    char path[1024];
    if (!game_files_find(files.dir, name, path, sizeof path)) {
        SDL_Log("assets: %s is missing from %s", name, files.dir);
        return nullptr;
    }
    uint8_t *file = static_cast<uint8_t *>(SDL_LoadFile(path, size));
    if (!file) SDL_Log("assets: can't read %s: %s", path, SDL_GetError());
    return file;
}

uint8_t *game_files_load_sqz(const char *name, size_t *decoded_size) {
    size_t count = 0;
    uint8_t *file = game_files_read(name, &count);
    if (!file) return nullptr;
    uint8_t *decoded = sqz_decode(file, count, decoded_size);
    SDL_free(file);
    if (!decoded) SDL_Log("assets: %s/%s is not a valid SQZ file", files.dir, name);
    return decoded;
}
