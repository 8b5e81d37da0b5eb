/*
 * Checks reading and saving of engine.ini by writing small files into temporary folders and
 * comparing the resulting Config, the log lines or the exact bytes of the file. Reading starts
 * from config_defaults and goes through config_load, which passes keys it does not know to an
 * optional callback. Saving goes to a path held outside the Config, set by config_set_save_path or
 * by a successful load, so tests set or clear it before they depend on it. The rule joining both
 * halves is that the last line of a key wins when read, and so is the one a save rewrites.
 */
#include "core/config.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Parses a text on top of the defaults. A successful load also makes its file the save path, and
// this one lies in a folder that goes out of scope here, so a test that saves afterwards has to
// set a path of its own.
Config load_from_text(const std::string &text, ConfigKeyFn on_key = nullptr) {
    TempDir dir;
    write_text(dir.file("engine.ini"), text);
    Config cfg;
    config_defaults(&cfg);
    EXPECT_TRUE(config_load(&cfg, dir.file("engine.ini").c_str(), on_key));
    return cfg;
}

// Saves one key into a file holding `before` and returns the file afterwards.
std::string save_into(const std::string &before, const char *section, const char *key, const char *value) {
    // The save path is set anew on each call, so no path from an earlier load or save is written
    // to.
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, before);
    config_set_save_path(path.c_str());
    EXPECT_TRUE(config_save(section, key, value));
    return read_text(path);
}

// A text with NUL bytes in it.
template <size_t N> std::string with_nul(const char (&text)[N]) { return std::string(text, N - 1); }

}  // namespace

TEST(Config, Defaults) {
    Config cfg;
    config_defaults(&cfg);
    EXPECT_EQ(cfg.scale, 3);
    EXPECT_TRUE(cfg.vsync);
    EXPECT_EQ(cfg.min_view_height, 240);
    EXPECT_EQ(cfg.master_volume, 80);
    EXPECT_EQ(cfg.music_buffer_ms, 2000);
    // Exact comparison works because dividing by 16384, a power of two, loses no bits: the result
    // is 72.8260498046875, and the logic rate below is exactly half of it.
    EXPECT_EQ(cfg.tick_hz, 1193182.0 / 16384.0);
    EXPECT_EQ(cfg.logic_hz, 36.41302490234375);
    EXPECT_STREQ(cfg.game_dir, "game");
}

