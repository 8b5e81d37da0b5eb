/*
 * Packs a block of bytes into an SQZ stream by LZW or by run-length plus Huffman coding, and reads
 * and writes whole files. sqz_encode writes the four-byte header and hands the same output vector
 * to the chosen encoder, which appends to it. Both encoders send their codes through a BitWriter,
 * which must be flushed at the end or the last partial byte is lost. LZW closes with an end code,
 * while the Huffman stream has no end mark, so its length is known only from the header.
 */
#include "kit/sqz_writer.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <memory>
#include <queue>

namespace {

// Packs codes most significant bit first, the order the decoder reads them.
struct BitWriter {
    std::vector<uint8_t> *out;
    uint32_t bits = 0;
    int held = 0;
    void put(uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1);
            if (++held == 8) {
                out->push_back(static_cast<uint8_t>(bits));
                bits = 0;
                held = 0;
            }
        }
    }
    // Fills the last byte with zero bits on the right: the three held bits 101 become 0xA0.
    void flush() {
        if (held) out->push_back(static_cast<uint8_t>(bits << (8 - held)));
        bits = 0;
        held = 0;
    }
};

// The 24-bit size is split around the method byte: high, method, low, middle. 70000 bytes
// (0x011170) with method 0x10 give 01 10 70 11.
void put_header(std::vector<uint8_t> *out, size_t size, uint8_t method) {
    out->push_back(static_cast<uint8_t>(size >> 16));
    out->push_back(method);
    out->push_back(static_cast<uint8_t>(size));
    out->push_back(static_cast<uint8_t>(size >> 8));
}

constexpr int LZW_CLEAR = 256, LZW_END = 257, LZW_FIRST_FREE = 258, LZW_TABLE_SIZE = 4096;

// The encoder runs one entry ahead of the decoder; the code width always follows the decoder's
// table, which is what the reader will use.
void lzw_encode(std::span<const uint8_t> data, std::vector<uint8_t> *out) {
    BitWriter w{out};
    if (data.empty()) {
        w.put(LZW_END, 9);
        w.flush();
        return;
    }
    // Indexed by code * 256 + next byte, giving the code of the longer string. 0 can mean none
    // because new codes start at 258.
    std::vector<uint16_t> child(static_cast<size_t>(LZW_TABLE_SIZE) * 256, 0);  // 0 = none
    int enc_next = LZW_FIRST_FREE;
    int dec_next = LZW_FIRST_FREE;
    int width = 9;
    bool dec_has_previous = false;

    // Steps dec_next as a reader does, which gains an entry with every code but the first after a
    // start or clear. When dec_next reaches 512 after the 255th code, the 256th is written with 10
    // bits; the width stops at 12.
    auto emit = [&](int code) {
        w.put(static_cast<uint32_t>(code), width);
        if (dec_has_previous && dec_next < LZW_TABLE_SIZE) {
            ++dec_next;
            if (dec_next == (1 << width) && width < 12) ++width;
        }
        dec_has_previous = true;
    };

    int current = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        const uint8_t c = data[i];
        const uint16_t found = child[static_cast<size_t>(current) * 256 + c];
        if (found) {
            current = found;
            continue;
        }
        // current is the longest known string and c the byte that broke it. Three bytes of 97 give
        // 97, 258, 257: code 258 is used just before the reader's table has it, and the reader can
        // build it from the previous string.
        emit(current);
        if (enc_next < LZW_TABLE_SIZE)
            child[static_cast<size_t>(current) * 256 + c] = static_cast<uint16_t>(enc_next++);
        if (enc_next == LZW_TABLE_SIZE) {
            // Written with put and not emit, because a clear adds no entry to the reader's table.
            // It still uses the old width, so both counters, the width and the flag are reset only
            // afterwards.
            w.put(LZW_CLEAR, width);
            std::fill(child.begin(), child.end(), 0);
            enc_next = dec_next = LZW_FIRST_FREE;
            width = 9;
            dec_has_previous = false;
        }
        current = c;
    }
    emit(current);
    w.put(LZW_END, width);
    w.flush();
}

// Huffman symbols: literals, and runs of the last literal as 258.. (short), 256 n, or 257 hi lo.
void append_run(std::vector<uint16_t> *symbols, size_t run) {
    while (run > 0) {
        const size_t part = std::min<size_t>(run, 65535);
        if (part < 16) {
            // Run symbols and count bytes share one alphabet with the literals and go through the
            // same tree. 5 repeats give 261, 40 give 256 40, and 300 give 257 1 44.
            symbols->push_back(static_cast<uint16_t>(256 + part));
        } else if (part < 256) {
            symbols->push_back(256);
            symbols->push_back(static_cast<uint16_t>(part));
        } else {
            symbols->push_back(257);
            symbols->push_back(static_cast<uint16_t>(part >> 8));
            symbols->push_back(static_cast<uint16_t>(part & 0xFF));
        }
        run -= part;
    }
}

struct Node {
    uint64_t weight;
    int symbol;  // -1 for an inner node
    int left, right;
};

