// The FM chip: its tables, the sound of its voices, envelopes, drums, the write buffer and the
// resampler, checked on a real chip instance.
#include "audio/opl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = OPL_NATIVE_RATE;

std::unique_ptr<OplChip> make_chip(int rate = kRate) {
    auto chip = std::make_unique<OplChip>();
    opl_reset(chip.get(), rate);
    return chip;
}

// Register offset of a channel's first operator within its bank; the second is 3 higher.
int op_offset(int ch) {
    static constexpr int kOffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    return kOffset[ch % 9] + (ch / 9) * 0x100;
}
int ch_reg(int base, int ch) { return base + ch % 9 + (ch / 9) * 0x100; }

struct Op {
    int mult = 1, tl = 0, ar = 15, dr = 0, sl = 0, rr = 0, wf = 0;
    bool sustained = true, ksr = false, trem = false, vib = false;
    int ksl = 0;
};

void set_op(OplChip *chip, int reg_offset, const Op &op) {
    opl_write(chip, 0x20 + reg_offset,
              uint8_t((op.trem << 7) | (op.vib << 6) | (op.sustained << 5) | (op.ksr << 4) |
                      op.mult));
    opl_write(chip, 0x40 + reg_offset, uint8_t((op.ksl << 6) | op.tl));
    opl_write(chip, 0x60 + reg_offset, uint8_t((op.ar << 4) | op.dr));
    opl_write(chip, 0x80 + reg_offset, uint8_t((op.sl << 4) | op.rr));
    opl_write(chip, 0xE0 + reg_offset, uint8_t(op.wf));
}

// A silent operator: attack rate 0 never leaves the release level.
const Op kSilentOp = [] {
    Op op;
    op.ar = 0;
    op.tl = 63;
    return op;
}();

// One melodic voice: a silent modulator feeding the given carrier.
void set_voice(OplChip *chip, int ch, const Op &carrier, uint8_t c0 = 0x30) {
    set_op(chip, op_offset(ch), kSilentOp);
    set_op(chip, op_offset(ch) + 3, carrier);
    opl_write(chip, ch_reg(0xC0, ch), c0);
}

void key(OplChip *chip, int ch, int fnum, int block, bool on) {
    opl_write(chip, ch_reg(0xA0, ch), uint8_t(fnum & 0xFF));
    opl_write(chip, ch_reg(0xB0, ch), uint8_t((on ? 0x20 : 0) | (block << 2) | (fnum >> 8)));
}

// `n` native samples of one output (0 = A).
std::vector<int16_t> render(OplChip *chip, int n, int output = 0) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    int16_t out[4];
    for (int16_t &s : v) {
        opl_generate(chip, out);
        s = out[output];
    }
    return v;
}

int rising_crossings(const std::vector<int16_t> &v) {
    int n = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i - 1] < 0 && v[i] >= 0) ++n;
    return n;
}

int peak(const std::vector<int16_t> &v, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::abs(int(v[i])));
    return p;
}

}  // namespace

TEST(OplTables, RomsFollowTheirFormulas) {
    EXPECT_EQ(opl_logsin_rom[0], 2137);
    EXPECT_EQ(opl_logsin_rom[1], 1731);
    EXPECT_EQ(opl_logsin_rom[2], 1543);
    EXPECT_EQ(opl_logsin_rom[255], 0);
    EXPECT_EQ(opl_exp_rom[0], 2042);
    EXPECT_EQ(opl_exp_rom[1], 2037);
    EXPECT_EQ(opl_exp_rom[255], 1024);
    for (int i = 0; i < 256; ++i) {
        const double logsin = -std::log2(std::sin((i + 0.5) * std::numbers::pi / 512.0)) * 256.0;
        const double expo = 1024.0 * std::exp2((255 - i) / 256.0);
        EXPECT_EQ(opl_logsin_rom[i], int(std::lround(logsin))) << "log-sine entry " << i;
        EXPECT_EQ(opl_exp_rom[i], int(std::lround(expo))) << "exponent entry " << i;
    }
}

TEST(OplChip, SilentAfterResetAndHarmlessBeforeIt) {
    auto chip = make_chip();
    int16_t out[4];
    for (int i = 0; i < 5000; ++i) {
        opl_generate(chip.get(), out);
        for (int16_t s : out) ASSERT_EQ(s, 0) << "sample " << i;
    }
    auto resampled = make_chip(44100);
    std::vector<int16_t> frames(2 * 3000, 1);
    opl_generate_stream(resampled.get(), frames.data(), 3000);
    EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](int16_t s) { return s == 0; }));

    // A chip that was never reset, or none at all, does nothing and stays silent.
    auto blank = std::make_unique<OplChip>();
    opl_write(blank.get(), 0xB0, 0x20);
    opl_write_buffered(blank.get(), 0xB0, 0x20);
    opl_generate(blank.get(), out);
    EXPECT_EQ(out[0], 0);
    opl_write(nullptr, 0xB0, 0x20);
    opl_generate_stream(nullptr, frames.data(), 10);
    EXPECT_EQ(frames[0], 0);
}

