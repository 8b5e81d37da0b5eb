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

// Starts the program in dir and, as soon as its process number is known, makes the temporary name
// of its first save write a pipe nobody reads (the write then hangs until the kill); kills it after
// `seconds`. True when it had to be killed.
bool run_killed_at_first_save(const std::string &dir, const std::string &save, const std::vector<std::string> &args,
                              int seconds) {
    SDL_Environment *environment = SDL_CreateEnvironment(true);
    for (const std::string &extra : windowed_env()) {
        const size_t eq = extra.find('=');
        SDL_SetEnvironmentVariable(environment, extra.substr(0, eq).c_str(), extra.c_str() + eq + 1, true);
    }
    std::vector<const char *> argv{lumbrel_binary()};
    for (const std::string &a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, argv.data());
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ENVIRONMENT_POINTER, environment);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDIN_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_NUMBER, SDL_PROCESS_STDIO_NULL);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    SDL_Process *process = SDL_CreateProcessWithProperties(props);
    std::filesystem::current_path(here);
    SDL_DestroyProperties(props);
    SDL_DestroyEnvironment(environment);
    if (!process) return false;
    const long long pid = SDL_GetNumberProperty(SDL_GetProcessProperties(process), SDL_PROP_PROCESS_PID_NUMBER, 0);
    const std::string pipe = save + "." + std::to_string(pid) + "-1.tmp";
    const bool made = mkfifo(pipe.c_str(), 0600) == 0;  // long before its save, two seconds in
    int code = 0;
    bool ended = false;
    for (const Uint64 deadline = SDL_GetTicks() + seconds * 1000ull; !ended && SDL_GetTicks() < deadline;) {
        ended = SDL_WaitProcess(process, false, &code);
        if (!ended) SDL_Delay(5);
    }
    if (!ended) {
        SDL_KillProcess(process, true);
        SDL_WaitProcess(process, true, &code);
    }
    SDL_DestroyProcess(process);
    std::remove(pipe.c_str());
    return made && !ended;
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

    EXPECT_TRUE(run_killed_at_first_save(
        dir.path, save, {"1", "--press", "20:right,150:quick_save", "--shot", dir.file("b.bmp"), "--at", "30"}, 8));
    EXPECT_EQ(read_bytes(save), previous);
    for (const auto &entry : std::filesystem::directory_iterator(saves))  // the pipe is gone; nothing else is left
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();

    const ProgramResult next = run({"--press", "30:quick_load", "--shot", dir.file("c.bmp"), "--at", "1.5"}, 60);
    ASSERT_EQ(next.exit_code, 0) << next.err;
    EXPECT_NE(next.err.find("save: quick load of level 1 at tick 100"), std::string::npos) << next.err;
}

// A pipe in place of the save: the start neither waits on it nor writes into it, and says why.
TEST(SaveFile, APipeInPlaceOfTheSaveIsNeitherReadNorWritten) {
    TempDir dir;
    PlaySession play(1);
    ASSERT_TRUE(play.ok());
    EXPECT_FALSE(session_open_saves(&play.s(), dir.path.c_str()));
    const std::string path = play.s().saves.path;
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    alarm(20);  // a read that waits on the pipe ends the test here
    EXPECT_FALSE(session_open_saves(&play.s(), dir.path.c_str()));
    EXPECT_STREQ(play.s().front.message, "The save can't be used: not a regular file");
    for (int i = 0; i < 5; ++i) play.tick(RIGHT);
    EXPECT_FALSE(session_quick_save(&play.s()));
    EXPECT_STREQ(play.s().shown.flash, "SAVE FAILED");
    EXPECT_FALSE(session_quick_load(&play.s()));
    EXPECT_STREQ(play.s().shown.flash, "SAVE IS NO FILE");
    alarm(0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    for (const auto &entry : std::filesystem::directory_iterator(dir.path)) EXPECT_EQ(entry.path().string(), path);
}

namespace {
std::string g_in_the_way;  // a folder appears here once the save's last piece is written
void folder_in_the_way(size_t written, size_t size) {
    if (written == size) mkdir(g_in_the_way.c_str(), 0700);
}
}  // namespace

// A save that can't take its name (a folder took it while the save was written) fails and leaves
// no temporary file behind.
TEST(SaveFile, AWriteThatCannotTakeItsNameLeavesNothingBehind) {
    TempDir dir;
    g_in_the_way = dir.file("quick-0000000000000007.sav");
    SaveFile f{};
    f.progress = {0, 3, 0};
    const std::vector<uint8_t> bytes = save_encode(f, 7);
    save_set_write_hook(folder_in_the_way);
    const bool written = save_write_file(g_in_the_way.c_str(), bytes.data(), bytes.size());
    save_set_write_hook(nullptr);
    EXPECT_FALSE(written);
    for (const auto &entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().string(), g_in_the_way);
}

// Two programs saving into one file at once, over and over: a reader meanwhile only ever finds a
// whole save, and at the end the file is one of the two with no temporary file left.
TEST(SaveFile, TwoProgramsSavingAtOnceLeaveOneWholeSave) {
    TempDir dir;
    const std::string path = dir.file("quick-0000000000000007.sav");
    std::vector<uint8_t> saves[2];
    for (int k = 0; k < 2; ++k) {
        SaveFile f{};
        f.progress = {k, 2 + k, 10 * k};
        f.has_quick_save = false;
        saves[k] = save_encode(f, 7);
    }
    ASSERT_TRUE(save_write_file(path.c_str(), saves[0].data(), saves[0].size()));
    pid_t writers[2];
    for (int k = 0; k < 2; ++k) {
        writers[k] = fork();
        ASSERT_GE(writers[k], 0);
        if (writers[k] == 0) {
            bool ok = true;
            for (int i = 0; i < 400; ++i) ok = save_write_file(path.c_str(), saves[k].data(), saves[k].size()) && ok;
            _exit(ok ? 0 : 1);
        }
    }
    int reads = 0, bad = 0;
    for (int running = 2; running > 0;) {
        SaveFile f{};
        const SaveResult r = save_read_file(path.c_str(), 7, &f);
        ++reads;
        if (r != SAVE_OK) ++bad;
        for (pid_t &w : writers) {
            int status = 0;
            if (w > 0 && waitpid(w, &status, WNOHANG) == w) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                w = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    const std::vector<uint8_t> last = read_bytes(path);
    EXPECT_TRUE(last == saves[0] || last == saves[1]);
    for (const auto &entry : std::filesystem::directory_iterator(dir.path)) EXPECT_EQ(entry.path().string(), path);
}
