// The built program, run as a player or a script would run it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/version.h"
#include "kit/veq_writer.h"
#include "test_support.h"

namespace {

// A working folder whose engine.ini names a game folder: the demo game, or an empty one.
struct Work {
    TempDir dir, empty_game;
    explicit Work(bool demo_game, const std::string &more = "") {
        const std::string game = demo_game ? std::string(lumbrel_build_dir()) + "/game" : empty_game.path;
        write_text(dir.file("engine.ini"), "[engine]\ngame_dir = " + game + "\n" + more);
    }
    ProgramResult run(const std::vector<std::string> &args,
                      const std::vector<std::string> &env = headless_env()) const {
        return run_program(lumbrel_binary(), args, dir.path, env);
    }
};

const std::string MISSING_FILES = "The files of Vokle the Veq were not found.";

}  // namespace

TEST(Program, MissingGameFiles) {
    TempDir work, empty;
    write_text(work.file("engine.ini"), "[engine]\ngame_dir = " + empty.path + "\n");
    ProgramResult r = run_program(lumbrel_binary(), {"--selftest"}, work.path, headless_env());
    EXPECT_EQ(r.exit_code, 1);
    // Without --debug the log is discarded: standard error holds the message alone.
    EXPECT_EQ(r.err, "The files of Vokle the Veq were not found.\n\nCopy VEQ.COM and the .SQZ files of the "
                     "original DOS game into:\n" + empty.path + "\n");
    EXPECT_EQ(r.out, "");

    // A relative game_dir is looked for beside the program first, then in the working folder.
    write_text(work.file("engine.ini"), "[engine]\ngame_dir = nothing-here\n");
    r = run_program(lumbrel_binary(), {"--selftest", "--debug"}, work.path, headless_env());
    EXPECT_EQ(r.exit_code, 1);
    const std::string base = lumbrel_base_path();
    EXPECT_NE(r.err.find("assets: no VEQ.COM in " + base + "nothing-here or nothing-here\n"), std::string::npos) << r.err;
}

TEST(Program, SettingsAreLookedForInTheWorkingFolderFirst) {
    TempDir work, game;
    write_text(work.file("engine.ini"), "[engine]\ngame_dir = " + game.path + "\n[video]\nnonsense\n");
    ProgramResult r = run_program(lumbrel_binary(), {"--selftest", "--debug"}, work.path, headless_env());
    EXPECT_NE(r.err.find("engine.ini:4: expected key = value"), std::string::npos) << r.err;

    // Without any engine.ini the defaults find the demo game beside the program.
    TempDir bare;
    r = run_program(lumbrel_binary(), {"--dump-pcspk", "2", "0", "--debug"}, bare.path, headless_env());
    EXPECT_NE(r.err.find("config: no engine.ini found, using defaults"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("assets: game files in " + lumbrel_base_path() + "game"), std::string::npos) << r.err;
}

TEST(Program, DamagedGameFiles) {
    TempDir work, game;
    write_text(game.file("veq.com"), std::string(2000, 'x'));
    write_text(work.file("engine.ini"), "[engine]\ngame_dir = " + game.path + "\n");
    ProgramResult r = run_program(lumbrel_binary(), {"--dump-opl", "1"}, work.path, headless_env());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, game.file("veq.com") +
                         " is not a VEQ.COM this engine can read (it should be the 1992 DOS release of Vokle the Veq).\n");
}

