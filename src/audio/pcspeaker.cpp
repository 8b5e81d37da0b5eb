// The PC speaker. The song interpreter addresses its image copy by 16-bit offsets, so nothing it
// reads or writes can leave the 64 KB.
#include "audio/pcspeaker.h"

#include <SDL3/SDL.h>

#include "data/assets.h"

#include <cmath>
#include <cstring>

namespace {

// Plays square-wave songs and short effects as signed 16-bit samples. A song is a byte stream
// inside the image, and the player keeps its stream position, tempo count, note length, repeat
// count and return address in that same image. speaker_render drives the timing: it fills samples
// up to the next tick, then calls speaker_tick, which calls next_note once the current note has
// run out. The divisor they leave in the state sets the pitch of the following samples. Initialise
// first, then start a song. Effects use neither state nor image: their segments are rendered
// straight into the caller's buffer.
constexpr uint16_t TEMPO_COUNTER = 2432;
constexpr uint16_t TEMPO_RELOAD = 2433;
// Sixteen 2-byte pointers fill 2434 to 2465, right up to the tempo bytes at 2466, which is why
// song numbers stop at 15.
constexpr uint16_t SONG_POINTERS = 2434;
constexpr uint16_t SONG_TEMPOS = 2466;
constexpr uint16_t STREAM = 2823;
constexpr uint16_t DURATION = 2825;
constexpr uint16_t RETURN_POINTER = 2826;
constexpr uint16_t REPEAT = 2828;
constexpr uint16_t GROUPS = 2831;  // the values of command groups 0..7
constexpr uint16_t DIVISORS = 2848;

constexpr int GROUP_LENGTH = 0;
constexpr int GROUP_ALT_LENGTH = 3;
constexpr int GROUP_LEGATO = 4;

constexpr uint16_t NOT_PLAYING = 0xFFFE;
constexpr uint16_t RELEASE_DIVISOR = 15000;  // the last tick of a note, about 79.5 Hz

constexpr uint32_t TIMER_HZ = 1193182;
constexpr uint32_t SLOWEST_INCREMENT = 1773160;  // divisor 0: the timer's 65536, 18.2 Hz
constexpr int LEVEL = 5000;
constexpr int DECAY_SAMPLES = 64;

// A song must reach a note or its end within this many commands in one tick; a stream that
// calls or jumps in a circle without a note ends the song instead of hanging the tick.
constexpr int MAX_COMMANDS_PER_TICK = 4096;

uint8_t byte_at(const SpeakerState *s, uint32_t offset) { return image_byte(s->image, offset); }
uint16_t word_at(const SpeakerState *s, uint32_t offset) { return image_word(s->image, offset); }
void set_byte(SpeakerState *s, uint32_t offset, uint8_t value) { image_set_byte(s->image, offset, value); }
void set_word(SpeakerState *s, uint32_t offset, uint16_t value) { image_set_word(s->image, offset, value); }

// A full 32-bit turn of the phase is one wave cycle. Divisor 0 needs its own branch to avoid
// dividing by zero, and very small divisors would overflow 32 bits, so callers silence those below
// 55.
uint32_t phase_increment(uint32_t divisor) {
    if (divisor == 0) return SLOWEST_INCREMENT;
    return uint32_t((uint64_t(TIMER_HZ) << 32) / (uint64_t(divisor) * SPEAKER_RATE));
}

// Low-pass step that moves 23/64 of the way to the level: from 0 towards 5000 it gives 1796, then
// 2947. It never overshoots, so results fit 16 bits. The division truncates, so the filter stops
// moving once it is within 2 of its target.
int32_t filter_step(int32_t filter, int32_t level) { return filter + ((level - filter) * 23) / 64; }

void end_song(SpeakerState *s) {
    set_word(s, STREAM, NOT_PLAYING);
    s->playing = false;
}

// Executes commands from the stream pointer up to the next note and plays it.
void next_note(SpeakerState *s) {
    uint16_t pc = word_at(s, STREAM);
    for (int budget = 0; budget < MAX_COMMANDS_PER_TICK; ++budget) {
        // Keeps the address of the command itself, so that a jump can be recognised as going
        // backwards.
        uint16_t at = pc;
        uint8_t op = byte_at(s, pc);
        pc = uint16_t(pc + 1);
        if (op < 0x80) {
            int octave = op >> 4;
            int note = op & 0x0F;
            // The high bits pick the octave and the low four the table entry: 0x23 reads the word
            // at 2854 and shifts it right by 2. Each octave halves the divisor and so doubles the
            // pitch.
            s->divisor = uint16_t(word_at(s, DIVISORS + 2u * uint32_t(note)) >> octave);
            s->changes++;
            int code = byte_at(s, GROUPS + GROUP_LENGTH);
            int duration;
            // Length code 7 switches to the second scale, based on 64 instead of 96, two thirds as
            // long: code 2 gives 24 ticks, but code 7 with alternate 2 gives 16. The tests against
            // 16 matter because these bytes may come straight from the image, and an oversized
            // shift is undefined.
            if (code == 7) {
                int alt = byte_at(s, GROUPS + GROUP_ALT_LENGTH);
                duration = alt < 16 ? 64 >> alt : 0;
            } else {
                duration = code < 16 ? 96 >> code : 0;
            }
            set_byte(s, DURATION, uint8_t(duration));
            set_word(s, STREAM, pc);
            return;
        }
        // Commands 0x80 to 0xEF store their low four bits in group 0 to 6: 0x82 sets the length
        // code to 2.
        if (op < 0xF0) {
            set_byte(s, GROUPS + ((op >> 4) & 7u), uint8_t(op & 0x0F));
            continue;
        }
        switch (op) {
        case 0xF0:
            // The return address skips the two-byte operand. There is one place to keep it, so a
            // call inside a called passage replaces the outer return address.
            set_word(s, RETURN_POINTER, uint16_t(pc + 2));
            pc = word_at(s, pc);
            break;
        case 0xF1:
            set_byte(s, REPEAT, byte_at(s, pc));
            pc = uint16_t(pc + 1);
            break;
        case 0xF2: {
            // The count is lowered before the test, so a body that ends here runs as often as 0xF1
            // said: 3 means three passes, and 0 wraps round to 256.
            uint8_t left = uint8_t(byte_at(s, REPEAT) - 1);
            set_byte(s, REPEAT, left);
            pc = left != 0 ? word_at(s, pc) : uint16_t(pc + 2);
            break;
        }
        case 0xF3: pc = word_at(s, RETURN_POINTER); break;
        case 0xF4: {
            uint16_t target = word_at(s, pc);
            // Only a jump to itself or backwards counts as a loop; a forward jump just skips
            // ahead.
            if (target <= at) s->loops++;
            pc = target;
            break;
        }
        default:  // 0xF5..0xFF
            end_song(s);
            return;
        }
    }
    // Reached only when the command budget runs out without a note.
    end_song(s);
}

// Effects: 1000 Hz for 50 ms unless the table says otherwise.
constexpr SpeakerSegment BEEP[] = {{1000, 1000, 50}, {0, 0, 0}};
constexpr SpeakerSegment ENEMY_STRUCK[] = {{1400, 300, 70}, {0, 0, 0}};
constexpr SpeakerSegment THROW[] = {{500, 1500, 50}, {0, 0, 0}};
constexpr SpeakerSegment HERO_HIT[] = {{180, 140, 60}, {0, 0, 30}, {180, 120, 80}, {0, 0, 0}};
constexpr SpeakerSegment LANDED_ON[] = {{900, 700, 40}, {0, 0, 0}};
constexpr SpeakerSegment PICK_UP[] = {{880, 880, 40}, {1320, 1320, 60}, {0, 0, 0}};
constexpr SpeakerSegment SPRING[] = {{300, 700, 45}, {0, 0, 0}};

// Indexed by effect number, so the order matters; speaker_effect checks the range 0 to 13.
constexpr const SpeakerSegment *EFFECTS[14] = {
    BEEP, ENEMY_STRUCK, BEEP, THROW, HERO_HIT, LANDED_ON, BEEP,
    BEEP, BEEP,         PICK_UP, BEEP, BEEP, SPRING, BEEP,
};

uint32_t segment_samples(const SpeakerSegment &segment) {
    return uint32_t(uint64_t(segment.ms) * SPEAKER_RATE / 1000);
}

}  // namespace

