// The AdLib music driver. Everything is addressed by 16-bit offsets into the driver's copy of the
// image, so every read and write wraps inside the 64 KB and can never leave it.
#include "audio/adlib.h"

#include <SDL3/SDL.h>

#include "data/assets.h"

#include <cstring>

namespace {

// Tables and working variables at their fixed places in the image.
constexpr uint16_t EFFECT_TABLE = 342;
// A word: the ticks the current effect still has to run, set to 15 by music_sfx_start.
constexpr uint16_t EFFECT_COUNTDOWN = 370;
constexpr uint16_t EFFECT_ACTIVE = 372;
// One list of words per song, back to back, each closed by 0xFFFF. A word is the offset where one
// channel's stream begins.
constexpr uint16_t SONG_CHANNEL_LISTS = 1301;
// Laid out like the channel lists, but the words are offsets of instrument records, and the last
// word before the end mark holds the tempo.
constexpr uint16_t SONG_INSTRUMENT_LISTS = 1653;
constexpr uint16_t CURRENT_INSTRUMENTS = 2327;
// The driver's copy of register 0xBD. The chip's registers can't be read back, so changing one
// drum bit needs this copy to keep the others.
constexpr uint16_t RHYTHM_COPY = 2329;
constexpr uint16_t OPERATOR_TABLE = 2376;
// One byte per voice: where its entry lies in OPERATOR_TABLE, which in turn gives the operator's
// register offset.
constexpr uint16_t VOICE_TABLE = 2395;
// Words with the low pitch byte for 0xA0 and the high bits for 0xB0; a zero entry is a rest.
constexpr uint16_t NOTE_TABLE = 2406;
constexpr uint16_t TEMPO_COUNTER = 2432;
constexpr uint16_t TEMPO_RELOAD = 2433;
constexpr uint16_t CHANNEL_RECORDS = 2483;
constexpr uint16_t BASS_DRUM_RECORD = 2970;

// One more than the last field, CH_LEGATO_IN_FORCE at 16. A new field means raising this, which
// moves every record after the first.
constexpr int RECORD_SIZE = 17;
// Channel record bytes.
constexpr int CH_LENGTH = 0;
constexpr int CH_VOLUME = 1;
constexpr int CH_GROUP2 = 2;
// Used for the duration when CH_LENGTH is 7.
constexpr int CH_ALT_LENGTH = 3;
constexpr int CH_LEGATO = 4;
constexpr int CH_VOICE = 5;
// Below 15 the channel is melodic; from 15 up it plays percussion.
constexpr int CH_INSTRUMENT = 6;
// Ticks left of the current note; the stream is read on when this was 0 or 1 before the tick's
// decrement.
constexpr int CH_DURATION = 7;
constexpr int CH_NOTE = 8;
// For percussion the octave picks the drum: instrument = octave + 15.
constexpr int CH_OCTAVE = 9;
// Room for one return offset, so calls don't nest: a second 0xF0 before the 0xF3 replaces the
// first return.
constexpr int CH_RETURN = 10;
constexpr int CH_REPEAT = 12;
// Offset of the next command, or one of the two marks below.
constexpr int CH_STREAM = 13;
constexpr int CH_PREVIOUS_NOTE = 15;
constexpr int CH_LEGATO_IN_FORCE = 16;

// Differs from LIST_END because a finished channel is stepped over, while the end mark stops the
// scan of all the records.
constexpr uint16_t STREAM_FINISHED = 0xFFFE;
constexpr uint16_t LIST_END = 0xFFFF;

// The bounds that keep an image which does not follow the layout from hanging the driver.
// A game song has a handful of channels; a list is cut after this many records (the last one
// becomes the end mark), so the records stay well inside the image and every scan ends.
constexpr int MAX_CHANNEL_RECORDS = 64;
// Skipping to song n's lists looks at most this many words per list (the whole image once).
constexpr int MAX_LIST_WORDS = 32768;
// A channel must reach a note or its end within this many commands in one tick; a stream that
// calls or jumps in a circle without a note is finished instead of hanging the tick.
constexpr int MAX_COMMANDS_PER_TICK = 4096;

// Register bases in the order of a record's bytes. The level (0x40) comes third, which is why
// apply_volume reads byte 2 of the record.
constexpr uint8_t INSTRUMENT_REGISTERS[5] = {0x60, 0x80, 0x40, 0x20, 0xE0};

uint8_t byte_at(const MusicDriver *d, uint32_t offset) { return image_byte(d->image, offset); }
uint16_t word_at(const MusicDriver *d, uint32_t offset) { return image_word(d->image, offset); }
void set_byte(MusicDriver *d, uint32_t offset, uint8_t value) { image_set_byte(d->image, offset, value); }
void set_word(MusicDriver *d, uint32_t offset, uint16_t value) { image_set_word(d->image, offset, value); }

void emit(MusicDriver *d, int reg, int value) {
    // A driver without a callback still runs; its writes are simply dropped.
    if (d->write) d->write(d->user, reg & 0xFF, value & 0xFF);
}

uint32_t record_at(int index) { return CHANNEL_RECORDS + uint32_t(index) * RECORD_SIZE; }

// The drum-key bit of 0xBD for a voice: bit 4 for the bass drum (voice 6) down to bit 0 for the
// hi-hat (voice 10); other voices have none.
uint8_t drum_bit(int voice) {
    if (voice < 6 || voice > 10) return 0;
    return uint8_t(16 >> (voice - 6));
}

// The instrument record of instrument i in the current song's list; percussion instruments
// carry their voice in an extra byte in front.
uint16_t instrument_record(const MusicDriver *d, int instrument, bool with_voice_byte) {
    uint16_t list = word_at(d, CURRENT_INSTRUMENTS);
    uint16_t record = word_at(d, list + 2u * uint32_t(instrument));
    // Stepping over the voice byte puts the first register byte at record + 0 for both kinds, so
    // write_record needs no special case.
    if (instrument >= 15 && !with_voice_byte) record = uint16_t(record + 1);
    return record;
}

// Writes an 11-byte record to the main operator and its modulator (3 lower) and the channel's
// feedback/connection register.
void write_record(MusicDriver *d, uint16_t record, int main_op, int channel_reg, bool whole) {
    for (int k = 0; k < 5; ++k) emit(d, INSTRUMENT_REGISTERS[k] + main_op, byte_at(d, record + k));
    // Voices above 6 have a single operator and share their channel, so the modulator and the
    // connection register must be left alone for them.
    if (!whole) return;
    for (int k = 0; k < 5; ++k)
        emit(d, INSTRUMENT_REGISTERS[k] + main_op - 3, byte_at(d, record + 5 + k));
    emit(d, channel_reg, byte_at(d, record + 10));
}

void program_instrument(MusicDriver *d, uint32_t rec) {
    int instrument = byte_at(d, rec + CH_INSTRUMENT);
    int voice = byte_at(d, rec + CH_VOICE);
    uint16_t record = instrument_record(d, instrument, false);
    // For two-operator voices the table entry leads to the modulator, and 3 further on is the main
    // operator; write_record goes back by 3 for the modulator.
    int index = byte_at(d, VOICE_TABLE + uint32_t(voice)) + (voice <= 6 ? 3 : 0);
    int main_op = byte_at(d, OPERATOR_TABLE + uint32_t(index));
    write_record(d, record, main_op, 0xC0 + voice, voice < 7);
}

void apply_volume(MusicDriver *d, uint32_t rec, int volume) {
    // Kept in the record so that handle_note can apply it again after a change of drum.
    set_byte(d, rec + CH_VOLUME, uint8_t(volume));
    int voice = byte_at(d, rec + CH_VOICE);
    int t = byte_at(d, VOICE_TABLE + uint32_t(voice));
    int index = t < 14 ? t + 3 : t;
    uint16_t record = instrument_record(d, byte_at(d, rec + CH_INSTRUMENT), false);
    int level = byte_at(d, record + 2u) & 0x3F;
    int op = byte_at(d, OPERATOR_TABLE + uint32_t(index));
    // The chip's level is an attenuation: 0 is loudest, 63 quietest. Volume 15 leaves the
    // instrument's level as it is: level 10 gives 63 - (53 * 16 >> 4) = 10. Volume 7 gives 63 -
    // (53 * 8 >> 4) = 37.
    emit(d, 0x40 + op, 63 - (((63 - level) * (volume + 1)) >> 4));
}

void percussion_select(MusicDriver *d, uint32_t rec) {
    int instrument = byte_at(d, rec + CH_OCTAVE) + 15;
    set_byte(d, rec + CH_INSTRUMENT, uint8_t(instrument));
    int voice = byte_at(d, instrument_record(d, instrument, true));
    set_byte(d, rec + CH_VOICE, uint8_t(voice));
    if (voice >= 6 && voice <= 13)
        set_byte(d, RHYTHM_COPY, uint8_t(byte_at(d, RHYTHM_COPY) | drum_bit(voice)));
    program_instrument(d, rec);
}

void handle_note(MusicDriver *d, uint32_t rec, uint8_t note_byte) {
    int note = note_byte & 0x0F;
    // Note bytes are below 0x80, so the octave is 0..7.
    int octave = note_byte >> 4;
    set_byte(d, rec + CH_PREVIOUS_NOTE, byte_at(d, rec + CH_NOTE));
    set_byte(d, rec + CH_NOTE, uint8_t(note));
    set_byte(d, rec + CH_OCTAVE, uint8_t(octave));
    uint16_t fnum = word_at(d, NOTE_TABLE + 2u * uint32_t(note));
    int instrument = byte_at(d, rec + CH_INSTRUMENT);
    if (fnum == 0) {
        // A rest writes nothing to the chip, so a note that was sounding isn't keyed off here.
        set_byte(d, rec + CH_LEGATO_IN_FORCE, byte_at(d, rec + CH_LEGATO));
    } else if (instrument < 15) {
        int voice = byte_at(d, rec + CH_VOICE);
        emit(d, 0xA0 + voice, fnum & 0xFF);
        // Keying off first makes the chip start a new attack. With legato in force this is
        // skipped, and the pitch slides over without one.
        if (byte_at(d, rec + CH_LEGATO_IN_FORCE) != 1) emit(d, 0xB0 + voice, 0);
        // Bits 0-1 are the high pitch bits, bits 2-4 the chip's block and 0x20 the key. Pitch
        // 0x157 in octave 2 gives 0x01 | 0x10 | 0x20 = 0x31.
        emit(d, 0xB0 + voice, (fnum >> 8) | ((octave + 2) << 2) | 0x20);
        // Copied after the key-off test, so a legato command acts from the note after the next one
        // on.
        set_byte(d, rec + CH_LEGATO_IN_FORCE, byte_at(d, rec + CH_LEGATO));
    } else {
        if (octave + 15 != instrument) {
            percussion_select(d, rec);
            // Programming the new drum has just written the record's own level, so the channel's
            // volume must be put back.
            apply_volume(d, rec, byte_at(d, rec + CH_VOLUME));
        }
        // Read here, not earlier, because percussion_select may have changed the voice.
        int voice = byte_at(d, rec + CH_VOICE);
        uint8_t copy = byte_at(d, RHYTHM_COPY);
        if (voice >= 6) {
            // A drum sounds when its bit goes from 0 to 1, so it is cleared here and set again by
            // the last write of this branch.
            emit(d, 0xBD, copy & ~drum_bit(voice));
            if (voice == 6) {
                // The bass drum takes its pitch from channel 6. These writes fix it at 0x157 in
                // block 1 with the key bit clear, since 0xBD does the striking.
                emit(d, 0xA6, 0x57);
                emit(d, 0xB6, 0x00);
                emit(d, 0xB6, 0x05);
            }
        } else {
            emit(d, 0xBD, copy);
        }
        emit(d, 0xBD, copy);
    }
    // Code 0 lasts 96 ticks, 1 lasts 48, 2 lasts 24, and so on down to 1 tick for code 6; from 8
    // up the shift gives 0. Code 7 takes 64 >> alt instead, so alt 2 lasts 16. A duration of 0
    // acts like 1, because music_tick reads on in both cases.
    int code = byte_at(d, rec + CH_LENGTH);
    int duration;
    if (code == 7) {
        int alt = byte_at(d, rec + CH_ALT_LENGTH);
        duration = alt < 8 ? 64 >> alt : 0;
    } else {
        duration = code < 16 ? 96 >> code : 0;
    }
    set_byte(d, rec + CH_DURATION, uint8_t(duration));
}

// Runs channel `index`'s stream until a note or its end.
void run_channel(MusicDriver *d, int index) {
    uint32_t rec = record_at(index);
    uint16_t pc = word_at(d, rec + CH_STREAM);
    for (int budget = 0; budget < MAX_COMMANDS_PER_TICK; ++budget) {
        // The offset of the command itself, kept so that 0xF4 can tell a backward jump from a
        // forward one.
        uint16_t at = pc;
        uint8_t op = byte_at(d, pc);
        pc = uint16_t(pc + 1);
        if (op < 0x80) {
            handle_note(d, rec, op);
            // The position is stored just when a note ends the run; until then it lives in pc.
            set_word(d, rec + CH_STREAM, pc);
            return;
        }
        int n = op & 0x0F;
        switch (op >> 4) {
        case 0x8: set_byte(d, rec + CH_LENGTH, uint8_t(n)); break;
        case 0x9: apply_volume(d, rec, n); break;
        case 0xA: set_byte(d, rec + CH_GROUP2, uint8_t(n)); break;
        case 0xB: set_byte(d, rec + CH_ALT_LENGTH, uint8_t(n)); break;
        case 0xC: set_byte(d, rec + CH_LEGATO, uint8_t(n)); break;
        case 0xD: set_byte(d, rec + CH_VOICE, uint8_t(n)); break;
        case 0xE:
            // 0xE1 turns the channel to percussion, choosing the drum by the octave of its last
            // note. The other values pick a melodic instrument: 0xE0 gives 0, 0xE2 gives 1 and
            // 0xEF gives 14, so they stay below 15.
            if (n == 1) {
                percussion_select(d, rec);
            } else {
                set_byte(d, rec + CH_INSTRUMENT, uint8_t(n == 0 ? 0 : n - 1));
                int voice = byte_at(d, rec + CH_VOICE);
                if (voice >= 6) {
                    // The channel leaves its drum, so the bit is cleared in both copy and chip;
                    // otherwise later 0xBD writes would go on setting it.
                    uint8_t copy = uint8_t(byte_at(d, RHYTHM_COPY) & ~drum_bit(voice));
                    set_byte(d, RHYTHM_COPY, copy);
                    emit(d, 0xBD, copy);
                }
                program_instrument(d, rec);
            }
            break;
        default:  // 0xF0..0xFF
            switch (op) {
            case 0xF0:
                // The call's target takes two bytes, and the return goes to the command after
                // them.
                set_word(d, rec + CH_RETURN, uint16_t(pc + 2));
                pc = word_at(d, pc);
                break;
            case 0xF1:
                set_byte(d, rec + CH_REPEAT, byte_at(d, pc));
                pc = uint16_t(pc + 1);
                break;
            case 0xF2: {
                // Counted down before the test: a count of 3 plays the passage three times. A
                // count of 0 wraps to 255 and plays it 256 times.
                uint8_t left = uint8_t(byte_at(d, rec + CH_REPEAT) - 1);
                set_byte(d, rec + CH_REPEAT, left);
                pc = left != 0 ? word_at(d, pc) : uint16_t(pc + 2);
                break;
            }
            case 0xF3: pc = word_at(d, rec + CH_RETURN); break;
            case 0xF4: {
                uint16_t target = word_at(d, pc);
                // A jump to itself counts as backward too. The index test is needed because loops
                // has 16 entries while there can be more channels.
                if (target <= at && index < 16 && d->loops[index] < 255) d->loops[index]++;
                pc = target;
                break;
            }
            default:  // 0xF5..0xFF: the channel's end
                set_word(d, rec + CH_STREAM, STREAM_FINISHED);
                return;
            }
        }
    }
    set_word(d, rec + CH_STREAM, STREAM_FINISHED);
}

// The position just past song n's list in a run of 0xFFFF-terminated lists.
uint16_t skip_lists(const MusicDriver *d, uint16_t at, int n) {
    // Passes over n whole lists, so the result is where list n begins; n = 0 returns the offset
    // unchanged.
    for (int list = 0; list < n; ++list) {
        for (int k = 0; k < MAX_LIST_WORDS; ++k) {
            uint16_t word = word_at(d, at);
            at = uint16_t(at + 2);
            if (word == LIST_END) break;
        }
    }
    return at;
}

}  // namespace

