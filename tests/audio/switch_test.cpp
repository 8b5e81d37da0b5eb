// What is heard of the settings and of a music device switch, through SDL's "disk" driver (its
// file read once the device lets it go): the effects volume engine.ini gives is the mixer's from
// the start, and the device switched to plays at its own pitch and with its own effects, with the
// threads and without them (the callback rendering the music, the effects rendered at once).
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "core/config.h"
#include "data/assets.h"
#include "music_image.h"
#include "test_support.h"

namespace {

void quiet_log() { SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr); }

void open_disk_output(const std::string &file) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str(), SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
}

// The device's format while the output is open (what the disk driver writes).
SDL_AudioSpec device_format() {
    SDL_AudioSpec device{};
    SDL_GetAudioDeviceFormat(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &device, nullptr);
    return device;
}

Config settings(int device) {
    Config config;
    config_defaults(&config);
    config.speaker = device;
    return config;
}

// The first channel of the device's frames between two byte offsets.
std::vector<int16_t> samples_of(const std::vector<uint8_t> &bytes, size_t from, size_t to, int channels) {
    const size_t frame = 2 * size_t(channels);
    std::vector<int16_t> out;
    for (size_t k = from / frame * frame; k + frame <= to && k + frame <= bytes.size(); k += frame)
        out.push_back(int16_t(bytes[k] | (bytes[k + 1] << 8)));
    return out;
}

int loudest(const std::vector<int16_t> &samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// Rising passes through zero per second, each counted once the signal has gone from below a
// tenth of its loudest sample under zero to above as much over it: the pitch, for a steady note.
double crossings_per_second(const std::vector<int16_t> &samples, int rate) {
    const int t = loudest(samples) / 10;
    bool low = false;
    int count = 0;
    for (int16_t s : samples) {
        if (s < -t) {
            low = true;
        } else if (s > t && low) {
            ++count;
            low = false;
        }
    }
    return samples.empty() ? 0 : count * double(rate) / double(samples.size());
}

// Song 0 on either device, from a fresh start at the device's own rate, without any thread.
std::vector<int16_t> song_alone(int device, int count) {
    audio_allow_threads(false);
    const MusicBackend *backend = audio_backend(device);
    std::vector<int16_t> out;
    if (backend->open(settings(device))) {
        backend->command(1, 0);
        int16_t block[AUDIO_BLOCK];
        while (int(out.size()) < count) {
            const int k = backend->render(block, std::min(AUDIO_BLOCK, count - int(out.size())));
            if (k <= 0) break;
            out.insert(out.end(), block, block + k);
        }
        backend->close();
    }
    return out;
}

// Song 0: on the AdLib card a note of 48 ticks (0.67 s), on the speaker two notes of 96 ticks
// at 271 Hz.
MusicImage long_note_song() {
    MusicImage image;
    image.song(0, {{0xE0, 0x9F, 0x81, 0x41, 0xF5}}, 0);
    image.speaker_song(0, {0x80, 0x01, 0x01, 0xF5}, 0);
    return image;
}

}  // namespace

TEST(AudioStart, TheVolumesOfEngineIniAreInForceFromTheStart) {
    quiet_log();
    const std::string game = std::string(lumbrel_build_dir()) + "/game";
    ASSERT_TRUE(assets_load(game.c_str())) << "the demo game is built into " << game;
    TempDir dir;
    ASSERT_TRUE(write_text(dir.file("engine.ini"), "[audio]\nmaster_volume = 50\nmusic_volume = 60\neffects_volume = 35\n"));
    Config config;
    config_defaults(&config);
    ASSERT_TRUE(config_load(&config, dir.file("engine.ini").c_str(), nullptr));
    // The effect as the device renders it, at full level.
    EffectSlot slots[AUDIO_EFFECT_COUNT] = {};
    ASSERT_TRUE(audio_backend(0)->prepare_effects(config, slots, AUDIO_EFFECT_COUNT));
    const int full = loudest(std::vector<int16_t>(slots[3].samples, slots[3].samples + slots[3].count));
    for (EffectSlot &slot : slots) SDL_free(slot.samples);
    ASSERT_GT(full, 1000);

    const std::string file = dir.file("out.raw");
    open_disk_output(file);
    ASSERT_TRUE(audio_init(config));
    EXPECT_EQ(audio_music_volume(), 60);
    EXPECT_EQ(audio_effects_volume(), 35);
    const SDL_AudioSpec device = device_format();
    audio_play_sfx(3);  // no song: the effect alone
    SDL_Delay(600);
    audio_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_set_volumes(100, 100);  // as they were: the tests after this one in the program start from them
    ASSERT_EQ(device.format, SDL_AUDIO_S16);
    const std::vector<uint8_t> played = read_bytes(file);
    const int heard = loudest(samples_of(played, 0, played.size(), device.channels));
    EXPECT_NEAR(double(heard) / full, 0.35 * 0.5, 0.02) << heard << " of " << full;
}

class AudioSwitch : public ::testing::TestWithParam<bool> {  // whether threads are allowed
protected:
    void SetUp() override { quiet_log(); }
    void TearDown() override {
        audio_shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_allow_threads(true);
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, AudioSwitch, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "WithThreads" : "Threadless");
                         });

