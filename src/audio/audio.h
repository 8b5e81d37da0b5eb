// The sound output: one SDL audio stream, the mixer in its callback, the effect cache played on
// four voices, and the two music devices (the AdLib card through the FM chip and the game's
// music driver, or the PC speaker) behind one small interface.
#pragma once
#include <cstdint>

#include "core/config.h"
#include "audio/adlib.h"
#include "audio/opl.h"

constexpr int AUDIO_EFFECT_COUNT = 14;
constexpr int AUDIO_VOICE_COUNT = 4;
constexpr int AUDIO_QUEUE_SIZE = 8;
constexpr int AUDIO_BLOCK = 1024;  // the mixer's block and the music thread's block, in samples

// Opens the output on the default playback device with the settings' music device. Returns
// false (and logs why) when anything is missing: the game then runs silent.
bool audio_init(const Config &config);
// Closes the stream and the music device and frees the effect cache.
void audio_shutdown();
// Whether the music and the effects may have threads of their own (the default). Without, and
// wherever a thread can't start, the music is rendered in the audio callback and the effects one
// after another at start-up, to the same samples. Takes effect when the output is next opened.
void audio_allow_threads(bool allowed);
// The music device of the settings copy: 0 AdLib, 1 PC speaker.
int audio_device();
bool audio_is_open();
// Moves the output to another music device and restarts the current song on it: an open output
// stays open and changes over at once, its effects following from a thread of their own the
// first time (silent until then); a closed one is opened anew. Returns whether the output is
// open on the new device (false: the open output stays with the old one, a closed one closed).
bool audio_set_device(int device);
// Whether the mixer holds the device's effects: at once after a start or a switch back (on a
// host without threads, from the first frame's end on: the effects follow the frames), and
// after a first switch once their thread has rendered them.
bool audio_effects_ready();
// Songs 0..15; a song is remembered even while the output is closed.
void audio_play_song(int song);
void audio_stop_music();
void audio_pause(bool paused);
// Effects 0..13.
void audio_play_sfx(int id);
// The music and effects volumes, 0..100 each (clamped), applied by the mixer from its next block
// and kept for a device switch. They read 100 until set or opened.
void audio_set_volumes(int music, int effects);
int audio_music_volume();
int audio_effects_volume();
// Whether the current song's end / first loop has been heard (false without output).
bool audio_music_finished();
bool audio_music_looped();

// ---- The mixer, on plain records so that it can be driven without a device.

// One pre-rendered effect: signed 16-bit mono samples at the music device's rate.
struct EffectSlot {
    int16_t *samples;
    uint32_t count;
};

struct Voice {
    const EffectSlot *slot;  // nullptr = the voice is free
    uint32_t position;
};

struct Mixer {
    EffectSlot slots[AUDIO_EFFECT_COUNT];
    Voice voices[AUDIO_VOICE_COUNT];
    int queue[AUDIO_QUEUE_SIZE];
    int queued;
    int music_level;   // 0..100
    int effect_level;  // 0..100
};

// Queues effect id (0..13) unless the queue is full; returns whether it was queued.
bool audio_queue_effect(Mixer *mixer, int id);
// Puts every queued effect on a voice, in order, and empties the queue.
void audio_start_effects(Mixer *mixer);
// Mixes one block of n (<= AUDIO_BLOCK) samples into out: the first music_count samples of music
// and the playing voices, which move on. When music_gives_way is set (the speaker can sound only
// one thing) the music stays silent for as long as the longest playing effect.
void audio_mix_block(Mixer *mixer, const int16_t *music, int music_count, bool music_gives_way,
                     int16_t *out, int n);

// ---- The music devices.

struct MusicBackend {
    const char *name;
    int rate;
    bool music_gives_way;
    bool (*open)(const Config &config);
    void (*close)();
    bool (*prepare_effects)(const Config &config, EffectSlot *slots, int count);
    void (*command)(int kind, int argument);  // 1 = play song `argument`, 2 = stop
    int (*render)(int16_t *out, int n);       // returns the number of music samples written
    bool (*finished)();
    bool (*looped)();
};

// The record of music device 0 (AdLib) or 1 (PC speaker).
const MusicBackend *audio_backend(int device);

// Length of the AdLib music ring in samples for a music_buffer_ms setting.
int audio_music_ring_capacity(int music_buffer_ms);

// The FM chip with the music driver on it, ticked at tick_hz: what the AdLib device renders with.
// About 100 KB: allocate it.
struct OplMusic {
    OplChip chip;
    MusicDriver driver;
    double samples_per_tick;
    double countdown;
};

// Resets the chip and loads the driver over the 65,536-byte image, its writes going to the chip.
bool opl_setup(OplMusic *music, const uint8_t *image, double tick_hz);
// n samples of output A at 49716 Hz, running driver and effect ticks as they fall due.
void opl_render(OplMusic *music, int16_t *out, int n);
