// Saving engine.ini against the faults Windows has: a file another program holds open without
// leave to replace it. The POSIX faults (fault_posix_test.cpp) have no such form here.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "test_support.h"

TEST(Faults, SettingsThatCannotBeWritten) {
    GTEST_SKIP() << "POSIX faults: a folder without write permission (as another user), a file size "
                    "limit (setrlimit in a forked child) and /dev/full behind a symbolic link; "
                    "Faults.SettingsHeldOpenByAnotherProgram is the Windows counterpart";
}

TEST(Faults, ANamedPipeAsSettingsDoesNotHoldUpTheStart) {
    GTEST_SKIP() << "named pipes made with mkfifo are POSIX's (Config.TheNulDeviceIsNeitherReadNorSaved "
                    "refuses Windows's NUL device)";
}

// engine.ini held open by another program that shares neither writing nor deleting: the save
// fails, the file stays whole and nothing is left beside it; once it is let go, the save works.
TEST(Faults, SettingsHeldOpenByAnotherProgram) {
    const std::string before = "[video]\nscale = 2\n";
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, before);
    HANDLE held = CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    config_set_save_path(path.c_str());
    {
        LogCapture log;
        EXPECT_FALSE(config_save("video", "scale", "4"));
        EXPECT_TRUE(log.contains("config: can't save " + path + ": ")) << log.lines.size();
    }
    CloseHandle(held);
    EXPECT_EQ(read_text(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    EXPECT_TRUE(config_save("video", "scale", "4"));
    EXPECT_EQ(read_text(path), "[video]\nscale = 4\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}
