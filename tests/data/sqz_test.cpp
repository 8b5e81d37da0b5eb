#include "data/game_files.h"
#include "data/sqz.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "data/assets.h"
#include "kit/sqz_writer.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes and hands back the bytes, or nullopt-like empty + ok=false.
bool decode(const Bytes &stream, Bytes *out) {
    size_t size = 12345;
    uint8_t *data = sqz_decode(stream.data(), stream.size(), &size);
    if (!data) return false;
    out->assign(data, data + size);
    SDL_free(data);
    return true;
}

Bytes header(size_t size, uint8_t method) {
    return {static_cast<uint8_t>(size >> 16), method, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)};
}

// Packs LZW codes of the given widths, most significant bit first.
Bytes lzw_stream(size_t size, const std::vector<std::pair<int, int>> &codes) {
    Bytes s = header(size, 0x10);
    uint64_t acc = 0;
    int held = 0;
    for (auto [code, width] : codes) {
        acc = (acc << width) | static_cast<uint64_t>(code);
        held += width;
        while (held >= 8) {
            s.push_back(static_cast<uint8_t>(acc >> (held - 8)));
            held -= 8;
        }
    }
    if (held) s.push_back(static_cast<uint8_t>(acc << (8 - held)));
    return s;
}

// A Huffman stream over a complete tree of depth 9: symbol s (0..511) has the 9-bit code s, so
// tests can write any symbol sequence by hand. Inner node n (heap order) keeps its children at
// words 2n and 2n + 1.
Bytes huffman_stream(size_t size, const std::vector<int> &symbols) {
    Bytes s = header(size, 0x00);
    std::vector<uint16_t> words;
    for (int n = 0; n < 511; ++n) {
        for (int bit = 0; bit < 2; ++bit) {
            const int child = 2 * n + 1 + bit;
            words.push_back(child < 511 ? static_cast<uint16_t>(child * 4) : static_cast<uint16_t>(0x8000 | (child - 511)));
        }
    }
    const size_t tree_bytes = words.size() * 2;
    s.push_back(static_cast<uint8_t>(tree_bytes));
    s.push_back(static_cast<uint8_t>(tree_bytes >> 8));
    for (uint16_t w : words) {
        s.push_back(static_cast<uint8_t>(w));
        s.push_back(static_cast<uint8_t>(w >> 8));
    }
    uint64_t acc = 0;
    int held = 0;
    for (int sym : symbols) {
        acc = (acc << 9) | static_cast<uint64_t>(sym);
        held += 9;
        while (held >= 8) {
            s.push_back(static_cast<uint8_t>(acc >> (held - 8)));
            held -= 8;
        }
    }
    if (held) s.push_back(static_cast<uint8_t>(acc << (8 - held)));
    return s;
}


// A Huffman stream over a lopsided tree: symbol k (0..count-1) has the code of k ones and a zero
// (the last one k ones alone), so codes grow far longer than any lookup takes at once. Inner
// node k sits at byte offset 4k; `patch` may change its words before the stream is packed.
Bytes unary_stream(size_t size, int count, const std::vector<int> &symbols,
                   void (*patch)(std::vector<uint16_t> &words) = nullptr) {
    Bytes s = header(size, 0x00);
    std::vector<uint16_t> words;
    for (int k = 0; k + 1 < count; ++k) {
        words.push_back(static_cast<uint16_t>(0x8000 | k));
        words.push_back(k + 2 < count ? static_cast<uint16_t>(4 * (k + 1)) : static_cast<uint16_t>(0x8000 | (k + 1)));
    }
    if (patch) patch(words);
    s.push_back(static_cast<uint8_t>(words.size() * 2));
    s.push_back(static_cast<uint8_t>(words.size() * 2 >> 8));
    for (uint16_t w : words) {
        s.push_back(static_cast<uint8_t>(w));
        s.push_back(static_cast<uint8_t>(w >> 8));
    }
    std::vector<bool> bits;
    for (int sym : symbols) {
        bits.insert(bits.end(), static_cast<size_t>(sym), true);
        if (sym + 1 < count) bits.push_back(false);
    }
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t j = 0; j < 8; ++j) byte = static_cast<uint8_t>(byte << 1 | (i + j < bits.size() && bits[i + j]));
        s.push_back(byte);
    }
    return s;
}

}  // namespace

