// The world trace tool and the physics self-test, run as the built program on the demo game.
// Golden traces: the output of a few scripted runs is kept as text beside this file and compared
// exactly, so that a change to the feel of the game shows up as a readable diff. To write them
// anew after an intended change, run this program with LUMBREL_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "selftest/world_trace.h"
#include "test_support.h"

namespace {

struct Golden {
    const char *name;
    const char *level;
    const char *ticks;
    const char *script;
};

// Level 1 of the demo is the meadow, 2 the tower, 3 the boss's hall.
constexpr Golden GOLDENS[] = {
    {"walk", "1", "90", "1-60:right"},
    {"jump_tapped", "1", "40", "5:jump"},
    {"jump_held", "1", "50", "5-7:jump"},
    {"jump_long", "1", "60", "1-30:right,10-12:jump"},
    {"crouch_and_turn", "1", "60", "1-20:down,21-40:left,30:jump"},
    {"throw_crate", "1", "160", "1-100:right,101-102:down,103:down,103:action,110:action,111-160:right"},
};

std::string golden_path(const char *name) { return std::string(LUMBREL_SOURCE_DIR) + "/tests/selftest/golden/" + name + ".txt"; }

ProgramResult trace(const Golden &g) {
    return run_program(lumbrel_binary(), {"--dump-world", g.level, g.ticks, g.script}, "", headless_env());
}

TEST(WorldTrace, GoldenTracesOfTheDemoGame) {
    const bool update = std::getenv("LUMBREL_UPDATE_GOLDEN") != nullptr;
    for (const Golden &g : GOLDENS) {
        const ProgramResult r = trace(g);
        ASSERT_EQ(r.exit_code, 0) << g.name << ": " << r.err;
        if (update) {
            write_text(golden_path(g.name), r.out);
            continue;
        }
        const std::string want = read_text(golden_path(g.name));
        ASSERT_FALSE(want.empty()) << "no golden trace " << golden_path(g.name);
        if (r.out == want) continue;
        // Point at the first line that differs.
        size_t line = 1, i = 0;
        while (i < r.out.size() && i < want.size() && r.out[i] == want[i]) line += r.out[i++] == '\n';
        ADD_FAILURE() << g.name << ": the trace differs from line " << line << " on";
    }
}

TEST(WorldTrace, TheSameScriptGivesTheSameBytes) {
    const Golden g{"", "2", "300", "1-40:right,41:jump,50-80:left,60:action"};
    const ProgramResult a = trace(g), b = trace(g);
    EXPECT_EQ(a.exit_code, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("300 H "), std::string::npos);
}

TEST(WorldTrace, BadLevelsAndTokensAreReported) {
    ProgramResult r = run_program(lumbrel_binary(), {"--dump-world", "99"}, "", headless_env());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "--dump-world: no level 99\n");
    r = run_program(lumbrel_binary(), {"--dump-world", "1", "2", "1-2:right,x:jump,3:fly,4-2:left"}, "",
                    headless_env());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "--dump-world: can't read 'x:jump'\n--dump-world: can't read '3:fly'\n"
                     "--dump-world: can't read '4-2:left'\n");
    EXPECT_EQ(r.out.rfind("2 H ", std::string::npos) != std::string::npos, true);
}

TEST(WorldTrace, ScriptTokensSetTheirFlagOnTheirSteps) {
    std::vector<TraceRange> ranges;
    EXPECT_EQ(trace_parse_script("1-3:RIGHT,2:jump,5:Action", &ranges, nullptr), 0);
    EXPECT_TRUE(trace_input(ranges, 1).right);
    EXPECT_TRUE(trace_input(ranges, 2).jump);
    EXPECT_FALSE(trace_input(ranges, 3).jump);
    EXPECT_FALSE(trace_input(ranges, 4).right);
    EXPECT_TRUE(trace_input(ranges, 5).action);
}

TEST(SelfTest, EveryScenarioPassesOnTheDemoGame) {
    const ProgramResult r = run_program(lumbrel_binary(), {"--selftest"}, "", headless_env());
    EXPECT_EQ(r.exit_code, 0) << r.out;
    size_t passes = 0;
    for (size_t at = r.out.find("PASS  "); at != std::string::npos; at = r.out.find("PASS  ", at + 1)) ++passes;
    EXPECT_EQ(passes, 21u) << r.out;
    EXPECT_NE(r.out.find("\nOK: 0 failure(s)\n"), std::string::npos) << r.out;
}

}  // namespace
