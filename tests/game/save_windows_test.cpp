// Saves against the faults Windows has: the save's new file held open by another program, so it
// can't be written. The POSIX faults (save_posix_test.cpp) have no such form here.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/save.h"
#include "game/session.h"
#include "play_fixture.h"
#include "test_support.h"

TEST(SaveFile, AProgramKilledWhileSavingKeepsThePreviousSave) {
    GTEST_SKIP() << "a child killed in the middle of its write needs fork; "
                    "SaveFile.ASaveThatCannotBeWrittenKeepsThePreviousSave is the Windows counterpart";
}

TEST(QuickSave, TheProgramKilledWhileSavingLeavesThePreviousSave) {
    GTEST_SKIP() << "a write that hangs until the kill needs a named pipe made with mkfifo; "
                    "SaveFile.ASaveThatCannotBeWrittenKeepsThePreviousSave is the Windows counterpart";
}

// The save held open by another program that shares neither writing nor deleting: the new save
// can't take its place, so the save fails, the previous save is whole and still loads, and no
// temporary file is left; once it is let go, saving works again.
TEST(SaveFile, ASaveThatCannotBeWrittenKeepsThePreviousSave) {
    constexpr HeroInput RIGHT = {false, true, false, false, false, false};
    TempDir dir;
    PlaySession play(2);
    ASSERT_TRUE(play.ok());
    session_open_saves(&play.s(), dir.path.c_str());
    for (int i = 0; i < 50; ++i) play.tick(RIGHT);
    ASSERT_TRUE(session_quick_save(&play.s()));
    const uint32_t saved_at = play.s().tick_count;
    const std::string path = play.s().saves.path;
    const std::vector<uint8_t> previous = read_bytes(path);

    for (int i = 0; i < 50; ++i) play.tick(RIGHT);
    const std::wstring held_path = std::filesystem::path(path).wstring();
    HANDLE held = CreateFileW(held_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(session_quick_save(&play.s()));
    CloseHandle(held);
    EXPECT_EQ(read_bytes(path), previous);
    for (const auto &entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();

    ASSERT_TRUE(session_quick_load(&play.s()));
    EXPECT_EQ(play.s().tick_count, saved_at);
    for (int i = 0; i < 10; ++i) play.tick(RIGHT);
    EXPECT_TRUE(session_quick_save(&play.s()));
    EXPECT_NE(read_bytes(path), previous);
}
