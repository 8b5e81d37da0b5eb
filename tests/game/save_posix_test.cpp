// Saves against the faults of POSIX systems: a program killed while it writes its save, in the
// middle of the file or hanging on a pipe. save_windows_test.cpp has the Windows counterpart.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/save.h"
#include "game/session.h"
#include "play_fixture.h"
#include "test_support.h"

namespace {
constexpr HeroInput RIGHT = {false, true, false, false, false, false};
void die_after_first_piece(size_t written, size_t size) {
    if (written < size) raise(SIGKILL);
}
}  // namespace

// The program killed while it writes a save: the previous save is still whole and loads.
TEST(SaveFile, AProgramKilledWhileSavingKeepsThePreviousSave) {
    TempDir dir;
    PlaySession play(2);
    ASSERT_TRUE(play.ok());
    session_open_saves(&play.s(), dir.path.c_str());
    for (int i = 0; i < 50; ++i) play.tick(RIGHT);
    ASSERT_TRUE(session_quick_save(&play.s()));
    const uint32_t saved_at = play.s().tick_count;
    const std::vector<uint8_t> previous = read_bytes(play.s().saves.path);
    ASSERT_GT(previous.size(), 8192u);  // written in several pieces

    for (int i = 0; i < 50; ++i) play.tick(RIGHT);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        save_set_write_hook(die_after_first_piece);
        session_quick_save(&play.s());
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(read_bytes(play.s().saves.path), previous);
    ASSERT_NE(play.s().tick_count, saved_at);
    ASSERT_TRUE(session_quick_load(&play.s()));
    EXPECT_EQ(play.s().tick_count, saved_at);
    SaveFile f{};
    EXPECT_EQ(save_read_file(play.s().saves.path, play.s().saves.identity, &f), SAVE_OK);
    EXPECT_EQ(f.play.tick_count, play.s().tick_count);
}

// The program itself killed while it saves (its temporary file is a pipe nobody reads, so the
// write hangs until the kill): the next run loads the previous save.
TEST(QuickSave, TheProgramKilledWhileSavingLeavesThePreviousSave) {
    TempDir dir;
    const std::string saves = dir.file("saves");
    write_text(dir.file("engine.ini"), "[engine]\nsave_dir = " + saves + "\n[audio]\ndevice = speaker\n");
    auto run = [&](const std::vector<std::string> &args, int seconds) {
        std::vector<std::string> all = {"1", "--debug"};
        all.insert(all.end(), args.begin(), args.end());
        return run_program(lumbrel_binary(), all, dir.path, windowed_env(), seconds);
    };
    const ProgramResult first = run({"--press", "100:quick_save", "--shot", dir.file("a.bmp"), "--at", "3"}, 60);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    std::string save;
    for (const auto &entry : std::filesystem::directory_iterator(saves)) save = entry.path().string();
    ASSERT_NE(save.find("quick-"), std::string::npos);
    const std::vector<uint8_t> previous = read_bytes(save);
    ASSERT_EQ(mkfifo((save + ".tmp").c_str(), 0600), 0);

    const ProgramResult killed = run({"--press", "20:right,150:quick_save", "--shot", dir.file("b.bmp"), "--at", "30"}, 8);
    EXPECT_NE(killed.exit_code, 0);  // killed at the save, long before its screenshot
    EXPECT_EQ(killed.err.find("save: quick save of level 1"), std::string::npos) << killed.err;
    EXPECT_EQ(read_bytes(save), previous);

    std::remove((save + ".tmp").c_str());
    const ProgramResult next = run({"--press", "30:quick_load", "--shot", dir.file("c.bmp"), "--at", "1.5"}, 60);
    ASSERT_EQ(next.exit_code, 0) << next.err;
    EXPECT_NE(next.err.find("save: quick load of level 1 at tick 100"), std::string::npos) << next.err;
}