// Help and the version need neither game files nor a window, and print on standard output.
TEST(Program, HelpAndVersion) {
    Work work(false);
    const ProgramResult help = work.run({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: lumbrel", 0), 0u) << help.out;
    for (const char *arg : {"LEVEL", "--debug", "--shot PATH", "--at SECONDS", "--press LIST", "--help", "--version",
                            "--selftest", "--dump-opl SONG [TICKS]", "--dump-pcspk SOUND [TICKS]",
                            "--dump-world LEVEL [TICKS [SCRIPT]]", "Controls"})
        EXPECT_NE(help.out.find(arg), std::string::npos) << arg;
    const ProgramResult h = work.run({"3", "-h"});
    EXPECT_EQ(h.exit_code, 0);
    EXPECT_EQ(h.out, help.out);

    const ProgramResult version = work.run({"--version", "--debug"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("lumbrel ") + LUMBREL_VERSION + "\n");
}

// A command line we can't use is refused before the game files are looked for; a dump of a song
// the game has (even an empty one) still runs.
TEST(Program, CommandLineErrors) {
    struct Case {
        std::vector<std::string> args;
        bool demo_game;
        int exit_code;
        const char *err;
    };
    const Case cases[] = {
        {{"--fullscreen"}, false, 2, "unknown option '--fullscreen' (try --help)\n"},
        {{"2", "--level", "3"}, true, 2, "unknown option '--level' (try --help)\n"},
        {{"--dump-opl"}, false, 2, "--dump-opl needs a song number 0..15 (try --help)\n"},
        {{"--dump-opl", "99"}, true, 2, "--dump-opl: the game has no song 99 (songs are 0..15)\n"},
        {{"--dump-pcspk", "999"}, true, 2, "--dump-pcspk: the game has no sound 999 (sounds are 0..15)\n"},
        {{"--dump-pcspk", "2", "ten"}, true, 2, "--dump-pcspk: 'ten' is not a number of ticks\n"},
        {{"--dump-opl", "15", "3"}, true, 0, ""},
        {{"--dump-pcspk", "15", "0"}, true, 0, ""},
    };
    for (const Case &c : cases) {
        std::string what;
        for (const std::string &a : c.args) what += a + " ";
        const ProgramResult r = Work(c.demo_game).run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << what;
        EXPECT_EQ(r.err, c.err) << what;
        if (c.exit_code != 0) {
            EXPECT_EQ(r.out, "") << what;
        }
    }
    // The song the game has prints the driver's start-up writes at tick 0.
    EXPECT_EQ(Work(true).run({"--dump-opl", "15", "0"}).out.rfind("0 ", 0), 0u);
}

// Where nobody can click a message box away (a scripted screenshot, or no screen at all), missing
// game files are reported on standard error and the run ends at once.
TEST(Program, MissingGameFilesWithoutAScreen) {
    struct Case {
        const char *what;
        std::vector<std::string> args;
        const char *video_driver;
    };
    const Case cases[] = {
        {"a scripted screenshot, whatever the driver", {"--shot", "x.bmp"}, "x11"},
        {"the offscreen driver", {}, "offscreen"},
        {"the dummy driver", {"2"}, "dummy"},
        {"the dummy driver, first of a list", {}, "dummy,x11"},
    };
    for (const Case &c : cases) {
        Work work(false);
        const std::vector<std::string> &args = c.args;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> env = {std::string("SDL_VIDEO_DRIVER=") + c.video_driver,
                                              "SDL_AUDIO_DRIVER=dummy"};
        const ProgramResult r = run_program(lumbrel_binary(), args, work.dir.path, env, 20);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_EQ(r.err.rfind(MISSING_FILES, 0), 0u) << c.what << ": " << r.err;
        EXPECT_LT(seconds, 1.0) << c.what;
    }
}

// The fullscreen toggle is written to [video] fullscreen, so the next start opens the same way.
TEST(Program, FullscreenToggleIsSaved) {
    Work work(true, "[video]\nfullscreen = no   ; as it was left\n");
    ProgramResult r = work.run({"--shot", work.dir.file("a.bmp"), "--press", "3:fullscreen"}, windowed_env());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(read_text(work.dir.file("engine.ini")).find("\nfullscreen = true ; as it was left\n"), std::string::npos)
        << read_text(work.dir.file("engine.ini"));

    // The next run starts in fullscreen; its toggle goes back to windowed, on the same line.
    r = work.run({"--shot", work.dir.file("a.bmp"), "--press", "3:fullscreen"}, windowed_env());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string ini = read_text(work.dir.file("engine.ini"));
    EXPECT_NE(ini.find("\nfullscreen = false ; as it was left\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("fullscreen", ini.find("fullscreen") + 1), std::string::npos) << ini;
}
