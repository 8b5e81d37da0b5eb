// libFuzzer target: any bytes as a replay file, read and then played back (up to 100,000 ticks).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/replay.h"
#include "world/level.h"

// Parses the bytes into the replay module's shared state, checks the header's ranges and draws
// ticks until replay_next stops or the cap is reached. The reset at the end runs for refused input
// too, so that no replay carries over to the next run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    char error[256];
    // Emptied first: text in it afterwards must mean a refusal.
    error[0] = '\0';
    const bool ok = replay_parse(reinterpret_cast<const char *>(data), size, "fuzz.txt", error, sizeof error);
    FUZZ_CHECK(ok == (error[0] == '\0'));
    if (ok) {
        FUZZ_CHECK(replay_playing());
        const ReplayHeader *h = replay_header();
        FUZZ_CHECK(h->level >= 1 && h->level <= LEVEL_LETTER_COUNT);
        FUZZ_CHECK(h->view_width >= 320 && h->view_width <= 1920 && h->view_height >= 200 && h->view_height <= 1080);
        FUZZ_CHECK(h->difficulty >= 0 && h->difficulty <= 2);
        HeroInput input;
        uint32_t tick = 0;
        int played = 0;
        while (played < 100000 && replay_next(&input, &tick)) ++played;
        FUZZ_CHECK(replay_ticks_played() == played);
    }
    replay_reset();
    return 0;
}
