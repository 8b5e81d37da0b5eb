// libFuzzer target: any text as engine.ini, read with every reader of its sections, then one key
// saved into it and the file read again: the saved value must be the one that reading gives.
//
// Input: byte 0 picks the key, byte 1 the value's length n (up to 63), then n bytes of value,
// then the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/config.h"
#include "fuzz/fuzz_support.h"
#include "game/settings.h"
#include "input/input.h"
#include "kit/sqz_writer.h"

namespace {

struct Key {
    const char *section, *key;
};
// Keys whose value reaches a callback as it is written, and game_dir, which is kept as text.
constexpr Key KEYS[] = {
    {"input", "jump"},        {"Input", "LEFT"},      {"camera", "mode"}, {"player", "difficulty"},
    {"odd section", "a key"}, {"engine", "game_dir"}, {"video", "scale"}, {"audio", "device"},
};
constexpr int KEY_COUNT = sizeof KEYS / sizeof KEYS[0];

const Key *wanted;
std::string seen;
bool seen_any;

bool all_readers(const char *section, const char *key, const char *value) {
    return input_config_key(section, key, value) || session_config_key(section, key, value);
}

bool watch(const char *section, const char *key, const char *value) {
    if (SDL_strcasecmp(section, wanted->section) == 0 && SDL_strcasecmp(key, wanted->key) == 0) {
        seen = value;
        seen_any = true;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    if (size < 2) return 0;
    wanted = &KEYS[data[0] % KEY_COUNT];
    const size_t length = SDL_min(static_cast<size_t>(data[1] % 64), size - 2);
    // A value as the settings screens write them: one line, no comment marks, no outer blanks.
    std::string value;
    for (size_t k = 0; k < length; ++k) {
        const char c = static_cast<char>(data[2 + k]);
        if (c != ';' && c != '#' && c != '\n' && c != '\r' && c != '\0') value += c;
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    const std::vector<uint8_t> text(data + 2 + length, data + size);

    const std::string path = fuzz_scratch_file("engine.ini");
    FUZZ_CHECK(kit_write_file(path.c_str(), text));
    input_reset();
    Config config;
    config_defaults(&config);
    FUZZ_CHECK(config_load(&config, path.c_str(), all_readers));
    FUZZ_CHECK(config.scale >= 1 && config.max_fps >= 0 && config.max_fps <= 1000);
    FUZZ_CHECK(config.tick_hz >= 10 && config.tick_hz <= 500 && config.logic_hz >= 10 && config.logic_hz <= 500);
    FUZZ_CHECK(SDL_strlen(config.game_dir) < sizeof config.game_dir);

    FUZZ_CHECK(config_save(wanted->section, wanted->key, value.c_str()));
    seen.clear();
    seen_any = false;
    config_defaults(&config);
    FUZZ_CHECK(config_load(&config, path.c_str(), watch));
    if (SDL_strcasecmp(wanted->key, "game_dir") == 0) {
        FUZZ_CHECK(value == config.game_dir);
    } else if (SDL_strcasecmp(wanted->section, "video") != 0 && SDL_strcasecmp(wanted->section, "audio") != 0) {
        FUZZ_CHECK(seen_any);
        FUZZ_CHECK(seen == value);
    }
    return 0;
}
