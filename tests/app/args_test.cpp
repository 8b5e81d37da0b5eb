/*
 * Checks how command-line words become LaunchOptions. Each test hands its words to a helper that
 * builds a writable argument list, takes out the debug switch, parses the rest and returns the
 * options with the lines logged on the way. One test runs a table of whole command lines, the
 * other the press list with its bad entries and its size limit.
 */
#include "app/args.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct Parsed {
    bool debug;
    LaunchOptions opts;
    std::string shot;  // opts.shot_path points into the arguments, which are gone afterwards
    std::vector<std::string> logged;
};

Parsed parse(std::vector<std::string> words) {
    std::vector<std::string> storage = {"lumbrel"};
    storage.insert(storage.end(), words.begin(), words.end());
    // These pointers lead into storage, so it must not grow or change once they are taken.
    std::vector<char *> argv;
    for (std::string &s : storage) argv.push_back(s.data());
    // The closing null is left out of argc, as in a real main.
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    Parsed p{};
    LogCapture log;
    p.debug = args_take_debug(&argc, argv.data());
    // Taking out the debug switch must shorten the list and still leave a null at its new end.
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
    // The rows fix the less obvious rules: the last level number wins, an unusable one gives 1,
    // and presses without a number leave the level 0. A tool counts only as the first word after
    // an optional --debug, so "4 --dump-opl 3" merely starts level 3.
    const Case cases[] = {
        {{}, false, Tool::none, 0, nullptr, 1.0, 0},
        {{"5"}, false, Tool::none, 5, nullptr, 1.0, 0},
        {{"0"}, false, Tool::none, 1, nullptr, 1.0, 0},
        {{"1"}, false, Tool::none, 1, nullptr, 1.0, 0},
        {{"castle"}, false, Tool::none, 1, nullptr, 1.0, 0},
        {{"4", "7"}, false, Tool::none, 7, nullptr, 1.0, 0},
        {{"3", "--debug"}, true, Tool::none, 3, nullptr, 1.0, 0},
        {{"--debug", "--debug"}, true, Tool::none, 1, nullptr, 1.0, 0},
        {{"--shot", "a.bmp"}, false, Tool::none, 1, "a.bmp", 1.0, 0},
        {{"--shot", "a.bmp", "--at", "0"}, false, Tool::none, 1, "a.bmp", 0.0, 0},
        {{"--shot", "a.bmp", "--press", "10:jump,40:jump"}, false, Tool::none, 0, "a.bmp", 1.0, 2},
        {{"--shot", "a.bmp", "--press", "10:jump", "2"}, false, Tool::none, 2, "a.bmp", 1.0, 1},
        {{"--press", "1:left", "--press", "2:right,3:up,4:down"}, false, Tool::none, 0, nullptr, 1.0, 3},
        {{"--shot"}, false, Tool::none, 1, nullptr, 1.0, 0},
        {{"--at", "2.5", "--at"}, false, Tool::none, 1, nullptr, 2.5, 0},
        {{"--selftest"}, false, Tool::selftest, 0, nullptr, 1.0, 0},
        {{"--selftest", "9"}, false, Tool::selftest, 0, nullptr, 1.0, 0},
        {{"--dump-opl", "3"}, false, Tool::dump_opl, 0, nullptr, 1.0, 0},
        {{"--debug", "--dump-pcspk", "2", "0"}, true, Tool::dump_pcspk, 0, nullptr, 1.0, 0},
        {{"--dump-opl"}, false, Tool::none, 1, nullptr, 1.0, 0},
        {{"4", "--dump-opl", "3"}, false, Tool::none, 3, nullptr, 1.0, 0},
    };
    for (const Case &c : cases) {
        std::string what;
        for (const std::string &a : c.args) what += a + " ";
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.debug, c.debug) << what;
        EXPECT_EQ(p.opts.tool, c.tool) << what;
        EXPECT_EQ(p.opts.start_level, c.start_level) << what;
        // Only whether the pointer is null may be tested here. The text it led to went with
        // parse's storage, so the name is compared through the copy in p.shot.
        EXPECT_EQ(p.opts.shot_path != nullptr, c.shot != nullptr) << what;
        if (c.shot) {
            EXPECT_EQ(p.shot, c.shot) << what;
        }
        // Exact comparison works because 0, 1 and 2.5 have exact binary forms.
        EXPECT_EQ(p.opts.shot_seconds, c.at) << what;
        EXPECT_EQ(p.opts.press_count, c.presses) << what;
        // Index 1 is read when a row begins with --debug, so such a row needs a second word. A
        // bare --dump-opl still expects tool_mode, though its tool is none.
        EXPECT_EQ(p.opts.tool_mode, !c.args.empty() && (c.args[c.args[0] == "--debug" ? 1 : 0].rfind("--dump", 0) == 0 ||
                                                         c.args[c.args[0] == "--debug" ? 1 : 0] == "--selftest"))
            << what;
    }
}

TEST(Args, PressTokens) {
    Parsed p = parse({"--press", "120:jump,10:JUMP,nojump,5:fly,7:debug_warp,3:left:x"});
    // An assertion, since the lines below index three entries. The six tokens give three presses
    // in the order written, not by tick, and JUMP reads the same as jump.
    ASSERT_EQ(p.opts.press_count, 3);
    EXPECT_EQ(p.opts.presses[0].tick, 120);
    EXPECT_EQ(p.opts.presses[0].action, 4);
    EXPECT_EQ(p.opts.presses[1].tick, 10);
    EXPECT_EQ(p.opts.presses[1].action, 4);
    EXPECT_EQ(p.opts.presses[2].action, 16);
    // Each rejected token is logged by itself and doesn't stop those after it.
    EXPECT_EQ(p.logged, (std::vector<std::string>{"--press: can't read 'nojump'", "--press: can't read '5:fly'",
                                                   "--press: can't read '3:left:x'"}));

    std::string many;
    // Seventy presses against room for 64: the first 64 are kept, so the last entry has tick 64,
    // not 70.
    for (int i = 1; i <= 70; ++i) many += std::to_string(i) + ":right,";
    p = parse({"--press", many});
    EXPECT_EQ(p.opts.press_count, 64);
    EXPECT_EQ(p.opts.presses[63].tick, 64);
    EXPECT_EQ(p.opts.presses[63].action, 1);
}
