// The demo game's tunes, written as note strings for the music assembler (music_writer.h):
// octave 2 holds the A of 440 Hz; L2 is a beat of 24 ticks, L3 half of it, L1 two beats.
#include "kit/demo.h"

namespace {

// FM instruments: carrier 0x60 0x80 0x40 0x20 0xE0, modulator the same, then 0xC0.
constexpr KitInstrument LEAD = {0xF2, 0x53, 0x00, 0x01, 0x00, 0xF1, 0x74, 0x1A, 0x01, 0x00, 0x06};
constexpr KitInstrument BASS = {0xF3, 0x45, 0x00, 0x01, 0x00, 0xF4, 0x55, 0x12, 0x00, 0x00, 0x08};
constexpr KitInstrument BELL = {0xF5, 0x25, 0x00, 0x02, 0x00, 0xF6, 0x27, 0x24, 0x07, 0x00, 0x04};
constexpr KitInstrument ORGAN = {0xA2, 0x43, 0x04, 0x01, 0x00, 0xA3, 0x44, 0x20, 0x02, 0x01, 0x01};
constexpr KitInstrument PLUCK = {0xF8, 0x88, 0x00, 0x01, 0x00, 0xF8, 0x78, 0x16, 0x03, 0x00, 0x0A};
constexpr KitInstrument BRASS = {0x72, 0x34, 0x00, 0x21, 0x00, 0x71, 0x44, 0x1C, 0x21, 0x00, 0x0C};

// Drums: octave 0 of a drum channel strikes the bass drum, 1 the snare, 2 the hi-hat.
constexpr KitInstrument KICK = {0xF8, 0x5A, 0x00, 0x00, 0x00, 0xF8, 0x77, 0x0B, 0x00, 0x00, 0x08};
constexpr KitInstrument SNARE = {0xF8, 0x56, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0};
constexpr KitInstrument HIHAT = {0xF9, 0xB5, 0x03, 0x01, 0x00, 0, 0, 0, 0, 0, 0};
const std::vector<KitDrum> KIT = {{6, KICK}, {7, SNARE}, {10, HIHAT}};

KitSong jingle(std::string melody, std::string bass, uint8_t tempo, bool speaker = true) {
    KitSong s;
    s.instruments = {LEAD, BASS};
    s.channels = {"I0 V14 " + melody, "I1 V12 " + bass};
    s.tempo = tempo;
    s.speaker = speaker;
    return s;
}

KitSong groove(std::vector<KitPhrase> phrases, std::string melody, std::string bass, std::string drums,
               std::vector<KitInstrument> instruments, uint8_t tempo) {
    KitSong s;
    s.instruments = std::move(instruments);
    s.drums = KIT;
    s.phrases = std::move(phrases);
    s.channels = {melody, bass, "P V15 " + drums};
    s.tempo = tempo;
    return s;
}

// A chord of the harmony: how many beats it lasts and its three notes (low to high).
struct Chord {
    int beats;
    const char *notes[3];
};

// The rest of the band for a groove: two held voices on the chord's upper notes (instrument 2)
// and an arpeggio in eighths over all three (instrument 3), laid out beat by beat so that they
// loop with the bass. The drums stay last.
KitSong full_band(KitSong s, std::vector<Chord> chords, int pad_volume, int arp_volume) {
    std::string upper = "I2 V" + std::to_string(pad_volume) + " *", middle = upper,
                arp = "I3 V" + std::to_string(arp_volume) + " *";
    for (const Chord &c : chords) {
        const std::string n = std::to_string(c.beats);
        upper += " [" + n + " L2 " + c.notes[2] + " ]";
        middle += " [" + n + " L2 " + c.notes[1] + " ]";
        arp += " [" + n + " L3 " + c.notes[0] + " " + c.notes[2] + " ]";
    }
    s.channels.insert(s.channels.begin() + 2, {upper + " loop", middle + " loop", arp + " loop"});
    s.instruments.push_back(ORGAN);
    s.instruments.push_back(PLUCK);
    return s;
}

// Effect instruments, each struck on the bass-drum voice for 15 ticks.
constexpr std::array<KitInstrument, 14> EFFECTS = {{
    {0xF4, 0x37, 0x00, 0x01, 0x00, 0xF5, 0x46, 0x10, 0x04, 0x00, 0x0E},  // 0
    {0xF8, 0x2A, 0x00, 0x08, 0x00, 0xF8, 0x28, 0x08, 0x0C, 0x00, 0x0E},  // 1 enemy hit
    {0xF6, 0x46, 0x00, 0x02, 0x00, 0xF6, 0x55, 0x14, 0x01, 0x00, 0x06},  // 2
    {0xF2, 0x15, 0x00, 0x04, 0x00, 0xD2, 0x24, 0x18, 0x06, 0x00, 0x0A},  // 3 throw
    {0xF9, 0x7A, 0x00, 0x00, 0x00, 0xF9, 0x8A, 0x00, 0x02, 0x00, 0x0E},  // 4 Vokle hurt
    {0xFA, 0x6B, 0x00, 0x01, 0x00, 0xFA, 0x6A, 0x0C, 0x00, 0x00, 0x08},  // 5 something drops on him
    {0xF5, 0x34, 0x00, 0x03, 0x00, 0xF5, 0x43, 0x1E, 0x09, 0x00, 0x04},  // 6
    {0xE4, 0x24, 0x00, 0x05, 0x00, 0xE4, 0x25, 0x12, 0x0A, 0x00, 0x06},  // 7
    {0xF7, 0x57, 0x00, 0x0A, 0x00, 0xF7, 0x58, 0x22, 0x03, 0x00, 0x02},  // 8
    {0xF3, 0x33, 0x00, 0x06, 0x00, 0xF3, 0x33, 0x10, 0x02, 0x00, 0x0C},  // 9 pick up
    {0xF6, 0x66, 0x00, 0x0C, 0x00, 0xF6, 0x66, 0x16, 0x0E, 0x00, 0x0E},  // 10
    {0xF1, 0x11, 0x00, 0x01, 0x00, 0xF1, 0x12, 0x20, 0x02, 0x00, 0x00},  // 11
    {0xF4, 0x25, 0x00, 0x02, 0x00, 0xC4, 0x26, 0x0E, 0x04, 0x00, 0x0A},  // 12 spring
    {0xF8, 0x48, 0x00, 0x07, 0x00, 0xF8, 0x48, 0x1A, 0x0B, 0x00, 0x08},  // 13
}};

}  // namespace