bool music_load(MusicDriver *driver, const uint8_t *source, size_t length, MusicWriteFn write,
                void *user) {
    if (!driver) return false;
    // Cleared before the source is checked, so after a failed load the driver is stopped and the
    // other operations can be called on it.
    std::memset(driver, 0, sizeof *driver);
    if (!source || length == 0) return false;
    std::memcpy(driver->image, source, length < MUSIC_IMAGE_SIZE ? length : MUSIC_IMAGE_SIZE);
    driver->write = write;
    driver->user = user;
    // Bit 0x20 of register 0x01 enables waveform selection; without it the chip ignores the 0xE0
    // bytes of the instruments.
    emit(driver, 0x01, 0x20);
    emit(driver, 0x08, 0);
    emit(driver, 0xBD, 0);
    music_silence(driver);
    return true;
}

void music_silence(MusicDriver *driver) {
    if (!driver) return;
    // The keys go off before the next loop clears the pitches, so no voice is still held while its
    // pitch drops.
    for (int reg = 0xB0; reg <= 0xB8; ++reg) emit(driver, reg, 0);
    for (int reg = 0xA0; reg <= 0xB8; ++reg) emit(driver, reg, 0);
    emit(driver, 0x08, 0);
    emit(driver, 0xBD, 0);
    // The operators' register offsets, which on this chip skip 6, 7, 14 and 15.
    constexpr uint8_t operators[18] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};
    for (uint8_t op : operators) emit(driver, 0x40 + op, 0x3F);
}

