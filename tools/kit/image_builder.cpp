/*
 * Lays named tables into a 64 KB image while a parallel owner array records which region holds a
 * byte. kit_image_put serves fixed offsets and kit_image_alloc takes the first free gap, so tables
 * with fixed offsets should be placed before anything is allocated, or an allocation may occupy
 * their bytes. Both report trouble through refuse, which logs it and keeps the first message in
 * the image.
 */
#include "kit/image_builder.h"

#include <SDL3/SDL.h>
#include <cstring>

// Tables that the game lays over each other: the flags of sprites 71-100 are the fall limits of
// sprites 0-29, and the last entries of the note table are the music drivers' working bytes and
// the first speaker song pointers.
static constexpr const char *SHARED_PAIRS[][2] = {
    {"sprite flags", "fall limits"},
    {"note table", "music working"},
    {"note table", "speaker song pointers"},
};

// Compares the pair both ways round, because either table may be placed first.
static bool may_share(const std::string &a, const char *b) {
    for (const auto &pair : SHARED_PAIRS) {
        if ((a == pair[0] && std::strcmp(b, pair[1]) == 0) || (a == pair[1] && std::strcmp(b, pair[0]) == 0))
            return true;
    }
    return false;
}

static bool refuse(KitImage *image, const char *text) {
    SDL_Log("kit: %s", text);
    if (image->error.empty()) image->error = text;
    return false;
}

// A known name gets its old id back, so several puts under one name build one region.
static uint16_t region_id(KitImage *image, const char *name) {
    for (size_t i = 0; i < image->regions.size(); ++i) {
        if (image->regions[i] == name) return static_cast<uint16_t>(i + 1);
    }
    image->regions.emplace_back(name);
    return static_cast<uint16_t>(image->regions.size());
}

bool kit_image_put(KitImage *image, uint32_t offset, std::span<const uint8_t> bytes, const char *name) {
    char text[160];
    if (offset + bytes.size() > image->bytes.size()) {
        SDL_snprintf(text, sizeof text, "%s (%llu bytes at %#06x) runs past the image", name, static_cast<unsigned long long>(bytes.size()), offset);
        return refuse(image, text);
    }
    // The whole range is checked before anything is written, so a refused put leaves bytes, owners
    // and regions as they were.
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint16_t owner = image->owner[offset + i];
        if (owner == 0) continue;
        const std::string &other = image->regions[owner - 1];
        if (other == name) continue;  // a region may be written in several pieces
        if (!may_share(other, name) || image->bytes[offset + i] != bytes[i]) {
            SDL_snprintf(text, sizeof text, "%s would overlap %s at %#06x", name, other.c_str(),
                         static_cast<unsigned>(offset + i));
            return refuse(image, text);
        }
    }
    uint16_t id = region_id(image, name);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A shared byte keeps its first owner; a later table is checked against that one's name.
        if (image->owner[offset + i] == 0) image->owner[offset + i] = id;
        image->bytes[offset + i] = bytes[i];
    }
    return true;
}

bool kit_image_put_words(KitImage *image, uint32_t offset, std::span<const uint16_t> words, const char *name) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) kit_push_word(&bytes, w);
    return kit_image_put(image, offset, bytes, name);
}

bool kit_image_reserve(KitImage *image, uint32_t offset, size_t size, const char *name) {
    // Because this is an ordinary put of zeros, a region that may share bytes with another passes
    // only where that other table holds zeros.
    std::vector<uint8_t> zeros(size, 0);
    return kit_image_put(image, offset, zeros, name);
}

int32_t kit_image_alloc(KitImage *image, size_t size, const char *name, uint32_t low, uint32_t high, int low_byte) {
    if (high > image->bytes.size()) high = static_cast<uint32_t>(image->bytes.size());
    for (uint32_t start = low; start + size <= high; ++start) {
        if (low_byte >= 0 && (start & 0xFF) != static_cast<uint32_t>(low_byte)) continue;
        size_t run = 0;
        while (run < size && image->owner[start + run] == 0) ++run;
        if (run == size) {
            uint16_t id = region_id(image, name);
            for (size_t i = 0; i < size; ++i) image->owner[start + i] = id;
            return static_cast<int32_t>(start);
        }
        // The byte at start + run is taken, so no start up to it can work. With the loop's own
        // increment the search resumes just after: start 0x0C00 with run 5 goes on at 0x0C06. With
        // a wanted low byte the offsets are stepped through singly.
        if (low_byte < 0) start += static_cast<uint32_t>(run);
    }
    char text[160];
    SDL_snprintf(text, sizeof text, "no room for %s (%llu bytes)", name, static_cast<unsigned long long>(size));
    refuse(image, text);
    return -1;
}

int32_t kit_image_add(KitImage *image, std::span<const uint8_t> bytes, const char *name, uint32_t low, uint32_t high) {
    int32_t at = kit_image_alloc(image, bytes.size(), name, low, high);
    if (at >= 0) std::memcpy(image->bytes.data() + at, bytes.data(), bytes.size());
    return at;
}

void kit_push_word(std::vector<uint8_t> *bytes, uint16_t value) {
    bytes->push_back(static_cast<uint8_t>(value & 0xFF));
    bytes->push_back(static_cast<uint8_t>(value >> 8));
}

uint16_t kit_word(std::span<const uint8_t> bytes, size_t offset) {
    // Bytes past the end read as 0: on the last byte the high half is 0, beyond it the whole word
    // is.
    if (offset >= bytes.size()) return 0;
    if (offset + 1 == bytes.size()) return bytes[offset];
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
