// The PC speaker: its song interpreter (through the --dump-pcspk listing), the square wave and
// its filter, and the built-in effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/pcspeaker.h"
#include "music_image.h"

namespace {

std::string dump(const MusicImage &image, int song, int ticks) {
    FILE *out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    if (!out) return {};
    EXPECT_TRUE(speaker_dump(out, image.bytes.data(), image.bytes.size(), song, ticks));
    std::string text(size_t(std::ftell(out)), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
    std::fclose(out);
    return text;
}

std::unique_ptr<SpeakerState> make_speaker(const MusicImage &image, double tick_hz = 72.8260498046875) {
    auto state = std::make_unique<SpeakerState>();
    EXPECT_TRUE(speaker_init(state.get(), image.bytes.data(), image.bytes.size(), tick_hz));
    return state;
}

// Each sample after the first falls by 23/64 of its value toward 0 (truncating).
void expect_decay(const std::vector<int16_t> &s, size_t from, size_t to) {
    for (size_t i = from + 1; i < to; ++i)
        ASSERT_EQ(s[i], s[i - 1] + (-s[i - 1] * 23) / 64) << "sample " << i;
}

}  // namespace

TEST(Speaker, TonesAndReleases) {
    // Divisors: note v at octave 0 is 4000 + 400 v; the octave shifts it right.
    struct Case { const char *name; std::vector<uint8_t> events; uint8_t tempo; const char *want; };
    const Case cases[] = {
        {"three-tick notes end with a release tick", {0x85, 0x01, 0x12, 0xF5}, 0,
         "1 4400\n3 15000\n4 2400\n6 15000\n7 off\n"},
        {"legato 1 keeps them tied", {0x85, 0xC1, 0x01, 0x12, 0xF5}, 0, "1 4400\n4 2400\n7 off\n"},
        {"one-tick notes go straight on", {0x86, 0x01, 0x12, 0xF5}, 0, "1 4400\n2 2400\n3 off\n"},
        {"length code 7 uses the alternative index", {0x87, 0xB4, 0x01, 0xF5}, 0, "1 4400\n4 15000\n5 off\n"},
        {"tempo 3 skips every third tick", {0x86, 0x01, 0x02, 0x03, 0xF5}, 3,
         "1 4400\n2 4800\n4 5200\n5 off\n"},
        {"a rest of divisor 0 is a tone change too", {0x86, 0x00, 0xF5}, 0, "1 0\n2 off\n"},
    };
    for (const Case &c : cases) {
        MusicImage image;
        image.speaker_song(5, c.events, c.tempo);
        EXPECT_EQ(dump(image, 5, 2000), c.want) << c.name;
    }
}

TEST(Speaker, DumpPrintsNothingWithoutASong) {
    MusicImage image;
    image.speaker_song(2, {0x86, 0x01, 0xF5}, 0);
    EXPECT_EQ(dump(image, 2, 0), "");
    EXPECT_EQ(dump(image, 2, -5), "");
    EXPECT_EQ(dump(image, 3, 100), "");  // no speaker version
    EXPECT_EQ(dump(image, 16, 100), "");
    EXPECT_EQ(dump(image, 2, 1), "1 4400\n");
}

TEST(Speaker, CallsRepeatsAndLoops) {
    MusicImage image;
    uint16_t at = uint16_t(MusicImage::SPEAKER_STREAMS + 0x100 * 1);
    uint16_t sub = uint16_t(at + 0x80);
    // Call a two-note subroutine, repeat a note twice, then jump back to the start.
    std::vector<uint8_t> events = {0x86, 0xF0, uint8_t(sub), uint8_t(sub >> 8), 0xF1, 2, 0x03,
                                   0xF2, uint8_t(at + 6), uint8_t((at + 6) >> 8), 0xF4, uint8_t(at),
                                   uint8_t(at >> 8)};
    events.resize(0x80);
    events.insert(events.end(), {0x01, 0x02, 0xF3});
    image.speaker_song(1, events, 0);
    EXPECT_EQ(dump(image, 1, 5), "1 4400\n2 4800\n3 5200\n4 5200\n5 4400\n");

    auto s = make_speaker(image);
    ASSERT_TRUE(speaker_start_song(s.get(), 1));
    for (int t = 0; t < 4; ++t) speaker_tick(s.get());
    EXPECT_FALSE(speaker_looped(s.get()));
    speaker_tick(s.get());
    EXPECT_TRUE(speaker_looped(s.get()));
    EXPECT_TRUE(speaker_is_playing(s.get()));
    speaker_stop(s.get());
    EXPECT_FALSE(speaker_is_playing(s.get()));
    EXPECT_TRUE(speaker_looped(s.get()));
}

TEST(Speaker, StartingASongWithoutSpeakerVersionLeavesItSilent) {
    MusicImage image;
    image.speaker_song(0, {0x86, 0x01, 0xF4, 0x00, 0x60}, 0);
    auto s = make_speaker(image);
    EXPECT_TRUE(speaker_start_song(s.get(), 0));
    EXPECT_TRUE(speaker_is_playing(s.get()));
    EXPECT_FALSE(speaker_start_song(s.get(), 7));
    EXPECT_FALSE(speaker_is_playing(s.get()));
    EXPECT_FALSE(speaker_start_song(s.get(), 16));
    EXPECT_FALSE(speaker_start_song(s.get(), -1));
    EXPECT_FALSE(speaker_load(s.get(), nullptr, 0));
}

TEST(Speaker, DivisorLimits) {
    struct Case { uint16_t divisor; bool sounds; };
    const Case cases[] = {{54, false}, {55, true}, {0, true}, {1, false}, {15000, true}};
    MusicImage image;
    for (const Case &c : cases) {
        auto s = make_speaker(image);
        s->divisor = c.divisor;
        s->playing = true;  // the stream pointer says "not playing", so no tick changes the tone
        std::vector<int16_t> out(3000);
        speaker_render(s.get(), out.data(), int(out.size()));
        bool any = false;
        for (int16_t v : out) any |= v != 0;
        EXPECT_EQ(any, c.sounds) << c.divisor;
        if (c.divisor == 0) {
            // 18.2 Hz: about 1211 samples high, then low.
            EXPECT_GT(out[1200], 4900);
            EXPECT_LT(out[1300], -4000);
        }
    }
}

TEST(Speaker, TicksFallDueAtTheTickRate) {
    MusicImage image;
    image.speaker_song(0, {0x86, 0x01, 0x02, 0xF5}, 0);
    auto s = make_speaker(image, 441.0);  // 100 samples a tick
    ASSERT_TRUE(speaker_start_song(s.get(), 0));
    s->divisor = 1;  // until the first tick: a divisor too high to hear
    std::vector<int16_t> out(400);
    speaker_render(s.get(), out.data(), 150);
    speaker_render(s.get(), out.data() + 150, 250);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_NE(out[100], 0);
    EXPECT_EQ(s->changes, 2u);  // ticks at samples 100, 200 (two notes) and 300 (the end)
    EXPECT_FALSE(speaker_is_playing(s.get()));
    expect_decay(out, 300, 400);
}

TEST(Speaker, EffectLengthsAndShapes) {
    struct Case { int id; size_t samples; };
    const Case cases[] = {
        {9, 1764 + 2646 + 64}, {1, 3087 + 64}, {4, 2646 + 1323 + 3528 + 64},
        {0, 2205 + 64},        {13, 2205 + 64}, {12, 1984 + 64},
    };
    for (const Case &c : cases) {
        const SpeakerSegment *effect = speaker_effect(c.id);
        EXPECT_EQ(speaker_effect_length(effect), c.samples) << c.id;
        std::vector<int16_t> out(c.samples);
        EXPECT_EQ(speaker_render_effect(effect, out.data()), c.samples) << c.id;
        expect_decay(out, c.samples - 65, c.samples);
    }
    // Effect 4's silent middle lets the filter fall; it does not cut to 0.
    std::vector<int16_t> hit(speaker_effect_length(speaker_effect(4)));
    speaker_render_effect(speaker_effect(4), hit.data());
    EXPECT_NE(hit[2645], 0);
    expect_decay(hit, 2645, 2646 + 1323);
}

TEST(Speaker, EffectFrequencyGoesThroughTheTimerDivisor) {
    // 1000 Hz: divisor 1193, so the wave flips sign every 22 samples or so, never at 1 sample.
    std::vector<int16_t> out(speaker_effect_length(speaker_effect(0)));
    speaker_render_effect(speaker_effect(0), out.data());
    int flips = 0;
    for (size_t i = 1; i < 2205; ++i) flips += (out[i] > 0) != (out[i - 1] > 0);
    EXPECT_NEAR(flips, 100, 3);  // 50 ms of 1000 Hz: 100 half waves
}

TEST(Speaker, BrokenStreamsCannotHangATick) {
    MusicImage image;
    uint16_t at = MusicImage::SPEAKER_STREAMS;
    image.speaker_song(0, {0xF4, uint8_t(at), uint8_t(at >> 8)}, 0);             // jump to itself
    image.speaker_song(1, {0xF0, uint8_t(at + 0x100), uint8_t((at + 0x100) >> 8)}, 0);  // call itself
    auto s = make_speaker(image);
    for (int song : {0, 1}) {
        ASSERT_TRUE(speaker_start_song(s.get(), song));
        speaker_tick(s.get());
        EXPECT_FALSE(speaker_is_playing(s.get())) << song;
    }

    // Random images: every tick ends, the wave stays within its level, and once stopped the
    // output falls to the filter's floor of 2 within 64 samples.
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        MusicImage noise;
        for (uint8_t &b : noise.bytes) b = uint8_t(random());
        auto r = make_speaker(noise);
        speaker_start_song(r.get(), round % 16);
        std::vector<int16_t> out(4096);
        for (int k = 0; k < 50; ++k) {
            speaker_render(r.get(), out.data(), int(out.size()));
            for (int16_t v : out) ASSERT_TRUE(v >= -5000 && v <= 5000) << "round " << round << ": " << v;
        }
        speaker_stop(r.get());
        EXPECT_FALSE(speaker_is_playing(r.get()));
        speaker_render(r.get(), out.data(), 256);
        for (int i = 64; i < 256; ++i) ASSERT_LE(std::abs(out[size_t(i)]), 2) << "round " << round << " sample " << i;
    }
}

