// The world trace tool and the physics self-test, run as the built program on the demo game.
// Golden traces: the output of a few scripted runs is kept as text beside this file and compared
// exactly, so that a change to the feel of the game shows up as a readable diff. To write them
// anew after an intended change, run this program with LUMBREL_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    {"walk_crouch_act", "1", "160", "1-100:right,101-102:down,103:down,103:action,110:action,111-160:right"},
};

std::string golden_path(const char *name) { return std::string(LUMBREL_SOURCE_DIR) + "/tests/selftest/golden/" + name + ".txt"; }

// Compares a tool's output with its golden file, or writes the file with LUMBREL_UPDATE_GOLDEN.
void compare_golden(const char *name, const std::string &out) {
    if (std::getenv("LUMBREL_UPDATE_GOLDEN") != nullptr) {
        write_text(golden_path(name), out);
        return;
    }
    const std::string want = read_text(golden_path(name));
    ASSERT_FALSE(want.empty()) << "no golden trace " << golden_path(name);
    if (out == want) return;
    // Point at the first line that differs.
    size_t line = 1, i = 0;
    while (i < out.size() && i < want.size() && out[i] == want[i]) line += out[i++] == '\n';
    ADD_FAILURE() << name << ": the trace differs from line " << line << " on";
}

ProgramResult trace(const Golden &g) {
    return run_program(lumbrel_binary(), {"--dump-world", g.level, g.ticks, g.script}, "", headless_env());
}

// The inputs of a demo level's replay (its "COUNT FLAGS" lines) as a trace script.
std::string replay_script(int level, int *length) {
    const std::string text =
        read_text(std::string(LUMBREL_SOURCE_DIR) + "/tools/demo/replays/" + std::to_string(level) + ".replay");
    std::string script;
    int step = 1;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        int count = 0;
        char flags[16] = "";
        if (std::sscanf(line.c_str(), "%d %15s", &count, flags) != 2 || count < 1) continue;
        static const char letters[] = "LRUDJA";
        static const char *const names[] = {"left", "right", "up", "down", "jump", "action"};
        for (const char *f = flags; *f; ++f) {
            const char *letter = std::strchr(letters, *f);
            if (!letter) continue;
            script += (script.empty() ? "" : ",") + std::to_string(step) + "-" + std::to_string(step + count - 1) +
                      ":" + names[letter - letters];
        }
        step += count;
    }
    *length = step - 1;
    return script;
}

// The lines of a trace that follow the hero: its own, the held object's (slot 40) and the
// events. The level traces keep these, so that they stay readable over a whole level.
std::string hero_lines(const std::string &trace) {
    std::string kept;
    size_t at = 0;
    while (at < trace.size()) {
        const size_t end = std::min(trace.find('\n', at), trace.size());
        const std::string line = trace.substr(at, end - at + 1);
        at = end + 1;
        const size_t kind = line.find(' ') + 1;
        if (line.compare(kind, 2, "H ") == 0 || line.compare(kind, 2, "V ") == 0 ||
            line.compare(kind, 5, "O 40 ") == 0)
            kept += line;
    }
    return kept;
}

TEST(WorldTrace, GoldenTracesOfTheDemoGame) {
    // Each demo level along its whole replay (the level's ladders, ice, crates, springs,
    // elevators, gates, enemies and boss as they play), then the short scripts above.
    std::vector<std::string> names, scripts, levels, ticks;
    for (int level = 1; level <= 16; ++level) {
        int length = 0;
        const std::string script = replay_script(level, &length);
        if (script.empty()) break;
        names.push_back("level" + std::to_string(level));
        scripts.push_back(script);
        levels.push_back(std::to_string(level));
        ticks.push_back(std::to_string(length));
    }
    std::vector<Golden> all;
    for (size_t i = 0; i < names.size(); ++i)
        all.push_back({names[i].c_str(), levels[i].c_str(), ticks[i].c_str(), scripts[i].c_str()});
    const size_t level_traces = all.size();
    all.insert(all.end(), std::begin(GOLDENS), std::end(GOLDENS));
    for (size_t i = 0; i < all.size(); ++i) {
        const Golden &g = all[i];
        ProgramResult r = trace(g);
        if (i < level_traces) r.out = hero_lines(r.out);
        ASSERT_EQ(r.exit_code, 0) << g.name << ": " << r.err;
        compare_golden(g.name, r.out);
    }
}

// The session's own golden traces: each demo level played from its replay to the finish, then
// a reckless run (the same keys held throughout) through hits, deaths, restarts at the checkpoint
// and perhaps game over. Lives, energy, bonus, checkpoint, the play substate and the level show
// as they change, so a change to the play rules shows up as a diff.
TEST(SessionTrace, GoldenTracesOfTheDemoLevels) {
    struct Reckless {
        const char *difficulty, *keys;
    };
    constexpr Reckless RECKLESS[] = {
        {"HIGH", "RJ"}, {"HIGH", "RJ"}, {"HIGH", "R"}, {"HIGH", "RJ"}, {"HIGH", "R"}, {"MEDIUM", "RJ"}, {"HIGH", "R"},  {"HIGH", "RJ"},
        {"LOW", "R"},   {"MEDIUM", "R"}, {"HIGH", "R"}, {"HIGH", "RJ"}, {"HIGH", "R"}, {"MEDIUM", "RJ"}, {"LOW", "L"}};
    TempDir dir;
    write_text(dir.file("engine.ini"), "");  // the game's own lives and rules, whatever lies beside the program
    for (int level = 1; level <= static_cast<int>(std::size(RECKLESS)); ++level) {
        const Reckless &r = RECKLESS[level - 1];
        const std::string reckless = dir.file("reckless.replay");
        write_text(reckless, "lumbrel replay 1\nlevel " + std::to_string(level) + "\ndifficulty " + r.difficulty +
                                 "\n3000 " + r.keys + "\n");
        const std::string replay =
            std::string(LUMBREL_SOURCE_DIR) + "/tools/demo/replays/" + std::to_string(level) + ".replay";
        std::string out;
        for (const std::string &file : {replay, reckless}) {
            const ProgramResult p = run_program(lumbrel_binary(), {"--replay", file, "--trace"}, dir.path, headless_env());
            ASSERT_NE(p.exit_code, 1) << file << ": " << p.err;
            out += p.out;
        }
        compare_golden(("session" + std::to_string(level)).c_str(), out);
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

// The tool takes every step's input at once: the same as step by step, for ranges that overlap,
// start at step 0, reach past the end or lie wholly beyond it, and for thousands of them.
TEST(WorldTrace, AllStepsAtOnceAsOneByOne) {
    std::string script = "0-2:left,1-3:RIGHT,2:jump,3-9:jump,5:Action,8-1000000:down,90-95:up,7-7:up";
    for (int k = 0; k < 4000; ++k) script += "," + std::to_string(k % 97) + "-" + std::to_string(k % 97 + k % 5) + ":" +
                                              (k % 3 == 0 ? "left" : k % 3 == 1 ? "jump" : "action");
    std::vector<TraceRange> ranges;
    ASSERT_EQ(trace_parse_script(script.c_str(), &ranges, nullptr), 0);
    for (int last : {0, 1, 9, 120}) {
        const std::vector<uint8_t> all = trace_inputs(ranges, last);
        ASSERT_EQ(all.size(), static_cast<size_t>(last) + 1);
        for (int step = 0; step <= last; ++step)
            EXPECT_EQ(all[static_cast<size_t>(step)], hero_input_bits(trace_input(ranges, step)))
                << "step " << step << " of " << last;
    }
    EXPECT_TRUE(trace_inputs(ranges, -1).empty());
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