TEST(Config, ValuesAreReadAndClamped) {
    // The check is a plain function pointer, so the lambdas in the table must not capture
    // anything.
    struct Case { const char *text; bool (*check)(const Config &); };
    // Out-of-range numbers go to the nearest limit: scale -2 becomes 1, and a view of 100x100
    // becomes 320x200. Values that make no usable size or ratio, such as "640" without a height or
    // "4:0", give 0, the same as auto. A volume that is a word reads as 0 and does not keep the
    // default. A header without its closing bracket leaves the section unchanged, which is why
    // max_fps after "[audio" still counts as a video key.
    const Case cases[] = {
        {"[video]\nmax_fps = 5000", [](const Config &c) { return c.max_fps == 1000; }},
        {"[video]\nscale = -2", [](const Config &c) { return c.scale == 1; }},
        {"[video]\nscale = 0", [](const Config &c) { return c.scale == 1; }},
        {"[video]\nscale = 5", [](const Config &c) { return c.scale == 5; }},
        {"[video]\nview_size = 100x100", [](const Config &c) { return c.view_width == 320 && c.view_height == 200; }},
        {"[video]\nview_size = 640X360", [](const Config &c) { return c.view_width == 640 && c.view_height == 360; }},
        {"[video]\nview_size = 640", [](const Config &c) { return c.view_width == 0 && c.view_height == 0; }},
        {"[video]\nview_size = auto", [](const Config &c) { return c.view_width == 0 && c.view_height == 0; }},
        {"[video]\naspect = 16:10", [](const Config &c) { return c.aspect == 1.6f; }},
        {"[video]\naspect = 4:0", [](const Config &c) { return c.aspect == 0.0f; }},
        {"[video]\naspect = 1.5", [](const Config &c) { return c.aspect == 1.5f; }},
        {"[video]\naspect = auto", [](const Config &c) { return c.aspect == 0.0f; }},
        // Beyond what a display can use: clamped, so that no view size overflows.
        {"[video]\nscale = 99999999999", [](const Config &c) { return c.scale == CONFIG_MOST_SCALE; }},
        {"[video]\naspect = 1e30", [](const Config &c) { return c.aspect == CONFIG_WIDEST_ASPECT; }},
        {"[video]\naspect = 1e-30", [](const Config &c) { return c.aspect == CONFIG_TALLEST_ASPECT; }},
        {"[video]\naspect = inf:1", [](const Config &c) { return c.aspect == CONFIG_WIDEST_ASPECT; }},
        {"[video]\naspect = 1:inf", [](const Config &c) { return c.aspect == 0.0f; }},  // 0: auto
        {"[video]\naspect = nan", [](const Config &c) { return c.aspect == 0.0f; }},
        {"[video]\nupscale = 9", [](const Config &c) { return c.upscale == 4; }},
        {"[video]\nupscale = auto", [](const Config &c) { return c.upscale == 0; }},
        {"[video]\nmin_view_height = 10", [](const Config &c) { return c.min_view_height == 200; }},
        {"[Video]\nVSync = Yes", [](const Config &c) { return c.vsync; }},
        {"[video]\nvsync = off\nfullscreen = ON", [](const Config &c) { return !c.vsync && c.fullscreen; }},
        {"[audio]\ntick_hz = 5", [](const Config &c) { return c.tick_hz == 10.0; }},
        {"[audio]\ndevice = speaker", [](const Config &c) { return c.speaker == 1; }},
        {"[audio]\ndevice = AdLib", [](const Config &c) { return c.speaker == 0; }},
        {"[audio]\nmaster_volume = 101\nsfx_volume = -3", [](const Config &c) { return c.master_volume == 100 && c.sfx_volume == 0; }},
        {"[audio]\nmusic_buffer_ms = 12", [](const Config &c) { return c.music_buffer_ms == 100; }},
        {"[audio]\nmusic_volume = seventy", [](const Config &c) { return c.music_volume == 0; }},
        {"[engine]\nlogic_hz =   +72.5e0  ; faster", [](const Config &c) { return c.logic_hz == 72.5; }},
        {"[engine]\ngame_dir = /games/vokle # here", [](const Config &c) { return std::string(c.game_dir) == "/games/vokle"; }},
        {"[video]\r\nscale = 4\r\n", [](const Config &c) { return c.scale == 4; }},
        {"[video]\nscale = 4\n[audio\nmax_fps = 7", [](const Config &c) { return c.scale == 4 && c.max_fps == 7; }},
        {"  [ video ]  \n\tvsync=no", [](const Config &c) { return !c.vsync; }},
    };
    for (const Case &c : cases) EXPECT_TRUE(c.check(load_from_text(c.text))) << c.text;
}

TEST(Config, BadLinesAreLoggedAndReadingGoesOn) {
    LogCapture log;
    // Static because the callback is passed as a plain function pointer and cannot capture a
    // local. Being static it outlives the test, so it is emptied first in case the test is
    // repeated in one process.
    static std::vector<std::string> offered;
    offered.clear();
    // Returning true tells the loader that the key is known. Only jump is accepted, so whatever
    // and sharpness are offered here and then logged as unknown.
    auto on_key = [](const char *section, const char *key, const char *value) {
        offered.push_back(std::string(section) + "/" + key + "=" + value);
        return std::string(key) == "jump";
    };
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, "; comment\n# comment\nnonsense\n[input]\njump = Space ; bound\nwhatever = 1\n[video]\nsharpness = 2\nscale = 2\n");
    Config cfg;
    config_defaults(&cfg);
    ASSERT_TRUE(config_load(&cfg, path.c_str(), on_key));
    EXPECT_EQ(cfg.scale, 2);
    EXPECT_TRUE(log.has(path + ":3: expected key = value"));
    EXPECT_TRUE(log.has(path + ":6: unknown setting [input] whatever"));
    EXPECT_TRUE(log.has(path + ":8: unknown setting [video] sharpness"));
    // Scale is missing from the list because the loader handles it itself, and "nonsense" because
    // it has no key. The value arrives without its trailing comment: "Space ; bound" is offered as
    // "Space".
    EXPECT_EQ(offered, (std::vector<std::string>{"input/jump=Space", "input/whatever=1", "video/sharpness=2"}));
    EXPECT_STREQ(config_save_path(), path.c_str());

    Config untouched;
    config_defaults(&untouched);
    EXPECT_FALSE(config_load(&untouched, dir.file("missing.ini").c_str(), nullptr));
}