void music_start_song(MusicDriver *driver, int song) {
    if (!driver || song < 0 || song > 15) return;
    music_silence(driver);
    // Cleared so that music_all_looped doesn't count jumps of the song before.
    std::memset(driver->loops, 0, sizeof driver->loops);
    uint16_t channels = skip_lists(driver, SONG_CHANNEL_LISTS, song);
    uint16_t instruments = skip_lists(driver, SONG_INSTRUMENT_LISTS, song);
    set_word(driver, CURRENT_INSTRUMENTS, instruments);

    // The tempo is the low byte of the word before the instrument list's end mark.
    uint16_t end = instruments;
    for (int k = 0; k < MAX_LIST_WORDS && word_at(driver, end) != LIST_END; ++k)
        end = uint16_t(end + 2);
    uint8_t tempo = byte_at(driver, uint16_t(end - 2));
    set_byte(driver, TEMPO_COUNTER, tempo);
    set_byte(driver, TEMPO_RELOAD, tempo);

    for (int index = 0; index < MAX_CHANNEL_RECORDS; ++index) {
        uint16_t word = word_at(driver, channels + 2u * uint32_t(index));
        if (index == MAX_CHANNEL_RECORDS - 1) word = LIST_END;
        uint32_t rec = record_at(index);
        // A zero duration makes each channel read its stream on the first tick that runs the
        // channels.
        for (int k = 0; k < RECORD_SIZE; ++k) set_byte(driver, rec + k, 0);
        set_word(driver, rec + CH_STREAM, word);
        set_byte(driver, rec + CH_VOICE, uint8_t(index));
        // Tested after the record is written, because the end mark in CH_STREAM is what stops the
        // scans in music_tick and the two queries.
        if (word == LIST_END) break;
    }
    driver->playing = 1;
}