void huffman_encode(std::span<const uint8_t> data, std::vector<uint8_t> *out) {
    std::vector<uint16_t> symbols;
    for (size_t i = 0; i < data.size();) {
        const uint8_t b = data[i];
        symbols.push_back(b);
        // Counts the repeats after the first byte, which has already gone out as a literal.
        size_t run = 0;
        while (i + 1 + run < data.size() && data[i + 1 + run] == b) ++run;
        // One repeat is cheaper to say as a second literal, and 256 + 1 would be 257, the marker
        // of the long form.
        if (run == 1)
            symbols.push_back(b);
        else
            append_run(&symbols, run);
        i += 1 + run;
    }

    std::vector<uint64_t> freq(512, 0);
    for (uint16_t s : symbols) ++freq[s];
    std::vector<Node> nodes;
    using Item = std::pair<uint64_t, int>;
    // Smallest weight first, and on equal weights the lower node index, so the same data gives the
    // same tree every time.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (int s = 0; s < 512; ++s) {
        if (!freq[s]) continue;
        nodes.push_back({freq[s], s, -1, -1});
        heap.push({freq[s], static_cast<int>(nodes.size()) - 1});
    }
    if (nodes.empty()) {  // nothing to code: a tree of one leaf pair
        nodes.push_back({1, 0, -1, -1});
        heap.push({1, 0});
    }
    if (nodes.size() == 1) {  // a lone symbol still needs a pair under the root
        // Both leaves hold the same symbol, so either bit leads to it.
        nodes.push_back({0, nodes[0].symbol, -1, -1});
        heap.push({0, 1});
    }
    while (heap.size() > 1) {
        auto [wa, a] = heap.top();
        heap.pop();
        auto [wb, b] = heap.top();
        heap.pop();
        nodes.push_back({wa + wb, -1, a, b});
        heap.push({wa + wb, static_cast<int>(nodes.size()) - 1});
    }
    const int root = heap.top().second;

    // Lay the tree out pair by pair, breadth first: the root's children are words 0 and 1.
    std::vector<uint16_t> words;
    std::vector<std::vector<uint8_t>> code(512);
    struct Pending {
        int node;
        std::vector<uint8_t> prefix;
    };
    std::vector<Pending> queue{{root, {}}};
    // The queue grows while it is walked. Entry q owns words 2q and 2q + 1, since each pass
    // appends exactly one pair.
    for (size_t q = 0; q < queue.size(); ++q) {
        const Node n = nodes[queue[q].node];
        const size_t at = words.size();
        words.resize(at + 2);
        const int kids[2] = {n.left, n.right};
        for (int bit = 0; bit < 2; ++bit) {
            // Looked up afresh for each child, because the push_back below may move the queue's
            // storage.
            std::vector<uint8_t> prefix = queue[q].prefix;
            prefix.push_back(static_cast<uint8_t>(bit));
            const Node &k = nodes[kids[bit]];
            if (k.symbol >= 0) {
                words[at + bit] = static_cast<uint16_t>(0x8000 | k.symbol);
                // Keeps the first code found. This matters for a lone symbol, which sits under
                // both bits and is coded as 0.
                if (code[k.symbol].empty()) code[k.symbol] = prefix;
            } else {
                // Its pair goes after every pair already queued.
                words[at + bit] = static_cast<uint16_t>((queue.size() + 0) * 4);
                // Must follow the line above, where queue.size() is still this entry's index. A
                // pair takes 4 bytes, so index 1 is stored as byte offset 4.
                queue.push_back({kids[bit], prefix});
            }
        }
    }
    // Bytes 97 97 98 give the tree 04 00 62 80 61 80 and then the bits 110, padded to C0: the
    // lighter 98 takes bit 0 and 97 takes bit 1.
    const size_t tree_bytes = words.size() * 2;
    out->push_back(static_cast<uint8_t>(tree_bytes));
    out->push_back(static_cast<uint8_t>(tree_bytes >> 8));
    for (uint16_t word : words) {
        out->push_back(static_cast<uint8_t>(word));
        out->push_back(static_cast<uint8_t>(word >> 8));
    }
    BitWriter w{out};
    for (uint16_t s : symbols)
        for (uint8_t bit : code[s]) w.put(bit, 1);
    w.flush();
}

}  // namespace

std::vector<uint8_t> sqz_encode(std::span<const uint8_t> data, SqzMethod method) {
    std::vector<uint8_t> out;
    // The header has only three bytes for the size. An empty result means failure, as even empty
    // data yields a header.
    if (data.size() > 0xFFFFFF) {
        SDL_Log("kit: %llu bytes are too many for one SQZ stream", static_cast<unsigned long long>(data.size()));
        return out;
    }
    out.reserve(data.size() / 2 + 64);
    put_header(&out, data.size(), method == SQZ_LZW ? 0x10 : 0x00);
    if (method == SQZ_LZW)
        lzw_encode(data, &out);
    else
        huffman_encode(data, &out);
    return out;
}

bool kit_write_file(const char *path, std::span<const uint8_t> bytes) {
    if (!SDL_SaveFile(path, bytes.data(), bytes.size())) {
        SDL_Log("kit: can't write %s: %s", path, SDL_GetError());
        return false;
    }
    return true;
}

// On failure it returns false without logging, unlike kit_write_file, and leaves *bytes as it was.
// SDL allocates the buffer, so it goes back through SDL_free once copied.
bool kit_read_file(const char *path, std::vector<uint8_t> *bytes) {
    size_t count = 0;
    void *data = SDL_LoadFile(path, &count);
    if (!data) return false;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    bytes->assign(p, p + count);
    SDL_free(data);
    return true;
}
