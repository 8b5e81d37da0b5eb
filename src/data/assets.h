// The game directory, VEQ.COM and the GameImage read from the program it carries.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t GAME_IMAGE_SIZE = 65536;
constexpr size_t GAME_IMAGE_START = 0x68F0;  // where the image begins in the load module

// Finds VEQ.COM for the configured game_dir, unpacks it and fills the GameImage.
// On failure returns false and assets_error() tells why.
bool assets_load(const char *game_dir);

// Where else a relative game_dir is looked for, after the folder of the program and the working
// folder: the player's own files (user_dir + game_dir), then the game installed with the program
// (installed_game). A VEQ.COM found is the game, whether it loads or not: a damaged one names its
// reason and the next place is not tried (the player asked for that game), and so does a folder
// of the player's that holds no VEQ.COM. With name_user_dir the message for missing files names
// the player's folder (an installed program, whose own folder is not theirs to fill).
struct AssetsPlaces {
    const char *user_dir;        // a folder ending with a slash, or null
    const char *installed_game;  // or null
    bool name_user_dir;
};
bool assets_load_places(const char *game_dir, const AssetsPlaces *places);
const char *assets_error();
const char *assets_game_dir();

// The 65,536 bytes of the GameImage (all zero before a successful load).
const uint8_t *assets_image();

// Little-endian reads from the image at any 16-bit offset (wrapping at the end).
uint8_t assets_byte(uint16_t offset);
uint16_t assets_word(uint16_t offset);

// The same on any 64 KB copy of the image (the music drivers keep their own, which they change):
// offsets wrap at 16 bits, so no offset reads or writes outside it.
inline uint8_t image_byte(const uint8_t *image, uint32_t offset) { return image[offset & 0xFFFF]; }
inline uint16_t image_word(const uint8_t *image, uint32_t offset) {
    return static_cast<uint16_t>(image_byte(image, offset) | (image_byte(image, offset + 1) << 8));
}
inline void image_set_byte(uint8_t *image, uint32_t offset, uint8_t value) { image[offset & 0xFFFF] = value; }
inline void image_set_word(uint8_t *image, uint32_t offset, uint16_t value) {
    image_set_byte(image, offset, static_cast<uint8_t>(value));
    image_set_byte(image, offset + 1, static_cast<uint8_t>(value >> 8));
}

// Unpacks the program carried by VEQ.COM. Returns a new buffer (SDL_free) or nullptr.
uint8_t *assets_unpack_exe(const uint8_t *bytes, size_t count, size_t *unpacked_size);

// Replaces the image and the game directory (for tests and tools that build a game in memory).
void assets_set_image(const uint8_t *bytes, size_t count);
void assets_set_game_dir(const char *dir);