TEST(Speaker, OwnTickRateClamp) {
    // The speaker keeps 10..500 Hz itself, whatever its caller passes.
    struct Case { double tick_hz; double samples_per_tick; };
    const Case cases[] = {
        {0.0, 4410.0}, {-3.0, 4410.0}, {std::nan(""), 4410.0}, {5.0, 4410.0},
        {1e9, 88.2},   {501.0, 88.2},  {441.0, 100.0},
    };
    MusicImage image;
    for (const Case &c : cases) {
        auto s = make_speaker(image, c.tick_hz);
        EXPECT_DOUBLE_EQ(s->samples_per_tick, c.samples_per_tick) << c.tick_hz;
    }
}

TEST(Speaker, NotesAboveHearingAreSilent) {
    // Note 1 (divisor 4400) at octave 6 is divisor 68, which sounds; at octave 7 it is 34, beyond
    // the divisor limit of 55: the speaker stays silent while the note plays.
    struct Case { uint8_t note; bool sounds; };
    for (const Case &c : {Case{0x61, true}, Case{0x71, false}}) {
        MusicImage image;
        image.speaker_song(0, {0x84, c.note, 0xF5}, 0);
        auto s = make_speaker(image, 441.0);  // a tick every 100 samples
        ASSERT_TRUE(speaker_start_song(s.get(), 0));
        s->divisor = 1;  // silent too until the first tick
        std::vector<int16_t> out(300);
        speaker_render(s.get(), out.data(), int(out.size()));
        EXPECT_TRUE(speaker_is_playing(s.get()));
        bool any = false;
        for (int i = 100; i < 300; ++i) any |= out[size_t(i)] != 0;
        EXPECT_EQ(any, c.sounds) << int(c.note);
    }
}