bool speaker_init(SpeakerState *state, const uint8_t *source, size_t length, double tick_hz) {
    if (!state) return false;
    std::memset(state, 0, sizeof *state);
    // Outside 10..500 Hz (or not a number) the tick would run away or never come.
    if (!(tick_hz >= 10.0)) tick_hz = 10.0;
    if (tick_hz > 500.0) tick_hz = 500.0;
    state->samples_per_tick = SPEAKER_RATE / tick_hz;
    state->countdown = state->samples_per_tick;
    return speaker_load(state, source, length);
}

// Replaces the image and clears the song state, but leaves phase, filter and tick timing alone, so
// the output continues without a jump. A source shorter than the image is padded with zeros.
bool speaker_load(SpeakerState *state, const uint8_t *source, size_t length) {
    if (!state) return false;
    std::memset(state->image, 0, sizeof state->image);
    state->divisor = 0;
    state->playing = false;
    state->changes = 0;
    state->loops = 0;
    if (!source || length == 0) return false;
    std::memcpy(state->image, source, length < SPEAKER_IMAGE_SIZE ? length : SPEAKER_IMAGE_SIZE);
    // Must follow the copy: the source has its own bytes at this offset, and they would otherwise
    // be taken for the position of a running song.
    set_word(state, STREAM, NOT_PLAYING);
    return true;
}