TEST(Sqz, RoundTripsBothMethods) {
    std::mt19937 rng(7);
    Bytes noise(70000), runs, levelish;
    for (auto &b : noise) b = static_cast<uint8_t>(rng());
    for (int i = 0; i < 300; ++i) runs.insert(runs.end(), static_cast<size_t>(rng() % 700), static_cast<uint8_t>(rng() % 4));
    for (int i = 0; i < 200000; ++i) levelish.push_back(static_cast<uint8_t>((i / 16 + (i % 256 < 40 ? 7 : 0)) % 12));
    // One 37-byte phrase over and over: long dictionary strings copied right up to the end.
    Bytes phrase;
    for (int i = 0; i < 74000; ++i) phrase.push_back(static_cast<uint8_t>(i % 37 * 5));
    const Bytes cases[] = {{}, {42}, {1, 1}, Bytes(5000, 0), noise, runs, levelish, phrase};
    for (const Bytes &data : cases) {
        for (SqzMethod method : {SQZ_LZW, SQZ_HUFFMAN}) {
            Bytes out;
            ASSERT_TRUE(decode(sqz_encode(data, method), &out)) << data.size() << " bytes, method " << int(method);
            EXPECT_EQ(out, data) << data.size() << " bytes, method " << int(method);
        }
    }
}

TEST(Sqz, LzwCodes) {
    struct Case {
        const char *what;
        size_t size;
        std::vector<std::pair<int, int>> codes;
        bool ok;
        Bytes want;
    };
    const Case cases[] = {
        {"KwKwK: 65 then the next free code", 3, {{65, 9}, {258, 9}, {257, 9}}, true, {65, 65, 65}},
        {"258 as the first code after a clear", 2, {{65, 9}, {256, 9}, {258, 9}}, false, {}},
        {"a code above the next free code", 3, {{65, 9}, {259, 9}}, false, {}},
        {"end code before the announced size", 5, {{65, 9}, {66, 9}, {257, 9}}, false, {}},
        {"input exhausted before the announced size", 4, {{65, 9}, {66, 9}}, false, {}},
        {"more codes than needed are cut", 2, {{65, 9}, {66, 9}, {67, 9}, {68, 9}}, true, {65, 66}},
        {"an expansion is cut to the size", 2, {{65, 9}, {258, 9}}, true, {65, 65}},
        {"empty output needs no codes", 0, {}, true, {}},
        {"a clear resets the dictionary", 4, {{65, 9}, {66, 9}, {256, 9}, {67, 9}, {67, 9}}, true, {65, 66, 67, 67}},
    };
    for (const Case &c : cases) {
        Bytes out;
        EXPECT_EQ(decode(lzw_stream(c.size, c.codes), &out), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.what;
        }
    }
}

TEST(Sqz, LzwCodeWidthGrowsAtTheRightCode) {
    // Codes 0..253 alternate with nothing to merge: every code after the first adds an entry.
    // After 254 entries (next free code 512) the reader switches to 10 bits.
    std::vector<std::pair<int, int>> codes;
    Bytes want;
    for (int i = 0; i < 255; ++i) {
        codes.push_back({i, 9});
        want.push_back(static_cast<uint8_t>(i));
    }
    codes.push_back({7, 10});
    want.push_back(7);
    Bytes out;
    ASSERT_TRUE(decode(lzw_stream(want.size(), codes), &out));
    EXPECT_EQ(out, want);

    // Had the width stayed at 9, the same final code would read differently.
    codes.back() = {7, 9};
    EXPECT_FALSE(decode(lzw_stream(want.size(), codes), &out) && out == want);
}

