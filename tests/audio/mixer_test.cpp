// The mixer on its own records: which voice an effect takes, the queue, the music giving way
// to effects on the speaker, and the integer rules of the mix.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "data/assets.h"
#include "music_image.h"

namespace {

// A mixer whose effect id k is `lengths[k]` samples of the value `values[k]`.
struct TestMixer {
    Mixer mixer{};
    std::vector<std::vector<int16_t>> sounds;

    explicit TestMixer(std::vector<uint32_t> lengths = {}, std::vector<int16_t> values = {}) {
        mixer.music_level = 100;
        mixer.effect_level = 100;
        sounds.resize(AUDIO_EFFECT_COUNT);
        for (int id = 0; id < AUDIO_EFFECT_COUNT; ++id) {
            uint32_t n = id < int(lengths.size()) ? lengths[id] : 1000;
            int16_t v = id < int(values.size()) ? values[id] : 1;
            sounds[id].assign(n, v);
            mixer.slots[id] = {sounds[id].data(), n};
        }
    }
    void play(int id, uint32_t position) {
        for (Voice &v : mixer.voices) {
            if (!v.slot) {
                v = {&mixer.slots[id], position};
                return;
            }
        }
    }
    int voice_of(int id) const {
        for (int k = 0; k < AUDIO_VOICE_COUNT; ++k)
            if (mixer.voices[k].slot == &mixer.slots[id]) return k;
        return -1;
    }
    std::vector<int16_t> mix(const std::vector<int16_t> &music, int n, bool gives_way) {
        std::vector<int16_t> out(size_t(n), 12345);
        audio_mix_block(&mixer, music.data(), int(music.size()), gives_way, out.data(), n);
        return out;
    }
};

}  // namespace

TEST(Mixer, VoiceChoice) {
    {
        // The effect already plays in voice 2 while voice 0 is empty: it starts in voice 0.
        TestMixer t;
        t.mixer.voices[1] = {&t.mixer.slots[1], 10};
        t.mixer.voices[2] = {&t.mixer.slots[5], 40};
        audio_queue_effect(&t.mixer, 5);
        audio_start_effects(&t.mixer);
        EXPECT_EQ(t.mixer.voices[0].slot, &t.mixer.slots[5]);
        EXPECT_EQ(t.mixer.voices[0].position, 0u);
        EXPECT_EQ(t.mixer.voices[2].position, 40u);  // the first copy plays on
    }
    {
        // All four busy with other effects at 100, 300, 300, 50: voice 1 gives way.
        TestMixer t;
        const uint32_t positions[4] = {100, 300, 300, 50};
        for (int k = 0; k < 4; ++k) t.mixer.voices[k] = {&t.mixer.slots[k], positions[k]};
        audio_queue_effect(&t.mixer, 9);
        audio_start_effects(&t.mixer);
        EXPECT_EQ(t.voice_of(9), 1);
        EXPECT_EQ(t.mixer.voices[2].slot, &t.mixer.slots[2]);
    }
    {
        // The same effect twice before one callback: one voice, restarted.
        TestMixer t;
        t.play(3, 500);
        audio_queue_effect(&t.mixer, 3);
        audio_queue_effect(&t.mixer, 3);
        audio_start_effects(&t.mixer);
        EXPECT_EQ(t.voice_of(3), 0);
        EXPECT_EQ(t.mixer.voices[0].position, 0u);
        for (int k = 1; k < 4; ++k) EXPECT_EQ(t.mixer.voices[k].slot, nullptr);
        EXPECT_EQ(t.mixer.queued, 0);
    }
}

TEST(Mixer, TheQueueHoldsEight) {
    TestMixer t;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(audio_queue_effect(&t.mixer, k), k < 8) << k;
    EXPECT_FALSE(audio_queue_effect(&t.mixer, 14));
    EXPECT_FALSE(audio_queue_effect(&t.mixer, -1));
    EXPECT_EQ(t.mixer.queued, 8);
    audio_start_effects(&t.mixer);
    // Effects 0..3 fill the voices; 4..7 each take the voice that has played longest, and as
    // all stand at 0 that is voice 0 every time.
    const int want[4] = {7, 1, 2, 3};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.mixer.voices[k].slot, &t.mixer.slots[want[k]]);
    EXPECT_EQ(t.voice_of(8), -1);
}

