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
    int boss_hit_points = 0;
};

// What the levels use, each as the number of levels that use it: the tile classes on their maps
// (wall 1-6, floor 1-13, ceiling 1-4), the enemy kinds (0-18), the object sprites (0-99), the
// elevators by the way they set off (0 up, 1 right, 2 down, 3 left), gates, boss halls, and the
// bonuses by what they give (energy and bonus: tiles above 252; any other bonus tile that is not
// a checkpoint or a code gives nothing).
struct GameCheckUses {
    int wall[7] = {}, floor[14] = {}, ceiling[5] = {};
    int enemy_kind[19] = {};
    int object[100] = {};
    int elevator[4] = {};
    int gates = 0, bosses = 0;
    int energy_bonuses = 0, empty_bonuses = 0;  // in all levels
};

struct GameCheck {
    std::vector<std::string> faults;  // empty when every check passed
    int sprite_count = 0;
    std::vector<GameCheckLevel> levels;  // in play order
    int song_channels[16] = {};
    bool speaker_song[16] = {};
    GameCheckUses uses;
};

// Reads the directory and fills the report. Never fails: what can't be read is a fault.
void kit_check_game(const char *dir, GameCheck *report);

// The mechanisms no level uses or only one level uses, by name ("floor class 8", "enemy kind 3",
// "object 55", "elevator setting off left", "gate", "boss hall"), and the bonuses that give nothing:
// what a game that means to show everything the engine has should not lack. Empty when it lacks
// nothing.
std::vector<std::string> kit_check_uses(const GameCheckUses &uses, int at_least);

// Reads a file of the directory whose name matches without regard to case.
bool kit_read_game_file(const char *dir, const char *name, std::vector<uint8_t> *bytes);

// Follows one music stream as the drivers would (calls, repeats, jumps) until it ends or loops,
// and reports why it does not when it runs wild.
bool kit_check_stream(const uint8_t *image, uint16_t start, std::string *why);
