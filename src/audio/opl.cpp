// The FM synthesis chip, modelled sample by sample: log-sine and exponent lookups, a 9-bit
// attenuation envelope, a 10-bit phase per operator, a 23-bit noise generator, tremolo and
// vibrato counters, the four-output mixer, the timed write buffer and the resampler.
#include "audio/opl.h"

#include <algorithm>
#include <bit>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Constant tables. The two ROMs are computed from their formulas at compile time; the maths
// helpers below are only good enough for that (arguments in the ranges the tables use).

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

// sin(x) for 0 <= x <= pi / 2.
constexpr double const_sin(double x) {
    double term = x, sum = x;
    const double x2 = x * x;
    for (int n = 1; n < 40; ++n) {
        term *= -x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// ln(v) for v > 0: v = m x 2^k with 1 <= m < 2, then ln(m) = 2 atanh((m - 1) / (m + 1)).
constexpr double const_ln(double v) {
    int k = 0;
    while (v >= 2.0) {
        v /= 2.0;
        ++k;
    }
    while (v < 1.0) {
        v *= 2.0;
        --k;
    }
    const double z = (v - 1.0) / (v + 1.0), z2 = z * z;
    double term = z, sum = 0.0;
    for (int n = 0; n < 80; ++n) {
        sum += term / double(2 * n + 1);
        term *= z2;
    }
    return 2.0 * sum + k * kLn2;
}

// 2^x for 0 <= x <= 1.
constexpr double const_exp2(double x) {
    const double y = x * kLn2;
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 40; ++n) {
        term *= y / double(n);
        sum += term;
    }
    return sum;
}

constexpr std::array<uint16_t, 256> build_logsin() {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const double s = const_sin((i + 0.5) * kPi / 512.0);
        t[i] = uint16_t(-const_ln(s) / kLn2 * 256.0 + 0.5);
    }
    return t;
}

constexpr std::array<uint16_t, 256> build_exp() {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = uint16_t(1024.0 * const_exp2((255 - i) / 256.0) + 0.5);
    return t;
}

}  // namespace

constexpr std::array<uint16_t, 256> opl_logsin_rom = build_logsin();
constexpr std::array<uint16_t, 256> opl_exp_rom = build_exp();

static_assert(opl_logsin_rom[0] == 2137 && opl_logsin_rom[1] == 1731 && opl_logsin_rom[2] == 1543);
static_assert(opl_logsin_rom[255] == 0);
static_assert(opl_exp_rom[0] == 2042 && opl_exp_rom[1] == 2037 && opl_exp_rom[255] == 1024);

