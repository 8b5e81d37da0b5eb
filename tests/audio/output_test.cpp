// The audio output through SDL's real audio stream: without a device, and with the "disk"
// driver writing what the device plays to a file in real time.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "audio/audio.h"
#include "data/assets.h"
#include "music_image.h"
#include "test_support.h"

namespace {

// ---- Every SDL allocation made off the main thread is counted, to show that once the output
// runs, neither the callback nor the music thread allocates.
SDL_malloc_func original_malloc;
SDL_calloc_func original_calloc;
SDL_realloc_func original_realloc;
SDL_free_func original_free;
SDL_ThreadID main_thread;
std::atomic<int> off_main_allocations{0};

void count_allocation() {
    if (SDL_GetCurrentThreadID() != main_thread) off_main_allocations.fetch_add(1);
}
void *SDLCALL counting_malloc(size_t size) {
    count_allocation();
    return original_malloc(size);
}
void *SDLCALL counting_calloc(size_t count, size_t size) {
    count_allocation();
    return original_calloc(count, size);
}
void *SDLCALL counting_realloc(void *p, size_t size) {
    count_allocation();
    return original_realloc(p, size);
}

const bool allocator_installed = [] {
    SDL_GetOriginalMemoryFunctions(&original_malloc, &original_calloc, &original_realloc, &original_free);
    main_thread = SDL_GetCurrentThreadID();
    return SDL_SetMemoryFunctions(counting_malloc, counting_calloc, counting_realloc, original_free);
}();

// ---- The log.
std::vector<std::string> log_lines;
SDL_Mutex *log_mutex;

void SDLCALL capture_log(void *, int, SDL_LogPriority, const char *message) {
    SDL_LockMutex(log_mutex);
    log_lines.emplace_back(message);
    SDL_UnlockMutex(log_mutex);
}

bool logged(const std::string &start) {
    SDL_LockMutex(log_mutex);
    bool found = false;
    for (const std::string &line : log_lines) found |= line.rfind(start, 0) == 0;
    SDL_UnlockMutex(log_mutex);
    return found;
}

void clear_log() {
    SDL_LockMutex(log_mutex);
    log_lines.clear();
    SDL_UnlockMutex(log_mutex);
}

class AudioOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        log_mutex = SDL_CreateMutex();
        SDL_SetLogOutputFunction(capture_log, nullptr);
    }
    static void TearDownTestSuite() {
        SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
        SDL_DestroyMutex(log_mutex);
    }
    void SetUp() override { clear_log(); }
    void TearDown() override {
        audio_shutdown();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static Config settings(int speaker) {
        Config config;
        config_defaults(&config);
        config.speaker = speaker;
        return config;
    }
};

// Song 0: one note of 48 ticks, then the end (about 0.67 s at the default tick). On the
// speaker: a long note of the same song.
MusicImage one_note_song() {
    MusicImage image;
    image.song(0, {{0xE0, 0x9F, 0x81, 0x41, 0xF5}}, 0);
    image.speaker_song(0, {0x80, 0x01, 0x01, 0xF5}, 0);
    return image;
}

bool any_sound(const std::vector<uint8_t> &bytes) {
    for (uint8_t b : bytes)
        if (b != 0) return true;
    return false;
}

}  // namespace

TEST_F(AudioOutput, NeverStartedAndWithoutADeviceEverythingIsHarmless) {
    ASSERT_TRUE(allocator_installed);
    EXPECT_FALSE(audio_is_open());
    EXPECT_FALSE(audio_music_finished());
    EXPECT_FALSE(audio_set_device(1));  // nothing to re-open yet
    audio_play_song(3);
    audio_play_sfx(2);
    audio_pause(true);
    audio_stop_music();
    audio_shutdown();

    // The audio subsystem is not initialised: there is no output device.
    MusicImage image = one_note_song();
    assets_set_image(image.bytes.data(), image.bytes.size());
    EXPECT_FALSE(audio_init(settings(0)));
    EXPECT_TRUE(logged("audio: 14 sound effects cached ("));
    EXPECT_TRUE(logged("audio: no output device ("));
    EXPECT_FALSE(audio_is_open());
    audio_play_song(0);
    audio_play_sfx(1);
    audio_play_sfx(99);
    audio_pause(false);
    EXPECT_FALSE(audio_music_finished());
    EXPECT_FALSE(audio_music_looped());
    EXPECT_FALSE(audio_set_device(1));
    EXPECT_EQ(audio_device(), 1);
    EXPECT_FALSE(audio_is_open());
}

