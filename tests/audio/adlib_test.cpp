// The AdLib music driver, on small images built here: the register writes it makes, its timing
// and its loops, and that a broken image cannot hang it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/adlib.h"
#include "music_image.h"

namespace {

struct Write {
    int tick, reg, value;
    bool operator==(const Write &) const = default;
};

struct Player {
    std::unique_ptr<MusicDriver> driver = std::make_unique<MusicDriver>();
    std::vector<Write> writes;
    int tick = 0;

    explicit Player(const MusicImage &image) {
        EXPECT_TRUE(music_load(driver.get(), image.bytes.data(), image.bytes.size(), record, this));
    }
    static void record(void *user, int reg, int value) {
        auto *p = static_cast<Player *>(user);
        p->writes.push_back({p->tick, reg, value});
    }
    void start(int song) {
        writes.clear();
        music_start_song(driver.get(), song);
    }
    void run(int ticks) {
        for (int k = 0; k < ticks; ++k) {
            ++tick;
            music_tick(driver.get());
        }
    }
    // The ticks at which a voice was keyed on (B0 + voice with bit 5).
    std::vector<int> key_ons(int voice = 0) const {
        std::vector<int> ticks;
        for (const Write &w : writes)
            if (w.reg == 0xB0 + voice && (w.value & 0x20)) ticks.push_back(w.tick);
        return ticks;
    }
    std::vector<Write> at_tick(int t) const {
        std::vector<Write> out;
        for (const Write &w : writes)
            if (w.tick == t) out.push_back(w);
        return out;
    }
    uint8_t image(int offset) const { return driver->image[offset]; }
};

// Short notes: length code 6 lasts one tick.
constexpr uint8_t ONE_TICK = 0x86;
// The stream word of channel record 63, where the driver writes the end mark of the records.
constexpr int kLastRecordStream = 2483 + 63 * 17 + 13;

}  // namespace

TEST(MusicDriver, LoadResetsAndSilencesTheChip) {
    MusicImage image;
    Player p(image);
    std::vector<Write> want = {{0, 0x01, 0x20}, {0, 0x08, 0}, {0, 0xBD, 0}};
    for (int r = 0xB0; r <= 0xB8; ++r) want.push_back({0, r, 0});
    for (int r = 0xA0; r <= 0xB8; ++r) want.push_back({0, r, 0});
    want.push_back({0, 0x08, 0});
    want.push_back({0, 0xBD, 0});
    for (int op : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21})
        want.push_back({0, 0x40 + op, 0x3F});
    EXPECT_EQ(p.writes, want);

    MusicDriver empty;
    EXPECT_FALSE(music_load(&empty, nullptr, 0, nullptr, nullptr));
    EXPECT_FALSE(music_load(&empty, image.bytes.data(), 0, nullptr, nullptr));
}

TEST(MusicDriver, SongsAboveFifteenDoNothing) {
    MusicImage image;
    image.song(0, {{0xE0, 0x41, 0xF4, 0x00, 0x40}}, 0);
    Player p(image);
    p.start(16);
    p.run(3);
    EXPECT_TRUE(p.writes.empty());
    EXPECT_FALSE(music_any_channel_running(p.driver.get()));
    p.start(-1);
    EXPECT_TRUE(p.writes.empty());
}

TEST(MusicDriver, StartFindsTheSongsListsAndTempo) {
    MusicImage image;
    image.song(3, {{0x41, 0xF5}, {0x42, 0xF5}}, 9);
    Player p(image);
    p.start(3);
    EXPECT_EQ(p.image(2432), 9);
    EXPECT_EQ(p.image(2433), 9);
    // Three records: the two channels and the end mark, each voice its index.
    for (int k = 0; k < 3; ++k) {
        int rec = 2483 + 17 * k;
        EXPECT_EQ(p.image(rec + 5), k);
        uint16_t stream = uint16_t(p.image(rec + 13) | p.image(rec + 14) << 8);
        EXPECT_EQ(stream, k < 2 ? MusicImage::stream(k) : 0xFFFF);
    }
    EXPECT_TRUE(music_any_channel_running(p.driver.get()));
}

TEST(MusicDriver, ANoteProgramsPitchAndKeysOn) {
    MusicImage image;
    // Instrument 0 on voice 0, then octave 3 note 2 (F-number 0x240).
    image.song(0, {{0xE0, 0x32, 0xF5}}, 0);
    Player p(image);
    p.start(0);
    p.run(1);
    std::vector<Write> want = {
        {1, 0x63, 0xF0}, {1, 0x83, 0x0F}, {1, 0x43, 0x00}, {1, 0x23, 0x21}, {1, 0xE3, 0x00},
        {1, 0x60, 0xF0}, {1, 0x80, 0x0F}, {1, 0x40, 0x3F}, {1, 0x20, 0x01}, {1, 0xE0, 0x00},
        {1, 0xC0, 0x00},
        {1, 0xA0, 0x40}, {1, 0xB0, 0x00}, {1, 0xB0, 0x02 | (5 << 2) | 0x20},
    };
    EXPECT_EQ(p.at_tick(1), want);
}

