#include "data/sqz.h"

#include <SDL3/SDL.h>

#include <array>
#include <bit>
#include <cstring>


namespace {

constexpr int LZW_CLEAR = 256;
constexpr int LZW_END = 257;
constexpr int LZW_FIRST_FREE = 258;
constexpr int LZW_TABLE_SIZE = 4096;

// Reads a stream most significant bit first. The unread bits sit at the top of a 64-bit word;
// `held` counts them (any bits below them are the next input bits or zeros).
struct BitReader {
    const uint8_t *in;
    size_t count;
    size_t pos = 0;
    uint64_t bits = 0;
    int held = 0;

    BitReader(const uint8_t *bytes, size_t n) : in(bytes), count(n) {}

    void refill() {
        if (count - pos >= 8) {
            uint64_t next;
            std::memcpy(&next, in + pos, 8);
            // Or-ing the bits of a byte that does not fit whole yet is harmless: the same byte
            // lands on the same bits when it is taken.
            bits |= SDL_Swap64BE(next) >> held;
            const int bytes = (63 - held) >> 3;
            pos += static_cast<size_t>(bytes);
            held += bytes * 8;
            return;
        }
        while (held <= 56 && pos < count) {
            bits |= static_cast<uint64_t>(in[pos++]) << (56 - held);
            held += 8;
        }
    }
    uint32_t peek(int n) const { return static_cast<uint32_t>(bits >> (64 - n)); }
    void skip(int n) {
        bits <<= n;
        held -= n;
    }
};

// --- LZW ---

// Every string of the dictionary already stands in the output: an entry is the previous code's
// string plus the first byte of the one after it, which follows it there. So an entry is kept as
// where that copy starts and how long it is, and a code is expanded by copying it forward.
struct LzwDictionary {
    uint32_t offset[LZW_TABLE_SIZE];
    uint16_t length[LZW_TABLE_SIZE];
};

// Copies `length` bytes from `from` to `to`, earlier in the same buffer (from + length <= to).
// With room behind the string and no overlap within 16 bytes, it copies in blocks of 16 and
// may write up to 15 bytes past the string, which later output overwrites.
inline void copy_earlier(uint8_t *to, const uint8_t *from, size_t length, size_t room) {
    if (length + 15 <= room && to - from >= 16) {
        for (size_t k = 0; k < length; k += 16) std::memcpy(to + k, from + k, 16);
    } else {
        std::memcpy(to, from, length);
    }
}

bool lzw_decode(const uint8_t *in, size_t count, uint8_t *out, size_t size) {
    if (size == 0) return true;
    LzwDictionary dict;
    BitReader reader(in, count);
    size_t written = 0;
    int width = 9;
    int next_free = LZW_FIRST_FREE;
    int previous = -1;
    size_t previous_at = 0, previous_length = 0;  // where the previous code's string was written
    while (written < size) {
        if (reader.held < width) {
            reader.refill();
            if (reader.held < width) break;
        }
        const int code = static_cast<int>(reader.peek(width));
        reader.skip(width);
        if (code == LZW_END) break;
        if (code == LZW_CLEAR) {
            width = 9;
            next_free = LZW_FIRST_FREE;
            previous = -1;
            continue;
        }
        const size_t room = size - written;
        uint8_t *to = out + written;
        size_t length;
        if (code < 256) {
            *to = static_cast<uint8_t>(code);
            length = 1;
        } else if (code < next_free) {
            length = dict.length[code];
            copy_earlier(to, out + dict.offset[code], SDL_min(length, room), room);
        } else if (code == next_free && previous >= 0) {
            // The previous string and its own first byte.
            length = previous_length + 1;
            const size_t take = SDL_min(previous_length, room);
            copy_earlier(to, out + previous_at, take, room);
            if (length <= room) to[previous_length] = out[previous_at];
        } else {
            SDL_Log("sqz: invalid LZW code %#x", static_cast<unsigned>(code));
            return false;
        }
        if (next_free < LZW_TABLE_SIZE && previous >= 0) {
            dict.offset[next_free] = static_cast<uint32_t>(previous_at);
            dict.length[next_free] = static_cast<uint16_t>(previous_length + 1);
            ++next_free;
            if (next_free == (1 << width) && width < 12) ++width;
        }
        previous = code;
        previous_at = written;
        previous_length = length;
        written += SDL_min(length, room);
    }
    if (written != size) {
        SDL_Log("sqz: LZW gave %llu bytes, header says %llu", static_cast<unsigned long long>(written), static_cast<unsigned long long>(size));
        return false;
    }
    return true;
}

// --- Huffman ---

// Codes are looked up HUFFMAN_BITS bits at a time from the root. An entry holds one of: the
// symbol of a code of at most that many bits and its length; the inner node reached after all
// of them (longer codes go on bit by bit from there); or the bit (1-based) at which the walk
// leaves the tree.
constexpr int HUFFMAN_BITS = 11;
constexpr uint32_t ENTRY_LEAF = 1u << 30, ENTRY_INNER = 2u << 30, ENTRY_BAD = 3u << 30;
constexpr uint32_t ENTRY_KIND = 3u << 30;

constexpr uint32_t entry(uint32_t kind, uint32_t bits, uint32_t value) { return kind | bits << 16 | value; }

struct HuffmanTree {
    const uint8_t *words;
    size_t count;
    uint32_t table[1u << HUFFMAN_BITS];

    uint32_t word(size_t index) const { return words[index * 2] | (words[index * 2 + 1] << 8); }