// One sine voice sounds at F x 49716 x 2^(block - 20) x multiplier.
TEST(OplChip, VoiceSoundsAtItsFrequency) {
    struct Case { int fnum, block, mult; double factor; };
    const Case cases[] = {
        {577, 4, 1, 1.0}, {0x2AE, 5, 2, 2.0},  {300, 3, 0, 0.5},   {1000, 2, 10, 10.0},
        {1000, 2, 11, 10.0}, {512, 7, 1, 1.0}, {345, 1, 13, 12.0}, {700, 0, 15, 15.0},
        {100, 6, 4, 4.0},
    };
    for (const Case &c : cases) {
        auto chip = make_chip();
        Op carrier;
        carrier.mult = c.mult;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, c.fnum, c.block, true);
        const std::vector<int16_t> v = render(chip.get(), kRate);
        const double want = c.fnum * 49716.0 * std::exp2(c.block - 20) * c.factor;
        EXPECT_NEAR(rising_crossings(v), want, 1.0)
            << "F " << c.fnum << " block " << c.block << " mult " << c.mult;
        EXPECT_GE(peak(v), 4084);
    }
}

// Total level is 0.75 dB a step; key-scale level adds 6, 3 or 1.5 dB per octave of pitch.
TEST(OplChip, TotalLevelAndKeyScaleLevelAttenuate) {
    struct Case { int tl, ksl, fnum, block; double db; };
    const Case cases[] = {
        {0, 0, 512, 4, 0.0},   {16, 0, 512, 4, 12.0},  {40, 0, 512, 4, 30.0},
        {0, 3, 1023, 7, 42.0}, {0, 1, 1023, 7, 21.0},  {0, 2, 1023, 7, 10.5},
        {0, 3, 1023, 5, 30.0}, {0, 3, 1023, 1, 6.0},   {0, 3, 256, 0, 0.0},
        {8, 1, 1023, 6, 24.0},
    };
    for (const Case &c : cases) {
        auto chip = make_chip();
        Op carrier;
        carrier.tl = c.tl;
        carrier.ksl = c.ksl;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, c.fnum, c.block, true);
        const std::vector<int16_t> v = render(chip.get(), 20000);
        const double want = 4084.0 * std::pow(10.0, -c.db / 20.0);
        EXPECT_NEAR(peak(v, 1000), want, want * 0.03 + 1.0)
            << "TL " << c.tl << " KSL " << c.ksl << " F " << c.fnum << " block " << c.block;
    }
}

TEST(OplChip, KeyOffDecaysToSilence) {
    auto chip = make_chip();
    Op carrier;
    carrier.rr = 9;
    set_voice(chip.get(), 0, carrier);
    key(chip.get(), 0, 600, 4, true);
    EXPECT_GE(peak(render(chip.get(), 2000)), 4084);
    key(chip.get(), 0, 600, 4, false);
    // Release at rate 9 (key scale 2) climbs 512 steps in about 5500 samples.
    const std::vector<int16_t> v = render(chip.get(), 12000);
    int last = peak(v, 0, 500);
    for (size_t w = 500; w < 4500; w += 500) {
        const int p = peak(v, w, w + 1000);
        EXPECT_LT(p, last) << "window at " << w;
        last = p;
    }
    EXPECT_LE(peak(v, 6000), 1);
    EXPECT_EQ(chip->slot[3].env_level, 511);
    EXPECT_EQ(chip->slot[3].env_state, OPL_ENV_RELEASE);
}