TEST(MusicDriver, RepeatPlaysTheBodyThreeTimes) {
    MusicImage image;
    uint16_t body = uint16_t(MusicImage::stream(0) + 2);
    image.song(0, {{0xF1, 3, ONE_TICK, 0x41, 0xF2, uint8_t(body), uint8_t(body >> 8), 0xF5}}, 0);
    Player p(image);
    p.start(0);
    p.run(10);
    EXPECT_EQ(p.key_ons(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(music_any_channel_running(p.driver.get()));
}

TEST(MusicDriver, BackwardJumpsCountLoops) {
    MusicImage image;
    uint16_t s0 = MusicImage::stream(0);
    uint16_t s1 = MusicImage::stream(1);
    // Channel 0 jumps back to its start after each note; channel 1 jumps forward over a byte.
    image.song(0, {{ONE_TICK, 0x41, 0xF4, uint8_t(s0), uint8_t(s0 >> 8)},
                   {ONE_TICK, 0xF4, uint8_t(s1 + 5), uint8_t(s1 >> 8), 0xF5, 0x41, 0xF5}},
               0);
    Player p(image);
    p.start(0);
    p.run(1);
    EXPECT_EQ(p.driver->loops[0], 0);
    EXPECT_FALSE(music_all_looped(p.driver.get()));
    p.run(1);
    EXPECT_EQ(p.driver->loops[0], 1);
    EXPECT_EQ(p.driver->loops[1], 0);  // forward, then the channel ended
    EXPECT_TRUE(music_all_looped(p.driver.get()));  // channel 1 has finished
    p.run(300);
    EXPECT_EQ(p.driver->loops[0], 255);
}

TEST(MusicDriver, ChannelsFromSixteenOnAreNeverCounted) {
    MusicImage image;
    std::vector<std::vector<uint8_t>> streams(17, std::vector<uint8_t>{0xF5});
    uint16_t s16 = MusicImage::stream(16);
    streams[16] = {ONE_TICK, 0x41, 0xF4, uint8_t(s16), uint8_t(s16 >> 8)};
    image.song(0, streams, 0);
    Player p(image);
    p.start(0);
    p.run(5);
    for (uint8_t count : p.driver->loops) EXPECT_EQ(count, 0);
    EXPECT_TRUE(music_any_channel_running(p.driver.get()));
    EXPECT_TRUE(music_all_looped(p.driver.get()));  // channel 16 is not asked
}

TEST(MusicDriver, TempoReloadFourSkipsEveryFourthTick) {
    MusicImage image;
    uint16_t s0 = MusicImage::stream(0);
    image.song(0, {{ONE_TICK, 0x41, 0xF4, uint8_t(s0), uint8_t(s0 >> 8)}}, 4);
    Player p(image);
    p.start(0);
    p.run(13);
    EXPECT_EQ(p.key_ons(), (std::vector<int>{1, 2, 3, 5, 6, 7, 9, 10, 11, 13}));
}

TEST(MusicDriver, NoteLengths) {
    struct Case { std::vector<uint8_t> setup; int ticks; };
    const Case cases[] = {
        {{0x82}, 24},        // length code 2
        {{0x80}, 96},        // length code 0
        {{0x87, 0xB1}, 32},  // code 7, alternative index 1
        {{0x87, 0xB0}, 64},  // code 7, alternative index 0
        {{0x86}, 1},
        {{0x87, 0xB8}, 1},   // a counter of 0 behaves like 1
    };
    for (const Case &c : cases) {
        MusicImage image;
        std::vector<uint8_t> s = c.setup;
        s.insert(s.end(), {0x41, 0x42, 0xF5});
        image.song(0, {s}, 0);
        Player p(image);
        p.start(0);
        p.run(120);
        std::vector<int> ons = p.key_ons();
        ASSERT_EQ(ons.size(), 2u) << c.ticks;
        EXPECT_EQ(ons[1] - ons[0], c.ticks);
    }
}

TEST(MusicDriver, RestsWriteNothingAndKeepThePreviousNote) {
    MusicImage image;
    image.song(0, {{ONE_TICK, 0x41, 0x40, 0x30, 0x42, 0xF5}}, 0);
    Player p(image);
    p.start(0);
    p.run(4);
    EXPECT_FALSE(p.at_tick(1).empty());
    EXPECT_TRUE(p.at_tick(2).empty());
    EXPECT_TRUE(p.at_tick(3).empty());
    EXPECT_EQ(p.key_ons(), (std::vector<int>{1, 4}));
    EXPECT_EQ(p.image(2483 + 15), 0);  // previous note of the last note: the rest
}

TEST(MusicDriver, LegatoOneKeepsNotesTied) {
    for (int legato : {0, 1}) {
        MusicImage image;
        image.song(0, {{ONE_TICK, uint8_t(0xC0 | legato), 0x41, 0x42, 0x43, 0xF5}}, 0);
        Player p(image);
        p.start(0);
        p.run(3);
        int key_offs = 0;
        for (const Write &w : p.writes)
            if (w.reg == 0xB0 && w.value == 0 && w.tick >= 2) ++key_offs;
        EXPECT_EQ(key_offs, legato == 1 ? 0 : 2) << "legato " << legato;
    }
}

TEST(MusicDriver, VolumeScalesTheCarriersLevel) {
    struct Case { uint8_t instrument, volume; int want; };
    const Case cases[] = {
        {0xE0, 0x90, 60},    // total level 0, volume 0
        {0xE0, 0x9F, 0},     // volume 15 keeps the level
        {0xE2, 0x9F, 0x25},  // level 0x25: its own level, key-scale bits dropped
        {0xE2, 0x97, 63 - (((63 - 0x25) * 8) >> 4)},
    };
    for (const Case &c : cases) {
        MusicImage image;
        image.song(0, {{c.instrument, c.volume, 0x41, 0xF5}}, 0);
        Player p(image);
        p.start(0);
        p.run(1);
        std::vector<Write> tick = p.at_tick(1);
        ASSERT_GE(tick.size(), 12u);
        EXPECT_EQ(tick[11], (Write{1, 0x43, c.want})) << int(c.volume);
    }
}

TEST(MusicDriver, PercussionNotesStrikeTheBassDrum) {
    MusicImage image;
    // Percussion select (octave 0 -> instrument 15, voice 6 from the record), then a note.
    image.song(0, {{0xE1, 0x01, 0xF5}}, 0);
    Player p(image);
    p.start(0);
    p.run(1);
    std::vector<Write> tick = p.at_tick(1);
    ASSERT_EQ(tick.size(), 5u + 5 + 1 + 5);
    EXPECT_EQ(tick[0], (Write{1, 0x73, 0xF0}));  // voice 6 programs operator 0x13 and 0x10
    EXPECT_EQ(tick[5], (Write{1, 0x70, 0xF0}));
    EXPECT_EQ(tick[10], (Write{1, 0xC6, 0x00}));
    std::vector<Write> strike(tick.begin() + 11, tick.end());
    EXPECT_EQ(strike, (std::vector<Write>{{1, 0xBD, 0x00}, {1, 0xA6, 0x57}, {1, 0xB6, 0x00},
                                          {1, 0xB6, 0x05}, {1, 0xBD, 0x10}}));
    EXPECT_EQ(p.image(2329), 0x10);
}

TEST(MusicDriver, EffectsLastFifteenTicks) {
    MusicImage image;
    Player p(image);
    music_rhythm_on(p.driver.get());
    p.writes.clear();
    music_sfx_start(p.driver.get(), 4);
    EXPECT_TRUE(music_sfx_active(p.driver.get()));
    ASSERT_EQ(p.writes.size(), 11u);
    EXPECT_EQ(p.writes[0], (Write{0, 0x73, 0xF8}));
    EXPECT_EQ(p.writes[10], (Write{0, 0xC6, 0x0E}));
    int ticks = 0;
    while (music_sfx_active(p.driver.get()) && ticks < 100) {
        ++p.tick;
        music_sfx_tick(p.driver.get());
        ++ticks;
    }
    EXPECT_EQ(ticks, 15);
    std::vector<Write> first = p.at_tick(1);
    EXPECT_EQ(first, (std::vector<Write>{{1, 0xBD, 0x20}, {1, 0xA6, 0x57}, {1, 0xB6, 0x01},
                                         {1, 0xB6, 0x05}, {1, 0xBD, 0x30}}));
    EXPECT_EQ(p.at_tick(15)[5], (Write{15, 0xB6, 0x20}));
    p.writes.clear();
    music_sfx_start(p.driver.get(), 14);
    EXPECT_TRUE(p.writes.empty());
}

TEST(MusicDriver, BrokenImagesCannotHangIt) {
    MusicImage image;
    uint16_t s0 = MusicImage::stream(0), s1 = MusicImage::stream(1), s3 = MusicImage::stream(3);
    image.song(0, {{0xF0, uint8_t(s0), uint8_t(s0 >> 8)},    // a call to itself
                   {0xF4, uint8_t(s1), uint8_t(s1 >> 8)},    // a jump to itself
                   {0xF3},                                    // a return to the call's own F3
                   {0xF1, 0, 0xF2, uint8_t(s3), uint8_t(s3 >> 8)}},  // a repeat that never runs out
               0);
    // The third stream returns to the return pointer of a new record, 0, where another F3 waits.
    image.bytes[0] = 0xF3;
    Player p(image);
    p.start(0);
    p.run(5);
    EXPECT_FALSE(music_any_channel_running(p.driver.get()));

    // Lists without their end marks: the whole image is channel pointers. The channel records
    // end at the mark the driver writes into record 63, so 63 channels play, each a note a tick
    // (three writes) at most.
    MusicImage flooded;
    for (int at = 0; at < 65536; at += 2) flooded.word(at, 0x4000);
    Player q(flooded);
    for (int song : {0, 15}) {
        q.start(song);
        EXPECT_EQ(q.image(kLastRecordStream) | q.image(kLastRecordStream + 1) << 8, 0xFFFF);
        q.run(50);
        for (int t = q.tick - 49; t <= q.tick; ++t) EXPECT_LE(q.at_tick(t).size(), 63u * 3) << "tick " << t;
        EXPECT_TRUE(music_any_channel_running(q.driver.get()));
        music_stop(q.driver.get());
        EXPECT_FALSE(music_any_channel_running(q.driver.get()));
    }
}

TEST(MusicDriver, SixtyThreeChannelsAtMost) {
    // Seventy channels, each one note on its own voice and then its end: the 64th and later
    // are never started, and the song ends when the 63 have.
    MusicImage image;
    std::vector<std::vector<uint8_t>> streams(70, std::vector<uint8_t>{ONE_TICK, 0x41, 0xF5});
    image.song(0, streams, 0);
    Player p(image);
    p.start(0);
    EXPECT_EQ(p.image(kLastRecordStream) | p.image(kLastRecordStream + 1) << 8, 0xFFFF);
    p.run(3);
    EXPECT_FALSE(p.key_ons(62).empty());  // register B0 + 62: the 63rd channel's voice
    EXPECT_TRUE(p.key_ons(63).empty());
    EXPECT_FALSE(music_any_channel_running(p.driver.get()));
}

TEST(MusicDriver, RandomImagesStayBounded) {
    // Each tick ends: at most 63 channels, each at most 4096 commands of at most 11 writes, and
    // the effect's 11; every register and value is a byte; stopping ends the playback.
    constexpr size_t most_writes_per_tick = 63u * 4096u * 11u + 11u;
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        MusicImage image;
        for (uint8_t &b : image.bytes) b = uint8_t(random());
        Player p(image);
        p.start(round % 16);
        music_sfx_start(p.driver.get(), round % 14);
        for (int t = 0; t < 500; ++t) {
            p.writes.clear();
            p.run(1);
            music_sfx_tick(p.driver.get());
            ASSERT_LE(p.writes.size(), most_writes_per_tick) << "round " << round;
            for (const Write &w : p.writes) ASSERT_TRUE(w.reg >= 0 && w.reg <= 255 && w.value >= 0 && w.value <= 255);
        }
        music_stop(p.driver.get());
        EXPECT_FALSE(music_any_channel_running(p.driver.get())) << "round " << round;
        EXPECT_TRUE(music_all_looped(p.driver.get())) << "round " << round;
    }
}

TEST(MusicDriver, DumpListsEveryWriteWithItsTick) {
    MusicImage image;
    uint16_t s0 = MusicImage::stream(0);
    image.song(2, {{0xE0, 0x82, 0x41, 0xF4, uint8_t(s0 + 1), uint8_t(s0 >> 8)}}, 0);
    FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(music_dump(out, image.bytes.data(), image.bytes.size(), 2, 30));
    std::string text(size_t(std::ftell(out)), '\0');
    std::rewind(out);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
    std::fclose(out);
    EXPECT_EQ(text.rfind("0 1 32\n0 8 0\n0 189 0\n0 176 0\n", 0), 0u);
    EXPECT_NE(text.find("\n1 160 32\n1 176 0\n1 176 58\n"), std::string::npos);  // 0x220, block 6
    EXPECT_NE(text.find("\n25 160 32\n"), std::string::npos);  // 24 ticks later
    EXPECT_EQ(text.find("\n31 "), std::string::npos);                            // 30 ticks only
    EXPECT_EQ(text.back(), '\n');
}
