// Replays: the text format both ways, and recording a scripted run and checking it headless (the
// demo levels' own replays are checked with the demo game, tests/kit/demo_test.cpp).
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/replay.h"
#include "test_support.h"

namespace {

std::string written() {
    FILE *f = std::tmpfile();
    replay_write(f);
    std::rewind(f);
    std::string text;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

TEST(Replay, TextReadAndWrittenTheSameWay) {
    const std::string text =
        "lumbrel replay 1\n# a comment\nengine 0.3.0\nlevel 2\nview 320x200\ncamera smooth 12 4\n"
        "difficulty LOW\nphysics 20 12 64 48 32 32 48 3 6 16 192 64 15\n3 R\n1 RJ\n@40\n2 -\n1 LUDA\n";
    char error[200];
    ASSERT_TRUE(replay_parse(text.data(), text.size(), "t", error, sizeof error)) << error;
    const ReplayHeader *h = replay_header();
    EXPECT_EQ(h->level, 2);
    EXPECT_EQ(h->view_width, 320);
    EXPECT_EQ(h->camera.mode, CAMERA_SMOOTH);
    EXPECT_EQ(h->camera.speed, 12);
    EXPECT_EQ(h->difficulty, 2);
    EXPECT_EQ(h->physics.accel, 20);
    HeroInput in{};
    uint32_t tick = 0;
    std::vector<uint32_t> ticks;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(replay_next(&in, &tick));
        ticks.push_back(tick);
    }
    EXPECT_TRUE(in.right && in.jump && !in.left);
    ASSERT_TRUE(replay_next(&in, &tick));
    EXPECT_EQ(tick, 40u);  // the tick count jumped while no world tick ran
    replay_next(&in, &tick);
    replay_next(&in, &tick);
    EXPECT_TRUE(in.left && in.up && in.down && in.action && !in.jump);
    EXPECT_FALSE(replay_next(&in, &tick));
    EXPECT_TRUE(replay_ended());
    EXPECT_EQ(ticks, (std::vector<uint32_t>{1, 2, 3, 4}));

    // Recording the same ticks writes the same runs.
    replay_start_recording("unused", *h);
    HeroInput right{};
    right.right = true;
    for (uint32_t t = 1; t <= 3; ++t) replay_record(right, t);
    replay_record(HeroInput{}, 40);
    for (uint32_t t = 50; t <= 51; ++t) replay_record(right, t);
    for (uint32_t t = 60; t <= 61; ++t) replay_record(right, t);  // the same keys after a gap
    const std::string out = written();
    EXPECT_NE(out.find("\nlevel 2\nview 320x200\ncamera smooth 12 4\ndifficulty LOW\nphysics 20 12 "), std::string::npos)
        << out;
    EXPECT_NE(out.find("\n3 R\n@40\n1 -\n@50\n2 R\n@60\n2 R\n"), std::string::npos) << out;
    replay_reset();
}

TEST(Replay, LinesMayEndInCarriageReturns) {
    const std::string text = "lumbrel replay 1\r\nlevel 3\r\ndifficulty LOW\r\n2 RJ\r\n";
    char error[200];
    ASSERT_TRUE(replay_parse(text.data(), text.size(), "t", error, sizeof error)) << error;
    EXPECT_EQ(replay_header()->level, 3);
    EXPECT_EQ(replay_header()->difficulty, DIFFICULTY_LOW);
    HeroInput in{};
    uint32_t tick = 0;
    EXPECT_TRUE(replay_next(&in, &tick));
    EXPECT_TRUE(in.right && in.jump);
    EXPECT_TRUE(replay_next(&in, &tick));
    EXPECT_FALSE(replay_next(&in, &tick));
    replay_reset();
}

TEST(Replay, UnreadableFilesSayWhy) {
    const struct {
        const char *text, *message;
    } cases[] = {
        {"", "t: not a replay file (it should begin with \"lumbrel replay 1\")"},
        {"a replay\n", "t: not a replay file (it should begin with \"lumbrel replay 1\")"},
        {"lumbrel replay 1\n12 X\n", "t:2: can't read '12 X'"},
        {"lumbrel replay 1\nlevel 0\n", "t:2: can't read 'level 0'"},
        {"lumbrel replay 1\nview 10x10\n", "t:2: can't read 'view 10x10'"},
        {"lumbrel replay 1\n0 R\n", "t:2: can't read '0 R'"},
        {"lumbrel replay 1\n1 R J\n", "t:2: can't read '1 R J'"},
        // Header lines take their words and no more; no game has a 21st level.
        {"lumbrel replay 1\nlevel 1 2 3 4 5\n", "t:2: can't read 'level 1 2 3 4 5'"},
        {"lumbrel replay 1\nlevel 21\n", "t:2: the game has no level 21"},
        {"lumbrel replay 1\nlevel 2x\n", "t:2: can't read 'level 2x'"},
        {"lumbrel replay 1\nview 320x200 big\n", "t:2: can't read 'view 320x200 big'"},
        {"lumbrel replay 1\ncamera smooth 4 0 9\n", "t:2: can't read 'camera smooth 4 0 9'"},
        {"lumbrel replay 1\ndifficulty LOW HIGH\n", "t:2: can't read 'difficulty LOW HIGH'"},
        {"lumbrel replay 1\nphysics 16 12 64 48 32 32 48 3 6 16 192 64 15 1\n",
         "t:2: can't read 'physics 16 12 64 48 32 32 48 3 6 16 192 64 15 1'"},
        {"lumbrel replay 1\n@40 2\n", "t:2: can't read '@40 2'"},
        {"lumbrel replay 1\n1 R\n9223372036854775807 R\n", "t:3: more than 10000000 ticks"},
        // Held as runs: a file that fails on a later line is refused before anything is played.
        {"lumbrel replay 1\n10000000 -\nX\n", "t:3: can't read 'X'"},
    };
    for (const auto &c : cases) {
        char error[200] = "";
        EXPECT_FALSE(replay_parse(c.text, std::strlen(c.text), "t", error, sizeof error)) << c.text;
        EXPECT_STREQ(error, c.message) << c.text;
    }
    replay_reset();
}

TEST(Replay, ARecordedRunIsCheckedToTheSameEnd) {
    TempDir dir;
    write_text(dir.file("engine.ini"), "[video]\nview_size = 320x200\n");
    ProgramResult played = run_program(
        lumbrel_binary(), {"--record", "run.replay", "1", "--shot", "x.bmp", "--at", "2", "--press", "5:right,9:jump"},
        dir.path, headless_env());
    ASSERT_EQ(played.exit_code, 0) << played.err;
    const std::string replay = read_text(dir.file("run.replay"));
    ASSERT_EQ(replay.rfind("lumbrel replay 1\n", 0), 0u) << replay;
    ProgramResult checked = run_program(lumbrel_binary(), {"--replay", "run.replay", "--check"}, dir.path, headless_env());
    EXPECT_EQ(checked.exit_code, 3);  // the level goes on
    EXPECT_EQ(checked.out.rfind("input ended after ", 0), 0u) << checked.out;

    ProgramResult foreign = run_program(lumbrel_binary(), {"--replay", "engine.ini", "--check"}, dir.path, headless_env());
    EXPECT_EQ(foreign.exit_code, 1);
    EXPECT_NE(foreign.err.find("not a replay file"), std::string::npos) << foreign.err;
    ProgramResult missing = run_program(lumbrel_binary(), {"--replay", "none.replay", "--check"}, dir.path, headless_env());
    EXPECT_EQ(missing.exit_code, 1);

    // A level past the demo game's last is refused rather than wrapped round to the first.
    write_text(dir.file("far.replay"), "lumbrel replay 1\nlevel 16\n5 R\n");
    for (const char *mode : {"--check", "--trace"}) {
        ProgramResult far = run_program(lumbrel_binary(), {"--replay", "far.replay", mode}, dir.path, headless_env());
        EXPECT_EQ(far.exit_code, 1) << mode;
        EXPECT_NE(far.err.find("replay: far.replay:2: the game has no level 16"), std::string::npos) << far.err;
    }
}

// A long replay is held as runs of the same input: ten million ticks of one line take no time to
// read, and every tick of them is played back with its own tick count.
TEST(Replay, RunsOfMillionsOfTicks) {
    const std::string text = "lumbrel replay 1\n10000000 R\n";
    char error[200];
    ASSERT_TRUE(replay_parse(text.data(), text.size(), "t", error, sizeof error)) << error;
    HeroInput in{};
    uint32_t tick = 0;
    int played = 0;
    while (replay_next(&in, &tick)) {
        ASSERT_TRUE(in.right);
        ASSERT_EQ(tick, static_cast<uint32_t>(played + 1));
        ++played;
    }
    EXPECT_EQ(played, 10'000'000);
    EXPECT_EQ(replay_ticks_played(), played);
    EXPECT_TRUE(replay_ended());
    replay_reset();
}

}  // namespace