TEST(Sqz, LzwTableStopsGrowingAtTwelveBits) {
    // Enough distinct pairs to fill the table: the kit's encoder clears when full, and a long
    // varied input exercises every width up to 12 on the way there.
    std::mt19937 rng(3);
    Bytes data(300000);
    for (auto &b : data) b = static_cast<uint8_t>(rng() % 64);
    Bytes out;
    ASSERT_TRUE(decode(sqz_encode(data, SQZ_LZW), &out));
    EXPECT_EQ(out, data);

    // Without clears: 3838 entries fill the table, after which codes stay 12 bits wide.
    std::vector<std::pair<int, int>> codes;
    Bytes want;
    int width = 9, next_free = 258;
    for (int i = 0; i < 4000; ++i) {
        const int code = i % 256;
        codes.push_back({code, width});
        want.push_back(static_cast<uint8_t>(code));
        if (i > 0 && next_free < 4096) {
            ++next_free;
            if (next_free == (1 << width) && width < 12) ++width;
        }
    }
    EXPECT_EQ(width, 12);
    ASSERT_TRUE(decode(lzw_stream(want.size(), codes), &out));
    EXPECT_EQ(out, want);
}

TEST(Sqz, HuffmanSymbols) {
    struct Case {
        const char *what;
        size_t size;
        std::vector<int> symbols;
        bool ok;
        Bytes want;
    };
    const Case cases[] = {
        {"symbol 300 repeats the last literal 44 times", 45, {9, 300}, true, Bytes(45, 9)},
        {"257 1 0 is a run of 256", 257, {5, 257, 1, 0}, true, Bytes(257, 5)},
        {"256 n is a run of n", 4, {5, 256, 3}, true, Bytes(4, 5)},
        {"a run of 0 writes nothing", 2, {5, 256, 0, 257, 0, 0, 6}, true, {5, 6}},
        {"a run before any literal writes zeros", 3, {259}, true, Bytes(3, 0)},
        {"a run past the end fails", 3, {1, 260}, false, {}},
        {"a run one byte past the end fails", 3, {1, 259}, false, {}},
        {"a run that ends at the end is whole", 4, {1, 259}, true, Bytes(4, 1)},
        {"a literal past the end fails", 0, {1}, false, {}},
        {"bits running out early fail", 4, {1, 2}, false, {}},
    };
    for (const Case &c : cases) {
        Bytes out;
        EXPECT_EQ(decode(huffman_stream(c.size, c.symbols), &out), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.what;
        }
    }
}

TEST(Sqz, HuffmanCodesOfAnyLength) {
    struct Case {
        const char *what;
        Bytes stream;
        bool ok;
        Bytes want;
    };
    const std::vector<int> symbols = {12, 0, 29, 15, 5, 30, 1};
    const Bytes want = {12, 0, 29, 15, 5, 30, 1};
    Bytes cut = unary_stream(want.size(), 31, symbols);
    cut.resize(cut.size() - 3);  // the bits end inside the 30-bit code
    Bytes empty_cut = unary_stream(0, 31, {25});
    empty_cut.pop_back();
    const Case cases[] = {
        {"codes of 1 to 30 bits", unary_stream(want.size(), 31, symbols), true, want},
        {"the bits ending inside a long code", cut, false, {}},
        {"a node deep down pointing past the tree",
         unary_stream(3, 31, {3, 20, 1}, [](std::vector<uint16_t> &w) { w[2 * 17 + 1] = 0x7000; }), false, {}},
        {"a node deep down pointing back to the root: 18 ones lead there",
         unary_stream(2, 31, {3, 20}, [](std::vector<uint16_t> &w) { w[2 * 17 + 1] = 0; }), true, {3, 2}},
        {"nothing to write and the bits ending inside a code", empty_cut, true, {}},
    };
    for (const Case &c : cases) {
        Bytes out;
        EXPECT_EQ(decode(c.stream, &out), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.what;
        }
    }
}