void music_stop(MusicDriver *driver) {
    if (!driver) return;
    driver->playing = 0;
    music_silence(driver);
}

void music_tick(MusicDriver *driver) {
    if (!driver || !driver->playing) return;
    uint8_t counter = uint8_t(byte_at(driver, TEMPO_COUNTER) - 1);
    // One tick in each round of the tempo is left out. A tempo of 4 counts 3, 2, 1 with the
    // channels running, then reloads and skips, so 3 ticks of 4 advance the song; a larger tempo
    // is faster.
    if (counter == 0) {
        set_byte(driver, TEMPO_COUNTER, byte_at(driver, TEMPO_RELOAD));
        return;
    }
    set_byte(driver, TEMPO_COUNTER, counter);
    // The scan ends at the end mark, and at the latest at the last record start_song can write.
    for (int index = 0; index < MAX_CHANNEL_RECORDS; ++index) {
        uint32_t rec = record_at(index);
        uint16_t stream = word_at(driver, rec + CH_STREAM);
        if (stream == LIST_END) break;
        if (stream == STREAM_FINISHED) continue;
        uint8_t before = byte_at(driver, rec + CH_DURATION);
        set_byte(driver, rec + CH_DURATION, uint8_t(before - 1));
        // Tested on the old value, so the wrap from 0 to 255 does no harm: the note run_channel
        // reaches writes a new duration.
        if (before >= 2) continue;
        run_channel(driver, index);
    }
}

