// The unattended tools on a game whose first level is damaged: each says on standard error why
// the level can't be played, as the log would with --debug.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(ToolReasons, ADamagedLevelNamesWhy) {
    TempDir dir;
    fs::copy(std::string(lumbrel_build_dir()) + "/game", dir.file("game"));
    write_text(dir.file("engine.ini"), "[engine]\ngame_dir = " + dir.file("game") + "\n");
    // The demo's first level in play order is LEVEL3.SQZ.
    write_text(dir.file("game/LEVEL3.SQZ"), "not packed at all");
    write_text(dir.file("run.replay"), "lumbrel replay 1\nlevel 1\n5 R\n");
    const std::string reason =
        "level 1 can't be played: assets: " + dir.file("game") + "/level3.sqz is not a valid SQZ file";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--replay", "run.replay", "--check"}, "replay: run.replay: " + reason},
        {{"--replay", "run.replay", "--trace"}, "replay: run.replay: " + reason},
        {{"--dump-world", "1", "5"},
         "--dump-world: can't load level 1: assets: " + dir.file("game") + "/level3.sqz is not a valid SQZ file"},
    };
    for (const auto &c : cases) {
        const ProgramResult r = run_program(lumbrel_binary(), c.args, dir.path, headless_env());
        EXPECT_EQ(r.exit_code, 1) << c.args[0];
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

}  // namespace