// The envelope's rate R = 4 x rate + key scale (the key-scale value, or its top two bits without
// key-scale rate); R = 4h + l moves the attenuation (4 + l) / 4 x 2^(h - 13) steps a sample, at
// most 4. So the decay from full level to the sustain level takes a fixed number of samples.
TEST(OplChip, DecayReachesSustainAtItsRate) {
    struct Case { int dr, sl, ksr, block, fnum; int rate; };
    const Case cases[] = {
        {6, 15, 0, 1, 300, 24},   {9, 15, 0, 0, 300, 36},  {10, 4, 0, 1, 511, 40},
        {9, 15, 0, 4, 512, 38},   {11, 14, 0, 7, 512, 47}, {12, 15, 0, 0, 512, 48},
        {13, 15, 0, 0, 512, 52},  {14, 15, 0, 0, 512, 56}, {15, 15, 0, 0, 512, 60},
        {6, 15, 1, 4, 512, 33},   {8, 15, 1, 2, 256, 36},  {10, 15, 1, 5, 700, 51},
        {14, 15, 1, 7, 900, 71},
    };
    for (const Case &c : cases) {
        const int h = std::min(c.rate >> 2, 15), l = c.rate & 3;
        const double per_sample = std::min((4 + l) / 4.0 * std::exp2(h - 13), 4.0);
        const int sustain = (c.sl == 15 ? 31 : c.sl) * 16;
        const double samples = sustain / per_sample;
        auto chip = make_chip();
        Op carrier;
        carrier.dr = c.dr;
        carrier.sl = c.sl;
        carrier.ksr = c.ksr;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, c.fnum, c.block, true);
        const OplSlot &slot = chip->slot[3];
        int16_t out[4];
        int n = 0;
        opl_generate(chip.get(), out);  // the restart sample
        opl_generate(chip.get(), out);  // attack reaches level 0 and turns to decay
        ASSERT_EQ(slot.env_state, OPL_ENV_DECAY);
        while (slot.env_state == OPL_ENV_DECAY && n < 4000000) {
            opl_generate(chip.get(), out);
            ++n;
        }
        EXPECT_EQ(slot.env_level >> 4, sustain >> 4) << "DR " << c.dr;
        EXPECT_NEAR(n, samples, samples * 0.01 + 8) << "DR " << c.dr << " rate " << c.rate;
    }
}

// Each step of the attack rate halves the attack time; rate 15 starts at full level at once.
TEST(OplChip, AttackTimeHalvesPerRateStep) {
    double previous = 0;
    for (int ar = 4; ar <= 15; ++ar) {
        auto chip = make_chip();
        Op carrier;
        carrier.ar = ar;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, 512, 4, true);
        int16_t out[4];
        int n = 0;
        while (chip->slot[3].env_level != 0 && n < 1000000) {
            opl_generate(chip.get(), out);
            ++n;
        }
        if (ar == 15) {
            EXPECT_EQ(n, 1);
        } else if (previous > 0) {
            EXPECT_NEAR(previous / n, 2.0, 0.3) << "AR " << ar;
        }
        previous = n;
    }
}

TEST(OplChip, EnvelopeTypeHoldsOrReleasesTheSustain) {
    for (bool sustained : {true, false}) {
        auto chip = make_chip();
        Op carrier;
        carrier.sustained = sustained;
        carrier.dr = 12;
        carrier.sl = 2;
        carrier.rr = 12;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, 512, 4, true);
        const std::vector<int16_t> v = render(chip.get(), 20000);
        if (sustained) {
            EXPECT_NEAR(peak(v, 19000), 4084 * std::pow(10.0, -6.0 / 20), 40);
        } else {
            EXPECT_LE(peak(v, 19000), 1);
        }
    }
}

TEST(OplChip, SustainLevelFifteenMeansFullDepth) {
    for (int sl : {0, 1, 7, 14, 15}) {
        auto chip = make_chip();
        Op carrier;
        carrier.dr = 13;
        carrier.sl = sl;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, 512, 4, true);
        render(chip.get(), 2000);
        const OplSlot &slot = chip->slot[3];
        EXPECT_EQ(slot.reg_sl, sl == 15 ? 31 : sl);
        EXPECT_EQ(slot.env_state, OPL_ENV_SUSTAIN);
        EXPECT_EQ(slot.env_level >> 4, sl == 15 ? 31 : sl) << "SL " << sl;
    }
}

TEST(OplChip, KeyOnDuringRelease) {
    for (int ar : {15, 6}) {
        auto chip = make_chip();
        Op carrier;
        carrier.ar = ar;
        carrier.rr = 8;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, 512, 4, true);
        render(chip.get(), ar == 15 ? 100 : 40000);
        key(chip.get(), 0, 512, 4, false);
        render(chip.get(), 3000);
        const OplSlot &slot = chip->slot[3];
        const int released = slot.env_level;
        ASSERT_GT(released, 40);
        ASSERT_LT(released, 400);
        key(chip.get(), 0, 512, 4, true);
        int16_t out[4];
        opl_generate(chip.get(), out);
        EXPECT_EQ(slot.env_state, OPL_ENV_ATTACK);
        EXPECT_EQ(slot.phase_acc, slot.phase_inc) << "the phase restarts";
        if (ar == 15) {
            EXPECT_EQ(slot.env_level, 0);
        } else {
            EXPECT_EQ(slot.env_level, released);
            int level = slot.env_level;
            for (int i = 0; i < 2000; ++i) {
                opl_generate(chip.get(), out);
                ASSERT_LE(slot.env_level, level);
                level = slot.env_level;
            }
            EXPECT_LT(level, released);
        }
    }
}

