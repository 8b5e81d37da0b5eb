/*
 * Turns song text into driver byte-code and lays it into a KitImage together with the instruments
 * and lookup tables. kit_put_music first claims fixed places, then adds the effect records to the
 * heap, then takes the songs in turn: phrases, channels, instruments, tempo record, speaker
 * stream. Streams go through place_stream, which runs kit_assemble once to learn the size and
 * again with the real address. The song pointers gathered on the way are written to their fixed
 * tables after the loop, when they are all known. A failure ends the work with false, and what was
 * already placed stays in the image.
 */
#include "kit/music_writer.h"

#include <SDL3/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>

// Fixed places of the drivers' data.
static constexpr uint32_t EFFECT_TABLE = 0x156;
// 0x160 bytes are 176 words. With one 0xFFFF closing the list of each of the 16 songs, 160 stream
// pointers fit.
static constexpr uint32_t CHANNEL_LISTS = 0x515, CHANNEL_LISTS_END = 0x675;
// 0x2A2 bytes are 337 words. The 16 terminators and 16 tempo entries leave 305 for instruments and
// drums, filler entries included.
static constexpr uint32_t INSTRUMENT_LISTS = 0x675, INSTRUMENT_LISTS_END = 0x917;
// The three tables touch: 0x948 + 19 = 0x95B and 0x95B + 11 = 0x966. Lengthening OPERATORS or
// VOICES would run into the next table.
static constexpr uint32_t OPERATOR_TABLE = 0x948, VOICE_TABLE = 0x95B, NOTE_TABLE = 0x966;
static constexpr uint32_t SPEAKER_SONGS = 0x982, SPEAKER_TEMPOS = 0x9A2;
static constexpr uint32_t CHANNEL_RECORDS = 0x9B3, CHANNEL_RECORD_SIZE = 17;
static constexpr uint32_t SPEAKER_WORKING = 0xB07, SPEAKER_DIVISORS = 0xB20;
static constexpr uint32_t BASS_DRUM_RECORD = 0xB9A;
static constexpr uint32_t HEAP_LOW = 0x0C00, HEAP_HIGH = 0x5057;

// The chip's operators, laid out so that a melodic voice's carrier is at (voice table + 3) and a
// single-operator drum's at (voice table) with a value of 14 or more, as both the programming and
// the volume code of the driver look them up.
static constexpr uint8_t OPERATORS[19] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 19, 17, 18, 20, 21, 0};
static constexpr uint8_t VOICES[11] = {0, 1, 2, 6, 7, 8, 10, 16, 15, 17, 14};

static bool fail(std::string *error, const std::string &text) {
    if (error) *error = text;
    return false;
}

// The position in NAMES is the semitone: c is 0, e is 4, f is 5, and the blanks stand where the
// sharps fall. Needs a non-empty token. *used tells the caller where an octave digit may follow,
// and stays unset when -1 is returned.
static int note_index(std::string_view t, size_t *used) {
    static constexpr const char *NAMES = "c d ef g a b";
    const char *p = std::strchr(NAMES, t[0]);
    if (!p || t[0] == ' ') return -1;
    int n = static_cast<int>(p - NAMES);
    *used = 1;
    if (t.size() > 1 && t[1] == '#') {
        ++n;
        *used = 2;
    }
    return n;
}

// At most three digits are taken, so the sum can't overflow. *value is written only on success,
// which lets kit_assemble pass its running octave directly.
static bool parse_number(std::string_view t, int lo, int hi, int *value) {
    if (t.empty() || t.size() > 3) return false;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    *value = v;
    return true;
}

