// The assembler for the music drivers' byte-code: AdLib songs (channel lists, instrument lists
// with the tempo byte, event streams), the 14 effect instruments, the bass-drum record, the note
// table, and the PC-speaker songs (streams, tempo bytes, divisors).
//
// Event text, tokens separated by spaces:
//   c c# d d# e f f# g g# a a# b   a note, optionally followed by its octave 0..7 ("e3", "f#2");
//                                  without one the current octave is used
//   r                              a rest (note 12 at octave 0: a silent entry for both drivers)
//   O<n>  > <                      set, raise or lower the current octave
//   L<n>  length code (0x80+n: 96, 48, 24, 12, 6, 3, 1 ticks; 7 = the alternative length)
//   A<n>  alternative length index (0xB0+n)   V<n> volume 0..15 (0x90+n)   G<n> legato (0xC0+n)
//   I<n>  melodic instrument 0..14            P    percussion: the octave picks the drum
//   W<n>  voice (0xD0+n)
//   [<n> ... ]   repeat the body n times      @name  call a phrase of the song
//   *     the loop point                      loop   jump back to it (or the start)   end   finish
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "kit/image_builder.h"

// An FM instrument: bytes 0..4 for the carrier's registers 0x60, 0x80, 0x40, 0x20, 0xE0, bytes
// 5..9 the same for the modulator, byte 10 feedback/connection (0xC0).
using KitInstrument = std::array<uint8_t, 11>;

// A drum: the voice it plays on (6 bass drum, 7 snare, 8 tom, 9 cymbal, 10 hi-hat) and its record.
struct KitDrum {
    uint8_t voice;
    KitInstrument record;
};

struct KitPhrase {
    std::string name;
    std::string events;  // a return is appended
};

struct KitSong {
    std::vector<std::string> channels;       // melodic channels first (voices 0..5), then drum channels
    std::vector<KitInstrument> instruments;  // melodic instruments 0..14
    std::vector<KitDrum> drums;              // instrument 15 + octave
    std::vector<KitPhrase> phrases;
    uint8_t tempo = 0;           // tempo reload: with s >= 2, s - 1 of every s ticks run
    bool speaker = true;         // whether the speaker plays it (its stream: the first channel)
    std::string speaker_events;  // a stream of its own for the speaker (optional)
};

struct KitMusic {
    std::array<KitSong, 16> songs;
    std::array<KitInstrument, 14> effects;
    KitInstrument bass_drum{};
    // AdLib F-numbers per note value (0 = rest); entries 14 and 15 are the same bytes as the
    // speaker pointers of songs 0 and 1, and kit_put_music writes those pointers there.
    std::array<uint16_t, 16> fnumbers{};
    std::array<uint16_t, 16> divisors{};  // speaker timer divisors per note value at octave 0
};

// Assembles one event stream that will live at `base`. Phrase addresses are looked up by name.
// Returns false with a message in *error on a bad token.
struct KitPhraseAddress {
    std::string name;
    uint16_t address;
};
bool kit_assemble(std::string_view text, uint16_t base, const std::vector<KitPhraseAddress> &phrases, bool is_phrase,
                  std::vector<uint8_t> *out, std::string *error);

// Places the whole music data into the image.
bool kit_put_music(KitImage *image, const KitMusic &music);

// The standard tables: equal-tempered F-numbers for block (octave + 2) and speaker divisors at
// octave 0 (the same pitches), notes 0..11 = C..B, 12..15 rests.
std::array<uint16_t, 16> kit_standard_fnumbers();
std::array<uint16_t, 16> kit_standard_divisors();
