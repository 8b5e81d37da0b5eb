// The music and effects volumes set at run time, heard through SDL's "disk" driver, which writes
// what the device plays to a file.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "audio/audio.h"
#include "core/config.h"
#include "data/assets.h"
#include "music_image.h"
#include "test_support.h"

namespace {

bool silent(const std::vector<uint8_t> &bytes, size_t from) {
    for (size_t k = from; k < bytes.size(); ++k)
        if (bytes[k] != 0) return false;
    return true;
}

}  // namespace

TEST(AudioVolume, ZeroSilencesMusicAndEffectsAndTheLevelsComeBack) {
    SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
    EXPECT_EQ(audio_music_volume(), 100);  // never set, never opened
    EXPECT_EQ(audio_effects_volume(), 100);
    TempDir dir;
    const std::string file = dir.file("out.raw");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str(), SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    MusicImage image;
    image.song(0, {{0xE0, 0x9F, 0x81, 0x41, 0xF5}}, 0);  // one long note
    assets_set_image(image.bytes.data(), image.bytes.size());
    Config config;
    config_defaults(&config);
    ASSERT_TRUE(audio_init(config));

    audio_set_volumes(0, -5);  // clamped to 0
    EXPECT_EQ(audio_music_volume(), 0);
    EXPECT_EQ(audio_effects_volume(), 0);
    audio_play_song(0);
    audio_play_sfx(3);
    SDL_Delay(500);
    const std::vector<uint8_t> quiet = read_bytes(file);
    EXPECT_GT(quiet.size(), 10000u);
    EXPECT_TRUE(silent(quiet, 0));

    audio_set_volumes(100, 100);
    audio_play_song(0);
    SDL_Delay(300);
    std::vector<uint8_t> music = read_bytes(file);
    EXPECT_FALSE(silent(music, quiet.size())) << "music at 100";

    audio_set_volumes(0, 100);  // effects alone
    SDL_Delay(200);
    const size_t from = read_bytes(file).size() + 4096;  // past what was queued at the old levels
    audio_play_sfx(3);
    SDL_Delay(300);
    EXPECT_FALSE(silent(read_bytes(file), from)) << "effects at 100";

    audio_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