KitMusic demo_music() {
    KitMusic m;
    m.fnumbers = kit_standard_fnumbers();
    m.divisors = kit_standard_divisors();
    m.effects = EFFECTS;
    m.bass_drum = KICK;

    // The jingles: 0 level intro, 1 dying, 2 game over, 4 level complete, 5 checkpoint, 6 energy,
    // 7 code. Songs 0 and 1 keep their speaker pointers in the last two note-table entries, which
    // no stream plays.
    m.songs[0] = jingle("L3 c2 e g L2 c3 L3 g2 L1 c3 end", "L2 c0 g0 L1 c1 L2 g0 c1 end", 0);
    m.songs[1] = jingle("L3 g2 f# f e d# d L1 c# end", "L1 g0 L1 c#0 end", 0);
    m.songs[2] = jingle("L2 a1 L3 g1 f1 L2 e1 d1 L1 a0 end", "L1 a0 L1 d0 L1 a0 end", 3);
    m.songs[4] = jingle("L3 c2 e g c3 g2 c3 L1 e3 end", "L2 c0 c1 g0 L1 c1 end", 0);
    m.songs[5] = jingle("L4 g2 b d3 L3 g3 end", "L3 g0 L2 g1 end", 0);
    m.songs[6] = jingle("L4 c3 e3 g3 L3 c4 end", "L3 c1 L2 c2 end", 0);
    m.songs[7] = jingle("L4 e2 g e g L3 c3 end", "L3 c1 L2 g0 end", 0);

    // One tune for each level. 3 Green Hollow: a skipping tune in C.
    m.songs[3] = full_band(

        groove({{"a", "L3 e2 g a g e c d e L2 d L3 c d e g a g e d L2 c r"},
                {"b", "L3 a2 a g a c3 a2 g e L2 g L3 e g a c3 d c a2 g L2 c3 r"}},
               "I0 V12 * @a @a @b @a loop", "I1 V13 * [8 L3 c0 c1 g0 c1 ] [4 L3 f0 f1 c1 f1 ] [4 L3 c0 c1 g0 c1 ] loop",
               "* [16 L3 c0 c2 c1 c2 ] loop", {LEAD, BASS}, 0),
        {{16, {"c1", "e1", "g1"}}, {8, {"f1", "a1", "c2"}}, {8, {"c1", "e1", "g1"}}}, 9, 8);
    // 8 Willow Marsh: a darker line in A minor.
    m.songs[8] =
        groove({{"a", "L3 a1 c2 e a g e L2 d# L3 e d c b1 L2 a1 e1"}, {"b", "L3 f2 e d c d e L2 f L3 e d c d L2 e r"}},
               "I0 V13 * @a @a @b @a loop", "I1 V12 * [8 L3 a0 a0 e0 a0 ] [4 L3 d0 d0 a0 d0 ] [4 L3 e0 e0 b0 e0 ] loop",
               "* [16 L3 c0 c2 c1 c2 ] loop", {PLUCK, BASS}, 0);
    // 10 Frostbite Caves: cold bells in E minor, slow.
    m.songs[10] = full_band(

        groove({{"a", "L3 e2 g b e3 d b2 g a L2 b L3 a g L2 f# e"}, {"b", "L3 c3 b2 a g a b L2 e L3 d e f# g L1 e"}},
               "I0 V14 * @a @b @a @b loop", "I1 V14 * [4 L2 e0 b0 ] [2 L2 c1 g0 ] [2 L2 d1 a0 ] loop",
               "* [16 L2 c0 c2 ] loop", {BELL, BASS}, 3),
        {{8, {"e1", "g1", "b1"}}, {4, {"c1", "e1", "g1"}}, {4, {"d1", "f#1", "a1"}}}, 13, 12);
    // 11 Cinder Tower: a driving climb in D minor.
    m.songs[11] = full_band(

        groove({{"a", "L3 d2 f a f d f a d3 c a2 g f e f g a"}, {"b", "L3 a#2 a g f g a f d e f g a L2 d3 r"}},
               "I0 V14 * @a @a @b @b loop", "I1 V12 * [8 L3 d0 d1 ] [4 L3 a#0 a#1 ] [4 L3 a0 a1 ] loop",
               "* [16 L3 c0 c2 c1 c2 ] loop", {BRASS, BASS}, 0),
        {{8, {"d1", "f1", "a1"}}, {4, {"a#0", "d1", "f1"}}, {4, {"a0", "c#1", "e1"}}}, 9, 8);
    // 12 Deep Warren: a slow plod under the earth in C minor.
    m.songs[12] = full_band(

        groove({{"a", "L2 c2 d# g f L3 d# d c d L2 d# c L1 g1"}, {"b", "L2 g#1 c2 d# c L3 d c b1 c2 L2 d g1 L1 c2"}},
               "I0 V14 * @a @b loop", "I1 V14 * [4 L1 c0 g0 ] [2 L1 g#0 d#0 ] [2 L1 g0 d0 ] loop",
               "* [8 L2 c0 c2 c1 c2 ] loop", {ORGAN, BASS}, 2),
        {{16, {"c1", "d#1", "g1"}}, {8, {"g#0", "c1", "d#1"}}, {8, {"g0", "b0", "d1"}}}, 13, 12);
    // 13 The Glow Stone: a stately temple tune in G.
    m.songs[13] = full_band(

        groove({{"a", "L3 g2 b d3 g f d b2 g L2 a L3 c3 a2 L2 f# d"}, {"b", "L3 e2 g b e3 d c b2 a L2 g L3 b d3 L1 g"}},
               "I0 V14 * @a @b @a @b loop", "I1 V13 * [4 L2 g0 d1 ] [2 L2 f0 c1 ] [2 L2 c1 g0 ] loop",
               "* [16 L3 c0 c2 c2 c1 ] loop", {LEAD, BASS}, 3),
        {{8, {"g1", "b1", "d2"}}, {4, {"f1", "a1", "c2"}}, {4, {"c1", "e1", "g1"}}}, 10, 9);
    // 14 The Grumbold: fast and restless.
    m.songs[14] = full_band(
 groove(
        {{"a", "L4 e2 e f e d# e g e L4 e2 e f e d# e b1 e2"}, {"b", "L4 a2 g f e f e d c L4 d2 c b1 a1 b1 c2 d2 e2"}},
        "I0 V11 * @a @a @b @a loop", "I1 V10 * [16 L4 e0 e1 ] [8 L4 a0 a1 ] [8 L4 e0 e1 ] loop",
        "* [32 L4 c0 c2 c1 c2 ] loop", {BRASS, BASS}, 0),
        {{8, {"e1", "g#1", "b1"}}, {4, {"a0", "c#1", "e1"}}, {4, {"e1", "g#1", "b1"}}}, 7, 6);
    // 9 the ending: slow and warm.
    m.songs[9] =
        groove({{"a", "L2 e2 L3 f g L2 a g L3 f e L1 d L2 c L3 d e L2 f e L3 d c L1 c"}}, "I0 V13 * @a @a loop",
               "I1 V11 * [2 L1 c0 a0 f0 g0 ] loop", "* [16 L2 c0 c2 ] loop", {ORGAN, BASS}, 3);
    // 15 the title and the menus.
    m.songs[15] =
        groove({{"a", "L3 c2 g e g c3 g2 e g d2 a f a d3 a2 f a"}, {"b", "L3 e2 b g b e3 b2 g b L2 f2 a b d3 L1 c3"}},
               "I0 V13 * @a @b loop", "I1 V12 * [8 L3 c0 c1 ] [4 L3 d0 d1 ] [4 L3 g0 g1 ] loop",
               "* [16 L3 c0 c2 c1 c2 ] loop", {BELL, BASS}, 0);
    return m;
}
