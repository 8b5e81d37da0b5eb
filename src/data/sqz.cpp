#include "data/sqz.h"

#include <SDL3/SDL.h>

#include <array>
#include <cstring>

#include "data/assets.h"

namespace {

constexpr int LZW_CLEAR = 256;
constexpr int LZW_END = 257;
constexpr int LZW_FIRST_FREE = 258;
constexpr int LZW_TABLE_SIZE = 4096;

struct LzwEntry {
    uint16_t prefix;
    uint8_t last;
    uint8_t first;
    uint16_t length;
};

// The dictionary is shared by every decode; decoding runs on the main thread only.
struct SqzState {
    std::array<LzwEntry, LZW_TABLE_SIZE> table;
    std::array<uint8_t, LZW_TABLE_SIZE + 1> scratch;
};
SqzState sqz;

}  // namespace

// Writes the string of `code` (a byte or a defined entry) backwards into sqz.scratch; returns its length.
static size_t lzw_expand(int code) {
    if (code < 256) {
        sqz.scratch[0] = static_cast<uint8_t>(code);
        return 1;
    }
    const size_t length = sqz.table[code].length;
    size_t pos = length - 1;
    while (code >= 256) {
        const LzwEntry &e = sqz.table[code];
        sqz.scratch[pos--] = e.last;
        code = e.prefix;
    }
    sqz.scratch[0] = static_cast<uint8_t>(code);
    return length;
}

static bool lzw_decode(const uint8_t *in, size_t count, uint8_t *out, size_t size) {
    size_t written = 0;
    if (size == 0) return true;
    int width = 9;
    int next_free = LZW_FIRST_FREE;
    int previous = -1;
    uint32_t bits = 0;  // unread bits sit at the low end of the accumulator
    int held = 0;
    size_t pos = 0;
    while (written < size) {
        while (held < width && pos < count) {
            bits = (bits << 8) | in[pos++];
            held += 8;
        }
        if (held < width) break;
        const int code = static_cast<int>((bits >> (held - width)) & ((1u << width) - 1));
        held -= width;
        bits &= (1u << held) - 1;
        if (code == LZW_END) break;
        if (code == LZW_CLEAR) {
            width = 9;
            next_free = LZW_FIRST_FREE;
            previous = -1;
            continue;
        }
        size_t length;
        if (code < 256 || code < next_free) {
            length = lzw_expand(code);
        } else if (code == next_free && previous >= 0) {
            length = lzw_expand(previous);
            sqz.scratch[length] = sqz.scratch[0];
            ++length;
        } else {
            SDL_Log("sqz: invalid LZW code %#x", static_cast<unsigned>(code));
            return false;
        }
        const size_t take = SDL_min(length, size - written);
        std::memcpy(out + written, sqz.scratch.data(), take);
        written += take;
        if (next_free < LZW_TABLE_SIZE && previous >= 0) {
            LzwEntry &e = sqz.table[next_free];
            e.prefix = static_cast<uint16_t>(previous);
            e.last = sqz.scratch[0];
            if (previous < 256) {
                e.first = static_cast<uint8_t>(previous);
                e.length = 2;
            } else {
                e.first = sqz.table[previous].first;
                e.length = static_cast<uint16_t>(sqz.table[previous].length + 1);
            }
            ++next_free;
            if (next_free == (1 << width) && width < 12) ++width;
        }
        previous = code;
    }
    if (written != size) {
        SDL_Log("sqz: LZW gave %zu bytes, header says %zu", written, size);
        return false;
    }
    return true;
}

