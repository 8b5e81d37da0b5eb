// lumbrel-kit: writes the demo game, packs and unpacks SQZ files, summarises a game directory and
// draws a level's map.
#include <SDL3/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "data/assets.h"
#include "data/sqz.h"
#include "kit/demo.h"
#include "kit/game_check.h"
#include "kit/icon_writer.h"
#include "kit/map_writer.h"
#include "kit/sqz_writer.h"
#include "world/level.h"
#include "world/tables.h"

// Drops the category and priority and prints the bare message as one line, so SDL_Log texts look
// like the program's own errors and stay out of standard output.
static void log_to_stderr(void *, int, SDL_LogPriority, const char *message) { std::fprintf(stderr, "%s\n", message); }

// Returns 2, which tells a wrong command line apart from the 1 used when a command fails.
static int usage() {
    std::fprintf(stderr,
                 "usage: lumbrel-kit demo OUTDIR\n"
                 "       lumbrel-kit sqz decode IN OUT\n"
                 "       lumbrel-kit sqz encode [--method lzw|huffman] IN OUT\n"
                 "       lumbrel-kit info GAMEDIR\n"
                 "       lumbrel-kit map GAMEDIR LEVEL OUT.png\n"
                 "       lumbrel-kit icons OUTDIR\n"
                 "       lumbrel-kit png IN.bmp OUT.png\n");
    return 2;
}

static int run_demo(const char *dir) {
    if (!demo_write(dir)) {
        std::fprintf(stderr, "lumbrel-kit: the demo game could not be written to %s\n", dir);
        return 1;
    }
    return 0;
}

// Reads the whole input, converts it in memory and writes the output last. A failed read or decode
// therefore leaves an existing OUT untouched.
static int run_sqz(int argc, char **argv) {
    if (argc < 3) return usage();
    bool encode = std::strcmp(argv[2], "encode") == 0;
    if (!encode && std::strcmp(argv[2], "decode") != 0) return usage();
    SqzMethod method = SQZ_LZW;
    int at = 3;
    // The option is recognised only directly after the verb, and decode refuses it. The check of
    // at + 1 guards the read of the method name; without the option the method stays LZW.
    if (at < argc && std::strcmp(argv[at], "--method") == 0) {
        if (!encode || at + 1 >= argc) return usage();
        if (std::strcmp(argv[at + 1], "huffman") == 0)
            method = SQZ_HUFFMAN;
        else if (std::strcmp(argv[at + 1], "lzw") != 0)
            return usage();
        at += 2;
    }
    // Exactly IN and OUT must remain. For "sqz encode --method huffman a b", argc is 7 and at has
    // moved to 5, which leaves 2.
    if (argc - at != 2) return usage();
    const char *in = argv[at], *out = argv[at + 1];
    std::vector<uint8_t> bytes;
    if (!kit_read_file(in, &bytes)) {
        std::fprintf(stderr, "lumbrel-kit: can't read %s\n", in);
        return 1;
    }
    std::vector<uint8_t> result;
    if (encode) {
        // 0xFFFFFF is the 16,777,215 bytes that sqz_encode accepts at most, so the size must be
        // tested before the call.
        if (bytes.size() > 0xFFFFFF) {
            std::fprintf(stderr, "lumbrel-kit: %s is too large for an SQZ file\n", in);
            return 1;
        }
        result = sqz_encode(bytes, method);
    } else {
        size_t size = 0;
        uint8_t *data = sqz_decode(bytes.data(), bytes.size(), &size);
        if (!data) {
            std::fprintf(stderr, "lumbrel-kit: %s is not a valid SQZ file\n", in);
            return 1;
        }
        // The decoded buffer belongs to this function and is released with SDL_free. Copying it
        // into the vector first lets both directions share the write below.
        result.assign(data, data + size);
        SDL_free(data);
    }
    if (!kit_write_file(out, result)) {
        std::fprintf(stderr, "lumbrel-kit: can't write %s\n", out);
        return 1;
    }
    return 0;
}

// Loads the game in dir_arg with its world tables and level list; false (said on standard error)
// when it can't be read.
static bool open_game(const char *dir_arg, std::string *dir) {
    // With an error_code, a path that can't be resolved is reported through error instead of a
    // filesystem exception, and the test below then skips assets_load.
    std::error_code error;
    *dir = std::filesystem::absolute(dir_arg, error).string();
    if (error || !assets_load(dir->c_str())) {
        std::fprintf(stderr, "lumbrel-kit: %s\n", error ? dir_arg : assets_error());
        return false;
    }
    // On failure the tables are freed here, so callers just return. After success the caller owns
    // that duty and must call world_tables_free on every way out.
    if (!world_tables_load() || !level_list_build()) {
        std::fprintf(stderr, "lumbrel-kit: %s holds no level list\n", dir->c_str());
        world_tables_free();
        return false;
    }
    return true;
}

