// Replays: the text format both ways, and recording a scripted run and checking it headless (the
// demo levels' own replays are checked with the demo game, tests/kit/demo_test.cpp).
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/assets.h"
#include "game/replay.h"
#include "game/session.h"
#include "game/settings.h"
#include "input/input.h"
#include "kit/demo.h"
#include "kit/level_writer.h"
#include "kit/sqz_writer.h"
#include "play_fixture.h"
#include "test_support.h"
#include "world/level.h"

namespace {

// Takes replay text through parsing, playback and recording inside the test process, then does a
// whole record and check by running the program. Parser, player and recorder share state held by
// the replay module: replay_parse fills what replay_header and replay_next read, and replay_record
// adds to what replay_write puts out. The in-process tests therefore end with replay_reset. This
// helper gets the recording as a string by way of a temporary file, since replay_write wants a
// FILE, and rewinds it before reading.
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
        "difficulty LOW\nphysics 20 12 64 48 32 32 48 3 6 16 192 64 15\non_death restart\n"
        "3 R\n1 RJ\n@40\n2 -\n1 LUDA\n";
    char error[200];
    ASSERT_TRUE(replay_parse(text.data(), text.size(), "t", error, sizeof error)) << error;
    const ReplayHeader *h = replay_header();
    EXPECT_EQ(h->level, 2);
    EXPECT_EQ(h->view_width, 320);
    EXPECT_EQ(h->camera.mode, CAMERA_SMOOTH);
    EXPECT_EQ(h->camera.speed, 12);
    EXPECT_EQ(h->difficulty, 2);
    EXPECT_EQ(h->physics.accel, 20);
    EXPECT_TRUE(h->restart_on_death);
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
    EXPECT_NE(out.find(" 192 64 15\non_death restart\n3 R\n@40\n1 -\n@50\n2 R\n@60\n2 R\n"), std::string::npos) << out;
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
        {"lumbrel replay 1\non_death\n", "t:2: can't read 'on_death'"},
        {"lumbrel replay 1\non_death restart now\n", "t:2: can't read 'on_death restart now'"},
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

// --- A run through restarts of its level ---

// The fixture: the demo game with its first level replaced by a flat field of the demo's tiles,
// of the same height, with a pit three tiles wide that Vokle falls through out of the map, and the
// finish beyond it. With on_death = restart, each fall reloads this level from its file.
constexpr int PIT_COLUMN = 10, PIT_WIDTH = 3, FINISH_COLUMN = 30, COLUMNS = 40;

bool write_pit_game(const std::string &game) {
    std::error_code ec;
    std::filesystem::copy(std::string(lumbrel_build_dir()) + "/game", game, std::filesystem::copy_options::recursive,
                          ec);
    if (ec || !assets_load(game.c_str()) || !level_list_build() || !level_entry(0)) return false;
    Level first;
    if (!level_load(&first, 0)) return false;
    const int rows = first.rows;  // the level list gives the height
    level_free(&first);
    std::vector<std::string> text(static_cast<size_t>(rows), "S" + std::string(COLUMNS - 2, '.') + "S");
    std::string &floor = text.back();
    floor = "S" + std::string(COLUMNS - 2, 'G') + "S";
    floor.replace(PIT_COLUMN, PIT_WIDTH, std::string(PIT_WIDTH, '.'));
    KitLevel level;
    level.tiles = demo_tiles();
    demo_tile_classes(&level);
    const std::vector<std::string_view> views(text.begin(), text.end());
    constexpr KitLegendEntry LEGEND[] = {{'.', 0}, {'G', 1}, {'S', 3}};
    if (!kit_level_map_from_text(&level, views, LEGEND)) return false;
    level.start_x = 3 * 16 + 8;
    level.start_y = static_cast<uint16_t>((rows - 1) * 16);
    level.finish_x = FINISH_COLUMN * 16;
    level.finish_y = static_cast<uint16_t>((rows - 2) * 16);
    level.camera_row_limit = static_cast<uint16_t>(rows);
    level.camera_column_limit = COLUMNS - 20;
    std::string file = std::string(level_entry(0)->name) + ".sqz";
    for (const auto &entry : std::filesystem::directory_iterator(game)) {
        const std::string name = entry.path().filename().string();
        if (SDL_strcasecmp(name.c_str(), file.c_str()) == 0) file = name;
    }
    return write_bytes(game + "/" + file, sqz_encode(kit_level_file(level), SQZ_LZW)) && assets_load(game.c_str());
}

// The player's hands: right all the time; with the last life, a long jump at the pit's edge.
void pit_run_input(void *context, const World &world, HeroInput *input, uint32_t *) {
    const Session &s = *static_cast<const Session *>(context);
    *input = HeroInput{};
    input->right = true;
    const int edge = PIT_COLUMN * 16;
    input->jump = s.play.lives == 0 && world.hero.x >= edge - 24 && world.hero.x < edge + PIT_WIDTH * 16;
}

std::string source_file(const char *path) { return std::string(LUMBREL_SOURCE_DIR) + "/" + path; }

// A file as kept in the source tree, or written there with LUMBREL_UPDATE_GOLDEN.
void compare_kept(const char *path, const std::string &text) {
    if (std::getenv("LUMBREL_UPDATE_GOLDEN") != nullptr) {
        write_text(source_file(path), text);
        return;
    }
    EXPECT_EQ(text, read_text(source_file(path))) << path;
}

// The replay without its engine line (the version that wrote it).
std::string without_engine_line(const std::string &replay) {
    const size_t at = replay.find("\nengine ");
    if (at == std::string::npos) return replay;
    return replay.substr(0, at + 1) + replay.substr(replay.find('\n', at + 1) + 1);
}

// Recorded with on_death = restart, a run that falls twice and then jumps the pit goes on in one
// recording through both reloads of its level (neither is another level); played back, it
// dies the same two deaths and finishes, in the trace (kept as golden), the check and a timedemo.
TEST(Replay, ARunThroughTwoRestartsOfItsLevelIsOneReplay) {
    TempDir dir;
    const std::string game = dir.file("game");
    ASSERT_TRUE(write_pit_game(game));
    write_text(dir.file("engine.ini"), "[engine]\ngame_dir = " + game + "\n");

    SessionSettings settings = play_test_settings();
    settings.restart_on_death = true;
    auto session = std::make_unique<Session>();
    ASSERT_TRUE(session_play_headless(session.get(), settings, 1, 426, 240));
    input_reset();
    replay_start_recording(dir.file("run.replay").c_str(), replay_header_of_settings(1, 426, 240, settings));
    PlayInput hands = replay_recording_input();
    hands.next = pit_run_input;
    hands.context = session.get();
    session->input = hands;
    int starts = 0;
    for (int tick = 0; tick < 20000 && session->play.substate != PLAY_COMPLETE; ++tick) {
        const bool was_dying = session->play.substate == PLAY_DYING;
        input_update();
        session_tick(session.get());
        starts += was_dying && session->play.substate == PLAY_PLAYING;
    }
    EXPECT_EQ(session->play.substate, PLAY_COMPLETE);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(session->play.lives, 0);
    EXPECT_TRUE(replay_recording());
    EXPECT_TRUE(replay_finish_recording());
    session_free(session.get());
    replay_reset();
    const std::string recorded = read_text(dir.file("run.replay"));
    EXPECT_NE(recorded.find("\non_death restart\n"), std::string::npos) << recorded;
    compare_kept("tests/game/replays/restart_twice.replay", without_engine_line(recorded));

    // Played back by the program, with the engine.ini above: nothing in it says on_death.
    const std::string replay = source_file("tests/game/replays/restart_twice.replay");
    auto play_back = [&](const char *mode, const std::vector<std::string> &env) {
        return run_program(lumbrel_binary(), {"--replay", replay, mode}, dir.path, env);
    };
    const ProgramResult traced = play_back("--trace", headless_env());
    EXPECT_EQ(traced.exit_code, 0) << traced.err;
    compare_kept("tests/selftest/golden/restart_twice.txt", traced.out);
    EXPECT_EQ(traced.out.find("input ended"), std::string::npos) << traced.out;
    const ProgramResult checked = play_back("--check", headless_env());
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, traced.out.substr(traced.out.rfind('\n', traced.out.size() - 2) + 1));
    // The timedemo draws a frame a tick up to the finish: as many as the trace's ticks.
    const size_t complete = traced.out.find(" playing complete ");
    ASSERT_NE(complete, std::string::npos) << traced.out;
    const int complete_tick = std::atoi(traced.out.c_str() + traced.out.rfind('\n', complete) + 1);
    const ProgramResult demo = play_back("--timedemo", windowed_env());
    EXPECT_EQ(demo.exit_code, 0) << demo.err;
    int frames = 0;
    EXPECT_EQ(std::sscanf(demo.out.c_str(), "timedemo: %d frames", &frames), 1) << demo.out;
    EXPECT_GE(frames, complete_tick) << demo.out;
    assets_load((std::string(lumbrel_build_dir()) + "/game").c_str());
}

}  // namespace