static constexpr uint8_t kKslRom[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
static constexpr uint8_t kKslShift[4] = {8, 1, 2, 0};
static constexpr uint8_t kMult2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
static constexpr uint8_t kEnvStep[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
static constexpr uint8_t kChannelSlot[18] = {0,  1,  2,  6,  7,  8,  12, 13, 14,
                                             18, 19, 20, 24, 25, 26, 30, 31, 32};
static constexpr int8_t kRegisterSlot[32] = {0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,
                                             9,  10, 11, -1, -1, 12, 13, 14, 15, 16, 17,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The waveforms as one table: for waveform w and 10-bit phase p, the log value L in the low 13
// bits and bit 15 set for the negative half.
static constexpr uint16_t kSilent = 4096;
static constexpr uint16_t kNegative = 0x8000;

static constexpr uint16_t wave_entry(int wf, int p) {
    const uint16_t *logsin = opl_logsin_rom.data();
    const bool b7 = p & 0x80, b8 = p & 0x100, b9 = p & 0x200;
    const uint16_t sine = b8 ? logsin[255 - (p & 255)] : logsin[p & 255];
    switch (wf) {
    case 0: return uint16_t(sine | (b9 ? kNegative : 0));
    case 1: return b9 ? kSilent : sine;
    case 2: return sine;
    case 3: return b8 ? kSilent : logsin[p & 255];
    case 4:
    case 5: {
        if (b9) return kSilent;
        const uint16_t l = b7 ? logsin[((255 - (p & 255)) * 2) & 254] : logsin[(p * 2) & 254];
        return uint16_t(l | (wf == 4 && b8 ? kNegative : 0));
    }
    case 6: return b9 ? kNegative : 0;
    default:
        return b9 ? uint16_t((((~p) & 511) * 8) | kNegative) : uint16_t((p & 511) * 8);
    }
}

static constexpr std::array<uint16_t, 8 * 1024> build_waves() {
    std::array<uint16_t, 8 * 1024> t{};
    for (int wf = 0; wf < 8; ++wf)
        for (int p = 0; p < 1024; ++p) t[wf * 1024 + p] = wave_entry(wf, p);
    return t;
}

static constexpr std::array<uint16_t, 8 * 1024> kWaves = build_waves();

// The envelope step for every rate and every state of the envelope timer. A rate R = 4 x rate
// value + key scale is 4..75 (0 stands for a rate value of 0, which never steps); the column
// packs the half-rate toggle, the timer's shift (0..13) and its low two bits.
static constexpr int kEnvRates = 76;
static constexpr int kEnvColumns = 2 * 14 * 4;

static constexpr int env_column(int toggle, int shift, int timer_low) {
    return toggle * 56 + shift * 4 + timer_low;
}

static constexpr uint8_t env_step_shift(int rate, int toggle, int timer_shift, int timer_low) {
    if (rate < 4) return 0;
    const int high = std::min(rate >> 2, 15), low = rate & 3;
    if (high < 12) {
        if (!toggle) return 0;
        switch (high + timer_shift) {
        case 12: return 1;
        case 13: return uint8_t(low >> 1);
        case 14: return uint8_t(low & 1);
        default: return 0;
        }
    }
    int shift = (high & 3) + kEnvStep[low][timer_low];
    if (shift >= 4) shift = 3;
    if (!shift) shift = toggle;
    return uint8_t(shift);
}

static constexpr std::array<std::array<uint8_t, kEnvColumns>, kEnvRates> build_env_shift() {
    std::array<std::array<uint8_t, kEnvColumns>, kEnvRates> t{};
    for (int r = 0; r < kEnvRates; ++r)
        for (int toggle = 0; toggle < 2; ++toggle)
            for (int shift = 0; shift < 14; ++shift)
                for (int low = 0; low < 4; ++low)
                    t[r][env_column(toggle, shift, low)] = env_step_shift(r, toggle, shift, low);
    return t;
}

static constexpr auto kEnvShift = build_env_shift();

// ---------------------------------------------------------------------------------------------
// Small helpers.

static inline int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

static inline bool chip_ready(const OplChip *chip) { return chip && chip->slot[0].chip == chip; }

// Advances the noise register by `steps` (at most 8) shifts at once.
static constexpr uint32_t noise_advance(uint32_t n, int steps) {
    const uint32_t fb = (n ^ (n >> 14)) & ((1u << steps) - 1);
    return (n >> steps) | (fb << (23 - steps));
}

static constexpr uint32_t noise_advance_many(uint32_t n, int steps) {
    for (; steps > 8; steps -= 8) n = noise_advance(n, 8);
    return noise_advance(n, steps);
}

// The noise register is linear over bits: k shifts are a 23 x 23 bit matrix, kept as the image
// of each single bit. kNoiseJump[j] shifts 2^j times.
using NoiseMatrix = std::array<uint32_t, 23>;

static constexpr uint32_t noise_apply(const NoiseMatrix &m, uint32_t n) {
    uint32_t out = 0;
    for (int i = 0; i < 23; ++i)
        if ((n >> i) & 1) out ^= m[i];
    return out;
}

static constexpr std::array<NoiseMatrix, 64> build_noise_jumps() {
    std::array<NoiseMatrix, 64> t{};
    for (int i = 0; i < 23; ++i) {
        const uint32_t n = 1u << i;
        t[0][i] = (n >> 1) | (((n ^ (n >> 14)) & 1) << 22);
    }
    for (int j = 1; j < 64; ++j)
        for (int i = 0; i < 23; ++i) t[j][i] = noise_apply(t[j - 1], t[j - 1][i]);
    return t;
}

static constexpr auto kNoiseJump = build_noise_jumps();

static_assert(noise_apply(kNoiseJump[3], 0x5A5A5) == noise_advance_many(0x5A5A5, 8));

// The noise register after `steps` shifts.
static constexpr uint32_t noise_jump(uint32_t n, uint64_t steps) {
    for (int j = 0; steps; ++j, steps >>= 1)
        if (steps & 1) n = noise_apply(kNoiseJump[j], n);
    return n;
}

static constexpr bool noise_jump_matches_shifting(uint32_t n, int samples) {
    uint32_t shifted = n;
    for (int k = 0; k < samples; ++k) shifted = noise_advance_many(shifted, 36);
    return noise_jump(n, uint64_t(samples) * 36) == shifted;
}
static_assert(noise_jump_matches_shifting(1, 1) && noise_jump_matches_shifting(0x2ABCDE, 1999));

// One sample's shifts of the noise register in rhythm mode, by the bytes of the register: the
// register after its 36 shifts, and the low bits the hi-hat (after 13) and the snare (after 16)
// hear, as bits 0 and 1.
struct NoiseSampleTables {
    uint32_t after[3][256];
    uint8_t heard[3][256];
};

static constexpr NoiseSampleTables build_noise_sample_tables() {
    NoiseSampleTables t{};
    for (int b = 0; b < 3; ++b)
        for (int v = 0; v < 256; ++v) {
            const uint32_t n = uint32_t(v) << (8 * b) & 0x7FFFFF;
            const uint32_t n13 = noise_advance_many(n, 13), n16 = noise_advance(n13, 3);
            t.after[b][v] = noise_advance_many(n16, 20);
            t.heard[b][v] = uint8_t((n13 & 1) | (n16 & 1) << 1);
        }
    return t;
}

static constexpr NoiseSampleTables kNoiseSample = build_noise_sample_tables();

// Only the hi-hat and snare of rhythm mode hear the noise. Without rhythm mode the chip counts
// the samples it owes the register and catches up when rhythm mode starts.
static inline uint32_t noise_catch_up(OplChip &c) {
    if (c.noise_owed) {
        c.noise = noise_jump(c.noise, c.noise_owed * 36);
        c.noise_owed = 0;
    }
    return c.noise;
}

// The exponent table with its shift applied: the level of a log attenuation (the exponent
// ROM's value, doubled, shifted right by the attenuation's whole octaves). From 13 octaves on
// nothing is left, so attenuations from there share the last entry.
constexpr int kExpLevels = 13 * 256;
static constexpr std::array<uint16_t, kExpLevels + 1> build_exp_levels() {
    std::array<uint16_t, kExpLevels + 1> t{};
    for (int sum = 0; sum < kExpLevels; ++sum) t[sum] = uint16_t((opl_exp_rom[sum & 255] * 2) >> (sum >> 8));
    return t;
}
static constexpr auto kExpLevel = build_exp_levels();
static_assert((opl_exp_rom[0] * 2) >> 13 == 0 && kExpLevel[kExpLevels] == 0);

// The output of one operator sample: the wave's log value at phase p plus the attenuation,
// through the exponent table.
[[gnu::always_inline]] static inline int16_t wave_at(const uint16_t *wave, uint32_t p,
                                                     uint32_t total) {
    const uint16_t entry = wave[p & 0x3FF];
    const uint32_t sum = std::min<uint32_t>((entry & 0x1FFF) + (total << 3), kExpLevels);
    return int16_t(int32_t(kExpLevel[sum]) ^ -int32_t(entry >> 15));
}

// An operator at rest: released to silence with its key up.
static inline bool slot_at_rest(const OplSlot &s) {
    return s.env_state == OPL_ENV_RELEASE && s.env_level == 0x1FF && !s.key;
}

// The rhythm mode's hi-hat, snare and cymbal operators.
constexpr uint64_t kDrums = (uint64_t(1) << 13) | (uint64_t(1) << 16) | (uint64_t(1) << 17);

// The hi-hat phase bits the cymbal and the hi-hat's noise read.
static inline void keep_hihat_bits(OplChip &c, uint32_t phase) {
    c.hh_bit2 = (phase >> 2) & 1;
    c.hh_bit3 = (phase >> 3) & 1;
    c.hh_bit7 = (phase >> 7) & 1;
    c.hh_bit8 = (phase >> 8) & 1;
}

// One sample of the tremolo: its position moves every 64 samples through 210 steps.
static inline void tremolo_step(OplChip &c) {
    if ((c.timer & 0x3F) == 0x3F) c.trem_pos = uint8_t(c.trem_pos == 209 ? 0 : c.trem_pos + 1);
    c.trem_level = uint8_t((c.trem_pos < 105 ? c.trem_pos : 210 - c.trem_pos) >> c.trem_shift);
}

// ---------------------------------------------------------------------------------------------
// Values derived from the registers: key scaling, key-scale-level attenuation, phase step.

static void slot_update_phase_inc(const OplChip &chip, OplSlot &slot) {
    const OplChannel &ch = *slot.channel;
    uint32_t f = ch.f_num;
    if (slot.reg_vib) {
        int32_t r = (f >> 7) & 7;
        const uint8_t pos = chip.vib_pos;
        if ((pos & 3) == 0)
            r = 0;
        else if (pos & 1)
            r >>= 1;
        r >>= chip.vib_shift;
        if (pos & 4) r = -r;
        f = uint32_t(int32_t(f) + r);
    }
    slot.phase_inc = (((f << ch.block) >> 1) * kMult2[slot.reg_mult]) >> 1;
}

static void slot_update_ksl(OplSlot &slot) {
    const OplChannel &ch = *slot.channel;
    const int ksl = (kKslRom[ch.f_num >> 6] << 2) + (ch.block << 5) - 256;
    slot.env_ksl = uint8_t(std::max(ksl, 0));
    slot.env_base = uint16_t((slot.reg_tl << 2) + (slot.env_ksl >> kKslShift[slot.reg_ksl]));
}

static void slot_update_rates(OplSlot &slot) {
    const uint32_t key_scale = slot.channel->key_scale;
    const uint32_t ks = slot.reg_ksr ? key_scale : key_scale >> 2;
    const auto rate = [ks](uint32_t value) { return uint8_t(value ? value * 4 + ks : 0); };
    slot.rate_idx[OPL_ENV_ATTACK] = rate(slot.reg_ar);
    slot.rate_idx[OPL_ENV_DECAY] = rate(slot.reg_dr);
    slot.rate_idx[OPL_ENV_SUSTAIN] = rate(slot.reg_type ? 0 : slot.reg_rr);
    slot.rate_idx[OPL_ENV_RELEASE] = rate(slot.reg_rr);
}

// After the effective F-number or block of a channel changed.
static void channel_update_derived(OplChip &chip, OplChannel &ch) {
    ch.key_scale = uint8_t((ch.block << 1) | ((ch.f_num >> (9 - chip.nts)) & 1));
    for (OplSlot *slot : ch.slots) {
        slot_update_ksl(*slot);
        slot_update_phase_inc(chip, *slot);
        slot_update_rates(*slot);
    }
}

static void chip_update_all_phase_inc(OplChip &chip) {
    for (OplSlot &slot : chip.slot) slot_update_phase_inc(chip, slot);
    chip.frozen_stale = 1;
}

// ---------------------------------------------------------------------------------------------
// Wiring: what modulates each operator and what each channel sounds.

static void channel_outputs(OplChannel &ch, const int16_t *a, const int16_t *b,
                            const int16_t *c, const int16_t *d) {
    ch.out[0] = a;
    ch.out[1] = b;
    ch.out[2] = c;
    ch.out[3] = d;
}

// The four operators of a pair, `second` being the channel that sounds.
static void pair_setup(OplChip &chip, OplChannel &second) {
    OplChannel &first = *second.pair;
    const int16_t *zero = &chip.zero;
    OplSlot &s1 = *first.slots[0], &s2 = *first.slots[1];
    OplSlot &s3 = *second.slots[0], &s4 = *second.slots[1];
    first.algorithm = 8;
    channel_outputs(first, zero, zero, zero, zero);
    second.algorithm = uint8_t(4 + first.con * 2 + second.con);
    s1.mod = &s1.fb_mod;
    switch (second.algorithm) {
    case 4:  // 1 -> 2 -> 3 -> 4
        s2.mod = &s1.out;
        s3.mod = &s2.out;
        s4.mod = &s3.out;
        channel_outputs(second, &s4.out, zero, zero, zero);
        break;
    case 5:  // 1 -> 2, 3 -> 4
        s2.mod = &s1.out;
        s3.mod = zero;
        s4.mod = &s3.out;
        channel_outputs(second, &s2.out, &s4.out, zero, zero);
        break;
    case 6:  // 1, 2 -> 3 -> 4
        s2.mod = zero;
        s3.mod = &s2.out;
        s4.mod = &s3.out;
        channel_outputs(second, &s1.out, &s4.out, zero, zero);
        break;
    default:  // 1, 2 -> 3, 4
        s2.mod = zero;
        s3.mod = &s2.out;
        s4.mod = zero;
        channel_outputs(second, &s1.out, &s3.out, &s4.out, zero);
        break;
    }
}

// Channels 6, 7 and 8 in rhythm mode; each drum is wired twice, so it counts double.
static void rhythm_setup(OplChip &chip, OplChannel &ch) {
    const int16_t *zero = &chip.zero;
    OplSlot &s1 = *ch.slots[0], &s2 = *ch.slots[1];
    ch.algorithm = ch.con;
    if (ch.ch_num == 6) {
        s1.mod = &s1.fb_mod;
        s2.mod = ch.con ? zero : &s1.out;
        channel_outputs(ch, &s2.out, &s2.out, zero, zero);
    } else {
        s1.mod = zero;
        s2.mod = zero;
        channel_outputs(ch, &s1.out, &s1.out, &s2.out, &s2.out);
    }
}

static void channel_setup(OplChip &chip, OplChannel &ch) {
    chip.mix_stale = 1;
    switch (ch.type) {
    case OPL_CH_RHYTHM: rhythm_setup(chip, ch); break;
    case OPL_CH_4OP_FIRST: pair_setup(chip, *ch.pair); break;
    case OPL_CH_4OP_SECOND: pair_setup(chip, ch); break;
    default: {
        OplSlot &s1 = *ch.slots[0], &s2 = *ch.slots[1];
        const int16_t *zero = &chip.zero;
        ch.algorithm = ch.con;
        s1.mod = &s1.fb_mod;
        if (ch.con) {
            s2.mod = zero;
            channel_outputs(ch, &s1.out, &s2.out, zero, zero);
        } else {
            s2.mod = &s1.out;
            channel_outputs(ch, &s2.out, zero, zero, zero);
        }
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Register writes.

static void slot_write_20(OplChip &chip, OplSlot &slot, uint8_t v) {
    slot.trem = (v & 0x80) ? &chip.trem_level : &chip.zero8;
    slot.reg_vib = (v >> 6) & 1;
    slot.reg_type = (v >> 5) & 1;
    slot.reg_ksr = (v >> 4) & 1;
    slot.reg_mult = v & 15;
    slot_update_phase_inc(chip, slot);
    slot_update_rates(slot);
}

static void slot_write_40(OplSlot &slot, uint8_t v) {
    slot.reg_ksl = (v >> 6) & 3;
    slot.reg_tl = v & 63;
    slot_update_ksl(slot);
}

static void slot_write_60(OplSlot &slot, uint8_t v) {
    slot.reg_ar = (v >> 4) & 15;
    slot.reg_dr = v & 15;
    slot_update_rates(slot);
}

static void slot_write_80(OplSlot &slot, uint8_t v) {
    slot.reg_sl = (v >> 4) & 15;
    if (slot.reg_sl == 15) slot.reg_sl = 31;
    slot.reg_rr = v & 15;
    slot.env_quiet = 0;
    slot_update_rates(slot);
}

static void slot_write_e0(const OplChip &chip, OplSlot &slot, uint8_t v) {
    slot.reg_wf = v & 7;
    if (!chip.newm) slot.reg_wf &= 3;
}

static void channel_key(OplChannel &ch, bool on) {
    for (OplSlot *slot : ch.slots) {
        if (on)
            slot->key |= 1;
        else
            slot->key &= uint8_t(~1);
        slot->env_quiet = 0;
    }
}

// The register copy of F-number and block changed: put it into effect unless this is the
// second channel of a pair, which follows the first.
static void channel_apply_frequency(OplChip &chip, OplChannel &ch) {
    if (ch.type == OPL_CH_4OP_SECOND) return;
    ch.f_num = ch.reg_fnum;
    ch.block = ch.reg_block;
    channel_update_derived(chip, ch);
    if (ch.type == OPL_CH_4OP_FIRST) {
        ch.pair->f_num = ch.f_num;
        ch.pair->block = ch.block;
        channel_update_derived(chip, *ch.pair);
    }
}

static void channel_write_a0(OplChip &chip, OplChannel &ch, uint8_t v) {
    ch.reg_fnum = uint16_t((ch.reg_fnum & 0x300) | v);
    channel_apply_frequency(chip, ch);
}

static void channel_write_b0(OplChip &chip, OplChannel &ch, uint8_t v) {
    ch.reg_fnum = uint16_t((ch.reg_fnum & 0xFF) | ((v & 3) << 8));
    ch.reg_block = (v >> 2) & 7;
    channel_apply_frequency(chip, ch);
    if (ch.type == OPL_CH_4OP_SECOND) return;
    const bool on = v & 0x20;
    channel_key(ch, on);
    if (ch.type == OPL_CH_4OP_FIRST) channel_key(*ch.pair, on);
}

static void channel_write_c0(OplChip &chip, OplChannel &ch, uint8_t v) {
    ch.feedback = (v >> 1) & 7;
    ch.con = v & 1;
    if (chip.newm) {
        for (int o = 0; o < 4; ++o) ch.mask[o] = ((v >> (4 + o)) & 1) ? 0xFFFF : 0;
    } else {
        ch.mask[0] = ch.mask[1] = 0xFFFF;
        ch.mask[2] = ch.mask[3] = 0;
    }
    for (OplSlot *slot : ch.slots) slot->feedback = ch.feedback;
    channel_setup(chip, ch);
}

static void chip_write_4op(OplChip &chip, uint8_t v) {
    static constexpr uint8_t kFirst[6] = {0, 1, 2, 9, 10, 11};
    for (int i = 0; i < 6; ++i) {
        OplChannel &first = chip.channel[kFirst[i]];
        OplChannel &second = chip.channel[kFirst[i] + 3];
        if ((v >> i) & 1) {
            first.type = OPL_CH_4OP_FIRST;
            second.type = OPL_CH_4OP_SECOND;
            second.f_num = first.f_num;
            second.block = first.block;
        } else {
            first.type = OPL_CH_2OP;
            second.type = OPL_CH_2OP;
            second.f_num = second.reg_fnum;
            second.block = second.reg_block;
        }
        channel_update_derived(chip, first);
        channel_update_derived(chip, second);
        channel_setup(chip, first);
        channel_setup(chip, second);
    }
}

static void slot_drum_key(OplSlot &slot, bool on) {
    if (on)
        slot.key |= 2;
    else
        slot.key &= uint8_t(~2);
    slot.env_quiet = 0;
}

static void chip_write_bd(OplChip &chip, uint8_t v) {
    chip.trem_shift = (v & 0x80) ? 2 : 4;
    chip.vib_shift = (v & 0x40) ? 0 : 1;
    chip.rhythm = v & 0x3F;
    if (chip.rhythm & 0x20) {
        for (int c = 6; c <= 8; ++c) {
            chip.channel[c].type = OPL_CH_RHYTHM;
            channel_setup(chip, chip.channel[c]);
        }
        slot_drum_key(chip.slot[12], v & 0x10);  // bass drum: both operators
        slot_drum_key(chip.slot[15], v & 0x10);
        slot_drum_key(chip.slot[16], v & 0x08);  // snare
        slot_drum_key(chip.slot[14], v & 0x04);  // tom
        slot_drum_key(chip.slot[17], v & 0x02);  // top cymbal
        slot_drum_key(chip.slot[13], v & 0x01);  // hi-hat
    } else {
        for (int c = 6; c <= 8; ++c) {
            chip.channel[c].type = OPL_CH_2OP;
            channel_setup(chip, chip.channel[c]);
        }
        for (int s = 12; s <= 17; ++s) slot_drum_key(chip.slot[s], false);
    }
    chip_update_all_phase_inc(chip);
}

void opl_write(OplChip *chip, int reg, uint8_t v) {
    if (!chip_ready(chip) || reg < 0 || reg > 0x1FF) return;
    OplChip &c = *chip;
    c.frozen_stale = 1;
    const int bank = (reg >> 8) & 1;
    const int r = reg & 0xFF;
    switch (r & 0xF0) {
    case 0x00:
        if (bank == 0) {
            if (r == 0x08) c.nts = (v >> 6) & 1;
        } else if (r == 0x04) {
            chip_write_4op(c, v);
        } else if (r == 0x05) {
            c.newm = v & 1;
        }
        return;
    case 0x20:
    case 0x30:
    case 0x40:
    case 0x50:
    case 0x60:
    case 0x70:
    case 0x80:
    case 0x90:
    case 0xE0:
    case 0xF0: {
        const int op = kRegisterSlot[r & 0x1F];
        if (op < 0) return;
        OplSlot &slot = c.slot[bank * 18 + op];
        switch (r & 0xE0) {
        case 0x20: slot_write_20(c, slot, v); break;
        case 0x40: slot_write_40(slot, v); break;
        case 0x60: slot_write_60(slot, v); break;
        case 0x80: slot_write_80(slot, v); break;
        default: slot_write_e0(c, slot, v); break;
        }
        return;
    }
    case 0xA0:
        if ((r & 0x0F) < 9) channel_write_a0(c, c.channel[bank * 9 + (r & 0x0F)], v);
        return;
    case 0xB0:
        if (r == 0xBD && bank == 0)
            chip_write_bd(c, v);
        else if ((r & 0x0F) < 9)
            channel_write_b0(c, c.channel[bank * 9 + (r & 0x0F)], v);
        return;
    case 0xC0:
        if ((r & 0x0F) < 9) channel_write_c0(c, c.channel[bank * 9 + (r & 0x0F)], v);
        return;
    default: return;
    }
}

// ---------------------------------------------------------------------------------------------
// One operator, one sample.

// The sign an operator at rest gives for phase p: all that is left of its wave.
static inline int16_t rest_output(const OplSlot &s, uint32_t p) {
    return int16_t(-int32_t(kWaves[(uint32_t(s.reg_wf) << 10) | (p & 0x3FF)] >> 15));
}

// One sample of an operator's envelope. Returns the attenuation the sample's output takes (the
// level before the step, with total level, key scaling and tremolo). An operator released at
// the floor stays there until it is keyed again, and its attenuation leaves nothing of the wave
// but its sign: then *idle is set and nothing changes. *restart is set when a key-on restarts
// the envelope (the phase starts again too).
[[gnu::always_inline]] static inline uint32_t envelope_step(OplSlot &s, uint32_t env_col,
                                                            uint32_t trem, bool *restart,
                                                            bool *idle) {
    uint32_t level = s.env_level;
    uint32_t state = s.env_state;
    const bool key = s.key != 0;
    *restart = false;
    *idle = state == OPL_ENV_RELEASE && level == 0x1FF && !key;
    if (*idle) return 0;
    const uint32_t total = level + s.env_base + trem;
    s.env_total = uint16_t(total);

    *restart = key && state == OPL_ENV_RELEASE;
    const uint32_t rate = s.rate_idx[*restart ? uint32_t(OPL_ENV_ATTACK) : state];
    const uint32_t shift = kEnvShift[rate][env_col];
    // Without a step due, an envelope with no change pending stays as it is.
    if (!s.env_quiet || shift) {
        const bool fastest = rate >= 60;
        const bool off = (level >> 3) == 0x3F;
        int32_t inc = 0;
        if (*restart) {
            if (fastest) level = 0;
            state = OPL_ENV_ATTACK;
        } else if (state == OPL_ENV_ATTACK) {
            if (level == 0)
                state = OPL_ENV_DECAY;
            else if (key && shift > 0 && !fastest)
                inc = ~int32_t(level) >> (4 - shift);
        } else {
            const bool sustain_reached = state == OPL_ENV_DECAY && (level >> 4) == s.reg_sl;
            if (sustain_reached) state = OPL_ENV_SUSTAIN;
            if (off)
                level = 0x1FF;
            else if (shift > 0 && !sustain_reached)
                inc = 1 << (shift - 1);
        }
        level = (level + uint32_t(inc)) & 0x1FF;
        if (!key) state = OPL_ENV_RELEASE;
        s.env_level = uint16_t(level);
        s.env_state = uint8_t(state);
        const bool due = key ? state == OPL_ENV_RELEASE : state != OPL_ENV_RELEASE;
        s.env_quiet = !due && !(state == OPL_ENV_ATTACK && level == 0) &&
                      !(state == OPL_ENV_DECAY && (level >> 4) == s.reg_sl) &&
                      !((level >> 3) == 0x3F && level != 0x1FF && state != OPL_ENV_ATTACK);
    }
    return total;
}

enum SlotKind : int32_t { SLOT_PLAIN, SLOT_HIHAT, SLOT_SNARE, SLOT_CYMBAL };

// `at_rest`: the caller knows the operator is released at the floor for the whole block.
template <SlotKind kind, bool at_rest = false>
[[gnu::always_inline]] static inline void slot_process(OplChip &c, OplSlot &s, uint32_t noise_bit,
                                                        uint32_t env_col, uint32_t trem,
                                                        bool own_mod, int32_t ext_mod) {
    // Feedback from the last two outputs.
    const int32_t last = s.out;
    s.fb_mod = s.feedback ? int16_t((s.prev_out + last) >> (9 - s.feedback)) : 0;
    s.prev_out = int16_t(last);

    uint32_t phase_acc = s.phase_acc;
    uint32_t phase = phase_acc >> 9;
    bool restart = false, idle = true;
    const uint32_t total = at_rest ? 0 : envelope_step(s, env_col, trem, &restart, &idle);
    if (restart) phase_acc = 0;
    s.phase_reset = restart;
    s.phase_acc = phase_acc + s.phase_inc;

    // The drums' phases.
    if constexpr (kind == SLOT_HIHAT) {
        keep_hihat_bits(c, phase);
        if (c.rhythm & 0x20) {
            const uint32_t bit = (c.hh_bit3 ^ c.tc_bit5) | (c.hh_bit7 ^ c.hh_bit2) |
                                 (c.tc_bit5 ^ c.tc_bit3);
            phase = (bit << 9) | ((bit ^ noise_bit) ? 0xD0 : 0x34);
        }
    } else if constexpr (kind == SLOT_SNARE) {
        if (c.rhythm & 0x20) phase = (uint32_t(c.hh_bit8) << 9) | ((c.hh_bit8 ^ noise_bit) << 8);
    } else if constexpr (kind == SLOT_CYMBAL) {
        if (c.rhythm & 0x20) {
            c.tc_bit3 = (phase >> 3) & 1;
            c.tc_bit5 = (phase >> 5) & 1;
            const uint32_t bit = (c.tc_bit5 ^ c.tc_bit3) | (c.tc_bit5 ^ c.hh_bit3) |
                                 (c.hh_bit7 ^ c.hh_bit2);
            phase = (bit << 9) | 0x80;
        }
    }
    s.phase_out = uint16_t(phase);

    const uint32_t p = phase + uint32_t(own_mod ? int32_t(s.fb_mod) : ext_mod);
    s.out = idle ? rest_output(s, p) : wave_at(&kWaves[uint32_t(s.reg_wf) << 10], p, total);
}

// Which slot's output a modulation source is, or -1 (the chip's zero or the slot's own
// feedback, both constant for a frozen operator).
static int source_slot(const OplChip &c, const int16_t *src) {
    const auto base = reinterpret_cast<uintptr_t>(&c.slot[0]);
    const auto addr = reinterpret_cast<uintptr_t>(src);
    if (addr < base || addr >= base + sizeof c.slot) return -1;
    const size_t index = (addr - base) / sizeof(OplSlot);
    return src == &c.slot[index].out ? int(index) : -1;
}

// Finds the operators whose next samples would change nothing (at rest, standing phase, no
// feedback, a constant modulation source) and sums what they give each output.
static void chip_refreeze(OplChip &c) {
    uint64_t frozen = 0;
    for (int i = 0; i < 36; ++i) {
        const OplSlot &s = c.slot[i];
        if (slot_at_rest(s) && !s.phase_inc &&
            !s.phase_reset && !s.feedback && !s.fb_mod && s.prev_out == s.out &&
            s.phase_out == uint16_t(s.phase_acc >> 9))
            frozen |= uint64_t(1) << i;
    }
    frozen &= ~kDrums;
    for (bool changed = true; changed;) {
        changed = false;
        for (uint64_t todo = frozen; todo; todo &= todo - 1) {
            const int i = std::countr_zero(todo);
            const OplSlot &s = c.slot[i];
            const int src = source_slot(c, s.mod);
            const bool stable = src < 0 || ((frozen >> src) & 1);
            if (!stable || rest_output(s, s.phase_out + uint32_t(int32_t(*s.mod))) != s.out) {
                frozen &= ~(uint64_t(1) << i);
                changed = true;
            }
        }
    }
    const bool same = frozen == c.frozen;
    c.frozen = frozen;
    c.frozen_stale = 0;
    if (same && !c.mix_stale) return;  // frozen outputs have not moved since the last sum
    c.mix_stale = 0;

    for (int o = 0; o < 4; ++o) {
        int n = 0;
        int32_t constant = 0;
        for (const OplChannel &ch : c.channel) {
            if (!ch.mask[o]) continue;
            for (const int16_t *src : ch.out) {
                if (src == &c.zero) continue;
                const int slot = source_slot(c, src);
                if (slot >= 0 && ((frozen >> slot) & 1))
                    constant += *src;
                else
                    c.mix_src[o][n++] = src;
            }
        }
        c.mix_count[o] = uint8_t(n);
        c.mix_const[o] = constant;
    }
}

// ---------------------------------------------------------------------------------------------
// Whole samples.

static void write_buffer_apply_due(OplChip &c) {
    for (;;) {
        OplWrite &w = c.writes[c.write_read];
        if (!(w.reg & 0x200) || w.time > c.write_clock) break;
        w.reg &= 0x1FF;
        opl_write(&c, w.reg, w.value);
        c.write_read = (c.write_read + 1) % OPL_WRITE_BUFFER_SIZE;
    }
    c.write_clock++;
}

// Envelope timer: it runs at half rate; its lowest set bit picks the slow rates' steps.
static inline void env_timer_advance(OplChip &c) {
    if (c.env_toggle) {
        const uint32_t low_bits = uint32_t(c.env_timer & 0x1FFF);
        c.env_shift = low_bits ? uint8_t(std::countr_zero(low_bits) + 1) : 0;
        c.env_timer_low = uint8_t(c.env_timer & 3);
    }
    if (c.env_toggle || c.env_carry) {
        if (c.env_timer == 0xFFFFFFFFFull) {
            c.env_timer = 0;
            c.env_carry = 1;
        } else {
            c.env_timer++;
            c.env_carry = 0;
        }
    }
    c.env_toggle ^= 1;
}

[[gnu::always_inline]] static inline void slot_step(OplChip &c, OplSlot &s, uint32_t col) {
    slot_process<SLOT_PLAIN>(c, s, 0, col, *s.trem, s.mod == &s.fb_mod, *s.mod);
}

static inline void slots_step(OplChip &c, int from, int to, uint32_t col) {
    uint64_t todo = ~c.frozen & (((uint64_t(1) << (to - from)) - 1) << from);
    while (todo) {
        const int i = std::countr_zero(todo);
        todo &= todo - 1;
        slot_step(c, c.slot[i], col);
    }
}

static inline int32_t mix_sum(const OplChip &c, int o) {
    int32_t sum = c.mix_const[o];
    const int n = c.mix_count[o];
    for (int i = 0; i < n; ++i) sum += *c.mix_src[o][i];
    return sum;
}

// One native sample the plain way, operator after operator (cheaper than a block of one).
static void chip_generate_one(OplChip &c, int16_t out[4]) {
    out[1] = clamp16(c.mix[1]);
    out[3] = clamp16(c.mix[3]);
    const uint32_t col = uint32_t(env_column(c.env_toggle, c.env_shift, c.env_timer_low));

    // The noise register shifts once per operator; the snare and hi-hat read it on the way.
    const bool rhythm = c.rhythm & 0x20;
    uint32_t noise = rhythm ? noise_advance_many(noise_catch_up(c), 13) : 0;
    slots_step(c, 0, 13, col);
    OplSlot &hh = c.slot[13], &sd = c.slot[16], &tc = c.slot[17];
    slot_process<SLOT_HIHAT>(c, hh, noise & 1, col, *hh.trem, hh.mod == &hh.fb_mod, *hh.mod);
    slot_step(c, c.slot[14], col);
    c.mix[0] = mix_sum(c, 0);
    c.mix[2] = mix_sum(c, 2);
    slot_step(c, c.slot[15], col);
    if (rhythm) noise = noise_advance(noise, 3);
    slot_process<SLOT_SNARE>(c, sd, noise & 1, col, *sd.trem, sd.mod == &sd.fb_mod, *sd.mod);
    slot_process<SLOT_CYMBAL>(c, tc, 0, col, *tc.trem, tc.mod == &tc.fb_mod, *tc.mod);
    out[0] = clamp16(c.mix[0]);
    out[2] = clamp16(c.mix[2]);
    slots_step(c, 18, 33, col);
    c.mix[1] = mix_sum(c, 1);
    c.mix[3] = mix_sum(c, 3);
    slots_step(c, 33, 36, col);
    if (rhythm)
        c.noise = noise_advance_many(noise, 20);
    else
        c.noise_owed++;

    // Tremolo and vibrato.
    tremolo_step(c);
    if ((c.timer & 0x3FF) == 0x3FF) {
        c.vib_pos = (c.vib_pos + 1) & 7;
        chip_update_all_phase_inc(c);
    }
    c.timer++;
    env_timer_advance(c);
    write_buffer_apply_due(c);
}

// Samples are rendered in blocks during which nothing outside the operators changes: no
// register write falls due and the vibrato does not step before the block's last sample. The
// chip-wide counters are run first, then each operator runs through the whole block on its
// own; modulators always come before what they modulate (lower slot numbers), so their outputs
// for the block are ready when needed. The hi-hat, snare and top cymbal share phase bits
// sample by sample and run together, after operators 14 and 15. A block of one sample goes
// the plain way.
static constexpr int kBlock = 128;

// What an operator's samples take over the block, worked out before its outputs: the
// attenuation and the phase of each sample.
struct SlotPlan {
    int slot;
    uint16_t total[kBlock];
    uint16_t phase[kBlock];
};

struct BlockInputs {
    int n;
    uint8_t col[kBlock];      // envelope column of each sample
    uint8_t trem[kBlock];     // tremolo level each sample sees
    uint8_t noise13[kBlock];  // the noise bit the hi-hat sees
    uint8_t noise16[kBlock];  // the noise bit the snare sees
    // Outputs: out[i][0] = before the block, out[i][t + 1] = after sample t.
    int16_t out[36][kBlock + 1];
    SlotPlan plans[18];
};

// Where operator `i` finds its modulation during the block.
struct ModSource {
    bool own;               // its own feedback
    const int16_t *values;  // step 1 through a block of outputs, or one constant (step 0)
    int step;
};

static ModSource block_mod_source(OplChip &c, BlockInputs &b, int i) {
    OplSlot &s = c.slot[i];
    if (s.mod == &s.fb_mod) return {true, nullptr, 0};
    const int j = source_slot(c, s.mod);
    if (j >= 0 && j < i && !((c.frozen >> j) & 1)) return {false, &b.out[j][1], 1};
    return {false, s.mod, 0};  // the zero or a frozen operator
}

// True when some operator takes its modulation from one that comes after it in the sample (it
// then hears that one's output of the sample before); such wiring goes one sample at a time.
// The channels' wiring never does this, and a modulator always runs before what it modulates:
// the hi-hat, snare and cymbal, which run after operators 14 and 15, modulate neither of them.
static bool block_needs_single(const OplChip &c) {
    for (int i = 0; i < 36; ++i) {
        if ((c.frozen >> i) & 1) continue;
        const int j = source_slot(c, c.slot[i].mod);
        if (j > i && !((c.frozen >> j) & 1)) return true;
    }
    return false;
}

// An operator at rest the whole block through (nothing can key it within a block): only the
// phase moves, and the output is the wave's sign. Waves without a negative half give 0 however
// the phase goes.
static void slot_run_at_rest(OplSlot &s, const ModSource &m, int n, int16_t *out) {
    const uint32_t feedback = s.feedback, fb_shift = 9 - feedback, step = s.phase_inc;
    if (s.reg_wf == 1 || s.reg_wf == 2 || s.reg_wf == 3 || s.reg_wf == 5) {
        // O[-1], O[0] are the outputs before the block, then all are 0.
        const int32_t before = s.out;
        std::fill(out + 1, out + n + 1, int16_t(0));
        s.fb_mod = feedback && n == 2 ? int16_t(before >> fb_shift) : 0;
        s.prev_out = 0;
        s.out = 0;
        s.phase_out = uint16_t((s.phase_acc + uint32_t(n - 1) * step) >> 9);
        s.phase_acc += uint32_t(n) * step;
        s.phase_reset = false;
        return;
    }
    const uint16_t *wave = &kWaves[uint32_t(s.reg_wf) << 10];
    int32_t prev = s.prev_out, last = s.out, fb = s.fb_mod;
    uint32_t acc = s.phase_acc, phase = s.phase_out;
    for (int t = 0; t < n; ++t) {
        fb = feedback ? int16_t((prev + last) >> fb_shift) : 0;
        prev = last;
        phase = acc >> 9;
        acc += step;
        const uint32_t p = phase + uint32_t(m.own ? fb : int32_t(m.values[t * m.step]));
        last = -int32_t(wave[p & 0x3FF] >> 15);
        out[t + 1] = int16_t(last);
    }
    s.prev_out = int16_t(prev);
    s.out = int16_t(last);
    s.fb_mod = int16_t(fb);
    s.phase_acc = acc;
    s.phase_out = uint16_t(phase);
    s.phase_reset = false;
}

// The envelope and the phase of a sounding operator over the block. Its envelope changes
// nothing it outputs, so it runs on its own first; most of the time nothing is due and the
// attenuation is a constant plus the tremolo.
static void slot_plan(const OplChip &c, const BlockInputs &b, OplSlot &s, SlotPlan &plan) {
    const int n = b.n;
    const bool uses_trem = s.trem == &c.trem_level;
    bool restart_first = false;
    if (s.env_quiet && s.rate_idx[s.env_state] == 0) {
        const uint32_t base = s.env_level + s.env_base;
        if (uses_trem)
            for (int t = 0; t < n; ++t) plan.total[t] = uint16_t(base + b.trem[t]);
        else
            for (int t = 0; t < n; ++t) plan.total[t] = uint16_t(base);
        s.env_total = plan.total[n - 1];
    } else {
        for (int t = 0; t < n;) {
            // With no change pending the envelope only moves on samples its rate steps on: up
            // to the next of them the attenuation is the level's, plus the tremolo.
            if (s.env_quiet && !slot_at_rest(s)) {
                const uint8_t *shifts = kEnvShift[s.rate_idx[s.env_state]].data();
                const uint32_t base = s.env_level + s.env_base;
                const int from = t;
                while (t < n && shifts[b.col[t]] == 0) ++t;
                if (uses_trem)
                    for (int k = from; k < t; ++k) plan.total[k] = uint16_t(base + b.trem[k]);
                else
                    for (int k = from; k < t; ++k) plan.total[k] = uint16_t(base);
                if (t > from) s.env_total = plan.total[t - 1];
                if (t == n) break;
            }
            bool restart, idle;
            const uint32_t total = envelope_step(s, b.col[t], uses_trem ? b.trem[t] : 0, &restart, &idle);
            // At the floor only the sign is left, which the largest attenuation gives too.
            plan.total[t] = uint16_t(idle ? 0x1FF : total);
            // A restart can only come first: after it the key stays on through the block.
            restart_first |= restart;
            ++t;
        }
    }
    const uint32_t step = s.phase_inc;
    plan.phase[0] = uint16_t(s.phase_acc >> 9);
    uint32_t acc = (restart_first ? 0 : s.phase_acc) + step;
    for (int t = 1; t < n; ++t) {
        plan.phase[t] = uint16_t(acc >> 9);
        acc += step;
    }
    s.phase_acc = acc;
    s.phase_out = plan.phase[n - 1];
    s.phase_reset = false;
}

// After the outputs O[1..n] of a block (O[0] the output before it): the feedback and the last
// two outputs the operator keeps.
static void slot_finish(OplSlot &s, const int16_t *out, int n) {
    const int32_t before_last = out[n - 2], last = out[n - 1];
    s.fb_mod = s.feedback ? int16_t((before_last + last) >> (9 - s.feedback)) : 0;
    s.prev_out = int16_t(last);
    s.out = out[n];
}

// Outputs of an operator whose modulation does not depend on its own outputs.
static void slot_output(const OplSlot &s, const SlotPlan &plan, const ModSource &m, int n,
                        int16_t *out) {
    const uint16_t *wave = &kWaves[uint32_t(s.reg_wf) << 10];
    if (m.own) {  // no feedback: the modulation is 0
        for (int t = 0; t < n; ++t) out[t + 1] = wave_at(wave, plan.phase[t], plan.total[t]);
    } else if (m.step == 0) {
        const uint32_t mod = uint32_t(int32_t(*m.values));
        for (int t = 0; t < n; ++t) out[t + 1] = wave_at(wave, plan.phase[t] + mod, plan.total[t]);
    } else {
        for (int t = 0; t < n; ++t)
            out[t + 1] = wave_at(wave, plan.phase[t] + uint32_t(int32_t(m.values[t])), plan.total[t]);
    }
}

// Outputs of K operators with feedback side by side: each sample of one waits for its last
// two, so running several at once keeps the processor busy.
template <int K>
static void slots_output_feedback(OplChip &c, BlockInputs &b, SlotPlan *const *plans) {
    const int n = b.n;
    const uint16_t *wave[K];
    const uint16_t *total[K], *phase[K];
    int16_t *out[K];
    int32_t prev[K], last[K];
    uint32_t shift[K];
    for (int k = 0; k < K; ++k) {
        const OplSlot &s = c.slot[plans[k]->slot];
        wave[k] = &kWaves[uint32_t(s.reg_wf) << 10];
        total[k] = plans[k]->total;
        phase[k] = plans[k]->phase;
        out[k] = b.out[plans[k]->slot];
        prev[k] = s.prev_out;
        last[k] = s.out;
        shift[k] = 9 - s.feedback;
    }
    for (int t = 0; t < n; ++t) {
        for (int k = 0; k < K; ++k) {
            const int32_t fb = (prev[k] + last[k]) >> shift[k];
            prev[k] = last[k];
            last[k] = wave_at(wave[k], phase[k][t] + uint32_t(fb), total[k][t]);
            out[k][t + 1] = int16_t(last[k]);
        }
    }
}

// Runs the operators in `todo` (none of them a drum of rhythm mode) through the block: first
// every envelope and phase, then the outputs, those with feedback four at a time, the others in
// slot order (a modulator always has the lower number).
static void slots_run(OplChip &c, BlockInputs &b, uint64_t todo, SlotPlan *plans) {
    const int n = b.n;
    struct Other {
        int slot;
        SlotPlan *plan;  // none for an operator at rest
        ModSource mod;
    };
    SlotPlan *feedback[18];
    Other others[18];
    int plan_count = 0, feedback_count = 0, other_count = 0;
    for (; todo; todo &= todo - 1) {
        const int i = std::countr_zero(todo);
        OplSlot &s = c.slot[i];
        const ModSource m = block_mod_source(c, b, i);
        b.out[i][0] = s.out;
        if (slot_at_rest(s)) {
            others[other_count++] = {i, nullptr, m};
            continue;
        }
        SlotPlan &plan = plans[plan_count++];
        plan.slot = i;
        slot_plan(c, b, s, plan);
        if (m.own && s.feedback)
            feedback[feedback_count++] = &plan;
        else
            others[other_count++] = {i, &plan, m};
    }
    int k = 0;
    for (; k + 4 <= feedback_count; k += 4) slots_output_feedback<4>(c, b, feedback + k);
    switch (feedback_count - k) {
    case 3: slots_output_feedback<3>(c, b, feedback + k); break;
    case 2: slots_output_feedback<2>(c, b, feedback + k); break;
    case 1: slots_output_feedback<1>(c, b, feedback + k); break;
    default: break;
    }
    for (int j = 0; j < feedback_count; ++j) {
        const int i = feedback[j]->slot;
        slot_finish(c.slot[i], b.out[i], n);
    }
    for (int j = 0; j < other_count; ++j) {
        const Other &o = others[j];
        OplSlot &s = c.slot[o.slot];
        if (!o.plan) {
            slot_run_at_rest(s, o.mod, n, b.out[o.slot]);
            continue;
        }
        slot_output(s, *o.plan, o.mod, n, b.out[o.slot]);
        slot_finish(s, b.out[o.slot], n);
    }
}

// The hi-hat (13), snare (16) and top cymbal (17), sample by sample.
static void drums_run(OplChip &c, BlockInputs &b) {
    const ModSource mh = block_mod_source(c, b, 13), ms = block_mod_source(c, b, 16),
                    mt = block_mod_source(c, b, 17);
    // Working on copies lets the compiler keep them apart from the chip's other state.
    OplSlot hh = c.slot[13], sd = c.slot[16], tc = c.slot[17];
    const bool th = hh.trem == &c.trem_level, ts = sd.trem == &c.trem_level,
               tt = tc.trem == &c.trem_level;
    b.out[13][0] = hh.out;
    b.out[16][0] = sd.out;
    b.out[17][0] = tc.out;
    const bool rh = slot_at_rest(hh), rs = slot_at_rest(sd), rt = slot_at_rest(tc);
    for (int t = 0; t < b.n; ++t) {
        const uint32_t col = b.col[t], trem = b.trem[t];
        const int32_t vh = mh.own ? 0 : mh.values[t * mh.step];
        if (rh)
            slot_process<SLOT_HIHAT, true>(c, hh, b.noise13[t], col, 0, mh.own, vh);
        else
            slot_process<SLOT_HIHAT>(c, hh, b.noise13[t], col, th ? trem : 0, mh.own, vh);
        b.out[13][t + 1] = hh.out;
        const int32_t vs = ms.own ? 0 : ms.values[t * ms.step];
        if (rs)
            slot_process<SLOT_SNARE, true>(c, sd, b.noise16[t], col, 0, ms.own, vs);
        else
            slot_process<SLOT_SNARE>(c, sd, b.noise16[t], col, ts ? trem : 0, ms.own, vs);
        b.out[16][t + 1] = sd.out;
        const int32_t vt = mt.own ? 0 : mt.values[t * mt.step];
        if (rt)
            slot_process<SLOT_CYMBAL, true>(c, tc, 0, col, 0, mt.own, vt);
        else
            slot_process<SLOT_CYMBAL>(c, tc, 0, col, tt ? trem : 0, mt.own, vt);
        b.out[17][t + 1] = tc.out;
    }
    c.slot[13] = hh;
    c.slot[16] = sd;
    c.slot[17] = tc;
}

// One output over the block: the constant part, then every sounding source. Output A and C are
// summed after operator 14 and B and D after operator 32, so later operators give the value
// they had before the sample.
static void block_mix(const OplChip &c, const BlockInputs &b, int o, int32_t *acc) {
    const int last_early = (o & 1) ? 32 : 14;
    const int n = b.n;
    int32_t constant = c.mix_const[o];
    const int16_t *blocks[72];
    int count = 0;
    for (int k = 0; k < c.mix_count[o]; ++k) {
        const int16_t *src = c.mix_src[o][k];
        const int j = source_slot(c, src);
        if (j < 0)
            constant += *src;
        else
            blocks[count++] = &b.out[j][j > last_early ? 0 : 1];
    }
    // Four sources at a time, then the rest one by one.
    int k = 0;
    if (count >= 4) {
        for (; k + 4 <= count; k += 4) {
            const int16_t *v0 = blocks[k], *v1 = blocks[k + 1];
            const int16_t *v2 = blocks[k + 2], *v3 = blocks[k + 3];
            if (k == 0) {
                for (int t = 0; t < n; ++t) acc[t] = constant + v0[t] + v1[t] + v2[t] + v3[t];
            } else {
                for (int t = 0; t < n; ++t) acc[t] += v0[t] + v1[t] + v2[t] + v3[t];
            }
        }
    } else {
        for (int t = 0; t < n; ++t) acc[t] = constant;
    }
    for (; k < count; ++k) {
        const int16_t *v = blocks[k];
        for (int t = 0; t < n; ++t) acc[t] += v[t];
    }
}

// One output's mix at sample t of the block just run (the accumulator's value after sample t).
static int32_t block_mix_at(const OplChip &c, const BlockInputs &b, int o, int t) {
    const int last_early = (o & 1) ? 32 : 14;
    int32_t sum = c.mix_const[o];
    for (int k = 0; k < c.mix_count[o]; ++k) {
        const int16_t *src = c.mix_src[o][k];
        const int j = source_slot(c, src);
        sum += j < 0 ? *src : b.out[j][t + (j > last_early ? 0 : 1)];
    }
    return sum;
}

// The last two native frames rendered, all four outputs, for the resampler's memory when only
// output A goes into the buffer.
struct LastFrames {
    int16_t frame[2][4];
};

// Renders up to `limit` (1..kBlock) native samples and returns how many. With kMono only
// output A goes into `frames`, one value a sample, and `last` keeps the last two whole frames;
// otherwise `frames` takes all four outputs of each sample.
template <bool kMono>
static int chip_render_block(OplChip &c, int16_t *frames, int limit, BlockInputs &b,
                             LastFrames &last) {
    if (c.frozen_stale) chip_refreeze(c);
    int n = limit;
    const OplWrite &next = c.writes[c.write_read];
    if (next.reg & 0x200)
        n = next.time <= c.write_clock
                ? 1
                : int(std::min<uint64_t>(uint64_t(n), next.time - c.write_clock + 1));
    const int to_vibrato = 0x3FF - (c.timer & 0x3FF);
    n = std::min(n, to_vibrato + 1);
    if (n > 1 && block_needs_single(c)) n = 1;
    if (n == 1) {
        if constexpr (kMono) {
            std::memcpy(last.frame[0], last.frame[1], sizeof last.frame[0]);
            chip_generate_one(c, last.frame[1]);
            frames[0] = last.frame[1][0];
        } else {
            chip_generate_one(c, frames);
        }
        return 1;
    }
    b.n = n;

    // The chip-wide counters, sample by sample. The noise register shifts once per operator; the
    // snare and hi-hat read it on the way.
    if (c.rhythm & 0x20) {
        uint32_t noise = noise_catch_up(c);
        for (int t = 0; t < n; ++t) {
            const uint32_t b0 = noise & 0xFF, b1 = (noise >> 8) & 0xFF, b2 = noise >> 16;
            const uint32_t heard =
                kNoiseSample.heard[0][b0] ^ kNoiseSample.heard[1][b1] ^ kNoiseSample.heard[2][b2];
            b.noise13[t] = uint8_t(heard & 1);
            b.noise16[t] = uint8_t(heard >> 1);
            noise = kNoiseSample.after[0][b0] ^ kNoiseSample.after[1][b1] ^ kNoiseSample.after[2][b2];
        }
        c.noise = noise;
    } else {
        c.noise_owed += uint64_t(n);
    }
    for (int t = 0; t < n; ++t) {
        b.col[t] = uint8_t(env_column(c.env_toggle, c.env_shift, c.env_timer_low));
        b.trem[t] = c.trem_level;

        tremolo_step(c);
        c.timer++;

        env_timer_advance(c);
    }

    // In rhythm mode the hi-hat, snare and cymbal go sample by sample after the others of
    // bank 0 (nothing there hears them); otherwise they are operators like the others, and the
    // hi-hat's phase bits are kept from its last sample. Bank 1 hears nothing of bank 0.
    const uint64_t running = ~c.frozen & ((uint64_t(1) << 36) - 1);
    const uint64_t bank0 = running & ((uint64_t(1) << 18) - 1);
    if (c.rhythm & 0x20) {
        slots_run(c, b, bank0 & ~kDrums, b.plans);
        drums_run(c, b);
    } else {
        slots_run(c, b, bank0, b.plans);
        const uint32_t phase = c.slot[13].phase_out;
        keep_hihat_bits(c, phase);
    }
    slots_run(c, b, running >> 18 << 18, b.plans);

    // Output A and C of a sample come out with it; B and D one sample later.
    const int32_t prev_b = c.mix[1], prev_d = c.mix[3];
    if constexpr (kMono) {
        int32_t acc[kBlock];
        block_mix(c, b, 0, acc);
        for (int t = 0; t < n; ++t) frames[t] = clamp16(acc[t]);
        // The other outputs only where the chip or the resampler will look at them again.
        const int32_t b_before = n >= 3 ? block_mix_at(c, b, 1, n - 3) : prev_b;
        const int32_t d_before = n >= 3 ? block_mix_at(c, b, 3, n - 3) : prev_d;
        const int32_t b_mid = block_mix_at(c, b, 1, n - 2), d_mid = block_mix_at(c, b, 3, n - 2);
        const int16_t whole[2][4] = {
            {clamp16(acc[n - 2]), clamp16(b_before), clamp16(block_mix_at(c, b, 2, n - 2)),
             clamp16(d_before)},
            {clamp16(acc[n - 1]), clamp16(b_mid), clamp16(block_mix_at(c, b, 2, n - 1)),
             clamp16(d_mid)},
        };
        std::memcpy(last.frame, whole, sizeof whole);
        c.mix[0] = acc[n - 1];
        c.mix[1] = block_mix_at(c, b, 1, n - 1);
        c.mix[2] = block_mix_at(c, b, 2, n - 1);
        c.mix[3] = block_mix_at(c, b, 3, n - 1);
    } else {
        int32_t acc[kBlock];
        for (int o = 0; o < 4; ++o) {
            block_mix(c, b, o, acc);
            if (o & 1) {
                frames[o] = clamp16(o == 1 ? prev_b : prev_d);
                for (int t = 1; t < n; ++t) frames[4 * t + o] = clamp16(acc[t - 1]);
            } else {
                for (int t = 0; t < n; ++t) frames[4 * t + o] = clamp16(acc[t]);
            }
            c.mix[o] = acc[n - 1];
        }
    }

    // The vibrato steps after the block's last sample at most.
    if (to_vibrato + 1 == n) {
        c.vib_pos = (c.vib_pos + 1) & 7;
        chip_update_all_phase_inc(c);
    }
    c.write_clock += uint64_t(n - 1);
    write_buffer_apply_due(c);
    return n;
}

void opl_generate(OplChip *chip, int16_t out[4]) {
    if (!chip_ready(chip)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    if (chip->frozen_stale) chip_refreeze(*chip);
    chip_generate_one(*chip, out);
}

// Truncating division by the resampler's ratio d (1..65536) of any value its interpolation
// makes (at most 32768 x d either way), as a multiplication: with k = 31 + ceil(log2 d) and
// m = ceil(2^k / d), (x m) >> k is x / d rounded down for every 0 <= x <= 2^31. opl_reset
// keeps m and k in the chip.
static void ratio_divider(OplChip &c) {
    int log = 0;
    while ((int64_t(1) << log) < c.rate_ratio) ++log;
    c.ratio_shift = uint8_t(31 + log);
    c.ratio_multiplier = ((uint64_t(1) << c.ratio_shift) + uint64_t(c.rate_ratio) - 1) / uint64_t(c.rate_ratio);
}

static inline int16_t interpolate(const OplChip &c, int16_t previous, int16_t current, int32_t ratio,
                                  int32_t counter) {
    const int32_t x = previous * (ratio - counter) + current * counter;
    // At the native rate the ratio is 1024, which the compiler divides by cheaply.
    if (ratio == 1024) return int16_t(x / 1024);
    const uint64_t magnitude = x < 0 ? uint64_t(-int64_t(x)) : uint64_t(x);
    const auto q = int32_t((magnitude * c.ratio_multiplier) >> c.ratio_shift);
    return int16_t(x < 0 ? -q : q);
}

void opl_generate_resampled(OplChip *chip, int16_t out[4]) {
    if (!chip_ready(chip)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    OplChip &c = *chip;
    while (c.sample_counter >= c.rate_ratio) {
        std::memcpy(c.prev_frame, c.frame, sizeof c.frame);
        opl_generate(&c, c.frame);
        c.sample_counter -= c.rate_ratio;
    }
    for (int o = 0; o < 4; ++o)
        out[o] = interpolate(c, c.prev_frame[o], c.frame[o], c.rate_ratio, c.sample_counter);
    c.sample_counter += 1024;
}

// How many native samples the resampler takes before its next output: the counter drops by the
// ratio for each (a division only for ratios far below any real rate's).
static inline int32_t resampler_takes(int32_t &counter, int32_t ratio) {
    int32_t gens = 0;
    if (ratio >= 256) {
        while (counter >= ratio) {
            counter -= ratio;
            ++gens;
        }
    } else if (counter >= ratio) {
        gens = (counter - ratio) / ratio + 1;
        counter -= gens * ratio;
    }
    return gens;
}

// The resampler over native samples rendered ahead (kStride values a sample, all of which it
// remembers): `q` outputs, kOut values each (A, or A and B).
template <int kOut, int kStride, int kRatio>
[[gnu::always_inline]] static inline void resample(OplChip &c, const int16_t *next, int16_t *out,
                                                   size_t q, int32_t ratio) {
    if constexpr (kRatio != 0) ratio = kRatio;
    for (size_t k = 0; k < q; ++k) {
        while (c.sample_counter >= ratio) {
            for (int o = 0; o < kStride; ++o) {
                c.prev_frame[o] = c.frame[o];
                c.frame[o] = next[o];
            }
            next += kStride;
            c.sample_counter -= ratio;
        }
        for (int o = 0; o < kOut; ++o)
            out[kOut * k + o] = interpolate(c, c.prev_frame[o], c.frame[o], ratio, c.sample_counter);
        c.sample_counter += 1024;
    }
}

// opl_generate_stream (kMono false: outputs A and B) and opl_generate_mono (output A).
template <bool kMono>
static void generate(OplChip &c, int16_t *out, size_t count) {
    // The native samples a call needs are known in advance (nothing can write to the chip
    // meanwhile), so they are rendered in blocks and then resampled.
    constexpr int kOut = kMono ? 1 : 2, kStride = kMono ? 1 : 4;
    static constexpr int kNative = 1024 + kBlock;
    int16_t native[kNative * kStride];
    BlockInputs b;
    LastFrames last;
    size_t i = 0;
    while (i < count) {
        // How many outputs fit into one batch of native samples.
        int need = 0;
        size_t q = 0;
        int32_t counter = c.sample_counter;
        while (i + q < count) {
            int32_t after = counter;
            const int32_t gens = resampler_takes(after, c.rate_ratio);
            if (q > 0 && need + gens > kNative - kBlock) break;
            need += gens;
            counter = after + 1024;
            ++q;
        }
        std::memcpy(last.frame[1], c.frame, sizeof c.frame);
        for (int done = 0; done < need;)
            done += chip_render_block<kMono>(c, native + kStride * done,
                                             std::min(kBlock, need - done), b, last);
        int16_t whole_previous[4];
        std::memcpy(whole_previous, need >= 2 ? last.frame[0] : c.frame, sizeof whole_previous);
        if (c.rate_ratio == 1024)
            resample<kOut, kStride, 1024>(c, native, out + kOut * i, q, 1024);
        else
            resample<kOut, kStride, 0>(c, native, out + kOut * i, q, c.rate_ratio);
        if (kMono && need > 0) {
            // The resampler kept output A of the frames; the whole frames are these.
            std::memcpy(c.prev_frame, whole_previous, sizeof c.prev_frame);
            std::memcpy(c.frame, last.frame[1], sizeof c.frame);
        }
        i += q;
    }
}

void opl_generate_stream(OplChip *chip, int16_t *frames, size_t count) {
    if (!frames) return;
    if (!chip_ready(chip)) {
        std::memset(frames, 0, count * 2 * sizeof *frames);
        return;
    }
    generate<false>(*chip, frames, count);
}

void opl_generate_mono(OplChip *chip, int16_t *samples, size_t count) {
    if (!samples) return;
    if (!chip_ready(chip)) {
        std::memset(samples, 0, count * sizeof *samples);
        return;
    }
    generate<true>(*chip, samples, count);
}

// ---------------------------------------------------------------------------------------------
// Reset and the write buffer.

void opl_reset(OplChip *chip, int sample_rate) {
    if (!chip) return;
    std::memset(chip, 0, sizeof *chip);
    OplChip &c = *chip;
    for (int i = 0; i < 36; ++i) {
        OplSlot &s = c.slot[i];
        s.chip = &c;
        s.slot_num = uint8_t(i);
        s.mod = &c.zero;
        s.trem = &c.zero8;
        s.env_level = 0x1FF;
        s.env_state = OPL_ENV_RELEASE;
    }
    for (int i = 0; i < 18; ++i) {
        OplChannel &ch = c.channel[i];
        ch.ch_num = uint8_t(i);
        ch.slots[0] = &c.slot[kChannelSlot[i]];
        ch.slots[1] = &c.slot[kChannelSlot[i] + 3];
        ch.slots[0]->channel = &ch;
        ch.slots[1]->channel = &ch;
        const int local = i % 9;
        if (local < 3)
            ch.pair = &c.channel[i + 3];
        else if (local < 6)
            ch.pair = &c.channel[i - 3];
        else
            ch.pair = nullptr;
        channel_outputs(ch, &c.zero, &c.zero, &c.zero, &c.zero);
        for (uint16_t &m : ch.mask) m = 0xFFFF;
        ch.type = OPL_CH_2OP;
    }
    for (OplChannel &ch : c.channel) channel_setup(c, ch);
    c.noise = 1;
    c.vib_shift = 1;
    c.trem_shift = 4;
    c.frozen_stale = 1;
    const int64_t ratio = int64_t(std::max(sample_rate, 0)) * 1024 / OPL_NATIVE_RATE;
    c.rate_ratio = int32_t(std::clamp<int64_t>(ratio, 1, 65536));
    ratio_divider(c);
}

void opl_write_buffered(OplChip *chip, int reg, uint8_t value) {
    if (!chip_ready(chip) || reg < 0 || reg > 0x1FF) return;
    OplChip &c = *chip;
    OplWrite &w = c.writes[c.write_next];
    if (w.reg & 0x200) {
        // The buffer is full: the oldest write goes to the chip now.
        opl_write(&c, w.reg & 0x1FF, w.value);
        c.write_read = (c.write_next + 1) % OPL_WRITE_BUFFER_SIZE;
        c.write_clock = w.time;
    }
    const uint64_t time = std::max(c.write_last_time + 2, c.write_clock);
    w.reg = uint16_t(reg | 0x200);
    w.value = value;
    w.time = time;
    c.write_last_time = time;
    c.write_next = (c.write_next + 1) % OPL_WRITE_BUFFER_SIZE;
}
