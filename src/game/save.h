// The save file: the quick save (a whole play state) and the continue point (the furthest level
// reached, with the lives and bonus the player had at its start), one file per game.
//
// Layout, every number little-endian, written field by field (never a memory image):
//
//   offset  size  field
//   0       8     magic "LUMBSAVE"
//   8       4     version (SAVE_VERSION)
//   12      8     the game's identity (save_game_identity: a hash of its GameImage)
//   20      4     body size n
//   24      n     body
//   24 + n  4     CRC-32 of bytes 0 .. 24 + n - 1
//
// The body:
//   the continue point   level (list index), lives, bonus: 3 x int32
//   has quick save       uint8: 0 or 1; when 1, the rest follows
//   the session          tick count (uint32); lives, energy, bonus, energy bar timer, warp
//                        counter, animation phase (int32 each); difficulty (int32); the count of
//                        [player] physics values and each value (int32) in their table's order
//   the world            level (list index), rows (int32), the map as rows x 256 bytes; the hero,
//                        the objects, the enemy set, the elevators and the camera, field by field
//                        in their records' order (bool and uint8 one byte, int16/uint16 two,
//                        int32/uint32 four, float four as its IEEE bits); camera locked (uint8),
//                        the world's step count (uint32)
//
// A file that is shorter than it says, fails its checksum, carries another game's identity or a
// newer version, or holds a value the world would use out of its range (a slot, a count, a shift),
// is refused with the reason; nothing of it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/settings.h"
#include "world/world.h"

constexpr uint32_t SAVE_VERSION = 1;
constexpr size_t SAVE_HEADER_SIZE = 24;
constexpr size_t SAVE_MOST_BYTES = 1 << 20;  // a save is a few tens of KB; anything past this is no save

// Where the game may go on from: the start of the furthest level reached.
struct SaveProgress {
    int32_t level;  // list index; -1: none
    int32_t lives, bonus;
};

// The session's part of a quick save.
struct SavePlay {
    uint32_t tick_count;
    int32_t lives, energy, bonus;
    int32_t energy_bar_timer;
    int32_t warp_counter;
    int32_t animation_phase;
    Difficulty difficulty;
    PhysicsSettings physics;
};

// The world's part of a quick save: the level by its index and its map as play changed it, and
// every world record.
struct SaveWorld {
    int32_t level;
    int32_t rows;
    std::vector<uint8_t> map;  // rows x 256
    Hero hero;
    ObjectSet objects;
    EnemySet enemies;
    ElevatorSet elevators;
    Camera camera;
    bool camera_locked;
    uint32_t step_count;
};

struct SaveFile {
    SaveProgress progress;
    bool has_quick_save;
    SavePlay play;
    SaveWorld world;
};

enum SaveResult : int32_t {
    SAVE_OK = 0,
    SAVE_MISSING,    // no file
    SAVE_CUT_SHORT,  // shorter than its header or body says
    SAVE_NOT_A_SAVE, // no magic
    SAVE_NEWER,      // a version this build does not know
    SAVE_DAMAGED,    // the checksum or a field is wrong
    SAVE_FOREIGN,    // another game's save
};

// The words a log line and a notice give a result ("cut short", "made for another game", ...).
const char *save_result_text(SaveResult result);

// The identity of the game being played: a 64-bit hash of its GameImage (0 without one).
uint64_t save_game_identity();

// The world's part of a quick save, taken from a world.
SaveWorld save_world_of(const World &world);
// Puts a saved world's records and map back into a world whose level (the same level, of the same
// rows) is already loaded.
void save_world_restore(const SaveWorld &saved, World *world);

// The file's bytes.
std::vector<uint8_t> save_encode(const SaveFile &file, uint64_t identity);
// Reads a file's bytes (bounded by size) into file. Anything but SAVE_OK leaves file unusable.
SaveResult save_decode(const uint8_t *bytes, size_t size, uint64_t identity, SaveFile *file);

// The folder saves live in: the configured one when given (a '/' is added), else SDL's per-user
// folder for Lumbrel. False when there is none.
bool save_folder(const char *configured, char *out, size_t capacity);
// The quick-save file of a game in a folder: "quick-<identity in hex>.sav".
void save_path(const char *folder, uint64_t identity, char *out, size_t capacity);

// Writes the bytes to path + ".tmp", then renames that over path: a write cut short leaves the
// previous file whole. False (logged) when it fails.
bool save_write_file(const char *path, const uint8_t *bytes, size_t size);
// Reads and decodes the file at path.
SaveResult save_read_file(const char *path, uint64_t identity, SaveFile *file);

// Called after each piece of a file written by save_write_file (tests stop the program there).
using SaveWriteHook = void (*)(size_t written, size_t size);
void save_set_write_hook(SaveWriteHook hook);