// What each waveform does over one cycle: share of negative and silent samples, extremes.
TEST(OplChip, Waveforms) {
    struct Case { int wf; double negative, zero; int max, min; };
    const Case cases[] = {
        {0, 0.5, 0.0, 4084, -4085}, {1, 0.0, 0.5, 4084, 0},     {2, 0.0, 0.0, 4084, 0},
        {3, 0.0, 0.5, 4084, 0},     {4, 0.25, 0.5, 4084, -4085}, {5, 0.0, 0.5, 4084, 0},
        {6, 0.5, 0.0, 4084, -4085}, {7, 0.5, 0.125, 4084, -4085},
    };
    const int cycle = 4096;  // F 128, block 0: 2^19 / 128 samples a cycle
    for (const Case &c : cases) {
        auto chip = make_chip();
        opl_write(chip.get(), 0x105, 1);
        Op carrier;
        carrier.wf = c.wf;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, 256, 0, true);
        std::vector<int16_t> v = render(chip.get(), cycle + 4);
        v.erase(v.begin(), v.begin() + 4);
        const double negative = double(std::count_if(v.begin(), v.end(), [](int16_t s) { return s < 0; })) / cycle;
        const double zero = double(std::count(v.begin(), v.end(), 0)) / cycle;
        EXPECT_NEAR(negative, c.negative, 0.01) << "waveform " << c.wf;
        EXPECT_NEAR(zero, c.zero, 0.01) << "waveform " << c.wf;
        // (the silent modulator still nudges the phase by one step in its negative half)
        EXPECT_NEAR(*std::max_element(v.begin(), v.end()), c.max, 100) << "waveform " << c.wf;
        EXPECT_NEAR(*std::min_element(v.begin(), v.end()), c.min, 100) << "waveform " << c.wf;
        if (c.wf == 6) {
            EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int16_t s) { return s == 4084 || s == -4085; }));
        }
        if (c.wf == 7) {  // the sawtooth falls from its peak through the first half
            EXPECT_GT(v[10], v[cycle / 4]);
            EXPECT_GT(v[cycle / 4], v[cycle / 2 - 10]);
        }
    }
}

TEST(OplChip, UpperWaveformsNeedTheNewBit) {
    auto chip = make_chip();
    for (int wf = 0; wf < 8; ++wf) {
        opl_write(chip.get(), 0xE0, uint8_t(wf));
        EXPECT_EQ(chip->slot[0].reg_wf, wf & 3);
    }
    opl_write(chip.get(), 0x105, 1);
    for (int wf = 0; wf < 8; ++wf) {
        opl_write(chip.get(), 0xE3, uint8_t(0xF8 | wf));
        EXPECT_EQ(chip->slot[3].reg_wf, wf);
    }
}

// Every channel of both banks is reachable through its own registers.
TEST(OplChip, EveryChannelSounds) {
    for (int ch = 0; ch < 18; ++ch) {
        auto chip = make_chip();
        opl_write(chip.get(), 0x105, 1);
        set_voice(chip.get(), ch, Op{});
        key(chip.get(), ch, 512, 4, true);
        EXPECT_GE(peak(render(chip.get(), 2000, 0)), 4084) << "channel " << ch;
        for (int other = 0; other < 18; ++other) {
            if (other != ch) {
                EXPECT_EQ(chip->channel[other].slots[1]->key, 0);
            }
        }
    }
}

// With the NEW bit, bits 4..7 of 0xC0 route a channel to outputs A..D; without it, A and B.
TEST(OplChip, OutputRouting) {
    struct Case { bool newm; uint8_t c0; bool a, b, c, d; };
    const Case cases[] = {
        {false, 0xF0, true, true, false, false}, {false, 0x00, true, true, false, false},
        {true, 0x10, true, false, false, false}, {true, 0x20, false, true, false, false},
        {true, 0x40, false, false, true, false}, {true, 0x80, false, false, false, true},
        {true, 0x50, true, false, true, false},  {true, 0x00, false, false, false, false},
    };
    for (const Case &c : cases) {
        for (int ch : {2, 13}) {
            auto chip = make_chip();
            if (c.newm) opl_write(chip.get(), 0x105, 1);
            set_voice(chip.get(), ch, Op{}, c.c0);
            key(chip.get(), ch, 512, 4, true);
            const bool want[4] = {c.a, c.b, c.c, c.d};
            std::array<int, 4> peaks{};
            int16_t out[4];
            for (int i = 0; i < 3000; ++i) {
                opl_generate(chip.get(), out);
                for (int o = 0; o < 4; ++o) peaks[o] = std::max(peaks[o], std::abs(int(out[o])));
            }
            for (int o = 0; o < 4; ++o)
                EXPECT_EQ(peaks[o] >= 4084, want[o]) << "C0 " << int(c.c0) << " channel " << ch
                                                      << " output " << o;
        }
    }
}

