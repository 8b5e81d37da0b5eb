// The command-line tools that run before SDL starts: the two music listings and the self-test.
#include "app/tools.h"

#include <cstdio>
#include <cstdlib>

#include "audio/adlib.h"
#include "audio/pcspeaker.h"
#include "data/assets.h"

namespace {
constexpr int DEFAULT_TICKS = 2000;

int ticks_argument(int argc, char **argv) { return argc > 2 ? std::atoi(argv[2]) : DEFAULT_TICKS; }
}  // namespace

int tools_dump_opl(int argc, char **argv) {
    if (argc < 2) return 0;
    music_dump(stdout, assets_image(), GAME_IMAGE_SIZE, std::atoi(argv[1]), ticks_argument(argc, argv));
    std::fflush(stdout);
    return 0;
}

int tools_dump_pcspk(int argc, char **argv) {
    if (argc < 2) return 0;
    speaker_dump(stdout, assets_image(), GAME_IMAGE_SIZE, std::atoi(argv[1]), ticks_argument(argc, argv));
    std::fflush(stdout);
    return 0;
}

int tools_selftest(int, char **) {
    std::fputs("lumbrel: the physics self-test is not available in this build\n", stderr);
    return 1;
}
