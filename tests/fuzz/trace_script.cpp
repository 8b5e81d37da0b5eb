// libFuzzer target: any text as a --dump-world script, and the input it gives each step.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "selftest/world_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    static FILE *nowhere = std::fopen("/dev/null", "w");
    const std::string script = fuzz_text(data, size);
    std::vector<TraceRange> ranges;
    const int skipped = trace_parse_script(script.c_str(), &ranges, nowhere);
    FUZZ_CHECK(skipped >= 0);
    for (const TraceRange &r : ranges) FUZZ_CHECK(r.first <= r.last && r.flag >= 0 && r.flag < 6);
    // Every range's edges and a stretch of the first steps, the same one by one and all at once.
    const std::vector<uint8_t> all = trace_inputs(ranges, 63);
    FUZZ_CHECK(all.size() == 64);
    for (int step = 0; step < 64; ++step)
        FUZZ_CHECK(hero_input_bits(trace_input(ranges, step)) == all[static_cast<size_t>(step)]);
    for (const TraceRange &r : ranges) {
        const HeroInput inside = trace_input(ranges, r.first);
        const bool held[6] = {inside.left, inside.right, inside.up, inside.down, inside.jump, inside.action};
        FUZZ_CHECK(r.first < 1 || held[r.flag]);
        trace_input(ranges, r.last + 1);
    }
    return 0;
}
