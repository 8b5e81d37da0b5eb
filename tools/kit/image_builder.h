// Building a GameImage: every table goes to its fixed offset, and no two tables may share a byte
// unless the game's own layout lets them (then they must agree on it).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct KitImage {
    std::array<uint8_t, 65536> bytes{};
    std::array<uint16_t, 65536> owner{};  // 0 = free, else 1 + index into regions
    std::vector<std::string> regions;
    std::string error;  // the first refusal, empty while all is well
};

// Places bytes at a fixed offset under a region name. Refuses (returns false, logs, keeps the first
// error) when the bytes would run past the image or onto bytes of another region, except for the
// pairs of tables that share bytes in the game's layout, where the shared bytes must be equal.
bool kit_image_put(KitImage *image, uint32_t offset, std::span<const uint8_t> bytes, const char *name);
bool kit_image_put_words(KitImage *image, uint32_t offset, std::span<const uint16_t> words, const char *name);
// A zero-filled region (working bytes of the music drivers and the like).
bool kit_image_reserve(KitImage *image, uint32_t offset, size_t size, const char *name);

// Finds the first free run of `size` bytes in [low, high) and takes it; with low_byte >= 0 the run
// must begin at an offset whose low byte is low_byte. Returns the offset or -1 (logged).
int32_t kit_image_alloc(KitImage *image, size_t size, const char *name, uint32_t low = 0x0C00, uint32_t high = 0x10000,
                        int low_byte = -1);
// Allocates and fills.
int32_t kit_image_add(KitImage *image, std::span<const uint8_t> bytes, const char *name, uint32_t low = 0x0C00,
                      uint32_t high = 0x10000);

// Little-endian helpers for building byte strings.
void kit_push_word(std::vector<uint8_t> *bytes, uint16_t value);
uint16_t kit_word(std::span<const uint8_t> bytes, size_t offset);
