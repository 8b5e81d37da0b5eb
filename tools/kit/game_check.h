// Checking a game directory by the file formats alone: VEQ.COM and its tables, the SQZ files,
// the level list and its level files, the music streams. Used by the tests and `lumbrel-kit info`.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GameCheckLevel {
    int letter_index;
    int play_position;
    std::string title;
    int rows;
    int song;
};

struct GameCheck {
    std::vector<std::string> faults;  // empty when every check passed
    int sprite_count = 0;
    std::vector<GameCheckLevel> levels;  // in play order
    int song_channels[16] = {};
    bool speaker_song[16] = {};
};

// Reads the directory and fills the report. Never fails: what can't be read is a fault.
void kit_check_game(const char *dir, GameCheck *report);

// Reads a file of the directory whose name matches without regard to case.
bool kit_read_game_file(const char *dir, const char *name, std::vector<uint8_t> *bytes);

// Follows one music stream as the drivers would (calls, repeats, jumps) until it ends or loops,
// and reports why it does not when it runs wild.
bool kit_check_stream(const uint8_t *image, uint16_t start, std::string *why);