// One pass over the tokens, with addresses written as base plus the offset in out. On failure out
// holds the bytes made so far, so callers must go by the return value.
bool kit_assemble(std::string_view text, uint16_t base, const std::vector<KitPhraseAddress> &phrases, bool is_phrase,
                  std::vector<uint8_t> *out, std::string *error) {
    out->clear();
    int octave = 2;
    long loop_at = -1;
    // Offset of the open repeat's body, or -1 when none is open. There is a single slot, so
    // repeats can't be nested.
    long repeat_at = -1;
    bool ended = false;
    auto put_address = [&](uint32_t address) {
        out->push_back(static_cast<uint8_t>(address & 0xFF));
        out->push_back(static_cast<uint8_t>((address >> 8) & 0xFF));
    };
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '|')) ++i;
        if (i >= text.size()) break;
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '\t' && text[j] != '|') ++j;
        std::string_view t = text.substr(i, j - i);
        i = j;
        if (ended) return fail(error, "events after the end: " + std::string(t));
        int v = 0;
        size_t used = 0;
        // "end" begins with the note letter e, so both words are kept away from note_index.
        // Command letters are capitals and don't clash with the lower-case notes.
        int n = (t == "end" || t == "loop") ? -1 : note_index(t, &used);
        if (n >= 0) {
            // The octave is parsed into the running one and so stays for the notes after it: "e3
            // g" gives 0x34 0x37.
            if (used < t.size() && !parse_number(t.substr(used), 0, 7, &octave))
                return fail(error, "bad note " + std::string(t));
            out->push_back(static_cast<uint8_t>((octave << 4) | n));
        } else if (t == "r") {
            out->push_back(0x0C);
        } else if (t == ">" || t == "<") {
            octave += t == ">" ? 1 : -1;
            if (octave < 0 || octave > 7) return fail(error, "octave out of range");
        } else if (t == "*") {
            loop_at = static_cast<long>(out->size());
        } else if (t == "loop" || t == "end") {
            if (t == "loop") {
                out->push_back(0xF4);
                // Without a "*" the jump goes to offset 0, the start of the stream.
                put_address(base + static_cast<uint32_t>(loop_at < 0 ? 0 : loop_at));
            } else {
                out->push_back(0xFF);
            }
            ended = true;
        } else if (t[0] == '[') {
            if (repeat_at >= 0 || !parse_number(t.substr(1), 1, 255, &v))
                return fail(error, "bad repeat " + std::string(t));
            out->push_back(0xF1);
            out->push_back(static_cast<uint8_t>(v));
            // Taken after the count byte, so the jump back lands on the body and doesn't start the
            // repeat anew. At base 0x1000, "[3 c ]" becomes F1 03 20 F2 02 10.
            repeat_at = static_cast<long>(out->size());
        } else if (t == "]") {
            if (repeat_at < 0) return fail(error, "] without [");
            out->push_back(0xF2);
            put_address(base + static_cast<uint32_t>(repeat_at));
            repeat_at = -1;
        } else if (t[0] == '@') {
            // Only phrases already in the list are found. kit_put_music adds each phrase after
            // assembling it, so a phrase can call earlier ones but neither itself nor a later one.
            auto found = std::find_if(phrases.begin(), phrases.end(),
                                      [&](const KitPhraseAddress &p) { return p.name == t.substr(1); });
            if (found == phrases.end()) return fail(error, "no phrase " + std::string(t));
            out->push_back(0xF0);
            put_address(found->address);
        } else if (t == "P") {
            out->push_back(0xE1);
        } else {
            struct Command {
                char letter;
                int lo, hi;
                uint8_t base;
            };
            static constexpr Command COMMANDS[] = {
                {'L', 0, 7, 0x80},  {'V', 0, 15, 0x90}, {'B', 0, 15, 0xA0}, {'A', 0, 15, 0xB0},
                {'G', 0, 15, 0xC0}, {'W', 0, 15, 0xD0}, {'O', 0, 7, 0},     {'I', 0, 14, 0xE0},
            };
            const Command *c = nullptr;
            for (const Command &k : COMMANDS) c = (k.letter == t[0]) ? &k : c;
            if (!c || !parse_number(t.substr(1), c->lo, c->hi, &v))
                return fail(error, "unknown event " + std::string(t));
            // O changes only the assembler's state and writes no byte, since each note byte
            // carries its octave in the high four bits.
            if (c->letter == 'O')
                octave = v;
            else if (c->letter == 'I')
                out->push_back(v == 0 ? 0xE0 : static_cast<uint8_t>(0xE1 + v));  // 0xE1 is the drums
            else
                out->push_back(static_cast<uint8_t>(c->base + v));
        }
    }
    if (repeat_at >= 0) return fail(error, "[ without ]");
    if (is_phrase) {
        // The return is appended here, so a phrase that also jumped or finished would never reach
        // it.
        if (ended) return fail(error, "a phrase returns by itself");
        out->push_back(0xF3);
    } else if (!ended) {
        out->push_back(0xFF);
    }
    return true;
}

// Assembles at a place found for it in the heap.
static int32_t place_stream(KitImage *image, std::string_view text, const std::vector<KitPhraseAddress> &phrases,
                            bool is_phrase, const char *name) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The trial run at base 0 gives the final size, because an address takes two bytes whatever
    // its value.
    if (!kit_assemble(text, 0, phrases, is_phrase, &bytes, &error)) {
        SDL_Log("kit: %s: %s", name, error.c_str());
        return -1;
    }
    int32_t at = kit_image_alloc(image, bytes.size(), "music data", HEAP_LOW, HEAP_HIGH);
    if (at < 0) return -1;
    // The result needs no check: the same text and phrases have just passed, and base affects only
    // the address bytes.
    kit_assemble(text, static_cast<uint16_t>(at), phrases, is_phrase, &bytes, &error);
    std::memcpy(image->bytes.data() + at, bytes.data(), bytes.size());
    return at;
}