// The same voice in bank 1 gives the same samples, one sample later on output A (the chip
// mixes A before it has run bank 1's operators).
TEST(OplChip, BanksMatch) {
    auto low = make_chip();
    auto high = make_chip();
    opl_write(low.get(), 0x105, 1);
    opl_write(high.get(), 0x105, 1);
    Op carrier;
    carrier.dr = 7;
    carrier.sl = 5;
    carrier.mult = 3;
    set_voice(low.get(), 1, carrier);
    set_voice(high.get(), 10, carrier);
    opl_write(low.get(), op_offset(1), 0x21);  // a sounding modulator this time
    opl_write(high.get(), op_offset(10), 0x21);
    opl_write(low.get(), op_offset(1) + 0x40, 10);
    opl_write(high.get(), op_offset(10) + 0x40, 10);
    opl_write(low.get(), op_offset(1) + 0x60, 0xF0);
    opl_write(high.get(), op_offset(10) + 0x60, 0xF0);
    key(low.get(), 1, 400, 5, true);
    key(high.get(), 10, 400, 5, true);
    const std::vector<int16_t> a = render(low.get(), 30000);
    const std::vector<int16_t> b = render(high.get(), 30001);
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i + 1]) << "sample " << i;
}

// Four-operator channels: which operators sound in each of the four algorithms.
TEST(OplChip, FourOperatorAlgorithms) {
    struct Case { uint8_t con_first, con_second; std::array<bool, 4> audible; int carriers; };
    const Case cases[] = {
        {0, 0, {false, false, false, true}, 1},   // 1 -> 2 -> 3 -> 4
        {0, 1, {false, true, false, true}, 2},    // 1 -> 2, 3 -> 4
        {1, 0, {true, false, false, true}, 2},    // 1, 2 -> 3 -> 4
        {1, 1, {true, false, true, true}, 3},     // 1, 2 -> 3, 4
    };
    for (const Case &c : cases) {
        auto chip = make_chip();
        opl_write(chip.get(), 0x105, 1);
        opl_write(chip.get(), 0x104, 0x01);  // channels 0 and 3 as one
        // Only the carriers are given a level; the rest stay silent and modulate nothing.
        const int offsets[4] = {0, 3, 8, 11};
        for (int i = 0; i < 4; ++i) set_op(chip.get(), offsets[i], c.audible[i] ? Op{} : kSilentOp);
        opl_write(chip.get(), 0xC0, uint8_t(0x30 | c.con_first));
        opl_write(chip.get(), 0xC3, uint8_t(0x30 | c.con_second));
        key(chip.get(), 0, 512, 4, true);
        const std::vector<int16_t> v = render(chip.get(), 3000);
        EXPECT_NEAR(peak(v), 4084 * c.carriers, 4) << "connections " << int(c.con_first) << int(c.con_second);
        EXPECT_EQ(chip->channel[0].algorithm, 8);
        EXPECT_EQ(chip->channel[3].algorithm, 4 + c.con_first * 2 + c.con_second);
    }
}

TEST(OplChip, SecondChannelOfAPairFollowsTheFirst) {
    auto chip = make_chip();
    opl_write(chip.get(), 0x105, 1);
    opl_write(chip.get(), 0x104, 0x02);  // channels 1 and 4
    for (int off : {1, 4, 9, 12}) set_op(chip.get(), off, off == 4 ? kSilentOp : Op{});
    opl_write(chip.get(), 0xC1, 0x31);
    opl_write(chip.get(), 0xC4, 0x31);
    key(chip.get(), 4, 300, 2, true);  // the second channel keys nothing
    EXPECT_EQ(peak(render(chip.get(), 2000)), 0);
    EXPECT_EQ(chip->channel[4].reg_fnum, 300);
    key(chip.get(), 1, 577, 4, true);
    EXPECT_EQ(chip->channel[4].f_num, 577);
    EXPECT_EQ(chip->channel[4].block, 4);
    const std::vector<int16_t> v = render(chip.get(), kRate);
    EXPECT_NEAR(rising_crossings(v), 577 * 49716.0 / 65536.0, 1.0);
    // Unpairing gives the second channel its own frequency back.
    opl_write(chip.get(), 0x104, 0x00);
    EXPECT_EQ(chip->channel[4].f_num, 300);
    EXPECT_EQ(chip->channel[4].block, 2);
}

