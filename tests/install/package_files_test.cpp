// What the packages carry besides the program: their engine.ini speaks today's keys, once each.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "core/config.h"
#include "game/settings.h"
#include "input/input.h"
#include "test_support.h"

namespace {

bool engine_key(const char *section, const char *key, const char *value) {
    return input_config_key(section, key, value) || session_config_key(section, key, value);
}

}  // namespace

TEST(PackageFiles, TheEngineIniUsesTodaysKeysOnce) {
    const std::string path = std::string(LUMBREL_SOURCE_DIR) + "/scripts/package/engine.ini";
    Config cfg;
    config_defaults(&cfg);
    {
        LogCapture log;
        ASSERT_TRUE(config_load(&cfg, path.c_str(), engine_key));
        for (const std::string &line : log.lines) ADD_FAILURE() << line;
    }
    // Each key once in its section, and no older spelling.
    std::istringstream lines(read_text(path));
    std::map<std::string, int> seen;
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const std::string key = line.substr(0, line.find_first_of(" =\t"));
        EXPECT_EQ(++seen[section + "." + key], 1) << section << " " << key;
    }
    EXPECT_EQ(seen.count("audio.sfx_volume"), 0u);
    EXPECT_EQ(seen.count("audio.effects_volume"), 1u);

    // The options screen's change of the effects volume leaves one line.
    TempDir dir;
    write_text(dir.file("engine.ini"), read_text(path));
    config_set_save_path(dir.file("engine.ini").c_str());
    ASSERT_TRUE(config_save("audio", "effects_volume", "90"));
    const std::string saved = read_text(dir.file("engine.ini"));
    EXPECT_EQ(saved.find("effects_volume"), saved.rfind("effects_volume"));
    EXPECT_NE(saved.find("effects_volume = 90"), std::string::npos);
}