TEST(Config, SaveRewritesKeysInPlace) {
    struct Case { const char *what, *before, *section, *key, *value, *after; };
    // A trailing comment stays in its column if the new value leaves room: with "yes" and four
    // spaces it stands at offset 15, and "false" with two spaces keeps it there. If the value is
    // too long, the comment moves right and one space remains. A new key goes after the last line
    // of its section that is not blank, a new section after a blank line at the end, and added
    // lines use the line endings the file already has.
    const Case cases[] = {
        {"comment keeps its column", "[video]\nvsync = yes    ; keep on\n", "video", "vsync", "false",
         "[video]\nvsync = false  ; keep on\n"},
        {"comment after one space stays after one space", "[video]\nvsync = yes ; keep on\n", "video", "vsync", "false",
         "[video]\nvsync = false ; keep on\n"},
        {"windows line endings are kept", "[video]\r\nscale = 3\r\n[audio]\r\ndevice = adlib\r\n", "audio", "device",
         "speaker", "[video]\r\nscale = 3\r\n[audio]\r\ndevice = speaker\r\n"},
        {"key matched without regard to case", "[Input]\nJump=Space\n", "input", "jump", "Return",
         "[Input]\nJump= Return\n"},
        // Reading lets the last line of a key win: that one is rewritten, wherever it stands.
        {"a key written twice: the last line", "[input]\njump = Space\nleft = Left\nJUMP = X ; mine\n", "input",
         "jump", "Return", "[input]\njump = Space\nleft = Left\nJUMP = Return ; mine\n"},
        {"a section written twice: its last line", "[video]\nscale = 2\n[audio]\ndevice = adlib\n[Video]\nscale = 3\n",
         "video", "scale", "4", "[video]\nscale = 2\n[audio]\ndevice = adlib\n[Video]\nscale = 4\n"},
        {"new key after the section's last line", "[input]\nleft = Left\n\n[video]\nscale = 2\n", "input", "jump",
         "Space", "[input]\nleft = Left\njump = Space\n\n[video]\nscale = 2\n"},
        {"new key after a last line without ending", "[input]\nleft = Left", "input", "jump", "Space",
         "[input]\nleft = Left\njump = Space\n"},
        {"missing section is appended", "[video]\nscale = 2", "input", "jump", "Space",
         "[video]\nscale = 2\n\n[input]\njump = Space\n"},
        {"missing section in crlf file", "[video]\r\nscale = 2\r\n", "input", "jump", "Space",
         "[video]\r\nscale = 2\r\n\r\n[input]\r\njump = Space\r\n"},
        {"empty file", "", "input", "jump", "Space", "[input]\njump = Space\n"},
        {"same key in another section is left", "[audio]\nscale = 1\n[video]\nscale = 2\n", "video", "scale", "4",
         "[audio]\nscale = 1\n[video]\nscale = 4\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(save_into(c.before, c.section, c.key, c.value), c.after) << c.what;

    // Lines of any length pass through unchanged.
    const std::string long_line = "; " + std::string(5000, 'x') + "\n";
    EXPECT_EQ(save_into(long_line + "[video]\nscale = 1\n", "video", "scale", "2"), long_line + "[video]\nscale = 2\n");
}

// A key with an older spelling (sfx_volume, now effects_volume) is saved into the older line,
// renamed: one line per key, wherever the spellings stand.
TEST(Config, AnOlderSpellingIsRewrittenInPlace) {
    struct Case { const char *what, *before, *after; };
    // Whichever spelling stands last is the line that is kept and given today's name; the other
    // one is removed. In the third row effects_volume = 50 disappears and the sfx_volume line at
    // the end becomes effects_volume = 90. The column rule holds across the longer name too: in
    // the first row the comment stays at offset 24.
    const Case cases[] = {
        {"the older line renamed, its comment kept", "[audio]\nmusic_volume = 100\nsfx_volume = 100        ; 0..100\n",
         "[audio]\nmusic_volume = 100\neffects_volume = 90     ; 0..100\n"},
        {"case and indent kept around the name", "[Audio]\n  SFX_Volume=10\n", "[Audio]\n  effects_volume= 90\n"},
        {"both spellings: the last line holds it", "[audio]\neffects_volume = 50\ndevice = adlib\nsfx_volume = 70\n",
         "[audio]\ndevice = adlib\neffects_volume = 90\n"},
        {"today's name after the older one", "[audio]\nsfx_volume = 70\neffects_volume = 50\n",
         "[audio]\neffects_volume = 90\n"},
        {"the older name in another section is left", "[video]\nsfx_volume = 1\n[audio]\ndevice = adlib\n",
         "[video]\nsfx_volume = 1\n[audio]\ndevice = adlib\neffects_volume = 90\n"},
    };
    for (const Case &c : cases) {
        const std::string after = save_into(c.before, "audio", "effects_volume", "90");
        EXPECT_EQ(after, c.after) << c.what;
        // Reads the result back from a fresh folder, to show that 90 is what counts after the
        // rename and not just that the text looks right.
        TempDir dir;
        write_text(dir.file("engine.ini"), after);
        Config cfg;
        config_defaults(&cfg);
        ASSERT_TRUE(config_load(&cfg, dir.file("engine.ini").c_str(), nullptr));
        EXPECT_EQ(cfg.sfx_volume, 90) << c.what;
    }
}

// Whatever the file holds, reading it after a save gives the value saved (the options screen's
// change must count at the next start).
TEST(Config, TheSavedValueIsTheOneRead) {
    // The text is a std::string because some rows contain NUL bytes, at which a plain C string
    // would end.
    struct Case { const char *what; std::string before; };
    // Each row has a place where saving and reading could disagree on which line holds the key. In
    // the first, rewriting jump = A and leaving jump = B would make the next start read B. In the
    // last, the new key has to begin a line of its own after the lone CR, or it would not be read
    // as a key.
    const Case cases[] = {
        {"the key twice", "[input]\njump = A\njump = B\n"},
        {"the section twice", "[input]\njump = A\n[video]\nscale = 2\n[INPUT]\n jump=B\n"},
        {"a key behind a long indent", "[input]\njump = A\n" + std::string(600, ' ') + "jump = B\n"},
        {"a key cut by a NUL", with_nul("[input]\njump = A\njump\0 = B\n[input\0]\njump = C\n")},
        {"a header cut by a NUL", with_nul("[input]\njump = A\n[in\0put]\njump = B\n")},
        {"the last line ends in a lone CR", "[input]\r\nleft = Left\r"},
    };
    static std::string read_value;
    // Keeps the value of the latest jump line, which matches the rule that the last one wins. It
    // returns true for other keys too, so none of them is reported as unknown.
    auto on_key = [](const char *section, const char *key, const char *value) {
        if (SDL_strcasecmp(section, "input") == 0 && SDL_strcasecmp(key, "jump") == 0) read_value = value;
        return true;
    };
    for (const Case &c : cases) {
        TempDir dir;
        LogCapture quiet;
        const std::string path = dir.file("engine.ini");
        write_text(path, c.before);
        config_set_save_path(path.c_str());
        ASSERT_TRUE(config_save("input", "jump", "Return")) << c.what;
        // Cleared after the save and before the load; otherwise the "Return" left by the previous
        // row would let this one pass even if no jump line was read.
        read_value.clear();
        Config cfg;
        config_defaults(&cfg);
        ASSERT_TRUE(config_load(&cfg, path.c_str(), on_key));
        EXPECT_EQ(read_value, "Return") << c.what;
    }
}

TEST(Config, SeveralKeysAreSavedInOneWrite) {
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, "[input]\njump = Space ; mine\n");
    config_set_save_path(path.c_str());
    // One setting for each way of saving: jump has a line to rewrite, left is new in a section
    // that exists, and scale needs a section that is not there yet.
    const ConfigSetting settings[] = {{"input", "jump", "X"}, {"input", "left", "A"}, {"video", "scale", "2"}};
    ASSERT_TRUE(config_save_all(settings, 3));
    // X is four characters shorter than Space, so four more spaces keep the comment in its column.
    EXPECT_EQ(read_text(path), "[input]\njump = X     ; mine\nleft = A\n\n[video]\nscale = 2\n");
    // An empty save path means there is nowhere to save, and the call reports failure.
    config_set_save_path("");
    EXPECT_FALSE(config_save_all(settings, 3));
}

TEST(Config, SaveWithoutFileOrIntoAnUnwritableFolder) {
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    config_set_save_path(path.c_str());
    // No file exists yet: the save creates it with the section header and the key, without a blank
    // line in front.
    ASSERT_TRUE(config_save("input", "jump", "Space"));
    EXPECT_EQ(read_text(path), "[input]\njump = Space\n");

    config_set_save_path("");
    EXPECT_FALSE(config_save("input", "jump", "Space"));

    // A write that fails half-way (here: the file beside it cannot be created) leaves the old
    // file as it was, and so does a folder that does not exist.
    TempDir locked;
    const std::string locked_path = locked.file("engine.ini");
    write_text(locked_path, "[video]\nscale = 2\n");
    // A save first writes engine.ini.new and then renames it over the old file. A folder of that
    // name keeps the new file from being opened, so the save fails before engine.ini is touched.
    std::filesystem::create_directory(locked_path + ".new");
    LogCapture log;
    config_set_save_path(locked_path.c_str());
    EXPECT_FALSE(config_save("video", "scale", "4"));
    EXPECT_EQ(read_text(locked_path), "[video]\nscale = 2\n");
    // Has to be an ASSERT: calling back() on an empty vector in the next check would be undefined
    // behaviour.
    ASSERT_FALSE(log.lines.empty());
    // rfind with position 0 can only match at the start, so this tests for a prefix; the reason
    // that follows in the message is left open.
    EXPECT_EQ(log.lines.back().rfind("config: can't save " + locked_path + ": ", 0), 0u);
    config_set_save_path((locked.path + "/missing-folder/engine.ini").c_str());
    EXPECT_FALSE(config_save("video", "scale", "4"));
}

// A settings file that is no regular file (here a folder) is never read, and a save refuses it.
TEST(Config, AFolderNamedEngineIniIsNeitherReadNorSaved) {
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    std::filesystem::create_directory(path);
    Config cfg;
    config_defaults(&cfg);
    // Cleared because an earlier test in the same process may have left a path. The empty path
    // checked below then shows that a refused load does not set one.
    config_set_save_path("");
    EXPECT_FALSE(config_load(&cfg, path.c_str(), nullptr));
    EXPECT_STREQ(config_save_path(), "");

    LogCapture log;
    config_set_save_path(path.c_str());
    EXPECT_FALSE(config_save("video", "scale", "4"));
    EXPECT_TRUE(log.has("config: can't save " + path + ": not a regular file"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The refusal comes without leaving a new file beside the folder.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// A new file left beside engine.ini by a save cut short goes at the next save.
TEST(Config, ALeftOverNewFileIsRemovedByTheNextSave) {
    TempDir dir;
    const std::string path = dir.file("engine.ini");
    write_text(path, "[video]\nscale = 2\n");
    // Cut off in the middle of a key, so if these bytes were reused or appended to, the comparison
    // with the saved text would fail.
    write_text(path + ".new", "[video]\nsca");
    config_set_save_path(path.c_str());
    ASSERT_TRUE(config_save("video", "scale", "3"));
    EXPECT_EQ(read_text(path), "[video]\nscale = 3\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}
