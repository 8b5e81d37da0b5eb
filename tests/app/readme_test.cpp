// The README tells a new player the controls: its tables must say what the program binds.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/actions.h"
#include "test_support.h"

namespace {

std::vector<std::string> split(const std::string &line, const std::regex &separator) {
    std::vector<std::string> fields;
    for (std::sregex_token_iterator it(line.begin(), line.end(), separator, -1), end; it != end; ++it)
        fields.push_back(*it);
    return fields;
}

bool is_action(const std::string &name) {
    for (std::string_view a : ACTION_NAMES)
        if (a == name) return true;
    return false;
}

}  // namespace

// `lumbrel --help` prints the default bindings ("  name  keys  pads"); each row of the README's
// "Playing" tables ("| `name` | keys | pads | what |") must say the same, and every action has
// one row.
TEST(Readme, ControlsAreTheDefaultBindings) {
    const ProgramResult help = run_program(lumbrel_binary(), {"--help"}, "", headless_env());
    ASSERT_EQ(help.exit_code, 0);
    std::map<std::string, std::pair<std::string, std::string>> bound;
    std::istringstream help_lines(help.out);
    const std::regex columns(" {2,}");
    for (std::string line; std::getline(help_lines, line);) {
        std::vector<std::string> f = split(line, columns);
        if (f.size() == 4 && f[0].empty() && is_action(f[1])) bound[f[1]] = {f[2], f[3]};
    }
    ASSERT_EQ(bound.size(), ACTION_NAMES.size()) << help.out;

    const std::string readme = read_text(std::string(LUMBREL_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("\n## Playing\n");
    ASSERT_NE(start, std::string::npos);
    std::istringstream section(readme.substr(start + 1, readme.find("\n## ", start + 1) - start));
    std::set<std::string> rows;
    const std::regex cells(" *\\| *");
    for (std::string line; std::getline(section, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> f = split(line, cells);  // "", "`name`", keys, pads, what
        ASSERT_EQ(f.size(), 5u) << line;
        const std::string name = f[1].substr(1, f[1].size() - 2);
        ASSERT_TRUE(bound.count(name)) << line;
        EXPECT_TRUE(rows.insert(name).second) << "a second row for " << name;
        EXPECT_EQ(f[2], bound[name].first) << line;
        EXPECT_EQ(f[3], bound[name].second) << line;
    }
    for (std::string_view a : ACTION_NAMES) EXPECT_TRUE(rows.count(std::string(a))) << "no row for " << a;
}

// The packages carry a README for players, not the developers' one: how to start, the controls,
// the options and assists, the saves, where the DOS game's files go and where the files live.
TEST(Readme, ThePlayersReadmeTellsPlayersWhatTheyNeed) {
    const std::string text = read_text(std::string(LUMBREL_SOURCE_DIR) + "/packaging/README-players.txt");
    ASSERT_FALSE(text.empty());
    for (const char *developer : {"./run", "./test", "cmake", "```"})
        EXPECT_EQ(text.find(developer), std::string::npos) << developer;
    for (const char *needed : {"lumbrel.exe", "lumbrel-cli", "%ERRORLEVEL%", "apt install", "./lumbrel", "F5", "F9",
                               "Map a key", "Map all keys", "Map controller", "jump buffer", "own jump key",
                               "game speed",
                               "status line", "VEQ.COM", "~/.local/share/Lumbrel/game/", "~/.config/lumbrel/engine.ini",
                               "%APPDATA%\\Lumbrel\\engine.ini", "%APPDATA%\\Lumbrel\\", "save_dir"})
        EXPECT_NE(text.find(needed), std::string::npos) << needed;
    // Plain text: no line wider than a terminal.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
}