    // Fills the entries of every pattern that starts with the `depth` bits of `prefix`, whose
    // walk from the root has reached inner node `node`. Depth and work are bounded by
    // HUFFMAN_BITS whatever the tree holds (its nodes may point anywhere, even back up).
    void fill(uint32_t node, int depth, uint32_t prefix) {
        for (uint32_t bit = 0; bit < 2; ++bit) {
            const uint32_t pattern = prefix << 1 | bit;
            const int bits = depth + 1;
            const size_t index = node / 2 + bit;
            const int spread = HUFFMAN_BITS - bits;
            uint32_t value;
            if (index >= count) {
                value = entry(ENTRY_BAD, static_cast<uint32_t>(bits), 0);
            } else {
                const uint32_t w = word(index);
                if (w & 0x8000) {
                    value = entry(ENTRY_LEAF, static_cast<uint32_t>(bits), w & 0x7FFF);
                } else if (bits < HUFFMAN_BITS) {
                    fill(w, bits, pattern);
                    continue;
                } else {
                    value = entry(ENTRY_INNER, HUFFMAN_BITS, w);
                }
            }
            uint32_t *at = table + (pattern << spread);
            for (uint32_t k = 0; k < (1u << spread); ++k) at[k] = value;
        }
    }
};

enum Mode : int32_t { MODE_NORMAL, MODE_SHORT_RUN, MODE_LONG_HIGH, MODE_LONG_LOW };

bool huffman_decode(const uint8_t *in, size_t count, uint8_t *out, size_t size) {
    // `in` starts after the 4-byte header.
    if (count < 2) return false;
    const size_t tree_bytes = in[0] | (in[1] << 8);
    if (count < tree_bytes + 2) return false;
    const size_t stream_bytes = count - 2 - tree_bytes;
    if (stream_bytes == 0) return size == 0;

    HuffmanTree tree;
    tree.words = in + 2;
    tree.count = tree_bytes / 2;
    tree.fill(0, 0, 0);
    BitReader reader(in + 2 + tree_bytes, stream_bytes);

    Mode mode = MODE_NORMAL;
    size_t written = 0;
    uint8_t fill = 0;
    size_t high = 0;
    for (;;) {
        if (reader.held < HUFFMAN_BITS) {
            reader.refill();
            // The bits ran out between two codes.
            if (reader.held == 0) return written == size;
        }
        const uint32_t e = tree.table[reader.peek(HUFFMAN_BITS)];
        const int bits = static_cast<int>(e >> 16 & 0xFF);
        // A walk that needs more bits than are left runs out before anything else happens.
        if (bits > reader.held) return written == size;
        reader.skip(bits);
        uint32_t symbol = e & 0xFFFF;
        if ((e & ENTRY_KIND) == ENTRY_BAD) return false;
        if ((e & ENTRY_KIND) == ENTRY_INNER) {
            for (uint32_t node = symbol;;) {
                if (reader.held == 0) {
                    reader.refill();
                    if (reader.held == 0) return written == size;
                }
                const size_t index = node / 2 + (reader.bits >> 63);
                reader.skip(1);
                if (index >= tree.count) return false;
                const uint32_t w = tree.word(index);
                if (w & 0x8000) {
                    symbol = w & 0x7FFF;
                    break;
                }
                node = w;
            }
        }

        size_t run = 0;
        switch (mode) {
        case MODE_SHORT_RUN:
            run = symbol;
            mode = MODE_NORMAL;
            break;
        case MODE_LONG_HIGH:
            high = symbol;
            mode = MODE_LONG_LOW;
            break;
        case MODE_LONG_LOW:
            run = high * 256 + symbol;
            mode = MODE_NORMAL;
            break;
        case MODE_NORMAL:
            if (symbol < 256) {
                if (written >= size) return false;
                fill = static_cast<uint8_t>(symbol);
                out[written++] = fill;
            } else if (symbol == 256) {
                mode = MODE_SHORT_RUN;
            } else if (symbol == 257) {
                mode = MODE_LONG_HIGH;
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

}  // namespace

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
// Each byte of a plane spread over eight pixels, most significant bit first: one bit a byte.
static constexpr auto kPlaneBits = [] {
    std::array<uint64_t, 256> t{};
    for (int byte = 0; byte < 256; ++byte) {
        uint8_t pixels[8] = {};
        for (int j = 0; j < 8; ++j) pixels[j] = static_cast<uint8_t>((byte >> (7 - j)) & 1);
        uint64_t v = 0;
        for (int j = 7; j >= 0; --j) v = v << 8 | pixels[j];  // pixel j in byte j of memory
        t[static_cast<size_t>(byte)] = v;
    }
    return t;
}();

void sqz_planar_to_pixels(const uint8_t *planar, int width, int height, uint8_t *pixels) {
    if (width <= 0 || height <= 0) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::memset(pixels, 0, count);
    if (count < 8) return;
    const size_t plane_bytes = count / 8;
    for (size_t k = 0; k < plane_bytes; ++k) {
        uint64_t eight = 0;
        for (int plane = 0; plane < 4; ++plane)
            eight |= kPlaneBits[planar[static_cast<size_t>(plane) * plane_bytes + k]] << plane;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(pixels + 8 * k, &eight, 8);
        } else {
            for (int j = 0; j < 8; ++j) pixels[8 * k + static_cast<size_t>(j)] = static_cast<uint8_t>(eight >> (8 * j));
        }
    }
}
