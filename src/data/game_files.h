// The game directory and its files, found by name without regard to case (the DOS disks wrote
// them in capitals, copies may have them in any case).
#pragma once
#include <cstddef>
#include <cstdint>

// The folder the game files are read from.
void game_files_set_dir(const char *dir);
const char *game_files_dir();

// The path of the file called name (any case) in dir, into path; false when there is none.
bool game_files_find(const char *dir, const char *name, char *path, size_t capacity);

// Reads a file of the game directory whole. Returns a new buffer (SDL_free) and stores its size,
// or nullptr; a missing or unreadable file is logged.
uint8_t *game_files_read(const char *name, size_t *size);
// Reads a .SQZ file of the game directory and decodes it. Returns a new buffer (SDL_free) or
// nullptr; the reason is logged.
uint8_t *game_files_load_sqz(const char *name, size_t *decoded_size);