// A drum is wired twice into the mix, so it sounds at twice the level of the same operator
// playing as a melodic carrier.
TEST(OplChip, DrumsCountDouble) {
    struct Case { const char *name; int ch; uint8_t drum_bit; uint8_t c0; bool first_op; };
    const Case cases[] = {
        {"bass drum", 6, 0x10, 0x00, false},
        {"tom", 8, 0x04, 0x01, true},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> renders[2];
        for (int rhythm = 0; rhythm < 2; ++rhythm) {
            auto chip = make_chip();
            Op voice;
            voice.mult = 2;
            voice.tl = 4;
            set_op(chip.get(), op_offset(c.ch), c.first_op ? voice : kSilentOp);
            set_op(chip.get(), op_offset(c.ch) + 3, c.first_op ? kSilentOp : voice);
            opl_write(chip.get(), ch_reg(0xC0, c.ch), c.c0);
            if (rhythm) {
                key(chip.get(), c.ch, 500, 4, false);
                opl_write(chip.get(), 0xBD, uint8_t(0x20 | c.drum_bit));
            } else {
                key(chip.get(), c.ch, 500, 4, true);
            }
            renders[rhythm] = render(chip.get(), 20000);
        }
        ASSERT_GE(peak(renders[0]), 2800) << c.name;
        for (size_t i = 0; i < renders[0].size(); ++i)
            ASSERT_NEAR(renders[1][i], 2 * renders[0][i], 6) << c.name << " sample " << i;
    }
}

// The noisy drums (hi-hat, snare, cymbal) sound only in rhythm mode and only while keyed.
TEST(OplChip, NoiseDrumsSoundWhileKeyed) {
    struct Case { const char *name; uint8_t bit; int slot; };
    const Case cases[] = {{"hi-hat", 0x01, 13}, {"top cymbal", 0x02, 17}, {"snare", 0x08, 16}};
    for (const Case &c : cases) {
        auto chip = make_chip();
        for (int ch = 7; ch <= 8; ++ch) {
            set_op(chip.get(), op_offset(ch), Op{});
            set_op(chip.get(), op_offset(ch) + 3, Op{});
            key(chip.get(), ch, 700, 5, false);
        }
        EXPECT_LE(peak(render(chip.get(), 3000)), 2) << c.name;
        opl_write(chip.get(), 0xBD, uint8_t(0x20 | c.bit));
        const std::vector<int16_t> v = render(chip.get(), 10000);
        EXPECT_GE(peak(v), 4000) << c.name;
        EXPECT_EQ(chip->slot[c.slot].key, 2) << c.name;
        opl_write(chip.get(), 0xBD, 0x00);  // rhythm off takes the drum keys away
        EXPECT_EQ(chip->slot[c.slot].key, 0) << c.name;
        EXPECT_EQ(chip->channel[7].type, OPL_CH_2OP);
    }
}

// Tremolo swings the level by about 1 dB, or 4.8 dB with the deep bit in 0xBD.
TEST(OplChip, TremoloDepth) {
    struct Case { uint8_t bd; double db; };
    const Case cases[] = {{0x00, 6 * 0.1875}, {0x80, 26 * 0.1875}};
    for (const Case &c : cases) {
        auto chip = make_chip();
        opl_write(chip.get(), 0xBD, c.bd);
        Op carrier;
        carrier.trem = true;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, 512, 6, true);  // 777 Hz: a peak every 64 samples
        const std::vector<int16_t> v = render(chip.get(), kRate / 2);
        int lo = 1 << 20, hi = 0;
        for (size_t w = 0; w + 64 <= v.size(); w += 64) {
            const int p = peak(v, w, w + 64);
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        EXPECT_NEAR(20 * std::log10(double(hi) / lo), c.db, 0.25) << "BD " << int(c.bd);
    }
}

// Vibrato moves the pitch in eight steps of 1024 samples: 0, +r/2, +r, +r/2, 0, -r/2, -r, -r/2,
// with r = bits 7..9 of the F-number, halved again without the deep bit.
TEST(OplChip, VibratoSteps) {
    for (uint8_t bd : {uint8_t(0x40), uint8_t(0x00)}) {
        auto chip = make_chip();
        opl_write(chip.get(), 0xBD, bd);
        Op carrier;
        carrier.vib = true;
        set_voice(chip.get(), 0, carrier);
        key(chip.get(), 0, 0x3FF, 4, true);  // r = 7
        int16_t out[4];
        while (chip->vib_pos != 0 || (chip->timer & 0x3FF) != 0) opl_generate(chip.get(), out);
        const int deep = bd ? 1 : 2;
        const int offsets[8] = {0, 3 / deep, 7 / deep, 3 / deep, 0, -3 / deep, -7 / deep, -3 / deep};
        for (int step = 0; step < 8; ++step) {
            const uint32_t before = chip->slot[3].phase_acc;
            for (int i = 0; i < 1024; ++i) opl_generate(chip.get(), out);
            const uint32_t advance = chip->slot[3].phase_acc - before;
            EXPECT_EQ(advance, 1024u * (((uint32_t(0x3FF + offsets[step]) << 4) >> 1) * 2 >> 1))
                << "step " << step << " BD " << int(bd);
        }
    }
}

