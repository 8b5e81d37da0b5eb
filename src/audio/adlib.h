// The game's own AdLib music driver: songs and effect instruments as byte-code in the GameImage,
// played by emitting FM chip register writes through a callback.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Receives every register write the driver makes (register and value, both 0..255).
using MusicWriteFn = void (*)(void *user, int reg, int value);

constexpr size_t MUSIC_IMAGE_SIZE = 65536;

// The driver works on its own copy of the image: its working variables (channel records, tempo,
// the 0xBD copy, the effect countdown) live inside that copy at the game's fixed offsets.
// About 64 KB: allocate it, don't put it on the stack.
struct MusicDriver {
    uint8_t image[MUSIC_IMAGE_SIZE];
    MusicWriteFn write;
    void *user;
    uint8_t playing;
    uint8_t loops[16];  // backward jumps per channel 0..15, saturating at 255
};

// Copies up to 65536 bytes of source (the rest stays zero), resets the chip's global registers
// and silences it. Returns false when the source is missing or empty.
bool music_load(MusicDriver *driver, const uint8_t *source, size_t length, MusicWriteFn write,
                void *user);
// Keys off every melodic voice, clears the pitch registers and turns every operator down.
void music_silence(MusicDriver *driver);
// Starts song 0..15 from its beginning; other numbers do nothing at all.
void music_start_song(MusicDriver *driver, int song);
void music_stop(MusicDriver *driver);
// One driver tick (the caller runs it at tick_hz).
void music_tick(MusicDriver *driver);
// Whether a playing song still has a channel that has not reached its end.
bool music_any_channel_running(const MusicDriver *driver);
// Whether every unfinished channel among the first 16 has jumped back at least once.
bool music_all_looped(const MusicDriver *driver);

// The sound effects, played on the bass-drum channel of a chip in rhythm mode.
void music_rhythm_on(MusicDriver *driver);
void music_sfx_start(MusicDriver *driver, int id);
bool music_sfx_active(const MusicDriver *driver);
void music_sfx_tick(MusicDriver *driver);

// The --dump-opl listing: loads the driver over image, starts song and runs ticks ticks,
// printing every write as "tick register value". Returns false when the driver can't be made.
bool music_dump(FILE *out, const uint8_t *image, size_t length, int song, int ticks);
