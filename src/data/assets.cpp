/*
 * Loads the data the game reads from its original program. assets_load_places picks a folder that
 * has VEQ.COM, load_from reads that file, assets_unpack_exe finds and decodes the program packed
 * inside, and assets_set_image keeps up to 64 KB of it. The result and the last error text live in
 * one static state, so pointers from assets_image() and assets_error() stay valid but their
 * contents change with a later load. Before a load succeeds the image reads as zeros, unless
 * assets_set_image has filled it.
 */
#include "data/assets.h"

#include <SDL3/SDL.h>

#include <cstring>

#include "data/game_files.h"
#include "data/sqz.h"

namespace {

constexpr size_t LOADER_MIN = 749;

struct AssetsState {
    uint8_t image[GAME_IMAGE_SIZE];
    // Written when a load fails and not cleared by a later success, so it is meaningful just after
    // a false return.
    char error[768];
};
AssetsState assets;

}  // namespace

const char *assets_error() { return assets.error; }
const char *assets_game_dir() { return game_files_dir(); }
const uint8_t *assets_image() { return assets.image; }
uint8_t assets_byte(uint16_t offset) { return image_byte(assets.image, offset); }
uint16_t assets_word(uint16_t offset) { return image_word(assets.image, offset); }

void assets_set_image(const uint8_t *bytes, size_t count) {
    // Clearing first means short input leaves zeros behind it and null input leaves an empty
    // image. The input must not point into the image itself.
    std::memset(assets.image, 0, sizeof assets.image);
    if (bytes) std::memcpy(assets.image, bytes, SDL_min(count, sizeof assets.image));
}

void assets_set_game_dir(const char *dir) { game_files_set_dir(dir); }

static size_t read_u16(const uint8_t *p) { return p[0] | (p[1] << 8); }

uint8_t *assets_unpack_exe(const uint8_t *bytes, size_t count, size_t *unpacked_size) {
    if (!bytes) return nullptr;
    size_t m = LOADER_MIN;
    while (m + 1 < count && !(bytes[m] == 'M' && bytes[m + 1] == 'Z')) ++m;
    if (m + 1 >= count) return nullptr;
    // Rounds down to an even offset: a marker at 750 or at 751 gives 752. The check above keeps
    // start within count, so the subtraction below cannot wrap.
    const size_t start = (m + 2) & ~static_cast<size_t>(1);
    size_t size = 0;
    uint8_t *exe = sqz_decode(bytes + start, count - start, &size);
    if (!exe) return nullptr;
    // The size test comes first so that the header fields read here, and the one load_from reads
    // at offset 8, lie inside the buffer.
    bool ok = size >= 32 && exe[0] == 'M' && exe[1] == 'Z';
    if (ok) {
        const size_t last = read_u16(exe + 2), pages = read_u16(exe + 4);
        // The DOS header counts 512-byte pages and the bytes used in the last one, where 0 means a
        // full page. 3 pages with 100 in the last make 1124 bytes; with 0 they make 1536.
        const size_t expected = last == 0 ? pages * 512 : pages * 512 - 512 + last;
        ok = pages > 0 && size == expected;
    }
    if (!ok) {
        SDL_free(exe);
        return nullptr;
    }
    if (unpacked_size) *unpacked_size = size;
    return exe;
}

// A colon counts when at least one character and no slash stands before it: "C:game" is absolute,
// "games/a:b" is not.
static bool is_absolute(const char *dir) {
    if (dir[0] == '/' || dir[0] == '\\') return true;
    size_t first = 0;
    while (dir[first] && dir[first] != '/' && dir[first] != '\\' && dir[first] != ':') ++first;
    return first > 0 && dir[first] == ':';
}