TEST(OplChip, FeedbackAddsOvertones) {
    std::vector<int16_t> renders[2];
    for (int fb = 0; fb < 2; ++fb) {
        auto chip = make_chip();
        set_op(chip.get(), 0, Op{});
        set_op(chip.get(), 3, kSilentOp);
        opl_write(chip.get(), 0xC0, uint8_t(0x01 | (fb ? 0x0E : 0)));
        key(chip.get(), 0, 128, 1, true);  // 4096 samples a cycle
        renders[fb] = render(chip.get(), 4096 + 16);
    }
    // Pure sine: a quarter cycle in, the wave is at its peak. Full feedback bends it towards a
    // sawtooth whose peak comes far earlier.
    const auto argmax = [](const std::vector<int16_t> &v) {
        return std::max_element(v.begin() + 16, v.begin() + 4096 + 16) - v.begin() - 16;
    };
    EXPECT_NEAR(argmax(renders[0]), 1024, 64);
    EXPECT_LT(argmax(renders[1]), 700);
}

// The chip's ways of giving samples agree sample for sample: one at a time
// (opl_generate_resampled, through opl_generate), in blocks (opl_generate_stream), output A alone
// (opl_generate_mono), also when a chip switches between them. The program keys every kind of
// voice: melodic ones of both banks with feedback and all waveforms, four-operator channels,
// rhythm mode switched on and off with its drums, tremolo and vibrato, releases that come to
// rest, and writes both at once and through the write buffer.
TEST(OplChip, BlocksAndMonoMatchSampleBySample) {
    enum Way : int32_t { WAY_ONE, WAY_STREAM, WAY_MONO, WAY_SWITCHING };
    struct Result {
        std::vector<int16_t> a, b;  // b only where the way gives it
    };
    const auto play = [](int rate, Way way) {
        auto chip = make_chip(rate);
        Result r;
        uint32_t seed = 1992;
        const auto random = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % uint32_t(n));
        };
        opl_write(chip.get(), 0x105, 1);
        opl_write(chip.get(), 0x104, 0x09);  // channels 0-3 and 9-12 as four-operator pairs
        static constexpr int kBases[] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        for (int tick = 0; tick < 240; ++tick) {
            for (int k = random(7); k > 0; --k) {
                const int bank = random(2) << 8;
                int reg, value = random(256);
                switch (random(8)) {
                case 0: case 1: reg = kBases[random(5)] + random(22); break;
                case 2: reg = 0xA0 + random(9); break;
                case 3: case 4: reg = 0xB0 + random(9); value |= random(3) ? 0x20 : 0; break;
                case 5: reg = 0xC0 + random(9); value |= 0x30; break;
                case 6: reg = 0xBD - bank; value = (value & 0xFF) | (random(3) ? 0 : 0x20); break;
                default: reg = 0x60 + random(22); value |= 0xF0; break;
                }
                if (random(4))
                    opl_write_buffered(chip.get(), reg + bank, uint8_t(value));
                else
                    opl_write(chip.get(), reg + bank, uint8_t(value));
            }
            const int n = 1 + random(tick % 10 == 0 ? 2000 : 400);
            const bool mono = way == WAY_MONO || (way == WAY_SWITCHING && tick % 2);
            if (way == WAY_ONE) {
                int16_t out[4];
                for (int i = 0; i < n; ++i) {
                    opl_generate_resampled(chip.get(), out);
                    r.a.push_back(out[0]);
                    r.b.push_back(out[1]);
                }
            } else if (mono) {
                std::vector<int16_t> a(static_cast<size_t>(n));
                opl_generate_mono(chip.get(), a.data(), a.size());
                r.a.insert(r.a.end(), a.begin(), a.end());
                r.b.insert(r.b.end(), a.size(), INT16_MIN);
            } else {
                std::vector<int16_t> frames(2 * static_cast<size_t>(n));
                opl_generate_stream(chip.get(), frames.data(), size_t(n));
                for (int i = 0; i < n; ++i) {
                    r.a.push_back(frames[2 * size_t(i)]);
                    r.b.push_back(frames[2 * size_t(i) + 1]);
                }
            }
        }
        return r;
    };
    for (int rate : {OPL_NATIVE_RATE, 44100}) {
        const Result want = play(rate, WAY_ONE);
        ASSERT_GT(peak(want.a), 1000) << "the program sounds";
        for (Way way : {WAY_STREAM, WAY_MONO, WAY_SWITCHING}) {
            const Result got = play(rate, way);
            ASSERT_EQ(got.a.size(), want.a.size());
            for (size_t i = 0; i < want.a.size(); ++i) {
                ASSERT_EQ(got.a[i], want.a[i]) << "rate " << rate << " way " << int(way) << " sample " << i;
                if (got.b[i] != INT16_MIN) {
                    ASSERT_EQ(got.b[i], want.b[i]) << "rate " << rate << " sample " << i;
                }
            }
        }
    }
}

