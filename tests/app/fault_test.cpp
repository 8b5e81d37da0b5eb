// Faults a player's machine can have: each game file missing or damaged in turn, no audio
// driver, and settings that cannot be written (a read-only folder, a full disk). The program
// either plays on and says in the log what is missing, or ends with its documented message and
// exit code 1; it never crashes.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "data/assets.h"
#include "data/sqz.h"
#include "kit/sqz_writer.h"
#include "kit/veq_writer.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A copy of the demo game and an engine.ini that plays it with the quick PC speaker device.
struct GameCopy {
    TempDir dir;
    GameCopy() {
        fs::copy(std::string(lumbrel_build_dir()) + "/game", dir.file("game"));
        write_text(dir.file("engine.ini"),
                   "[engine]\ngame_dir = " + dir.file("game") + "\n[audio]\ndevice = speaker\n");
    }
    std::string game(const std::string &name) const { return dir.file("game/" + name); }
    // A quarter of a second of play (level 0: the first), with the log on standard error.
    ProgramResult run(int level, const std::vector<std::string> &env_extra = {}) const {
        std::vector<std::string> args = {"--debug", "--shot", dir.file("shot.bmp"), "--at", "0.25"};
        if (level > 0) args.push_back(std::to_string(level));
        std::vector<std::string> env = windowed_env();
        env.insert(env.end(), env_extra.begin(), env_extra.end());
        return run_program(lumbrel_binary(), args, dir.path, env, 60);
    }
};

// The demo's levels in play order, by file name ("LEVEL3.SQZ" -> 1), from the kit's listing.
std::map<std::string, int> level_numbers() {
    const ProgramResult info = run_program(lumbrel_kit_binary(), {"info", std::string(lumbrel_build_dir()) + "/game"});
    std::map<std::string, int> numbers;
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int number = 0;
        std::string name;
        if (words >> number >> name && name.rfind("level", 0) == 0) {
            for (char &c : name) c = static_cast<char>(SDL_toupper(c));
            numbers[name + ".SQZ"] = number;
        }
    }
    return numbers;
}

void scramble(std::vector<uint8_t> *bytes, size_t from, uint32_t seed) {
    for (size_t k = from; k < bytes->size(); ++k) {
        seed = seed * 1664525u + 1013904223u;
        (*bytes)[k] = static_cast<uint8_t>(seed >> 24);
    }
}

// The file with its contents replaced by noise of the same size: an SQZ file is decoded, made
// noise and packed again; VEQ.COM keeps its program's header and gets a GameImage of noise.
bool write_scrambled(const std::string &path, const std::string &name) {
    const std::vector<uint8_t> file = read_bytes(path);
    size_t size = 0;
    if (name == "VEQ.COM") {
        uint8_t *program = assets_unpack_exe(file.data(), file.size(), &size);
        if (!program) return false;
        std::vector<uint8_t> bytes(program, program + size);
        SDL_free(program);
        const size_t header = size_t(bytes[8] | bytes[9] << 8) * 16;
        scramble(&bytes, header + GAME_IMAGE_START, 7);
        return write_bytes(path, veq_build_file(bytes, SQZ_LZW));
    }
    uint8_t *decoded = sqz_decode(file.data(), file.size(), &size);
    if (!decoded) return false;
    std::vector<uint8_t> bytes(decoded, decoded + size);
    SDL_free(decoded);
    scramble(&bytes, 0, static_cast<uint32_t>(size));
    return write_bytes(path, sqz_encode(bytes, SQZ_LZW));
}

// Whether the program ended as it may: exit 0, or 1 with its reason as the last words on
// standard error (never a crash, a sanitizer report or the watchdog's kill).
void expect_orderly_end(const ProgramResult &r, const std::string &what) {
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << what << ": exit " << r.exit_code << "\n" << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << what << "\n" << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << "\n" << r.err;
    if (r.exit_code == 1) {
        EXPECT_FALSE(r.err.empty()) << what;
    }
}