bool speaker_start_song(SpeakerState *state, int song) {
    if (!state) return false;
    uint16_t pointer = (song >= 0 && song <= 15) ? word_at(state, SONG_POINTERS + 2u * uint32_t(song)) : 0;
    if (pointer == 0) {
        end_song(state);
        return false;
    }
    set_word(state, STREAM, pointer);
    // Zero makes the first tick that advances the song fetch a note at once.
    set_byte(state, DURATION, 0);
    state->loops = 0;
    state->playing = true;
    uint8_t tempo = byte_at(state, SONG_TEMPOS + uint32_t(song));
    set_byte(state, TEMPO_COUNTER, tempo);
    set_byte(state, TEMPO_RELOAD, tempo);
    return true;
}

void speaker_stop(SpeakerState *state) {
    if (state) end_song(state);
}

bool speaker_is_playing(const SpeakerState *state) {
    return state && word_at(state, STREAM) < NOT_PLAYING;
}

// Also true when nothing is playing, so a caller waiting for one full pass is released by songs
// that end as well as by those that repeat.
bool speaker_looped(const SpeakerState *state) {
    return state && (!speaker_is_playing(state) || state->loops != 0);
}

void speaker_tick(SpeakerState *state) {
    if (!speaker_is_playing(state)) return;
    uint8_t counter = uint8_t(byte_at(state, TEMPO_COUNTER) - 1);
    // The tick on which the count reaches zero only reloads it and does not advance the song. With
    // tempo 4, three ticks in four move the song on.
    if (counter == 0) {
        set_byte(state, TEMPO_COUNTER, byte_at(state, TEMPO_RELOAD));
        return;
    }
    set_byte(state, TEMPO_COUNTER, counter);
    uint8_t c = byte_at(state, DURATION);
    // The note's last tick is switched to the low release tone, which separates it from the next;
    // a legato value of 1 holds the pitch instead. A length of 24 thus gives 23 ticks of the note
    // and one of release.
    if (c == 2) {
        if (byte_at(state, GROUPS + GROUP_LEGATO) != 1) {
            state->changes++;
            state->divisor = RELEASE_DIVISOR;
        }
        set_byte(state, DURATION, 1);
        return;
    }
    set_byte(state, DURATION, uint8_t(c - 1));
    // Both 1 and 0 fall through to the next note, so a note of length 0 still lasts one advancing
    // tick.
    if (c > 1) return;
    next_note(state);
}