// Buffered writes reach the chip in order, at least two samples apart, never before their time.
TEST(OplWriteBuffer, WritesAreSpacedAndOrdered) {
    auto chip = make_chip();
    for (int i = 1; i <= 40; ++i) opl_write_buffered(chip.get(), 0xA0, uint8_t(i));
    int16_t out[4];
    int last = 0, last_change = -2;
    for (int n = 0; n < 200; ++n) {
        opl_generate(chip.get(), out);
        const int value = chip->channel[0].reg_fnum;
        if (value != last) {
            EXPECT_EQ(value, last + 1) << "sample " << n;
            EXPECT_GE(n - last_change, 2) << "sample " << n;
            last = value;
            last_change = n;
        }
    }
    EXPECT_EQ(last, 40);
    // After a pause, a new write lands at the end of the next sample.
    opl_write_buffered(chip.get(), 0xA0, 99);
    EXPECT_EQ(chip->channel[0].reg_fnum, 40);
    opl_generate(chip.get(), out);
    EXPECT_EQ(chip->channel[0].reg_fnum, 99);
}

TEST(OplWriteBuffer, OverflowAppliesTheOldestFirst) {
    auto chip = make_chip();
    const int total = 1500;
    for (int i = 0; i < total; ++i) {
        opl_write_buffered(chip.get(), 0x40 + (i % 2 ? 3 : 0), uint8_t(i & 63));
        opl_write_buffered(chip.get(), 0xA0, uint8_t(i & 0xFF));
    }
    // 3000 writes were queued with room for 1024: the first 1976 have reached the chip.
    const int applied = 2 * total - OPL_WRITE_BUFFER_SIZE;
    EXPECT_EQ(chip->channel[0].reg_fnum, ((applied - 1) / 2) & 0xFF);
    render(chip.get(), 2 * OPL_WRITE_BUFFER_SIZE + 10);
    EXPECT_EQ(chip->channel[0].reg_fnum, (total - 1) & 0xFF);
    EXPECT_EQ(chip->slot[3].reg_tl, (total - 1) & 63);
    EXPECT_EQ(chip->slot[0].reg_tl, (total - 2) & 63);
    // Registers outside the chip are refused rather than queued.
    opl_write_buffered(chip.get(), 0x2A0, 1);
    opl_write(chip.get(), -1, 1);
    render(chip.get(), 10);
    EXPECT_EQ(chip->channel[0].reg_fnum, (total - 1) & 0xFF);
}

TEST(OplResampler, NativeRatePassesSamplesThrough) {
    auto resampled = make_chip();
    auto native = make_chip();
    EXPECT_EQ(resampled->rate_ratio, 1024);
    for (OplChip *chip : {resampled.get(), native.get()}) {
        set_voice(chip, 0, Op{});
        key(chip, 0, 555, 5, true);
    }
    const std::vector<int16_t> want = render(native.get(), 5000);
    int16_t out[4];
    opl_generate_resampled(resampled.get(), out);
    opl_generate_resampled(resampled.get(), out);
    EXPECT_EQ(out[0], 0);
    for (size_t i = 0; i < want.size(); ++i) {
        opl_generate_resampled(resampled.get(), out);
        ASSERT_EQ(out[0], want[i]) << "sample " << i;
    }
}

TEST(OplResampler, OtherRates) {
    struct Case { int rate; int ratio; };
    const Case cases[] = {{44100, 908}, {22050, 454}, {48000, 988}, {96000, 1977}, {0, 1}, {-5, 1}};
    for (const Case &c : cases) EXPECT_EQ(make_chip(c.rate)->rate_ratio, c.ratio) << c.rate;

    // At 44100 Hz about 1.13 native samples go into each output sample, and a tone keeps its
    // pitch.
    auto chip = make_chip(44100);
    set_voice(chip.get(), 0, Op{});
    key(chip.get(), 0, 577, 4, true);
    std::vector<int16_t> frames(2 * 44100);
    opl_generate_stream(chip.get(), frames.data(), 44100);
    EXPECT_NEAR(double(chip->timer), 44100.0 * 1024 / 908, 2.0);
    std::vector<int16_t> a(44100);
    for (size_t i = 0; i < a.size(); ++i) a[i] = frames[2 * i];
    EXPECT_NEAR(rising_crossings(a), 577 * 49716.0 / 65536.0 * (44100.0 * 1024 / 908) / 49716.0, 1.0);
    // Interpolated samples stay within the native sample range.
    EXPECT_LE(peak(a), 4085);
    EXPECT_GE(peak(a), 4000);
}
