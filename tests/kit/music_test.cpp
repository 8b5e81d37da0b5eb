// The music assembler, and the demo's tunes played by the engine's own drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include "audio/adlib.h"
#include "audio/audio.h"
#include "audio/pcspeaker.h"
#include "kit/demo.h"
#include "kit/game_check.h"
#include "kit/music_writer.h"
#include "test_support.h"

// Checks music from text to sound. The assembler's output is compared byte by byte, then the songs
// of a freshly built demo are run tick by tick through the AdLib and speaker drivers, which read
// them from the game's 64 KB image. The stream check is tried on small hand-made streams, and the
// last test renders the level songs to samples and compares their loudness. In the player tests a
// song must be started before ticks or rendering can say anything about it.
TEST(KitMusic, EventTextAssemblesToTheDriversBytes)
{
    struct Case { const char *text; std::vector<uint8_t> bytes; };
    // A note is one byte, octave in the high half and semitone in the low: d#3 is 0x33, and the b
    // after it keeps octave 3 as 0x3B. Addresses are stored low byte first and count from the base
    // 0x1000, so in "[3 c1 ]" the repeat goes back to 0x1002, just after the two bytes that open
    // it. I1 becomes 0xE2 because 0xE1 is taken by P.
    const Case cases[] = {
        {"c2 d#3 b", {0x20, 0x33, 0x3B, 0xFF}},
        {"r end", {0x0C, 0xFF}},
        {"O4 c > c < < c", {0x40, 0x50, 0x30, 0xFF}},
        {"L2 V15 B3 A1 G1 W7", {0x82, 0x9F, 0xA3, 0xB1, 0xC1, 0xD7, 0xFF}},
        {"I0 I1 I14 P", {0xE0, 0xE2, 0xEF, 0xE1, 0xFF}},
        {"[3 c1 ] e1", {0xF1, 0x03, 0x10, 0xF2, 0x02, 0x10, 0x14, 0xFF}},
        {"c1 * d1 loop", {0x10, 0x12, 0xF4, 0x01, 0x10}},
        {"loop", {0xF4, 0x00, 0x10}},
        {"@x c1", {0xF0, 0x34, 0x12, 0x10, 0xFF}},
    };
    const std::vector<KitPhraseAddress> phrases = {{"x", 0x1234}};
    for (const Case &c : cases) {
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(kit_assemble(c.text, 0x1000, phrases, false, &out, &error)) << c.text << ": " << error;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
    std::vector<uint8_t> out;
    std::string error;
    // The flag marks the text as a phrase, which ends in 0xF3 where a song would end in 0xFF.
    ASSERT_TRUE(kit_assemble("c1", 0, phrases, true, &out, &error));
    EXPECT_EQ(out, (std::vector<uint8_t>{0x10, 0xF3}));  // a phrase returns
    // Each text breaks one rule, such as a value out of range, a bracket without its partner, an
    // unknown phrase, or nested repeats.
    for (const char *bad : {"h1", "c9", "V16", "I15", "[2 c", "]", "@nope", "end c", "[2 [2 c ] ]", "<<<"}) {
        EXPECT_FALSE(kit_assemble(bad, 0, phrases, false, &out, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

namespace {

struct Writes {
    int count = 0;
    int key_ons = 0;
};

// Called for every register write of the driver. On the OPL chip, registers 0xB0 to 0xB8 belong to
// the nine channels and bit 0x20 switches the note on, so key_ons counts started notes and leaves
// out percussion.
void count_write(void *user, int reg, int value)
{
    Writes *w = static_cast<Writes *>(user);
    ++w->count;
    if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20))
        ++w->key_ons;
}

}  // namespace

TEST(KitMusic, DemoSongsPlayOnTheAdLibDriver)
{
    auto game = std::make_unique<DemoGame>();
    ASSERT_TRUE(demo_build(game.get()));
    auto driver = std::make_unique<MusicDriver>();
    Writes writes;
    // The driver is given the address of writes, so the object must outlive the playing. Later
    // resets assign to it in place and keep that address valid.
    ASSERT_TRUE(music_load(driver.get(), game->image.bytes.data(), 65536, count_write, &writes));
    for (int song = 0; song < 16; ++song) {
        writes = {};
        music_start_song(driver.get(), song);
        for (int tick = 0; tick < 400; ++tick)
            music_tick(driver.get());
        EXPECT_GT(writes.key_ons, 2) << "song " << song;
    }
    // Jingles end; level music loops on.
    for (int song : {0, 4, 5, 6, 7}) {
        music_start_song(driver.get(), song);
        for (int tick = 0; tick < 2000; ++tick)
            music_tick(driver.get());
        EXPECT_FALSE(music_any_channel_running(driver.get())) << "song " << song;
    }
    // The long run gives every channel time to reach its loop; song 3 must then still be running.
    music_start_song(driver.get(), 3);
    for (int tick = 0; tick < 20000; ++tick)
        music_tick(driver.get());
    EXPECT_TRUE(music_any_channel_running(driver.get()));
    EXPECT_TRUE(music_all_looped(driver.get()));
    for (int effect = 0; effect < 14; ++effect) {
        writes = {};
        music_sfx_start(driver.get(), effect);
        EXPECT_TRUE(music_sfx_active(driver.get()));
        // No tick runs after the start, so these writes have to come from music_sfx_start itself.
        EXPECT_GE(writes.count, 11) << "effect " << effect;
    }
}

TEST(KitMusic, DemoSongsPlayOnTheSpeaker)
{
    auto game = std::make_unique<DemoGame>();
    ASSERT_TRUE(demo_build(game.get()));
    auto speaker = std::make_unique<SpeakerState>();
    ASSERT_TRUE(speaker_init(speaker.get(), game->image.bytes.data(), 65536, 72.8));
    int with_speaker = 0;
    for (int song = 0; song < 16; ++song) {
        // A song may have no speaker version. Such songs are skipped here, and the count after the
        // loop stops the test from passing when too many are.
        if (!speaker_start_song(speaker.get(), song))
            continue;
        ++with_speaker;
        for (int tick = 0; tick < 200; ++tick)
            speaker_tick(speaker.get());
        EXPECT_TRUE(speaker_looped(speaker.get()) || speaker_is_playing(speaker.get())) << song;
    }
    EXPECT_GE(with_speaker, 12);
}

TEST(KitMusic, StreamCheckFindsStreamsThatNeverPlayANote)
{
    std::vector<uint8_t> image(65536, 0);
    const uint8_t ends[] = {0x10, 0x90, 0xFF};
    // The jump leads back to 0x2000, its own start, but each lap passes the note 0x10, so this
    // endless stream is valid.
    const uint8_t loops[] = {0x10, 0xF4, 0x00, 0x20};
    const uint8_t spins[] = {0x90, 0xF4, 0x00, 0x30};  // jumps to itself with no note between
    std::copy(std::begin(ends), std::end(ends), image.begin() + 0x1000);
    std::copy(std::begin(loops), std::end(loops), image.begin() + 0x2000);
    std::copy(std::begin(spins), std::end(spins), image.begin() + 0x3000);
    std::string why;
    EXPECT_TRUE(kit_check_stream(image.data(), 0x1000, &why));
    EXPECT_TRUE(kit_check_stream(image.data(), 0x2000, &why));
    EXPECT_FALSE(kit_check_stream(image.data(), 0x3000, &why));
    EXPECT_EQ(why, "commands run on without a note");
}

namespace {

// The median loudness of a song as the FM chip plays it: the level (dBFS) of each tenth of a
// second over its first 40 seconds, the middle one of them.
double median_level(const KitImage &image, int song)
{
    // A setup failure returns -999, far below any real level, so it shows up as a huge spread
    // beside songs that did render.
    auto music = std::make_unique<OplMusic>();
    if (!opl_setup(music.get(), image.bytes.data(), 72.8260498046875))
        return -999.0;
    music_start_song(&music->driver, song);
    constexpr int WINDOW = 4972;  // a tenth of a second at 49,716 Hz
    std::vector<int16_t> samples(WINDOW);
    std::vector<double> levels;
    for (int w = 0; w < 400; ++w) {
        opl_render(music.get(), samples.data(), WINDOW);
        double sum = 0;
        for (int16_t v : samples)
            sum += static_cast<double>(v) * v;
        // Full scale is 32768, so an RMS of 3276.8 gives 0.1, or -20 dBFS.
        const double rms = std::sqrt(sum / WINDOW) / 32768.0;
        // Silence gets a fixed -120, since the logarithm of zero would be minus infinity.
        levels.push_back(rms > 0 ? 20.0 * std::log10(rms) : -120.0);
    }
    // A full sort is not needed: nth_element puts the right value at the middle index, 200 of 400,
    // the upper of the two middle ones.
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

}  // namespace

TEST(KitMusic, TheLevelSongsAreEquallyLoud)
{
    auto game = std::make_unique<DemoGame>();
    ASSERT_TRUE(demo_build(game.get()));
    GameCheck check;
    kit_check_game((std::string(lumbrel_build_dir()) + "/game").c_str(), &check);
    // A set, because several levels may share a song and each should be measured once.
    std::set<int> songs;
    for (const GameCheckLevel &l : check.levels)
        songs.insert(l.song);
    ASSERT_GE(songs.size(), 4u);
    // Both start at the far end of the range, so the first measured song replaces them.
    double lowest = 0, highest = -999;
    std::string report;
    for (int song : songs) {
        const double level = median_level(game->image, song);
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
        report += " " + std::to_string(song) + ": " + std::to_string(level);
        // Each world's song is a full band: the percussion mode, or six melodic channels.
        EXPECT_GE(check.song_channels[song], 6) << "song " << song;
    }
    EXPECT_LE(highest - lowest, 3.0) << "median levels in dBFS:" << report;
    std::printf("median levels in dBFS:%s\n", report.c_str());
}
