// Small GameImages for the music tests: the driver's tables, a few instruments, and song lists
// and streams placed where a test wants them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

struct MusicImage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(65536, 0);

    // Where the tests put their data (well away from the driver's tables).
    static constexpr uint16_t MELODIC = 0x3000;     // instrument 0: a loud sine on the carrier
    static constexpr uint16_t QUIET = 0x3010;       // instrument 1: total level 0x25, KSL bits set
    static constexpr uint16_t DRUM = 0x3020;        // instrument 15: voice byte 6, then a record
    static constexpr uint16_t EFFECT = 0x3040;      // the effect instrument of every effect id
    static constexpr uint16_t STREAMS = 0x4000;     // stream k at STREAMS + 0x100 k
    static constexpr uint16_t SPEAKER_STREAMS = 0x6000;

    MusicImage() {
        // Operator table: voice w (0..6) programs entry w + 3, the carrier of channel w;
        // the drum voices 7..10 use entries 12..15.
        const uint8_t operators[16] = {0, 1, 2, 3, 4, 5, 11, 12, 13, 19, 20, 21, 0x14, 0x12, 0x15, 0x11};
        put(2376, operators, 16);
        for (int w = 0; w <= 6; ++w) bytes[2395 + w] = uint8_t(w);
        for (int w = 7; w <= 10; ++w) bytes[2395 + w] = uint8_t(w + 5);
        // Note 0 is a rest; notes 1.. are F-numbers around A.
        for (int v = 1; v < 16; ++v) word(2406 + 2 * v, uint16_t(0x200 + 0x20 * v));
        put(MELODIC, {0xF0, 0x0F, 0x00, 0x21, 0x00, 0xF0, 0x0F, 0x3F, 0x01, 0x00, 0x00});
        put(QUIET, {0xF0, 0x0F, 0xA5, 0x21, 0x00, 0xF0, 0x0F, 0x3F, 0x01, 0x00, 0x00});
        put(DRUM, {6, 0xF0, 0x0F, 0x00, 0x01, 0x00, 0xF0, 0x0F, 0x00, 0x01, 0x00, 0x00});
        put(EFFECT, {0xF8, 0x2F, 0x00, 0x01, 0x00, 0xF8, 0x2F, 0x10, 0x01, 0x00, 0x0E});
        for (int id = 0; id < 14; ++id) word(342 + 2 * id, EFFECT);
        song(0, {}, 0);
    }

    void put(uint32_t at, const uint8_t *data, size_t count) {
        for (size_t k = 0; k < count; ++k) bytes[(at + k) & 0xFFFF] = data[k];
    }
    void put(uint32_t at, std::initializer_list<uint8_t> data) { put(at, data.begin(), data.size()); }
    void word(uint32_t at, uint16_t value) {
        bytes[at & 0xFFFF] = uint8_t(value);
        bytes[(at + 1) & 0xFFFF] = uint8_t(value >> 8);
    }
    static uint16_t stream(int k) { return uint16_t(STREAMS + 0x100 * k); }

    // Song `number` gets one channel per stream (stream k at stream(k)); every other song of the
    // 16 is empty. Instruments 0 = MELODIC, 1 = QUIET, 2..14 = MELODIC, 15 = DRUM; the list ends
    // with a word whose low byte is the tempo reload.
    void song(int number, const std::vector<std::vector<uint8_t>> &streams, uint8_t tempo) {
        uint32_t channels = 1301, instruments = 1653;
        for (int s = 0; s < 16; ++s) {
            if (s == number) {
                for (size_t k = 0; k < streams.size(); ++k) {
                    put(stream(int(k)), streams[k].data(), streams[k].size());
                    word(channels, stream(int(k)));
                    channels += 2;
                }
                for (int i = 0; i < 16; ++i, instruments += 2)
                    word(instruments, i == 1 ? QUIET : i == 15 ? DRUM : MELODIC);
                word(instruments, uint16_t(0x7F00 | tempo));
                instruments += 2;
            }
            word(channels, 0xFFFF);
            channels += 2;
            word(instruments, 0xFFFF);
            instruments += 2;
        }
    }

    // The speaker's song `number`: its stream and tempo; divisors for notes 1.. at octave 0.
    void speaker_song(int number, const std::vector<uint8_t> &events, uint8_t tempo) {
        for (int v = 1; v < 16; ++v) word(2848 + 2 * v, uint16_t(4000 + 400 * v));
        uint16_t at = uint16_t(SPEAKER_STREAMS + 0x100 * number);
        put(at, events.data(), events.size());
        word(2434 + 2 * number, at);
        bytes[2466 + number] = tempo;
    }
};
