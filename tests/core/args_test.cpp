/*
 * Turns lists of words into a C argument vector, runs args_take_debug and then args_parse on it,
 * and compares the options, error text and log lines that come back with tables of expected
 * results. The order matters: the first call takes the count by address and may change it, and its
 * result is handed to the second. Accepted command lines, the token list of --press, and the lines
 * that end in help, version or an error are tested separately, all through one helper.
 */
#include "core/args.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// What one parse leaves behind for the checks. After parse returns, opts.shot_path may only be
// compared with null; its text has to be read from shot.
struct Parsed {
    bool debug;
    LaunchOptions opts;
    std::string shot;  // opts.shot_path points into the arguments, which are gone afterwards
    std::vector<std::string> logged;
};

// Builds argc and argv as main would get them, program name first. The storage vector is filled
// completely before pointers into it are taken, since a later push_back could move the strings and
// leave argv dangling. The closing null is not counted in argc. The log capture starts before both
// calls, so lines logged by either end up in logged.
Parsed parse(std::vector<std::string> words) {
    std::vector<std::string> storage = {"lumbrel"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char *> argv;
    for (std::string &s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    Parsed p{};
    LogCapture log;
    p.debug = args_take_debug(&argc, argv.data());
    // If the count went down, the null has to have moved down with the remaining words, or code
    // that walks argv to its null would read stale entries.
    EXPECT_EQ(argv[argc], nullptr);
    args_parse(argc, argv.data(), p.debug, &p.opts);
    if (p.opts.shot_path) p.shot = p.opts.shot_path;
    p.logged = log.lines;
    return p;
}

}  // namespace

TEST(Args, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        bool debug;
        Tool tool;
        int start_level;
        const char *shot;
        double at;
        int presses;
    };
    // Without a level the start level is 1, but 0 when --press is given or a tool runs; "0", "-5"
    // and "castle" also end as 1, and of two levels the last wins. A tool counts only as the first
    // word, a leading --debug aside: in "4 --dump-opl 3" no tool is chosen and 3 becomes the
    // level. An option whose value is absent changes nothing, so "--at 2.5 --at" keeps 2.5.
    const Case cases[] = {
        {{}, false, TOOL_NONE, 0, nullptr, 1.0, 0},
        {{"5"}, false, TOOL_NONE, 5, nullptr, 1.0, 0},
        {{"0"}, false, TOOL_NONE, 1, nullptr, 1.0, 0},
        {{"1"}, false, TOOL_NONE, 1, nullptr, 1.0, 0},
        {{"castle"}, false, TOOL_NONE, 1, nullptr, 1.0, 0},
        {{"4", "7"}, false, TOOL_NONE, 7, nullptr, 1.0, 0},
        {{"3", "--debug"}, true, TOOL_NONE, 3, nullptr, 1.0, 0},
        {{"--debug", "--debug"}, true, TOOL_NONE, 1, nullptr, 1.0, 0},
        {{"--shot", "a.bmp"}, false, TOOL_NONE, 1, "a.bmp", 1.0, 0},
        {{"--shot", "a.bmp", "--at", "0"}, false, TOOL_NONE, 1, "a.bmp", 0.0, 0},
        {{"--shot", "a.bmp", "--press", "10:jump,40:jump"}, false, TOOL_NONE, 0, "a.bmp", 1.0, 2},
        {{"--shot", "a.bmp", "--press", "10:jump", "2"}, false, TOOL_NONE, 2, "a.bmp", 1.0, 1},
        {{"--press", "1:left", "--press", "2:right,3:up,4:down"}, false, TOOL_NONE, 0, nullptr, 1.0, 3},
        {{"--shot"}, false, TOOL_NONE, 1, nullptr, 1.0, 0},
        {{"--at", "2.5", "--at"}, false, TOOL_NONE, 1, nullptr, 2.5, 0},
        {{"--selftest"}, false, TOOL_SELFTEST, 0, nullptr, 1.0, 0},
        {{"--selftest", "9"}, false, TOOL_SELFTEST, 0, nullptr, 1.0, 0},
        {{"--dump-opl", "3"}, false, TOOL_DUMP_OPL, 0, nullptr, 1.0, 0},
        {{"--debug", "--dump-pcspk", "2", "0"}, true, TOOL_DUMP_PCSPK, 0, nullptr, 1.0, 0},
        {{"--dump-world", "2", "100", "script.txt"}, false, TOOL_DUMP_WORLD, 0, nullptr, 1.0, 0},
        {{"4", "--dump-opl", "3"}, false, TOOL_NONE, 3, nullptr, 1.0, 0},
        {{"-5"}, false, TOOL_NONE, 1, nullptr, 1.0, 0},
    };
    for (const Case &c : cases) {
        std::string what;
        for (const std::string &a : c.args) what += a + " ";
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.debug, c.debug) << what;
        EXPECT_EQ(p.opts.tool, c.tool) << what;
        EXPECT_EQ(p.opts.start_level, c.start_level) << what;
        // Only the presence of the pointer is compared here, because the argument it pointed to no
        // longer exists; the text is checked through the copy.
        EXPECT_EQ(p.opts.shot_path != nullptr, c.shot != nullptr) << what;
        if (c.shot) {
            EXPECT_EQ(p.shot, c.shot) << what;
        }
        EXPECT_EQ(p.opts.shot_seconds, c.at) << what;
        EXPECT_EQ(p.opts.press_count, c.presses) << what;
        EXPECT_STREQ(p.opts.error, "") << what;
        EXPECT_FALSE(p.opts.show_help || p.opts.show_version) << what;
        // Works out the expected tool mode from the words themselves: index 1 if the row starts
        // with --debug, otherwise 0. A row that starts with --debug therefore needs a second word.
        EXPECT_EQ(p.opts.tool_mode, !c.args.empty() && (c.args[c.args[0] == "--debug" ? 1 : 0].rfind("--dump", 0) == 0 ||
                                                         c.args[c.args[0] == "--debug" ? 1 : 0] == "--selftest"))
            << what;
    }
}

