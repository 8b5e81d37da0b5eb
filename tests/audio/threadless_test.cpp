// The sound without threads of its own (as on the web): the music rendered in the audio callback
// and the effects rendered one after another give the same samples as the music thread and the
// effect worker, for the demo game's songs and effects.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "audio/audio.h"
#include "data/assets.h"
#include "test_support.h"

namespace {

class Threadless : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
        const std::string game = std::string(lumbrel_build_dir()) + "/game";
        ASSERT_TRUE(assets_load(game.c_str())) << "the demo game is built into " << game;
    }
    static void TearDownTestSuite() {
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
    }
    void TearDown() override {
        audio_allow_threads(true);
        audio_shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static Config settings() {
        Config config;
        config_defaults(&config);
        return config;
    }

    // The first count samples of a song from the AdLib device, taken in the blocks the mixer
    // takes, as the callback would (waiting for the music thread to keep up when there is one).
    static std::vector<int16_t> song_samples(bool threads, int song, int count) {
        audio_allow_threads(threads);
        const MusicBackend *adlib = audio_backend(0);
        std::vector<int16_t> out;
        if (!adlib->open(settings())) return out;
        SDL_Delay(20);  // a music thread has run a while before the song is asked for
        adlib->command(1, song);
        int16_t block[AUDIO_BLOCK];
        const uint64_t started = SDL_GetTicks();
        while (int(out.size()) < count && SDL_GetTicks() - started < 20000) {
            const int n = std::min(AUDIO_BLOCK, count - int(out.size()));
            const int k = adlib->render(block, n);
            out.insert(out.end(), block, block + k);
            if (k < n) SDL_Delay(1);
        }
        adlib->close();
        return out;
    }

    static bool any_sound(const std::vector<int16_t> &samples) {
        for (int16_t s : samples)
            if (s != 0) return true;
        return false;
    }
};

}  // namespace

TEST_F(Threadless, TheCallbackRendersTheSongsAsTheMusicThreadDoes) {
    constexpr int SAMPLES = 3 * OPL_NATIVE_RATE;  // three seconds of each song
    for (int song : {0, 1, 5}) {
        const std::vector<int16_t> threaded = song_samples(true, song, SAMPLES);
        const std::vector<int16_t> in_callback = song_samples(false, song, SAMPLES);
        ASSERT_EQ(threaded.size(), size_t(SAMPLES)) << "song " << song;
        ASSERT_EQ(in_callback.size(), size_t(SAMPLES)) << "song " << song;
        EXPECT_TRUE(any_sound(threaded)) << "song " << song;
        EXPECT_TRUE(threaded == in_callback) << "song " << song;
    }
}

TEST_F(Threadless, EffectsRenderedOneAfterAnotherMatchTheWorkersOnes) {
    const MusicBackend *adlib = audio_backend(0);
    EffectSlot with_worker[AUDIO_EFFECT_COUNT] = {};
    EffectSlot alone[AUDIO_EFFECT_COUNT] = {};
    audio_allow_threads(true);
    ASSERT_TRUE(adlib->prepare_effects(settings(), with_worker, AUDIO_EFFECT_COUNT));
    audio_allow_threads(false);
    ASSERT_TRUE(adlib->prepare_effects(settings(), alone, AUDIO_EFFECT_COUNT));
    for (int id = 0; id < AUDIO_EFFECT_COUNT; ++id) {
        ASSERT_EQ(with_worker[id].count, alone[id].count) << "effect " << id;
        EXPECT_GT(alone[id].count, 0u) << "effect " << id;
        EXPECT_TRUE(std::equal(alone[id].samples, alone[id].samples + alone[id].count, with_worker[id].samples))
            << "effect " << id;
        SDL_free(with_worker[id].samples);
        SDL_free(alone[id].samples);
    }
}

// Through SDL's stream with the "disk" driver: the callback plays the song without a music
// thread, and its end is heard when the device has played it.
TEST_F(Threadless, TheOutputPlaysWithoutAMusicThread) {
    TempDir dir;
    const std::string file = dir.file("out.raw");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str(), SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    audio_allow_threads(false);
    ASSERT_TRUE(audio_init(settings()));
    EXPECT_TRUE(audio_music_finished());  // nothing asked for yet
    audio_play_song(0);
    audio_play_sfx(2);
    EXPECT_FALSE(audio_music_finished());
    SDL_Delay(1500);
    audio_shutdown();
    const std::vector<uint8_t> played = read_bytes(file);
    EXPECT_GT(played.size(), 60000u);
    bool sound = false;
    for (uint8_t b : played) sound |= b != 0;
    EXPECT_TRUE(sound);
}
