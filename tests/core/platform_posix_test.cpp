// The platform module on POSIX systems, asked directly: which paths are regular files, how a file
// is replaced through links and what a failed replace leaves; and the desktop's main loop
// (platform_windows_test.cpp says why the Windows build skips the file tests).
#include "core/platform.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "test_support.h"

namespace fs = std::filesystem;

TEST(Platform, RegularFilesThroughLinks) {
    TempDir dir;
    write_text(dir.file("file"), "x");
    fs::create_directory(dir.file("folder"));
    fs::create_symlink("file", dir.file("to-file"));
    fs::create_symlink("folder", dir.file("to-folder"));
    fs::create_symlink("missing", dir.file("dangling"));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
    EXPECT_TRUE(platform_is_regular_file(dir.file("file").c_str()));
    EXPECT_TRUE(platform_is_regular_file(dir.file("to-file").c_str()));
    for (const char *name : {"folder", "to-folder", "dangling", "pipe", "missing"})
        EXPECT_FALSE(platform_is_regular_file(dir.file(name).c_str())) << name;
    EXPECT_FALSE(platform_is_regular_file(nullptr));
}

// A link with an absolute target, and one relative to its own folder (not to the working one),
// are followed: the file named is replaced, the links stay links. A replace that fails leaves
// the folder as it was.
TEST(Platform, ReplaceFollowsLinksAndAFailureLeavesNothing) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    fs::create_directory(dir.file("links"));
    write_text(dir.file("real/a"), "old a");
    write_text(dir.file("real/b"), "old b");
    fs::create_symlink(dir.file("real/a"), dir.file("links/absolute"));
    fs::create_symlink("../real/b", dir.file("links/relative"));
    ASSERT_TRUE(platform_replace_file(dir.file("links/absolute").c_str(), "new a", 5)) << SDL_GetError();
    ASSERT_TRUE(platform_replace_file(dir.file("links/relative").c_str(), "new b", 5)) << SDL_GetError();
    EXPECT_EQ(read_text(dir.file("real/a")), "new a");
    EXPECT_EQ(read_text(dir.file("real/b")), "new b");
    EXPECT_TRUE(fs::is_symlink(dir.file("links/absolute")));
    EXPECT_TRUE(fs::is_symlink(dir.file("links/relative")));

    // Into a folder that is not there: refused, and nothing is left anywhere.
    fs::create_symlink("../nowhere/c", dir.file("links/broken"));
    EXPECT_FALSE(platform_replace_file(dir.file("links/broken").c_str(), "c", 1));
    EXPECT_FALSE(platform_replace_file(dir.file("nowhere/d").c_str(), "d", 1));
    int entries = 0;
    for (const auto &entry : fs::recursive_directory_iterator(dir.path)) entries += (void(entry), 1);
    EXPECT_EQ(entries, 7);  // real, links, their two files and three links
    // A read-only file is refused and stays as it was, even for a user who could write it.
    chmod(dir.file("real/a").c_str(), 0444);
    EXPECT_FALSE(platform_replace_file(dir.file("real/a").c_str(), "newer", 5));
    EXPECT_STREQ(SDL_GetError(), "the file is read-only");
    EXPECT_EQ(read_text(dir.file("real/a")), "new a");
}

TEST(Platform, TheDesktopLoopRunsFramesUntilTheyEndThenItsEndAndSleepsTheRest) {
    struct Count {
        int frames = 0, done = 0, frames_at_done = -1;
    } count;
    platform_run_loop([](void *data) { return ++static_cast<Count *>(data)->frames < 5; },
                      [](void *data) {
                          auto *c = static_cast<Count *>(data);
                          c->frames_at_done = c->frames;
                          ++c->done;
                      },
                      &count);
    EXPECT_EQ(count.frames, 5);
    EXPECT_EQ(count.done, 1);
    EXPECT_EQ(count.frames_at_done, 5);
    platform_run_loop(nullptr, nullptr, nullptr);  // harmless
    // The rest of a frame is slept through: never less than asked (0 asks for nothing).
    const uint64_t before = SDL_GetTicksNS();
    platform_frame_wait(20'000'000);
    EXPECT_GE(SDL_GetTicksNS() - before, 20'000'000u);
    platform_frame_wait(0);
    EXPECT_FALSE(platform_log_always());
    EXPECT_EQ(platform_settings_dir(), nullptr);
    EXPECT_EQ(platform_picked_game_dir(), nullptr);
}

// Works asked for after a frame run between that frame and the next, in the order asked; one
// asked before the loop waits for the first frame, and those waiting when the loop ends are dropped.
TEST(Platform, WorksAskedForAfterTheFrameRunBeforeTheNextOne) {
    static std::string log;
    log.clear();
    struct Work {
        static void note(void *name) {
            log += static_cast<const char *>(name);
            if (log.back() == 'b') platform_after_frame(note, const_cast<char *>("B"));  // after the next frame
        }
    };
    platform_after_frame(Work::note, const_cast<char *>("a"));
    platform_run_loop(
        [](void *) {
            const int frame = int(std::count(log.begin(), log.end(), '|')) + 1;
            log += '|';
            if (frame == 1) {
                platform_after_frame(Work::note, const_cast<char *>("b"));
                platform_after_frame(Work::note, const_cast<char *>("c"));
            }
            if (frame == 2) platform_after_frame(Work::note, const_cast<char *>("d"));
            if (frame == 3) platform_after_frame(Work::note, const_cast<char *>("e"));
            return frame < 3;
        },
        [](void *) { log += '.'; }, nullptr);
    EXPECT_EQ(log, "|abc|Bd|.");
    platform_run_loop([](void *) { return false; }, nullptr, nullptr);
    EXPECT_EQ(log, "|abc|Bd|.");  // "e" was dropped with the loop that asked for it
    platform_after_frame(nullptr, nullptr);  // harmless
}
