// The PC speaker: the game's single-voice speaker songs from the GameImage and the built-in
// effect sweeps, rendered as the timer-driven square wave through a soft low-pass filter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int SPEAKER_RATE = 44100;
constexpr size_t SPEAKER_IMAGE_SIZE = 65536;

// One backend's speaker. The interpreter keeps its working variables inside the image copy.
// About 64 KB: allocate it, don't put it on the stack.
struct SpeakerState {
    uint8_t image[SPEAKER_IMAGE_SIZE];
    uint16_t divisor;
    bool playing;
    uint32_t changes;  // notes and note releases so far
    uint32_t loops;    // backward jumps taken
    int32_t phase;
    int32_t filter;
    double samples_per_tick;
    double countdown;
};

// One piece of an effect: a sweep from start to end Hz (0 = silence); duration 0 ends a list.
struct SpeakerSegment {
    uint16_t start_hz;
    uint16_t end_hz;
    uint16_t ms;
};

bool speaker_init(SpeakerState *state, const uint8_t *source, size_t length, double tick_hz);
bool speaker_load(SpeakerState *state, const uint8_t *source, size_t length);
// Starts song 0..15; false (and silence) when the song has no speaker version.
bool speaker_start_song(SpeakerState *state, int song);
void speaker_stop(SpeakerState *state);
bool speaker_is_playing(const SpeakerState *state);
// Whether the song has ended or jumped back at least once.
bool speaker_looped(const SpeakerState *state);
void speaker_tick(SpeakerState *state);
// n samples of music at 44100 Hz, running ticks as they fall due. Allocates nothing.
void speaker_render(SpeakerState *state, int16_t *out, int n);

// Effect id 0..13 (others get the plain beep).
const SpeakerSegment *speaker_effect(int id);
size_t speaker_effect_length(const SpeakerSegment *effect);
// Writes speaker_effect_length(effect) samples; returns that count.
size_t speaker_render_effect(const SpeakerSegment *effect, int16_t *out);

// The --dump-pcspk listing: the ticks at which the tone changed ("tick divisor") and the song's
// end ("tick off"). Returns false when the state can't be made.
bool speaker_dump(FILE *out, const uint8_t *image, size_t length, int song, int ticks);