bool kit_put_music(KitImage *image, const KitMusic &music) {
    // Each step runs only while ok holds, so the first failure skips the rest.
    bool ok = kit_image_put(image, OPERATOR_TABLE, OPERATORS, "operator table");
    ok = ok && kit_image_put(image, VOICE_TABLE, VOICES, "voice table");
    ok = ok && kit_image_reserve(image, 0x172, 3, "music working");
    ok = ok && kit_image_reserve(image, 0x917, 2, "music working");
    // The driver's copy of register 0xBD starts with rhythm mode on, so that drums sound.
    const uint8_t rhythm = 0x20;
    ok = ok && kit_image_put(image, 0x919, {&rhythm, 1}, "music working");
    ok = ok && kit_image_reserve(image, 0x980, 2, "music working");
    ok = ok && kit_image_reserve(image, SPEAKER_WORKING, 16, "speaker working");
    ok = ok && kit_image_put_words(image, SPEAKER_DIVISORS, music.divisors, "speaker divisors");
    ok = ok && kit_image_put(image, BASS_DRUM_RECORD, music.bass_drum, "bass drum record");
    if (!ok) return false;

    std::vector<uint16_t> effect_pointers;
    for (const KitInstrument &e : music.effects) {
        int32_t at = kit_image_add(image, e, "music data", HEAP_LOW, HEAP_HIGH);
        if (at < 0) return false;
        effect_pointers.push_back(static_cast<uint16_t>(at));
    }
    if (!kit_image_put_words(image, EFFECT_TABLE, effect_pointers, "effect table")) return false;

    std::vector<uint16_t> channel_lists, instrument_lists;
    std::array<uint16_t, 16> speaker_songs{};
    std::array<uint8_t, 16> speaker_tempos{};
    size_t most_channels = 0;
    for (size_t s = 0; s < music.songs.size(); ++s) {
        const KitSong &song = music.songs[s];
        char name[32];
        SDL_snprintf(name, sizeof name, "song %llu", static_cast<unsigned long long>(s));
        // All 16 songs must pass, even one without channels, since the tempo record below copies
        // the first instrument. The limit of 15 keeps melodic entries below the drums' index 15,
        // and 8 drums match octaves 0 to 7.
        if (song.instruments.empty() || song.instruments.size() > 15 || song.drums.size() > 8) {
            SDL_Log("kit: %s needs 1 to 15 instruments and at most 8 drums", name);
            return false;
        }
        std::vector<KitPhraseAddress> phrases;
        for (const KitPhrase &p : song.phrases) {
            int32_t at = place_stream(image, p.events, phrases, true, name);
            if (at < 0) return false;
            phrases.push_back({p.name, static_cast<uint16_t>(at)});
        }
        std::vector<uint16_t> streams;
        for (const std::string &c : song.channels) {
            int32_t at = place_stream(image, c, phrases, false, name);
            if (at < 0) return false;
            streams.push_back(static_cast<uint16_t>(at));
        }
        most_channels = std::max(most_channels, streams.size());
        channel_lists.insert(channel_lists.end(), streams.begin(), streams.end());
        // Written even for a song without channels, so that the s-th list still belongs to song s.
        channel_lists.push_back(0xFFFF);

        // Instruments: melodic 0..14 (the list is filled up to 15 when the song has drums), the
        // drums from 15 on, and a last entry whose low byte is the tempo.
        std::vector<uint16_t> list;
        for (const KitInstrument &ins : song.instruments) {
            int32_t at = kit_image_add(image, ins, "music data", HEAP_LOW, HEAP_HIGH);
            if (at < 0) return false;
            list.push_back(static_cast<uint16_t>(at));
        }
        // With 3 instruments and 2 drums, entries 3 to 14 repeat the first instrument, the drums
        // land at 15 and 16, and the tempo entry at 17.
        if (!song.drums.empty()) {
            while (list.size() < 15) list.push_back(list.front());
            for (const KitDrum &d : song.drums) {
                // A drum's record is 12 bytes long: the voice comes before the 11 register bytes.
                std::vector<uint8_t> record{d.voice};
                record.insert(record.end(), d.record.begin(), d.record.end());
                int32_t at = kit_image_add(image, record, "music data", HEAP_LOW, HEAP_HIGH);
                if (at < 0) return false;
                list.push_back(static_cast<uint16_t>(at));
            }
        }
        // The tempo is carried by the address itself, so the block has to lie where the low byte
        // matches: for tempo 6, a place such as 0x0D06. It is filled with a copy of the first
        // instrument, so the entry still points to a full record.
        int32_t tempo_at = kit_image_alloc(image, 11, "music data", HEAP_LOW, HEAP_HIGH, song.tempo);
        if (tempo_at < 0) return false;
        std::memcpy(image->bytes.data() + tempo_at, song.instruments.front().data(), 11);
        list.push_back(static_cast<uint16_t>(tempo_at));
        instrument_lists.insert(instrument_lists.end(), list.begin(), list.end());
        instrument_lists.push_back(0xFFFF);

        // A stream of its own wins even when speaker is false. Otherwise the speaker shares the
        // first channel's bytes by pointing at the same address, and with neither the pointer
        // stays 0.
        if (!song.speaker_events.empty()) {
            int32_t at = place_stream(image, song.speaker_events, phrases, false, name);
            if (at < 0) return false;
            speaker_songs[s] = static_cast<uint16_t>(at);
        } else if (song.speaker && !streams.empty()) {
            speaker_songs[s] = streams.front();
        }
        speaker_tempos[s] = song.tempo;
    }
    // Checked before either list is written, as an overlong channel list would reach into the
    // instrument lists, and those into the working bytes at 0x917. Ending exactly at the limit is
    // allowed.
    if (CHANNEL_LISTS + channel_lists.size() * 2 > CHANNEL_LISTS_END ||
        INSTRUMENT_LISTS + instrument_lists.size() * 2 > INSTRUMENT_LISTS_END) {
        SDL_Log("kit: the songs' channel or instrument lists are too long");
        return false;
    }
    // The note table's last two entries are the speaker pointers of songs 0 and 1: no stream plays
    // notes 14 and 15.
    std::array<uint16_t, 16> notes = music.fnumbers;
    // 0x966 + 14 * 2 = 0x982, where SPEAKER_SONGS begins. Both tables are put below and cover
    // these four bytes, so they must agree there; whatever the caller set in fnumbers[14] and [15]
    // is dropped.
    notes[14] = speaker_songs[0];
    notes[15] = speaker_songs[1];
    ok = kit_image_put_words(image, NOTE_TABLE, notes, "note table");
    ok = ok && kit_image_put_words(image, CHANNEL_LISTS, channel_lists, "channel lists");
    ok = ok && kit_image_put_words(image, INSTRUMENT_LISTS, instrument_lists, "instrument lists");
    // Sized by the song with the most channels, plus one record. 0x9B3 + 20 * 17 = 0xB07, so 19
    // channels fill the space up to SPEAKER_WORKING.
    ok = ok && kit_image_reserve(image, CHANNEL_RECORDS, CHANNEL_RECORD_SIZE * (most_channels + 1), "music working");
    ok = ok && kit_image_put_words(image, SPEAKER_SONGS, speaker_songs, "speaker song pointers");
    ok = ok && kit_image_put(image, SPEAKER_TEMPOS, speaker_tempos, "speaker tempos");
    return ok;
}

std::array<uint16_t, 16> kit_standard_fnumbers() {
    // F = f * 2^(20 - block) / 49716; octave 0 plays in block 2, where C is 65.41 Hz.
    std::array<uint16_t, 16> table{};
    for (int n = 0; n < 12; ++n) {
        double f = 65.406 * std::pow(2.0, n / 12.0);
        // 1 << 18 is 2^(20 - 2) for block 2. C gives 344.9, stored as 345, and B gives 651, within
        // the chip's 10-bit F-number. Entries 12 to 15 stay 0.
        table[n] = static_cast<uint16_t>(std::lround(f * (1 << 18) / 49716.0));
    }
    return table;
}

std::array<uint16_t, 16> kit_standard_divisors() {
    std::array<uint16_t, 16> table{};
    for (int n = 0; n < 12; ++n) {
        double f = 65.406 * std::pow(2.0, n / 12.0);
        // The PC timer's 1193182 Hz clock over the pitch: C gives 18243, which fits the 16-bit
        // divisor.
        table[n] = static_cast<uint16_t>(std::lround(1193182.0 / f));
    }
    for (int n = 12; n < 16; ++n) table[n] = 1;  // silent (a rest is written at octave 0)
    return table;
}