void speaker_render(SpeakerState *state, int16_t *out, int n) {
    if (!state || !out) return;
    while (n > 0) {
        if (state->countdown <= 0) {
            speaker_tick(state);
            // Adding rather than assigning carries the fraction over. At 605.55 samples per tick
            // the runs are 606, 606, 605 and so on, and the average rate stays exact.
            state->countdown += state->samples_per_tick;
        }
        double due = std::ceil(state->countdown);
        int m = due < n ? int(due) : n;
        if (m < 1) m = 1;
        uint32_t d = state->divisor;
        int32_t filter = state->filter;
        // Divisor 55 is about 21.7 kHz, just below half of a 44100 Hz sample rate; smaller ones
        // are played as silence. The phase then stands still while the filter glides to zero.
        if (state->playing && (d == 0 || d >= 55)) {
            uint32_t increment = phase_increment(d);
            uint32_t phase = uint32_t(state->phase);
            for (int i = 0; i < m; ++i) {
                int32_t level = int32_t(phase) < 0 ? -LEVEL : LEVEL;
                filter = filter_step(filter, level);
                out[i] = int16_t(filter);
                phase += increment;
            }
            state->phase = int32_t(phase);
        } else {
            for (int i = 0; i < m; ++i) {
                filter = filter_step(filter, 0);
                out[i] = int16_t(filter);
            }
        }
        state->filter = filter;
        out += m;
        state->countdown -= m;
        n -= m;
    }
}

const SpeakerSegment *speaker_effect(int id) {
    if (id < 0 || id > 13) return BEEP;
    return EFFECTS[id];
}

// Gives the number of samples speaker_render_effect will write, tail included, so the caller can
// size the buffer. Both must keep using the same segment lengths and tail.
size_t speaker_effect_length(const SpeakerSegment *effect) {
    size_t total = DECAY_SAMPLES;
    for (; effect && effect->ms != 0; ++effect) total += segment_samples(*effect);
    return total;
}

size_t speaker_render_effect(const SpeakerSegment *effect, int16_t *out) {
    if (!out) return 0;
    uint32_t phase = 0;
    int32_t filter = 0;
    size_t written = 0;
    for (; effect && effect->ms != 0; ++effect) {
        int32_t count = int32_t(segment_samples(*effect));
        int32_t start = effect->start_hz, end = effect->end_hz;
        uint32_t increment = 0;
        for (int32_t i = 0; i < count; ++i) {
            // Pitch is recomputed every 44 samples and held between. For a 1400 to 300 Hz slide
            // over 3087 samples, sample 1540 gives 852 Hz and divisor 1400.
            if (i % 44 == 0) {
                // The frequency goes through the timer's integer divisor, as on the hardware.
                int32_t f = start + (end - start) * i / count;
                increment = 0;
                // Above the timer's own frequency the integer divisor would be 0, which the timer
                // counts as 65536, hence the slowest tone.
                if (f > int32_t(TIMER_HZ)) {
                    increment = SLOWEST_INCREMENT;
                } else if (f > 0) {
                    uint32_t divisor = TIMER_HZ / uint32_t(f);
                    if (divisor >= 55) increment = phase_increment(divisor);
                }
            }
            int32_t level = 0;
            if (increment != 0) {
                level = int32_t(phase) < 0 ? -LEVEL : LEVEL;
                phase += increment;
            }
            filter = filter_step(filter, level);
            out[written++] = int16_t(filter);
        }
    }
    // The tail lets the filter run down towards zero, so the effect does not end with a click.
    for (int i = 0; i < DECAY_SAMPLES; ++i) {
        filter = filter_step(filter, 0);
        out[written++] = int16_t(filter);
    }
    return written;
}

// Runs the song tick by tick without rendering, and writes the tick number and divisor at each
// change, then "off" when the song ends. A song that cannot start writes nothing and still returns
// true.
bool speaker_dump(FILE *out, const uint8_t *image, size_t length, int song, int ticks) {
    auto *state = static_cast<SpeakerState *>(SDL_malloc(sizeof(SpeakerState)));
    if (!state) {
        SDL_Log("audio: out of memory for the speaker");
        return false;
    }
    if (!speaker_init(state, image, length, 72.8260498046875)) {
        SDL_Log("audio: no speaker data to play");
        SDL_free(state);
        return false;
    }
    speaker_start_song(state, song);
    for (int j = 1; j <= ticks; ++j) {
        if (!speaker_is_playing(state)) break;
        uint32_t changes = state->changes;
        speaker_tick(state);
        // Compares the change count, not the divisor, so a repeated note of the same pitch is
        // listed too.
        if (state->changes != changes) std::fprintf(out, "%d %u\n", j, unsigned(state->divisor));
        if (!speaker_is_playing(state)) {
            std::fprintf(out, "%d off\n", j);
            break;
        }
    }
    SDL_free(state);
    return true;
}