TEST(Mixer, OnTheSpeakerMusicGivesWayToTheLongestEffect) {
    TestMixer t({30, 70}, {100, 200});
    t.play(0, 0);
    t.play(1, 20);  // 50 samples left
    std::vector<int16_t> music(128, 1000);
    std::vector<int16_t> out = t.mix(music, 128, true);
    for (int i = 0; i < 128; ++i) {
        int want = (i < 30 ? 100 : 0) + (i < 50 ? 200 : 0) + (i >= 50 ? 1000 : 0);
        ASSERT_EQ(out[i], want) << i;
    }
    EXPECT_EQ(t.mixer.voices[0].slot, nullptr);
    EXPECT_EQ(t.mixer.voices[1].slot, nullptr);

    // On the AdLib card they add.
    TestMixer a({30}, {100});
    a.play(0, 0);
    out = a.mix(music, 64, false);
    EXPECT_EQ(out[0], 1100);
    EXPECT_EQ(out[29], 1100);
    EXPECT_EQ(out[30], 1000);
}

TEST(Mixer, MusicShorterThanTheBlockIsSilenceAfterwards) {
    TestMixer t;
    std::vector<int16_t> music(10, 500);
    std::vector<int16_t> out = t.mix(music, 16, false);
    EXPECT_EQ(out[9], 500);
    EXPECT_EQ(out[10], 0);
    EXPECT_EQ(out[15], 0);
}

TEST(Mixer, LevelsTruncateTowardZeroAndTheSumIsClamped) {
    struct Case { int music_level, effect_level; int16_t music, effect; int16_t want; };
    const Case cases[] = {
        {50, 100, -3, 0, -1},          // -1.5 becomes -1
        {50, 100, 3, 0, 1},
        {100, 50, 0, -3, -1},
        {100, 33, 0, 100, 33},
        {0, 100, 32767, 5, 5},
        {100, 100, 30000, 30000, 32767},
        {100, 100, -30000, -30000, -32768},
        {100, 100, -32768, 0, -32768},
    };
    for (const Case &c : cases) {
        TestMixer t({8}, {c.effect});
        t.mixer.music_level = c.music_level;
        t.mixer.effect_level = c.effect_level;
        t.play(0, 0);
        std::vector<int16_t> music(8, c.music);
        EXPECT_EQ(t.mix(music, 8, false)[0], c.want)
            << c.music_level << " " << c.effect_level << " " << c.music << " " << c.effect;
    }
}

TEST(Mixer, AVoiceEndsExactlyAtItsLastSample) {
    TestMixer t({1500}, {7});
    t.play(0, 0);
    std::vector<int16_t> silence;
    std::vector<int16_t> out = t.mix(silence, 1024, false);
    EXPECT_EQ(out[1023], 7);
    EXPECT_EQ(t.mixer.voices[0].position, 1024u);
    out = t.mix(silence, 1024, false);
    EXPECT_EQ(out[475], 7);
    EXPECT_EQ(out[476], 0);
    EXPECT_EQ(t.mixer.voices[0].slot, nullptr);

    // An empty effect frees its voice at once and mixes nothing.
    TestMixer e({0}, {9});
    e.play(0, 0);
    out = e.mix(silence, 4, true);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(e.mixer.voices[0].slot, nullptr);
}

TEST(Mixer, MusicRingSize) {
    EXPECT_EQ(audio_music_ring_capacity(100), 4971);
    EXPECT_EQ(audio_music_ring_capacity(2000), 2000 * 49716 / 1000);
    EXPECT_EQ(audio_music_ring_capacity(30000), 30000 * 49716 / 1000);
    EXPECT_EQ(audio_music_ring_capacity(41), 2048);
}

TEST(EffectCache, EachDeviceRendersAllFourteen) {
    Config config;
    config_defaults(&config);
    for (bool silent_image : {false, true}) {
        MusicImage image;
        if (silent_image) image.bytes.assign(65536, 0);
        assets_set_image(image.bytes.data(), image.bytes.size());
        EffectSlot slots[AUDIO_EFFECT_COUNT] = {};
        ASSERT_TRUE(audio_backend(0)->prepare_effects(config, slots, AUDIO_EFFECT_COUNT));
        for (const EffectSlot &slot : slots) {
            ASSERT_NE(slot.samples, nullptr);
            if (silent_image) {
                EXPECT_EQ(slot.count, 0u);  // all trimmed away
            } else {
                // Struck for 15 ticks, then rung out and trimmed to its last audible sample.
                ASSERT_GT(slot.count, 15u * 49716 / 73);
                EXPECT_LT(slot.count, 248580u);
                EXPECT_GT(std::abs(slot.samples[slot.count - 1]), 15);
            }
            SDL_free(slot.samples);
        }
    }
    EffectSlot slots[AUDIO_EFFECT_COUNT] = {};
    ASSERT_TRUE(audio_backend(1)->prepare_effects(config, slots, AUDIO_EFFECT_COUNT));
    EXPECT_EQ(slots[9].count, 4474u);
    for (EffectSlot &slot : slots) SDL_free(slot.samples);
}