static bool huffman_decode(const uint8_t *in, size_t count, uint8_t *out, size_t size) {
    // `in` starts after the 4-byte header.
    if (count < 2) return false;
    const size_t tree_bytes = in[0] | (in[1] << 8);
    if (count < tree_bytes + 2) return false;
    const uint8_t *tree = in + 2;
    const size_t tree_words = tree_bytes / 2;
    const uint8_t *stream = tree + tree_bytes;
    const size_t stream_bytes = count - 2 - tree_bytes;
    if (stream_bytes == 0) return size == 0;

    enum { normal, short_run, long_high, long_low } mode = normal;
    size_t written = 0;
    uint8_t fill = 0;
    size_t high = 0;
    size_t node = 0;
    for (size_t i = 0; i < stream_bytes; ++i) {
        const unsigned byte = stream[i];
        for (int bit = 7; bit >= 0; --bit) {
            const size_t index = node / 2 + ((byte >> bit) & 1);
            if (index >= tree_words) return false;
            const unsigned word = tree[index * 2] | (tree[index * 2 + 1] << 8);
            if (!(word & 0x8000)) {
                node = word;
                continue;
            }
            const size_t symbol = word & 0x7FFF;
            node = 0;
            size_t run = 0;
            switch (mode) {
            case short_run:
                run = symbol;
                mode = normal;
                break;
            case long_high:
                high = symbol;
                mode = long_low;
                continue;
            case long_low:
                run = high * 256 + symbol;
                mode = normal;
                break;
            case normal:
                if (symbol < 256) {
                    if (written >= size) return false;
                    fill = static_cast<uint8_t>(symbol);
                    out[written++] = fill;
                } else if (symbol == 256) {
                    mode = short_run;
                } else if (symbol == 257) {
                    mode = long_high;
                } else {
                    run = symbol - 256;
                }
                break;
            }
            if (run > size - written) return false;
            std::memset(out + written, fill, run);
            written += run;
            if (written == size) return true;
        }
    }
    return written == size;
}

uint8_t *sqz_decode(const uint8_t *bytes, size_t count, size_t *decoded_size) {
    if (!bytes || count <= 3) return nullptr;
    const size_t size = (static_cast<size_t>(bytes[0]) << 16) | bytes[2] | (bytes[3] << 8);
    uint8_t *out = static_cast<uint8_t *>(SDL_malloc(size ? size : 1));
    if (!out) return nullptr;
    const bool ok = bytes[1] == 0x10 ? lzw_decode(bytes + 4, count - 4, out, size)
                                     : huffman_decode(bytes + 4, count - 4, out, size);
    if (!ok) {
        SDL_free(out);
        return nullptr;
    }
    if (decoded_size) *decoded_size = size;
    return out;
}

uint8_t *sqz_load(const char *name, size_t *decoded_size) {
    const char *dir = assets_game_dir();
    int matches = 0;
    char **found = SDL_GlobDirectory(dir, name, SDL_GLOB_CASEINSENSITIVE, &matches);
    if (!found || matches < 1) {
        SDL_free(found);
        SDL_Log("assets: %s is missing from %s", name, dir);
        return nullptr;
    }
    char path[1024];
    SDL_snprintf(path, sizeof path, "%s/%s", dir, found[0]);
    SDL_free(found);
    size_t count = 0;
    uint8_t *file = static_cast<uint8_t *>(SDL_LoadFile(path, &count));
    if (!file) {
        SDL_Log("assets: can't read %s: %s", path, SDL_GetError());
        return nullptr;
    }
    uint8_t *decoded = sqz_decode(file, count, decoded_size);
    SDL_free(file);
    if (!decoded) SDL_Log("assets: %s is not a valid SQZ file", path);
    return decoded;
}

void sqz_planar_to_pixels(const uint8_t *planar, int width, int height, uint8_t *pixels) {
    if (width <= 0 || height <= 0) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::memset(pixels, 0, count);
    if (count < 8) return;
    const size_t plane_bytes = count / 8;
    for (int plane = 0; plane < 4; ++plane) {
        const uint8_t *src = planar + plane * plane_bytes;
        const uint8_t mask = static_cast<uint8_t>(1 << plane);
        for (size_t k = 0; k < plane_bytes; ++k) {
            const unsigned byte = src[k];
            if (!byte) continue;
            uint8_t *dst = pixels + 8 * k;
            for (int j = 7; j >= 0; --j)
                if (byte & (1u << j)) dst[7 - j] |= mask;
        }
    }
}