TEST(Sqz, DecodesOnSeveralThreadsAtOnce) {
    // Each thread decodes its own data with both methods, over and over: a dictionary or table
    // shared between calls would mix them up.
    std::vector<Bytes> data(4), lzw(4), huffman(4);
    for (int t = 0; t < 4; ++t) {
        std::mt19937 rng(static_cast<unsigned>(t));
        for (int i = 0; i < 60000; ++i) data[t].push_back(static_cast<uint8_t>(rng() % (8 + 40 * t)));
        lzw[t] = sqz_encode(data[t], SQZ_LZW);
        huffman[t] = sqz_encode(data[t], SQZ_HUFFMAN);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                Bytes a, b;
                if (!decode(lzw[t], &a) || a != data[t] || !decode(huffman[t], &b) || b != data[t]) ++wrong;
            }
        });
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Sqz, DamagedStreamsFail) {
    Bytes out;
    const Bytes good = sqz_encode(Bytes(100, 3), SQZ_HUFFMAN);
    struct Case { const char *what; Bytes stream; bool ok; };
    Bytes bad_tree_size = good;
    bad_tree_size[4] = 0xFF;
    bad_tree_size[5] = 0xFF;
    // A tree whose inner node points past the tree.
    Bytes bad_index = header(1, 0x00);
    for (uint8_t b : {4, 0, 0x08, 0x00, 0x01, 0x80, 0x00}) bad_index.push_back(b);
    const Case cases[] = {
        {"three bytes", {0, 0x10, 1}, false},
        {"tree size past the end", bad_tree_size, false},
        {"tree index past the tree", bad_index, false},
        {"empty Huffman stream with a size", {0, 0, 5, 0, 2, 0, 0, 0x80}, false},
        {"empty Huffman stream of size 0", {0, 0, 0, 0, 2, 0, 0, 0x80}, true},
        {"Huffman stream without its tree size", {0, 0, 0, 0, 2}, false},
        {"method 0 selects Huffman", good, true},
    };
    for (const Case &c : cases) EXPECT_EQ(decode(c.stream, &out), c.ok) << c.what;
}

TEST(Sqz, AnyBytesDecodeSafely) {
    // Random damage to real streams must fail or succeed without touching memory outside.
    SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
    std::mt19937 rng(11);
    Bytes data(4000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7) % 13);
    for (SqzMethod method : {SQZ_LZW, SQZ_HUFFMAN}) {
        const Bytes good = sqz_encode(data, method);
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = good;
            for (int k = 0; k < 4; ++k) damaged[4 + rng() % (damaged.size() - 4)] ^= static_cast<uint8_t>(1 + rng() % 255);
            damaged.resize(4 + rng() % (damaged.size() - 3));
            Bytes out;
            if (decode(damaged, &out)) {
                EXPECT_LE(out.size(), data.size());
            }
        }
    }
    SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr);
}

TEST(Sqz, PlanarPictures) {
    // 16 x 1: two bytes per plane. Pixel 0 takes bit 0 from plane 0 and bit 3 from plane 3.
    const Bytes planar = {0x80, 0x01, 0x80, 0x00, 0x00, 0x00, 0x80, 0x01};
    Bytes pixels(16, 0xEE);
    sqz_planar_to_pixels(planar.data(), 16, 1, pixels.data());
    Bytes want(16, 0);
    want[0] = 0b1011;
    want[15] = 0b1001;
    EXPECT_EQ(pixels, want);

    // Fewer than 8 pixels convert to zeros.
    Bytes small(7, 0xEE);
    const Bytes ones(8, 0xFF);
    sqz_planar_to_pixels(ones.data(), 7, 1, small.data());
    EXPECT_EQ(small, Bytes(7, 0));
}

TEST(Sqz, LoadFindsFilesWithoutRegardToCase) {
    TempDir dir;
    const Bytes data = {1, 2, 3, 4, 5};
    ASSERT_TRUE(write_bytes(dir.file("LEVELB.SQZ"), sqz_encode(data, SQZ_LZW)));
    ASSERT_TRUE(write_bytes(dir.file("broken.sqz"), {0, 0x10, 9, 0, 0xFF, 0xFF}));
    assets_set_game_dir(dir.path.c_str());

    size_t size = 0;
    uint8_t *loaded = game_files_load_sqz("levelb.sqz", &size);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Bytes(loaded, loaded + size), data);
    SDL_free(loaded);
    EXPECT_EQ(game_files_load_sqz("levelc.sqz", &size), nullptr);
    EXPECT_EQ(game_files_load_sqz("broken.sqz", &size), nullptr);
}
