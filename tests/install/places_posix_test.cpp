// Where an installed program keeps the player's files: a program laid out as the .deb installs
// it (games/lumbrel, share/games/lumbrel/game), with a home of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "kit/demo.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct Installed {
    TempDir prefix, home, work;
    std::string program;
    Installed() {
        fs::create_directories(prefix.file("games"));
        fs::create_directories(prefix.file("share/games/lumbrel"));
        program = prefix.file("games/lumbrel");
        fs::copy_file(lumbrel_binary(), program);
        fs::copy(std::string(lumbrel_build_dir()) + "/game", prefix.file("share/games/lumbrel/game"));
    }
    std::string config_file() const { return home.file(".config/lumbrel/engine.ini"); }
    std::string user_game() const { return home.file(".local/share/Lumbrel/game"); }
    // as_player: root reads any file, so a test of a file the player may not read runs the
    // program as nobody then (with the folders open to them).
    ProgramResult run(std::vector<std::string> args, bool as_player = false) const {
        std::vector<std::string> env = headless_env();
        env.push_back("HOME=" + home.path);
        env.push_back("XDG_CONFIG_HOME=" + home.file(".config"));
        env.push_back("XDG_DATA_HOME=" + home.file(".local/share"));
        if (as_player && geteuid() == 0) {
            for (const std::string &dir : {prefix.path, home.path, work.path}) chmod(dir.c_str(), 0777);
            args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program});
            return run_program("/usr/bin/setpriv", args, work.path, env, 120);
        }
        return run_program(program, args, work.path, env, 120);
    }
};

}  // namespace

// No engine.ini anywhere: an options change goes to the player's own file and counts at the next
// start; the installed game plays.
TEST(Places, AnInstalledProgramSavesSettingsInThePlayersFile) {
    Installed p;
    ProgramResult r = p.run({"--shot", p.work.file("x.bmp"), "--at", "6", "--press",
                             "5:action,30:action,70:down,80:down,90:action,120:right", "--debug"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("config: no " + p.config_file()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("config: changes are saved in " + p.config_file()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("assets: game files in " + p.prefix.path + "/games/../share/games/lumbrel/game"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_text(p.config_file()), "[player]\ndifficulty = medium\n");
    EXPECT_FALSE(fs::exists(p.prefix.file("games/engine.ini")));

    r = p.run({"--selftest", "--debug"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.err.find("config: settings read from " + p.config_file()), std::string::npos) << r.err;

    // An engine.ini in the working folder still comes first, and takes the changes.
    write_text(p.work.file("engine.ini"), "[video]\nscale = 2\n");
    r = p.run({"--selftest", "--debug"});
    EXPECT_NE(r.err.find("config: settings read from engine.ini"), std::string::npos) << r.err;
}

// The player's own game folder wins over the installed demo; a damaged one says why and the demo
// is not played in its place.
TEST(Places, ThePlayersGameComesBeforeTheInstalledOne) {
    Installed p;
    ASSERT_TRUE(demo_write(p.user_game().c_str()));
    ProgramResult r = p.run({"--selftest", "--debug"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("assets: game files in " + p.user_game()), std::string::npos) << r.err;

    write_text(p.user_game() + "/VEQ.COM", "not a game");
    r = p.run({"--selftest", "--debug"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(p.user_game() + "/VEQ.COM is not a VEQ.COM this engine can read"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("assets: game files in"), std::string::npos) << r.err;

    // A folder of the player's without VEQ.COM is named too.
    fs::remove(p.user_game() + "/VEQ.COM");
    r = p.run({"--selftest"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(p.user_game() + " holds no VEQ.COM."), std::string::npos) << r.err;

    // Without a game anywhere, the message names the player's folder.
    fs::remove_all(p.user_game());
    fs::remove(p.prefix.file("share/games/lumbrel/game/VEQ.COM"));
    r = p.run({"--selftest"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("original DOS game into:\n" + p.user_game() + "\n"), std::string::npos) << r.err;
}

// An engine.ini there that the player can't read is never written over: the program says why,
// plays on the defaults, and an options change is not saved (the options screen then says it
// lasts until you quit).
TEST(Places, AnUnreadableEngineIniIsNeverOverwritten) {
    Installed p;
    fs::create_directories(p.home.file(".config/lumbrel"));
    write_text(p.config_file(), "[video]\nscale = 2\n");
    chmod(p.config_file().c_str(), 0200);
    const ProgramResult r = p.run({"--shot", p.work.file("x.bmp"), "--at", "6", "--press",
                                   "5:action,30:action,70:down,80:down,90:action,120:right", "--debug"},
                                  true);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("config: can't read " + p.config_file() + ": "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("config: no engine.ini found"), std::string::npos) << r.err;
    chmod(p.config_file().c_str(), 0600);
    EXPECT_EQ(read_text(p.config_file()), "[video]\nscale = 2\n");
    EXPECT_FALSE(fs::exists(p.prefix.file("games/engine.ini")));
    EXPECT_FALSE(fs::exists(p.work.file("engine.ini")));
}