bool music_any_channel_running(const MusicDriver *driver) {
    if (!driver || !driver->playing) return false;
    for (int index = 0; index < MAX_CHANNEL_RECORDS; ++index) {
        uint16_t stream = word_at(driver, record_at(index) + CH_STREAM);
        if (stream == LIST_END) break;
        if (stream != STREAM_FINISHED) return true;
    }
    return false;
}

bool music_all_looped(const MusicDriver *driver) {
    // No song playing counts as looped, as do finished channels below, so a caller waiting for the
    // loop isn't held up by them.
    if (!driver || !driver->playing) return true;
    for (int index = 0; index < 16; ++index) {
        uint16_t stream = word_at(driver, record_at(index) + CH_STREAM);
        if (stream == LIST_END) break;
        if (stream != STREAM_FINISHED && driver->loops[index] == 0) return false;
    }
    return true;
}

void music_rhythm_on(MusicDriver *driver) {
    if (!driver) return;
    // Bit 0x20 switches the chip to rhythm mode. Keeping it in the copy means later drum writes
    // don't switch it off.
    uint8_t copy = uint8_t(byte_at(driver, RHYTHM_COPY) | 0x20);
    set_byte(driver, RHYTHM_COPY, copy);
    emit(driver, 0xBD, copy);
}

