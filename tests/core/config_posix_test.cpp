// Saving engine.ini where files have permission bits, symbolic links and named pipes
// (config_windows_test.cpp has the Windows counterparts).
#include "core/config.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

// A save replaces the file by renaming a new one over it; the file stays what it was: its mode,
// the link that named it, or read-only.
TEST(Config, SaveKeepsModeLinksAndReadOnlyFiles) {
    namespace fs = std::filesystem;
    auto mode_of = [](const std::string &path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, "[video]\nscale = 2\n");
    chmod(path.c_str(), 0640);
    config_set_save_path(path.c_str());
    ASSERT_TRUE(config_save("video", "scale", "3"));
    EXPECT_EQ(mode_of(path), 0640u);

    // Through a relative link: the file it names gets the key, the link stays a link.
    fs::create_directory(dir.file("real"));
    write_text(dir.file("real/engine.ini"), "[video]\nscale = 2\n");
    const std::string link = dir.file("link.ini");
    fs::create_symlink("real/engine.ini", link);
    config_set_save_path(link.c_str());
    ASSERT_TRUE(config_save("video", "scale", "4"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text(dir.file("real/engine.ini")), "[video]\nscale = 4\n");
    EXPECT_FALSE(fs::exists(dir.file("real/engine.ini.new")) || fs::exists(link + ".new"));

    // A read-only file is refused with the failed-save message and left as it is.
    const std::string locked = dir.file("locked.ini");
    write_text(locked, "[video]\nscale = 2\n");
    chmod(locked.c_str(), 0444);
    {
        LogCapture log;
        config_set_save_path(locked.c_str());
        EXPECT_FALSE(config_save("video", "scale", "4"));
        EXPECT_TRUE(log.has("config: can't save " + locked + ": the file is read-only"));
    }
    EXPECT_EQ(read_text(locked), "[video]\nscale = 2\n");
    EXPECT_EQ(mode_of(locked), 0444u);

    // Links that go round in a circle are refused too.
    fs::create_symlink("b.ini", dir.file("a.ini"));
    fs::create_symlink("a.ini", dir.file("b.ini"));
    LogCapture log;
    config_set_save_path(dir.file("a.ini").c_str());
    EXPECT_FALSE(config_save("video", "scale", "4"));
    EXPECT_TRUE(log.has("config: can't save " + dir.file("a.ini") + ": too many symbolic links"));
}

// A named pipe as engine.ini is neither read (that would wait for a writer forever) nor written.
TEST(Config, ANamedPipeIsNeitherReadNorSaved) {
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    Config cfg;
    config_defaults(&cfg);
    config_set_save_path("");
    EXPECT_FALSE(config_load(&cfg, path.c_str(), nullptr));
    EXPECT_STREQ(config_save_path(), "");

    LogCapture log;
    config_set_save_path(path.c_str());
    EXPECT_FALSE(config_save("video", "scale", "4"));
    EXPECT_TRUE(log.has("config: can't save " + path + ": not a regular file"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// An engine.ini there but not readable (mode 0200) is told apart from none: it is logged with the
// reason and left for the program to keep as it is. (Root reads any file: the test reads it as
// nobody then.)
TEST(Config, AFileThatCannotBeReadIsToldApartFromNone) {
    TempDir dir;
    chmod(dir.path.c_str(), 0755);
    const std::string path = dir.file("engine.ini");
    write_text(path, "[video]\nscale = 2\n");
    chmod(path.c_str(), 0200);
    Config cfg;
    config_defaults(&cfg);
    config_set_save_path("");
    LogCapture log;
    const bool as_root = geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    const ConfigFound found = config_read(&cfg, path.c_str(), nullptr);
    if (as_root) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(found, CONFIG_UNREADABLE);
    EXPECT_EQ(cfg.scale, 3);
    EXPECT_TRUE(log.contains("config: can't read " + path + ": ")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_STREQ(config_save_path(), "");
    EXPECT_EQ(config_read(&cfg, dir.file("missing.ini").c_str(), nullptr), CONFIG_MISSING);
    chmod(path.c_str(), 0600);
    EXPECT_EQ(read_text(path), "[video]\nscale = 2\n");
}