std::string lower(std::string text) {
    for (char &c : text) c = static_cast<char>(SDL_tolower(c));
    return text;
}

}  // namespace

// Each file of the demo game, missing, then cut short, then full of noise. A missing or
// unreadable file is named in the log: the menus' pictures, the font and the ending picture are
// done without; VEQ.COM, SPREXP.SQZ and the level being started end the program (exit 1).
TEST(Faults, EachGameFileMissingOrDamaged) {
    const std::map<std::string, int> levels = level_numbers();
    ASSERT_FALSE(levels.empty());
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(std::string(lumbrel_build_dir()) + "/game"))
        names.push_back(entry.path().filename().string());
    ASSERT_GE(names.size(), 8u);

    for (const std::string &name : names) {
        const auto level = levels.find(name);
        const int start = level == levels.end() ? 0 : level->second;
        const bool needed = name == "VEQ.COM" || name == "SPREXP.SQZ" || start > 0;
        {
            GameCopy copy;
            fs::remove(copy.game(name));
            const ProgramResult r = copy.run(start);
            expect_orderly_end(r, name + " missing");
            EXPECT_EQ(r.exit_code, needed ? 1 : 0) << name << " missing\n" << r.err;
            const std::string said =
                name == "VEQ.COM" ? "Copy VEQ.COM and the .SQZ files" : "assets: " + lower(name) + " is missing from";
            EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        }
        {
            GameCopy copy;
            std::vector<uint8_t> bytes = read_bytes(copy.game(name));
            bytes.resize(bytes.size() / 2);
            write_bytes(copy.game(name), bytes);
            const ProgramResult r = copy.run(start);
            expect_orderly_end(r, name + " cut short");
            EXPECT_EQ(r.exit_code, needed ? 1 : 0) << name << " cut short\n" << r.err;
            const std::string said = name == "VEQ.COM" ? "VEQ.COM" : "is not a valid SQZ file";
            EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        }
        {
            GameCopy copy;
            ASSERT_TRUE(write_scrambled(copy.game(name), name)) << name;
            const ProgramResult r = copy.run(start);
            expect_orderly_end(r, name + " full of noise");
            if (getenv("LUMBREL_FAULT_TRACE"))
                std::printf("%s noise: exit %d\n%s", name.c_str(), r.exit_code, r.err.c_str());
        }
    }
}

// Without the log, an unattended run still says why it can't play: the sprites or the level it
// was asked for, named.
TEST(Faults, WhyTheGameCannotStartIsSaid) {
    const std::map<std::string, int> levels = level_numbers();
    ASSERT_FALSE(levels.empty());
    const struct {
        std::string file;
        int level;
        std::string said;
    } cases[] = {
        {"SPREXP.SQZ", 0, "SPREXP.SQZ is missing or doesn't fit the sprite table of VEQ.COM"},
        {levels.begin()->first, levels.begin()->second, lower(levels.begin()->first) + " is missing or not a level"},
    };
    for (const auto &c : cases) {
        GameCopy copy;
        fs::remove(copy.game(c.file));
        std::vector<std::string> args = {"--shot", copy.dir.file("shot.bmp")};
        if (c.level > 0) args.push_back(std::to_string(c.level));
        const ProgramResult r = run_program(lumbrel_binary(), args, copy.dir.path, windowed_env());
        EXPECT_EQ(r.exit_code, 1) << c.file;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.file << ": " << r.err;
    }
}

// SDL_AUDIO_DRIVER naming a driver that doesn't exist: the game plays on, silent.
TEST(Faults, NoAudioDriver) {
    GameCopy copy;
    write_text(copy.dir.file("engine.ini"), "[engine]\ngame_dir = " + copy.game("") + "\n");
    const ProgramResult r = copy.run(0, {"SDL_AUDIO_DRIVER=nosuchdriver"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("running silent"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(copy.dir.file("shot.bmp")));
}