// Either way round, the song the device switched to plays on at the pitch it has alone: the
// stream takes the new device's rate.
TEST_P(AudioSwitch, TheDeviceSwitchedToKeepsItsPitch) {
    MusicImage image = long_note_song();
    assets_set_image(image.bytes.data(), image.bytes.size());
    for (int from : {0, 1}) {
        const int to = 1 - from;
        const int rate = audio_backend(to)->rate;
        const std::vector<int16_t> alone = song_alone(to, rate / 2);
        ASSERT_EQ(int(alone.size()), rate / 2);
        // 0.1 to 0.45 s into the note.
        const double expected =
            crossings_per_second(std::vector<int16_t>(alone.begin() + rate / 10, alone.begin() + rate * 45 / 100), rate);
        ASSERT_GT(expected, 50.0) << "device " << to;

        TempDir dir;
        const std::string file = dir.file("out.raw");
        open_disk_output(file);
        audio_allow_threads(GetParam());
        ASSERT_TRUE(audio_init(settings(from)));
        const SDL_AudioSpec device = device_format();
        audio_play_song(0);
        SDL_Delay(200);
        ASSERT_TRUE(audio_set_device(to));
        const size_t at_switch = file_size(file);
        SDL_Delay(700);
        audio_shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ASSERT_EQ(device.format, SDL_AUDIO_S16);
        const std::vector<uint8_t> played = read_bytes(file);
        // 0.15 to 0.45 s after the switch: inside the note wherever the device's buffer began it.
        const size_t second = size_t(2 * device.channels * device.freq);
        const size_t first = at_switch + second * 15 / 100, last = at_switch + second * 45 / 100;
        ASSERT_GE(played.size(), last) << "device " << to;
        const double heard = crossings_per_second(samples_of(played, first, last, device.channels), device.freq);
        EXPECT_NEAR(heard / expected, 1.0, 0.03) << "from device " << from << " to " << to << ": " << heard
                                                 << " Hz heard, " << expected << " Hz alone";
    }
}

// The device switched to has its effects: rendered before the switch returns without threads, on
// a thread of their own with them; those of the device left are kept for switching back.
TEST_P(AudioSwitch, TheEffectsFollowTheDevice) {
    const std::string game = std::string(lumbrel_build_dir()) + "/game";
    ASSERT_TRUE(assets_load(game.c_str())) << "the demo game is built into " << game;
    TempDir dir;
    const std::string file = dir.file("out.raw");
    open_disk_output(file);
    audio_allow_threads(GetParam());
    ASSERT_TRUE(audio_init(settings(0)));
    const SDL_AudioSpec device = device_format();
    audio_stop_music();  // no song, not even one asked for before
    EXPECT_TRUE(audio_effects_ready());
    ASSERT_TRUE(audio_set_device(1));
    if (!GetParam()) {
        EXPECT_TRUE(audio_effects_ready());  // rendered before the switch returned
    }
    const uint64_t started = SDL_GetTicks();
    while (!audio_effects_ready() && SDL_GetTicks() - started < 20000) SDL_Delay(5);
    ASSERT_TRUE(audio_effects_ready()) << "the speaker's effects never came";
    ASSERT_TRUE(audio_set_device(0));
    EXPECT_TRUE(audio_effects_ready());  // kept from the start
    ASSERT_TRUE(audio_set_device(1));
    EXPECT_TRUE(audio_effects_ready());  // kept from the first switch
    SDL_Delay(100);
    const size_t before = file_size(file);
    audio_play_sfx(2);
    SDL_Delay(400);
    const size_t after = file_size(file);
    audio_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ASSERT_EQ(device.format, SDL_AUDIO_S16);
    const std::vector<uint8_t> played = read_bytes(file);
    EXPECT_EQ(loudest(samples_of(played, 0, before, device.channels)), 0) << "no song played: silent until the effect";
    EXPECT_GT(loudest(samples_of(played, before, after, device.channels)), 1000) << "the speaker's effect";
}

// An effect still playing when the device changes stops there: nothing of it, nor of the other
// device's effect of that number, is heard after the switch (the demo's effect 4 lasts 0.17 s on
// the speaker and 0.29 s on the AdLib card: switched 50 ms in, the card's would ring on).
TEST_P(AudioSwitch, AnEffectPlayingStopsAtTheSwitch) {
    const std::string game = std::string(lumbrel_build_dir()) + "/game";
    ASSERT_TRUE(assets_load(game.c_str())) << "the demo game is built into " << game;
    TempDir dir;
    const std::string file = dir.file("out.raw");
    open_disk_output(file);
    audio_allow_threads(GetParam());
    ASSERT_TRUE(audio_init(settings(0)));
    const SDL_AudioSpec device = device_format();
    audio_stop_music();
    ASSERT_TRUE(audio_set_device(1));  // the card's effects kept for the way back
    const uint64_t started = SDL_GetTicks();
    while (!audio_effects_ready() && SDL_GetTicks() - started < 20000) SDL_Delay(5);
    ASSERT_TRUE(audio_effects_ready());
    audio_play_sfx(4);
    SDL_Delay(50);
    ASSERT_TRUE(audio_set_device(0));
    const size_t at_switch = file_size(file);
    SDL_Delay(500);
    const size_t end = file_size(file);
    audio_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ASSERT_EQ(device.format, SDL_AUDIO_S16);
    const std::vector<uint8_t> played = read_bytes(file);
    const size_t second = size_t(2 * device.channels * device.freq);
    EXPECT_EQ(loudest(samples_of(played, at_switch + second / 10, end, device.channels)), 0) << "after the switch";
}