TEST_F(AudioOutput, ASongIsHeardAndFinishesOnlyWhenItsEndIsPlayed) {
    TempDir dir;
    std::string file = dir.file("out.raw");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str(), SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    MusicImage image = one_note_song();
    assets_set_image(image.bytes.data(), image.bytes.size());

    ASSERT_TRUE(audio_init(settings(0)));
    EXPECT_TRUE(logged("audio: driver 'disk', AdLib at 49716 Hz, tick 72.8260 Hz, music buffer 2000 ms"));
    EXPECT_TRUE(audio_is_open());
    EXPECT_EQ(audio_device(), 0);

    // SDL sets up its own queue and work buffers on the first callbacks; after that nothing
    // may allocate while music and effects play.
    SDL_Delay(300);
    int allocations_before = off_main_allocations.load();
    audio_play_song(0);
    audio_play_sfx(3);
    uint64_t started = SDL_GetTicks();
    EXPECT_FALSE(audio_music_finished());
    // The music thread has the whole song rendered within milliseconds; the answer must wait
    // until the device has played it.
    uint64_t finished_at = 0;
    while (SDL_GetTicks() - started < 5000) {
        if (audio_music_finished()) {
            finished_at = SDL_GetTicks() - started;
            break;
        }
        SDL_Delay(5);
    }
    int allocations = off_main_allocations.load() - allocations_before;
    ASSERT_NE(finished_at, 0u) << "the song never finished";
    EXPECT_GE(finished_at, 600u);  // 49 ticks of 13.7 ms
    EXPECT_LT(finished_at, 2000u);
    EXPECT_TRUE(audio_music_looped());  // every channel has ended
    EXPECT_EQ(allocations, 0) << "the callback or the music thread allocated";
    SDL_Delay(100);

    // Switching to the same device changes nothing; the other one takes over and replays song 0.
    clear_log();
    EXPECT_TRUE(audio_set_device(0));
    EXPECT_FALSE(logged("audio: driver"));
    EXPECT_TRUE(audio_set_device(1));
    EXPECT_TRUE(logged("audio: driver 'disk', PC speaker at 44100 Hz"));
    EXPECT_EQ(audio_device(), 1);
    EXPECT_FALSE(audio_music_finished());
    audio_stop_music();
    EXPECT_TRUE(audio_music_finished());  // the speaker has stopped at once
    // The file is read once the device has let it go: Windows lets nobody read a file SDL is writing.
    audio_shutdown();
    const std::vector<uint8_t> played = read_bytes(file);
    EXPECT_GT(played.size(), 20000u);
    EXPECT_TRUE(any_sound(played));
}

