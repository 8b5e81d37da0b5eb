// The engine.ini keys of the status line, the save folder and the effects volume (with its older
// name).
#include <gtest/gtest.h>

#include <string>

#include "core/config.h"
#include "test_support.h"

namespace {

// Starts from the defaults, so keys the text leaves out keep their default values. The load is
// checked with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
Config loaded(const std::string &text) {
    TempDir dir;
    write_text(dir.file("engine.ini"), text);
    Config cfg;
    config_defaults(&cfg);
    EXPECT_TRUE(config_load(&cfg, dir.file("engine.ini").c_str(), nullptr));
    return cfg;
}

}  // namespace

TEST(ConfigComforts, StatusLineSaveFolderAndEffectsVolume) {
    Config cfg;
    config_defaults(&cfg);
    EXPECT_FALSE(cfg.status_line);
    EXPECT_STREQ(cfg.save_dir, "");
    EXPECT_EQ(cfg.music_volume, 100);
    EXPECT_EQ(cfg.sfx_volume, 100);

    struct Case {
        const char *text;
        bool status_line;
        const char *save_dir;
        int effects;
    };
    // Both spellings of the effects volume end up in sfx_volume. In the last row 30 is read first
    // and then replaced by -4, which is clamped to 0. A save folder may contain spaces: the value
    // runs to the end of the line.
    const Case cases[] = {
        {"[video]\nstatus_line = on\n", true, "", 100},
        {"[video]\nstatus_line = off\n", false, "", 100},
        {"[engine]\nsave_dir = /tmp/lumbrel saves\n", false, "/tmp/lumbrel saves", 100},
        {"[audio]\neffects_volume = 40\n", false, "", 40},
        {"[audio]\nsfx_volume = 30\n", false, "", 30},         // the older name
        {"[audio]\neffects_volume = 250\n", false, "", 100},   // clamped
        {"[audio]\nsfx_volume = 30\neffects_volume = -4\n", false, "", 0},  // the last line wins
    };
    for (const Case &c : cases) {
        const Config got = loaded(c.text);
        EXPECT_EQ(got.status_line, c.status_line) << c.text;
        EXPECT_STREQ(got.save_dir, c.save_dir) << c.text;
        EXPECT_EQ(got.sfx_volume, c.effects) << c.text;
    }
}
