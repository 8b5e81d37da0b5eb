// The built program, run as a player or a script would run it.
#include <gtest/gtest.h>

#include "kit/veq_writer.h"
#include "test_support.h"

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
    const std::string base = std::string(lumbrel_build_dir()) + "/";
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
    EXPECT_NE(r.err.find("assets: game files in " + std::string(lumbrel_build_dir()) + "/game"), std::string::npos) << r.err;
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