// Prints levels first, then songs and faults. Any fault makes the result 1 even though the full
// listing has been printed, so a script can use the exit status as a check.
static int run_info(const char *dir_arg) {
    std::string dir;
    if (!open_game(dir_arg, &dir)) return 1;
    std::printf("game files in %s\n", assets_game_dir());
    std::printf("%d sprites\n", sprite_count());
    std::printf("%d levels:\n", level_count());
    for (int i = 0; i < level_count(); ++i) {
        // The number printed is i + 1, the same position that run_map takes as LEVEL. The row
        // count is a byte looked up by the entry's letter_index, not by its place in the list.
        const LevelEntry *e = level_entry(i);
        std::printf("  %2d  %-8s %-24s rows %3d  song %2d\n", i + 1, e->name, e->title,
                    assets_byte(static_cast<uint16_t>(0x50A0 + e->letter_index)), e->song);
    }
    // The level listing is finished, so the tables can go before the check, which is given the
    // directory path.
    world_tables_free();
    // Songs are counted by the layout of the music data: the channel lists end with 0xFFFF.
    GameCheck check;
    // Fills the channel counts, speaker marks and fault texts that the rest of the function
    // prints.
    kit_check_game(dir.c_str(), &check);
    std::printf("16 songs:\n");
    for (int s = 0; s < 16; ++s)
        std::printf("  %2d  %d channels%s\n", s, check.song_channels[s],
                    check.speaker_song[s] ? ", speaker version" : "");
    if (!check.faults.empty()) {
        std::printf("%zu faults:\n", check.faults.size());
        for (const std::string &f : check.faults) std::printf("  %s\n", f.c_str());
        return 1;
    }
    return 0;
}

// Draws the level at play position LEVEL (1 = the first) of the game in dir_arg as a PNG picture.
static int run_map(const char *dir_arg, const char *level_arg, const char *out) {
    // Asked first, so a build without PNG support stops before it loads a game.
    if (!kit_png_available()) {
        std::fprintf(stderr, "lumbrel-kit: map: map pictures are not available in this build (it has no PNG library)\n");
        return 1;
    }
    char *end = nullptr;
    // strtol stops at the first character that isn't part of the number. For "12x" end points at
    // the x, and for an empty argument it equals level_arg; both are refused. A number too big for
    // long is clamped and then fails the range test below.
    long position = std::strtol(level_arg, &end, 10);
    if (end == level_arg || *end != '\0') {
        std::fprintf(stderr, "lumbrel-kit: LEVEL must be a level number (1 = the first), not '%s'\n", level_arg);
        return 1;
    }
    std::string dir;
    if (!open_game(dir_arg, &dir)) return 1;
    // The range can be tested only now, because level_count needs the level list that open_game
    // builds. The test works on the long value, so the narrowing to int below can't change it.
    if (position < 1 || position > level_count()) {
        std::fprintf(stderr, "lumbrel-kit: there is no level %s: the game in %s has levels 1 to %d\n", level_arg,
                     dir.c_str(), level_count());
        world_tables_free();
        return 1;
    }
    const int index = static_cast<int>(position - 1);
    KitMapPicture picture;
    std::string reason;
    bool ok = kit_map_draw_level(index, &picture, &reason);
    // Freed before ok is looked at, so success and failure both release the tables exactly once.
    world_tables_free();
    if (!ok) {
        std::fprintf(stderr, "lumbrel-kit: level %ld: %s\n", position, reason.c_str());
        return 1;
    }
    if (!kit_png_write(out, picture, &reason)) {
        std::fprintf(stderr, "lumbrel-kit: can't write %s: %s\n", out, reason.c_str());
        return 1;
    }
    std::printf("level %ld, %s: %dx%d map in %s\n", position, level_entry(index)->title, picture.width, picture.height,
                out);
    return 0;
}

// A picture the program wrote (--shot) as PNG, for the screenshots the metainfo names.
static int run_png(const char *in, const char *out) {
    SDL_Surface *bmp = SDL_LoadBMP(in);
    // RGB24 gives three bytes per pixel in the order red, green, blue, whatever format the BMP
    // had. A failed load skips the conversion, and SDL_DestroySurface accepts null, so both
    // failures meet in the one test of rgb.
    SDL_Surface *rgb = bmp ? SDL_ConvertSurface(bmp, SDL_PIXELFORMAT_RGB24) : nullptr;
    SDL_DestroySurface(bmp);
    if (!rgb) {
        std::fprintf(stderr, "lumbrel-kit: can't read %s: %s\n", in, SDL_GetError());
        return 1;
    }
    KitMapPicture picture;
    picture.width = rgb->w;
    picture.height = rgb->h;
    // The cast comes first so that the product is computed in size_t rather than int.
    picture.rgb.resize(static_cast<size_t>(rgb->w) * rgb->h * 3);
    // Rows are copied one at a time because the surface's pitch may include padding, while the
    // picture is packed tightly. A row 5 pixels wide takes 15 bytes here but may take 16 in the
    // surface.
    for (int y = 0; y < rgb->h; ++y)
        std::memcpy(&picture.rgb[static_cast<size_t>(y) * rgb->w * 3], static_cast<const uint8_t *>(rgb->pixels) + y * rgb->pitch,
                    static_cast<size_t>(rgb->w) * 3);
    SDL_DestroySurface(rgb);
    std::string reason;
    if (!kit_png_write(out, picture, &reason)) {
        std::fprintf(stderr, "lumbrel-kit: can't write %s: %s\n", out, reason.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char **argv) {
    // Set before any command runs, so messages logged by the kit functions already go through
    // log_to_stderr.
    SDL_SetLogOutputFunction(log_to_stderr, nullptr);
    if (argc >= 3 && std::strcmp(argv[1], "demo") == 0 && argc == 3) return run_demo(argv[2]);
    // sqz gets the whole argument list because --method makes its length vary. The other commands
    // need an exact count, and anything that matches none of them falls through to usage.
    if (argc >= 2 && std::strcmp(argv[1], "sqz") == 0) return run_sqz(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) return run_info(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "map") == 0) return run_map(argv[2], argv[3], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "png") == 0) return run_png(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "icons") == 0) {
        std::string reason;
        if (kit_icons_write(argv[2], &reason)) return 0;
        std::fprintf(stderr, "lumbrel-kit: icons: %s\n", reason.c_str());
        return 1;
    }
    return usage();
}