// The bass-drum channel's operators: 0x13 carries, 0x10 modulates, 0xC6 its connection.
static void write_bass_drum(MusicDriver *d, uint16_t record) { write_record(d, record, 0x13, 0xC6, true); }

void music_sfx_start(MusicDriver *driver, int id) {
    // The table has room for 14 words, 342 + 2 * 14 = 370, where EFFECT_COUNTDOWN starts.
    if (!driver || id < 0 || id > 13) return;
    set_word(driver, EFFECT_COUNTDOWN, 15);
    uint16_t record = word_at(driver, EFFECT_TABLE + 2u * uint32_t(id));
    set_byte(driver, EFFECT_ACTIVE, 1);
    write_bass_drum(driver, record);
}

bool music_sfx_active(const MusicDriver *driver) {
    return driver && byte_at(driver, EFFECT_ACTIVE) != 0;
}

void music_sfx_tick(MusicDriver *driver) {
    if (!music_sfx_active(driver)) return;
    uint8_t copy = byte_at(driver, RHYTHM_COPY);
    // Each tick strikes the bass drum afresh: bit off, pitch set, bit on. An effect is thus 15
    // strikes of its instrument.
    emit(driver, 0xBD, copy & ~0x10);
    emit(driver, 0xA6, 0x57);
    emit(driver, 0xB6, 0x01);
    emit(driver, 0xB6, 0x05);
    emit(driver, 0xBD, copy | 0x10);
    uint16_t left = uint16_t(word_at(driver, EFFECT_COUNTDOWN) - 1);
    set_word(driver, EFFECT_COUNTDOWN, left);
    if (left == 0) {
        emit(driver, 0xB6, 0x20);
        // Gives the bass drum its usual instrument back, since music_sfx_start wrote the effect's
        // over it.
        write_bass_drum(driver, BASS_DRUM_RECORD);
        set_byte(driver, EFFECT_ACTIVE, 0);
    }
}

namespace {
struct DumpTarget {
    FILE *out;
    // Changed by music_dump between ticks and read through the user pointer; 0 marks the writes
    // made before the first tick.
    int tick;
};

void print_write(void *user, int reg, int value) {
    auto *target = static_cast<DumpTarget *>(user);
    std::fprintf(target->out, "%d %d %d\n", target->tick, reg, value);
}
}  // namespace

bool music_dump(FILE *out, const uint8_t *image, size_t length, int song, int ticks) {
    auto *driver = static_cast<MusicDriver *>(SDL_malloc(sizeof(MusicDriver)));
    if (!driver) {
        SDL_Log("audio: out of memory for the music driver");
        return false;
    }
    DumpTarget target{out, 0};
    if (!music_load(driver, image, length, print_write, &target)) {
        SDL_Log("audio: no music data to play");
        SDL_free(driver);
        return false;
    }
    // A song outside 0..15 isn't started, and the listing then holds just the writes from
    // music_load.
    music_start_song(driver, song);
    for (int j = 1; j <= ticks; ++j) {
        target.tick = j;
        music_tick(driver);
    }
    SDL_free(driver);
    return true;
}