// A switch of the music device keeps the output open (the disk driver would start its file anew
// on a re-open): the other device takes over at its own rate, its effects rendered once on a
// thread of their own and kept for every later switch.
TEST_F(AudioOutput, SwitchingTheDeviceKeepsTheOutputOpen) {
    TempDir dir;
    std::string file = dir.file("out.raw");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str(), SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    MusicImage image = one_note_song();
    assets_set_image(image.bytes.data(), image.bytes.size());
    ASSERT_TRUE(audio_init(settings(0)));
    audio_play_song(0);
    SDL_Delay(200);
    const size_t before = file_size(file);
    ASSERT_GT(before, 0u);

    const auto switch_line = [](const char *start) {
        SDL_LockMutex(log_mutex);
        std::string found;
        for (const std::string &line : log_lines)
            if (line.rfind(start, 0) == 0) found = line;
        SDL_UnlockMutex(log_mutex);
        return found;
    };
    clear_log();
    ASSERT_TRUE(audio_set_device(1));
    EXPECT_EQ(audio_device(), 1);
    EXPECT_NE(switch_line("audio: driver 'disk', PC speaker at 44100 Hz, switched in").find("effects being rendered"),
              std::string::npos);
    audio_play_sfx(2);
    SDL_Delay(200);
    ASSERT_TRUE(audio_set_device(0));
    ASSERT_TRUE(audio_set_device(1));
    for (const char *start : {"audio: driver 'disk', AdLib at 49716 Hz, switched in",
                              "audio: driver 'disk', PC speaker at 44100 Hz, switched in"}) {
        const std::string line = switch_line(start);
        EXPECT_FALSE(line.empty()) << start;
        EXPECT_EQ(line.find("being rendered"), std::string::npos) << line;  // the spare effects
    }
    EXPECT_FALSE(logged("audio: 14 sound effects cached"));  // nothing opened anew
    EXPECT_FALSE(logged("audio: no output device"));
    EXPECT_TRUE(audio_is_open());
    SDL_Delay(100);
    EXPECT_GT(file_size(file), before);  // the same file, played on
    audio_stop_music();
    EXPECT_TRUE(audio_music_finished());  // the speaker answers: it took over at once
}

TEST_F(AudioOutput, ABrokenImageStillOpensAndCloses) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    // Every word points at 0x4000; every list lacks its end mark; streams are rests forever.
    MusicImage image;
    for (int at = 0; at < 65536; at += 2) image.word(at, 0x4000);
    image.bytes[0x4000] = 0xF4;  // and a jump to itself
    assets_set_image(image.bytes.data(), image.bytes.size());
    ASSERT_TRUE(audio_init(settings(0)));
    for (int song = 0; song < 16; ++song) audio_play_song(song);
    SDL_Delay(100);
    audio_shutdown();
    EXPECT_FALSE(audio_is_open());
}

// The game thread's operations, the stream callback and the music thread all at once: songs,
// effects, pauses, questions and device switches while the device plays (run under
// ThreadSanitizer by the TSan build).
TEST_F(AudioOutput, TheThreadsMeetSafely) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    MusicImage image = one_note_song();
    assets_set_image(image.bytes.data(), image.bytes.size());
    Config config = settings(0);
    config.music_buffer_ms = 100;  // a short ring: the music thread waits on the callback often
    ASSERT_TRUE(audio_init(config));
    for (int i = 0; i < 60; ++i) {
        if (i % 3 == 0) audio_play_song(i % 2);
        audio_play_sfx(i % AUDIO_EFFECT_COUNT);
        if (i % 7 == 0) audio_stop_music();
        audio_pause(i % 4 == 1);
        audio_music_finished();
        audio_music_looped();
        if (i % 20 == 19) {
            ASSERT_TRUE(audio_set_device(1 - audio_device()));
        }
        SDL_Delay(3);
    }
    audio_pause(false);
    EXPECT_TRUE(audio_is_open());
    audio_shutdown();
    EXPECT_FALSE(audio_is_open());
}

TEST(OplMusic, OwnTickRateClamp) {
    // The chip's driver keeps 10..500 Hz itself too: no tick rate can stop it or make it run away.
    struct Case { double tick_hz; double samples_per_tick; };
    const Case cases[] = {
        {0.0, 4971.6}, {-1.0, 4971.6}, {1e9, 99.432}, {std::nan(""), 49716 / 72.8260498046875}, {100.0, 497.16},
    };
    MusicImage image;
    auto music = std::make_unique<OplMusic>();
    for (const Case &c : cases) {
        ASSERT_TRUE(opl_setup(music.get(), image.bytes.data(), c.tick_hz));
        EXPECT_DOUBLE_EQ(music->samples_per_tick, c.samples_per_tick) << c.tick_hz;
    }
}