static bool load_from(const char *dir, const char *path) {
    const Uint64 started = SDL_GetTicksNS();
    size_t count = 0;
    uint8_t *file = static_cast<uint8_t *>(SDL_LoadFile(path, &count));
    size_t size = 0;
    uint8_t *exe = file ? assets_unpack_exe(file, count, &size) : nullptr;
    SDL_free(file);
    const size_t header = exe ? read_u16(exe + 8) * 16 : 0;
    // The header size is stored in units of 16 bytes, so 32 means 512 and the image starts at 512
    // + 26864 = 27376. Requiring that to be below size leaves at least one byte to copy.
    if (!exe || header + GAME_IMAGE_START >= size) {
        SDL_free(exe);
        SDL_snprintf(assets.error, sizeof assets.error,
                     "%s is not a VEQ.COM this engine can read (it should be the 1992 DOS release of "
                     "Vokle the Veq).",
                     path);
        SDL_Log("assets: %s", assets.error);
        return false;
    }
    const size_t offset = header + GAME_IMAGE_START;
    assets_set_image(exe + offset, size - offset);
    SDL_free(exe);
    // Set after everything else has succeeded, so a failed load leaves the previous game directory
    // in place.
    game_files_set_dir(dir);
    SDL_Log("assets: game files in %s (VEQ.COM unpacked in %.1f ms)", dir,
            static_cast<double>(SDL_GetTicksNS() - started) / 1000000.0);
    return true;
}

bool assets_load(const char *game_dir) { return assets_load_places(game_dir, nullptr); }

static bool is_directory(const char *path) {
    SDL_PathInfo info;
    return SDL_GetPathInfo(path, &info) && info.type == SDL_PATHTYPE_DIRECTORY;
}

bool assets_load_places(const char *game_dir, const AssetsPlaces *places) {
    if (!game_dir) game_dir = "";
    char candidates[2][512];
    int count = 0;
    const char *base = SDL_GetBasePath();
    const bool relative = !is_absolute(game_dir);
    // SDL's base path ends with a separator, so the two parts join directly. An absolute game_dir
    // skips this and leaves one candidate.
    if (base && base[0] && relative) {
        SDL_snprintf(candidates[count++], sizeof candidates[0], "%s%s", base, game_dir);
    }
    SDL_strlcpy(candidates[count++], game_dir, sizeof candidates[0]);

    for (int i = 0; i < count; ++i) {
        char path[1024];
        if (game_files_find(candidates[i], "veq.com", path, sizeof path)) return load_from(candidates[i], path);
    }
    SDL_Log("assets: no VEQ.COM in %s%s%s", candidates[0], count > 1 ? " or " : "", count > 1 ? candidates[1] : "");
    // Stays empty when the player's folder is not tried, which the final message relies on to fall
    // back to the first candidate.
    char user[512] = "";
    if (places && places->user_dir && places->user_dir[0] && relative && game_dir[0]) {
        SDL_snprintf(user, sizeof user, "%s%s", places->user_dir, game_dir);
        char path[1024];
        if (game_files_find(user, "veq.com", path, sizeof path)) return load_from(user, path);
        if (is_directory(user)) {
            SDL_snprintf(assets.error, sizeof assets.error,
                         "%s holds no VEQ.COM.\n\nCopy VEQ.COM and the .SQZ files of the original DOS game "
                         "there, or remove the folder to play the demo game.",
                         user);
            SDL_Log("assets: %s", assets.error);
            return false;
        }
        SDL_Log("assets: no VEQ.COM in %s (the player's own game folder)", user);
    }
    if (places && places->installed_game && places->installed_game[0] && relative) {
        char path[1024];
        if (game_files_find(places->installed_game, "veq.com", path, sizeof path))
            return load_from(places->installed_game, path);
        SDL_Log("assets: no VEQ.COM in %s (the installed game)", places->installed_game);
    }
    SDL_snprintf(assets.error, sizeof assets.error,
                 "The files of Vokle the Veq were not found.\n\nCopy VEQ.COM and the .SQZ files of the "
                 "original DOS game into:\n%s",
                 places && places->name_user_dir && user[0] ? user : candidates[0]);
    return false;
}
