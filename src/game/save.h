// The save file: the quick save (a whole play state) and the continue point (the furthest level
// reached, with the lives and bonus the player had at its start), one file per game.
//
// Layout, every number little-endian, written field by field (never a memory image):
//
//   offset  size  field
//   0       8     magic "LUMBSAVE"
//   8       4     version (SAVE_VERSION)
//   12      8     the game's identity (save_game_identity: a hash of its GameImage and of every
//                 .SQZ file of its folder, so that a game with other level files has saves of its own)
//   20      4     body size n
//   24      n     body
//   24 + n  4     CRC-32 of bytes 0 .. 24 + n - 1
//
// The body:
//   the continue point   level (list index), lives, bonus: 3 x int32
//   has quick save       uint8: 0 or 1; when 1, the rest follows
//   the session          tick count (uint32); lives, energy, bonus, energy bar timer, warp
//                        counter, animation phase (int32 each); difficulty (int32); the count of
//                        [player] physics values and each value (int32) in their table's order;
//                        the assists: jump buffer, separate jump (uint8 each), game speed (int32)
//   the world            level (list index), rows (int32), the map as rows x 256 bytes; the hero,
//                        the objects, the enemy set, the elevators and the camera, field by field
//                        in their records' order (bool and uint8 one byte, int16/uint16 two,
//                        int32/uint32 four, float four as its IEEE bits); camera locked (uint8),
//                        the world's step count (uint32)
//
// A file that is shorter than it says, fails its checksum, carries another game's identity or a
// newer version, or holds any value the game cannot produce (lives, energy and bonus beyond the
// game's rules, physics outside engine.ini's 0..1000, a position outside the level, a slot, count
// or timer outside its table, a level outside the list) is refused with the reason
// (save_refusal names the field); nothing of it is used.
//
// Version 2 added the assists and the hero's jump buffer; version 1 files carry an identity of
// VEQ.COM alone, so no game reads them as its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/settings.h"
#include "world/world.h"

constexpr uint32_t SAVE_VERSION = 2;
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
    AssistSettings assists;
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
    SAVE_NOT_A_FILE, // the path names a folder, a pipe or a device: neither read nor written
};

// The words a log line and a notice give a result ("cut short", "made for another game", ...).
const char *save_result_text(SaveResult result);

// Why the last save_decode or save_read_file refused a file, naming the field and its value when
// a field was out of range ("" after a file was taken).
const char *save_refusal();

// The identity of the game being played: a 64-bit hash of its GameImage and of the names and
// bytes of every .SQZ file in its folder (0 without an image).
uint64_t save_game_identity();

// The world's part of a quick save, taken from a world.
SaveWorld save_world_of(const World &world);
// Puts a saved world's records and map back into a world whose level (the same level, of the same
// rows) is already loaded.
void save_world_restore(const SaveWorld &saved, World *world);

// The CRC-32 (the zip one) that closes a save file.
uint32_t save_crc32(const uint8_t *bytes, size_t count);

// The file's bytes.
std::vector<uint8_t> save_encode(const SaveFile &file, uint64_t identity);
// Reads a file's bytes (bounded by size) into file. Anything but SAVE_OK leaves file as it was.
// A level must be within the list (level_count; without a list, within the letters a game has).
SaveResult save_decode(const uint8_t *bytes, size_t size, uint64_t identity, SaveFile *file);

// The folder saves live in: the configured one when given (a '/' is added), else SDL's per-user
// folder for Lumbrel. False when there is none.
bool save_folder(const char *configured, char *out, size_t capacity);
// The quick-save file of a game in a folder: "quick-<identity in hex>.sav".
void save_path(const char *folder, uint64_t identity, char *out, size_t capacity);

// Writes the bytes to a temporary file beside path whose name no other process or write shares
// (path + ".<process>-<count>.tmp"), syncs it to the disk, then renames it over path: a write cut
// short leaves the previous file whole, and two programs saving at once leave one whole save. A
// path that exists but is no regular file is not written. False (logged) when it fails.
bool save_write_file(const char *path, const uint8_t *bytes, size_t size);
// Reads and decodes the file at path; a path that is no regular file (a pipe would wait forever)
// is not opened: SAVE_NOT_A_FILE.
SaveResult save_read_file(const char *path, uint64_t identity, SaveFile *file);

// Called after each piece of a file written by save_write_file (tests stop the program there).
using SaveWriteHook = void (*)(size_t written, size_t size);
void save_set_write_hook(SaveWriteHook hook);
