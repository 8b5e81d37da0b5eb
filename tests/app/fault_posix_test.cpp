// Saving engine.ini against faults only POSIX systems have: a folder without write permission,
// a file size limit, a device behind a link (fault_windows_test.cpp says why Windows skips them).
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <filesystem>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/config.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs f in a child process (for limits and users that must not touch this one); returns its
// exit code, or -1 when it did not exit.
template <typename F>
int in_child(F f) {
    const pid_t pid = fork();
    if (pid == 0) {
        SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
        _exit(f());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// A save that cannot be written leaves the old engine.ini whole and nothing beside it: a
// read-only folder (as an ordinary user: root may write anywhere), a disk that fills up during
// the write, and a settings file that is the full device itself.
TEST(Faults, SettingsThatCannotBeWritten) {
    const std::string before = "[video]\nscale = 2\n";

    TempDir locked;
    const std::string path = locked.file("engine.ini");
    write_text(path, before);
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(locked.path.c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    }
    chmod(locked.path.c_str(), 0555);
    const int readonly_folder = in_child([&] {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) return 2;
        config_set_save_path(path.c_str());
        return config_save("video", "scale", "4") ? 1 : 0;
    });
    chmod(locked.path.c_str(), 0755);
    EXPECT_EQ(readonly_folder, 0);
    EXPECT_EQ(read_text(path), before);
    EXPECT_FALSE(fs::exists(path + ".new"));

    // The disk fills up: no file may grow past the old one's size.
    TempDir full;
    const std::string full_path = full.file("engine.ini");
    write_text(full_path, before);
    const int disk_full = in_child([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {before.size(), before.size()};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        config_set_save_path(full_path.c_str());
        return config_save("input", "jump", "Space, Return, pad:a") ? 1 : 0;
    });
    EXPECT_EQ(disk_full, 0);
    EXPECT_EQ(read_text(full_path), before);
    EXPECT_FALSE(fs::exists(full_path + ".new"));

    // engine.ini a link to the full device: refused as no regular file, and the device stays a
    // device.
    struct stat device {};
    if (stat("/dev/full", &device) == 0 && S_ISCHR(device.st_mode)) {
        TempDir dir;
        fs::create_symlink("/dev/full", dir.file("engine.ini"));
        LogCapture log;
        config_set_save_path(dir.file("engine.ini").c_str());
        EXPECT_FALSE(config_save("video", "scale", "4"));
        EXPECT_TRUE(log.contains("config: can't save " + dir.file("engine.ini") + ": ")) << log.lines.size();
        ASSERT_EQ(stat("/dev/full", &device), 0);
        EXPECT_TRUE(S_ISCHR(device.st_mode));
        EXPECT_FALSE(fs::exists("/dev/full.new"));
    }
}

// engine.ini a named pipe in the working folder: start-up does not wait on it, and goes on with
// the settings beside the program (here none) as though it were not there.
TEST(Faults, ANamedPipeAsSettingsDoesNotHoldUpTheStart) {
    TempDir work;
    ASSERT_EQ(mkfifo(work.file("engine.ini").c_str(), 0644), 0);
    const ProgramResult r = run_program(lumbrel_binary(), {"--selftest", "--debug"}, work.path, headless_env(), 60);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("config: no engine.ini found, using defaults"), std::string::npos) << r.err;
    struct stat st {};
    ASSERT_EQ(stat(work.file("engine.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// engine.ini in the working folder there but unreadable (as an ordinary user: root reads
// anything): the program says so and runs on the defaults, and reads no settings file further
// along in its place, whose values the next change would save.
TEST(Faults, AnUnreadableSettingsFileIsNotLookedPast) {
    TempDir work, config;
    chmod(work.path.c_str(), 0755);
    chmod(config.path.c_str(), 0755);
    fs::create_directories(config.file("lumbrel"));
    chmod(config.file("lumbrel").c_str(), 0755);
    ASSERT_TRUE(write_text(config.file("lumbrel/engine.ini"), "[video]\nscale = 2\n"));
    chmod(config.file("lumbrel/engine.ini").c_str(), 0644);
    ASSERT_TRUE(write_text(work.file("engine.ini"), "[video]\nscale = 4\n"));
    chmod(work.file("engine.ini").c_str(), 0200);
    std::vector<std::string> env = headless_env();
    env.push_back("XDG_CONFIG_HOME=" + config.path);
    std::string program = lumbrel_binary();
    std::vector<std::string> args = {"--selftest", "--debug"};
    if (geteuid() == 0) {
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
        if (!fs::exists(program)) GTEST_SKIP() << "no setpriv to run the program as an ordinary user";
    }
    const ProgramResult r = run_program(program, args, work.path, env, 60);
    EXPECT_NE(r.err.find("config: can't read engine.ini: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("config: using defaults; changes last until you quit"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("settings read from"), std::string::npos) << r.err;
}
