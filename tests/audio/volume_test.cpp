// The music and effects volumes set at run time, heard through SDL's "disk" driver, which writes
// what the device plays to a file (read once the device lets it go: Windows lets nobody read a
// file SDL is writing).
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

bool silent(const std::vector<uint8_t> &bytes, size_t from, size_t to) {
    for (size_t k = from; k < to && k < bytes.size(); ++k)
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
    const size_t quiet_end = file_size(file);
    EXPECT_GT(quiet_end, 10000u);

    audio_set_volumes(100, 100);
    audio_play_song(0);
    SDL_Delay(300);
    const size_t music_end = file_size(file);

    audio_set_volumes(0, 100);  // effects alone
    SDL_Delay(200);
    const size_t from = file_size(file) + 4096;  // past what was queued at the old levels
    audio_play_sfx(3);
    SDL_Delay(300);
    const size_t effects_end = file_size(file);
    audio_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const std::vector<uint8_t> played = read_bytes(file);
    EXPECT_TRUE(silent(played, 0, quiet_end)) << "both at 0";
    EXPECT_FALSE(silent(played, quiet_end, music_end)) << "music at 100";
    EXPECT_FALSE(silent(played, from, effects_end)) << "effects at 100";
}
