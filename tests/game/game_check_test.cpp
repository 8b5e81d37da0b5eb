/*
 * Runs game_check on the demo game, then on copies of it that each have one file damaged or
 * removed. A Change turns a file's bytes into the damaged ones, and copy_demo applies it while
 * copying, so a refusal can be traced to that file. The demo is loaded before the copies are
 * checked, because each refusal must also leave the earlier game's directory and image in place.
 */
#include "game/game_check.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "data/assets.h"
#include "test_support.h"

namespace {

const std::string demo_dir() { return std::string(lumbrel_build_dir()) + "/game"; }

// The demo game copied into dir, with the named files replaced by what a function makes of them
// (an empty function result removes the file).
using Change = std::vector<uint8_t> (*)(std::vector<uint8_t>);
void copy_demo(const TempDir &dir, const std::map<std::string, Change> &changes) {
    for (const auto &entry : std::filesystem::directory_iterator(demo_dir())) {
        const std::string name = entry.path().filename().string();
        std::vector<uint8_t> bytes = read_bytes(entry.path().string());
        const auto change = changes.find(name);
        if (change != changes.end()) bytes = change->second(bytes);
        // An empty FONTS.SQZ is still written, so that its case tests a file of no bytes rather
        // than a missing one.
        if (change != changes.end() && bytes.empty() && name != "FONTS.SQZ") continue;
        // A failed ASSERT returns from copy_demo alone; the calling test goes on.
        ASSERT_TRUE(write_bytes(dir.file(name), bytes));
    }
}

// Keeps the start of the file, so its header still announces more than the remaining data can
// give.
std::vector<uint8_t> cut_in_half(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}
std::vector<uint8_t> nothing(std::vector<uint8_t>) { return {}; }
std::vector<uint8_t> not_a_program(std::vector<uint8_t> bytes) {
    for (auto &b : bytes) b = 0x5A;
    return bytes;
}

}  // namespace

TEST(GameCheck, TheDemoPlaysAndDamagedCopiesAreNamed) {
    SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
    char reason[768];
    EXPECT_TRUE(game_check(demo_dir().c_str(), reason, sizeof reason)) << reason;
    EXPECT_STREQ(reason, "");

    const struct {
        const char *file;
        Change change;
        // Searched for with case: packed files are reported in lower case, VEQ.COM in upper case,
        // and a missing VEQ.COM by "not found".
        const char *named;  // in the reason
    } cases[] = {
        {"LEVEL3.SQZ", cut_in_half, "level3.sqz"},  // the first level played
        {"LEVEL9.SQZ", nothing, "level9.sqz"},
        {"FONTS.SQZ", nothing, "fonts.sqz"},        // there, but empty
        {"SPREXP.SQZ", cut_in_half, "sprexp.sqz"},
        {"MENU.SQZ", nothing, "menu.sqz"},
        {"VEQ.COM", not_a_program, "VEQ.COM"},
        {"VEQ.COM", nothing, "not found"},
    };
    ASSERT_TRUE(assets_load(demo_dir().c_str()));
    const std::string loaded = assets_game_dir();
    // A copy of the bytes, since comparing through assets_image() alone would compare the buffer
    // with itself.
    const std::vector<uint8_t> image(assets_image(), assets_image() + GAME_IMAGE_SIZE);
    for (const auto &c : cases) {
        TempDir dir;
        copy_demo(dir, {{c.file, c.change}});
        EXPECT_FALSE(game_check(dir.path.c_str(), reason, sizeof reason)) << c.file;
        EXPECT_NE(std::string(reason).find(c.named), std::string::npos) << c.file << ": " << reason;
        // The game loaded before is loaded again.
        EXPECT_EQ(assets_game_dir(), loaded) << c.file;
        EXPECT_TRUE(std::equal(image.begin(), image.end(), assets_image())) << c.file;
    }
    EXPECT_FALSE(game_check(nullptr, reason, sizeof reason));
    // A caller that wants no reason may pass a null buffer of size 0.
    EXPECT_FALSE(game_check("", nullptr, 0));
}