TEST(Args, PressTokens) {
    // Three of the six tokens are refused and leave no gaps: 7:debug_warp, fifth in the list,
    // lands in slot 2. Presses stay in the order given, not sorted by tick (120 before 10), and
    // action names match in any case.
    Parsed p = parse({"--press", "120:jump,10:JUMP,nojump,5:fly,7:debug_warp,3:left:x"});
    ASSERT_EQ(p.opts.press_count, 3);
    EXPECT_EQ(p.opts.presses[0].tick, 120);
    EXPECT_EQ(p.opts.presses[0].action, 4);
    EXPECT_EQ(p.opts.presses[1].tick, 10);
    EXPECT_EQ(p.opts.presses[1].action, 4);
    EXPECT_EQ(p.opts.presses[2].action, 16);
    EXPECT_EQ(p.logged, (std::vector<std::string>{"--press: can't read 'nojump'", "--press: can't read '5:fly'",
                                                   "--press: can't read '3:left:x'"}));

    // A key by its name presses that key, for the menus' own keys.
    p = parse({"--press", "8:key:Return,9:key:nosuchkey,10:KEY:escape"});
    ASSERT_EQ(p.opts.press_count, 2);
    EXPECT_EQ(p.opts.presses[0].tick, 8);
    EXPECT_EQ(p.opts.presses[0].scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(p.opts.presses[1].scancode, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(p.logged, (std::vector<std::string>{"--press: can't read '9:key:nosuchkey'"}));

    // Seventy tokens for 64 places: the first 64 are kept and the rest dropped, so the last slot
    // holds tick 64.
    std::string many;
    for (int i = 1; i <= 70; ++i) many += std::to_string(i) + ":right,";
    p = parse({"--press", many});
    EXPECT_EQ(p.opts.press_count, 64);
    EXPECT_EQ(p.opts.presses[63].tick, 64);
    EXPECT_EQ(p.opts.presses[63].action, 1);
}

// What stops a run before anything starts: help, the version, and command lines we can't use.
TEST(Args, HelpVersionAndRefusals) {
    struct Case {
        std::vector<std::string> args;
        bool help, version;
        const char *error;
    };
    // Numbers that can be read but lie outside 0..15, such as 16 or -1, get the "has no song"
    // message. 99999999999 does not fit a 32-bit int and is answered like the word "three", as not
    // being a number.
    const Case cases[] = {
        {{"--help"}, true, false, ""},
        {{"-h"}, true, false, ""},
        {{"3", "--debug", "--help"}, true, false, ""},
        {{"--version"}, false, true, ""},
        {{"--help", "--bogus"}, true, false, ""},  // the first of them counts
        {{"--bogus", "--help"}, false, false, "unknown option '--bogus' (try --help)"},
        {{"3", "--fullscreen"}, false, false, "unknown option '--fullscreen' (try --help)"},
        {{"--"}, false, false, "unknown option '--' (try --help)"},
        // The music dumps take one of the game's sixteen songs and a whole tick count.
        {{"--dump-opl"}, false, false, "--dump-opl needs a song number 0..15 (try --help)"},
        {{"--dump-pcspk"}, false, false, "--dump-pcspk needs a sound number 0..15 (try --help)"},
        {{"--dump-opl", "99"}, false, false, "--dump-opl: the game has no song 99 (songs are 0..15)"},
        {{"--dump-pcspk", "999"}, false, false, "--dump-pcspk: the game has no sound 999 (sounds are 0..15)"},
        {{"--dump-opl", "-1"}, false, false, "--dump-opl: the game has no song -1 (songs are 0..15)"},
        {{"--dump-opl", "16"}, false, false, "--dump-opl: the game has no song 16 (songs are 0..15)"},
        {{"--dump-opl", "three"}, false, false, "--dump-opl: 'three' is not a song number 0..15"},
        {{"--dump-pcspk", "3x"}, false, false, "--dump-pcspk: '3x' is not a sound number 0..15"},
        {{"--dump-opl", "99999999999"}, false, false, "--dump-opl: '99999999999' is not a song number 0..15"},
        {{"--dump-opl", "3", "many"}, false, false, "--dump-opl: 'many' is not a number of ticks"},
        {{"--dump-opl", "3", "10", "20"}, false, false, "--dump-opl: unexpected argument '20' (try --help)"},
        // A tool's own arguments are not options of the game.
        {{"--dump-opl", "0", "-5"}, false, false, ""},
        {{"--dump-pcspk", "15", "0", "--debug"}, false, false, ""},
        {{"--selftest", "--verbose"}, false, false, ""},
        {{"--dump-world", "--anything"}, false, false, ""},
    };
    for (const Case &c : cases) {
        std::string what;
        for (const std::string &a : c.args) what += a + " ";
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.opts.show_help, c.help) << what;
        EXPECT_EQ(p.opts.show_version, c.version) << what;
        EXPECT_STREQ(p.opts.error, c.error) << what;
    }
}
