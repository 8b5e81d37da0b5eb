// Saving engine.ini on Windows, where a read-only file is one with the read-only attribute
// (config_posix_test.cpp has the tests of permission bits, links and pipes).
#include "core/config.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <string>

#include "test_support.h"

TEST(Config, SaveKeepsModeLinksAndReadOnlyFiles) {
    GTEST_SKIP() << "POSIX permission bits and symbolic links; Config.SaveReplacesAndRefusesReadOnlyFiles "
                    "is the Windows counterpart";
}

TEST(Config, ANamedPipeIsNeitherReadNorSaved) {
    GTEST_SKIP() << "named pipes made with mkfifo are POSIX's; Config.TheNulDeviceIsNeitherReadNorSaved "
                    "is the Windows counterpart";
}

// The rename replaces an existing file; a read-only file is refused with the failed-save message
// and keeps its contents and its attribute.
TEST(Config, SaveReplacesAndRefusesReadOnlyFiles) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, "[video]\nscale = 2\n");
    config_set_save_path(path.c_str());
    ASSERT_TRUE(config_save("video", "scale", "3"));
    EXPECT_EQ(read_text(path), "[video]\nscale = 3\n");
    EXPECT_FALSE(fs::exists(path + ".new"));

    const std::string locked = dir.file("locked.ini");
    write_text(locked, "[video]\nscale = 2\n");
    const std::wstring wide = fs::path(locked).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    {
        LogCapture log;
        config_set_save_path(locked.c_str());
        EXPECT_FALSE(config_save("video", "scale", "4"));
        EXPECT_TRUE(log.has("config: can't save " + locked + ": the file is read-only"));
    }
    EXPECT_EQ(read_text(locked), "[video]\nscale = 2\n");
    EXPECT_NE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(fs::exists(locked + ".new"));
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The NUL device, Windows's device that every folder has: never read, never written.
TEST(Config, TheNulDeviceIsNeitherReadNorSaved) {
    Config cfg;
    config_defaults(&cfg);
    config_set_save_path("");
    EXPECT_FALSE(config_load(&cfg, "NUL", nullptr));
    LogCapture log;
    config_set_save_path("NUL");
    EXPECT_FALSE(config_save("video", "scale", "4"));
    EXPECT_TRUE(log.has("config: can't save NUL: not a regular file")) << (log.lines.empty() ? "" : log.lines.back());
}

TEST(Config, AFileThatCannotBeReadIsToldApartFromNone) {
    GTEST_SKIP() << "permission bits are POSIX's; Config.AFileHeldOpenExclusivelyIsKeptAsItIs is the Windows "
                    "counterpart";
}

// An engine.ini another program holds open without sharing it is there but can't be read: it is
// logged with the reason, not taken for a missing file, and stays as it is.
TEST(Config, AFileHeldOpenExclusivelyIsKeptAsItIs) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, "[video]\nscale = 2\n");
    const std::wstring wide = fs::path(path).wstring();
    HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Config cfg;
    config_defaults(&cfg);
    config_set_save_path("");
    ConfigFound found;
    {
        LogCapture log;
        found = config_read(&cfg, path.c_str(), nullptr);
        EXPECT_TRUE(log.contains("config: can't read " + path + ": ")) << (log.lines.empty() ? "" : log.lines.back());
    }
    CloseHandle(held);
    EXPECT_EQ(found, CONFIG_UNREADABLE);
    EXPECT_EQ(cfg.scale, 3);
    EXPECT_STREQ(config_save_path(), "");
    EXPECT_EQ(read_text(path), "[video]\nscale = 2\n");
}
