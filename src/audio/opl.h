// The FM synthesis chip: a sample-exact software model of the four-output FM chip of which the
// AdLib card's chip is the compatible subset. It runs at its native 49716 Hz, takes register
// writes at once or through a time-stamped write buffer, and delivers signed 16-bit samples,
// optionally resampled by linear interpolation to another rate.
//
// The chip is one plain record that points into itself: allocate it where it will stay, call
// opl_reset before anything else, and never copy it (a copy does nothing until it is reset).
// A chip is used by one thread at a time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int OPL_NATIVE_RATE = 49716;
constexpr int OPL_WRITE_BUFFER_SIZE = 1024;

struct OplChip;
struct OplChannel;

// Envelope generator states.
enum : uint8_t { OPL_ENV_ATTACK = 0, OPL_ENV_DECAY = 1, OPL_ENV_SUSTAIN = 2, OPL_ENV_RELEASE = 3 };

// Channel types.
enum : uint8_t { OPL_CH_2OP = 0, OPL_CH_4OP_FIRST = 1, OPL_CH_4OP_SECOND = 2, OPL_CH_RHYTHM = 3 };

// One operator (36 of them; slots 18..35 belong to register bank 1).
struct OplSlot {
    int16_t out;              // this sample's output
    int16_t prev_out;         // the output before it
    int16_t fb_mod;           // feedback modulation from the last two outputs
    const int16_t *mod;       // modulation source: fb_mod, another slot's out, or the chip's zero
    uint16_t env_level;       // attenuation, 9 bit: 0 loudest, 511 silent
    uint16_t env_total;       // attenuation with total level, key scaling and tremolo behind
                              // the last output (left alone while the operator rests at 511)
    uint8_t env_ksl;          // key-scale-level attenuation before its shift
    uint8_t env_state;        // OPL_ENV_*
    const uint8_t *trem;      // the chip's tremolo level, or its zero
    uint8_t reg_vib;          // vibrato on
    uint8_t reg_type;         // envelope type, 1 = sustained
    uint8_t reg_ksr;          // key-scale rate
    uint8_t reg_mult;         // frequency multiplier, 4 bit
    uint8_t reg_ksl;          // key-scale level, 2 bit
    uint8_t reg_tl;           // total level, 6 bit
    uint8_t reg_ar, reg_dr;   // attack and decay rates
    uint8_t reg_sl;           // sustain level, 4 bit; 15 is kept as 31
    uint8_t reg_rr;           // release rate
    uint8_t reg_wf;           // waveform, 3 bit
    uint8_t key;              // bit 0 channel key-on, bit 1 rhythm key-on
    bool phase_reset;         // the envelope restarted this sample
    uint32_t phase_acc;       // phase accumulator
    uint16_t phase_out;       // phase, 10 bits used
    // Kept up to date by the chip from the registers:
    uint32_t phase_inc;       // phase step per sample
    uint8_t rate_idx[4];      // envelope rate with key scaling for each state (0 = no change)
    uint16_t env_base;        // total level x 4 + shifted key-scale-level attenuation
    uint8_t feedback;         // the channel's feedback
    uint8_t env_quiet;        // only an envelope step can change the envelope (no key change,
                              // no state change due): samples without a step leave it alone
    uint8_t slot_num;
    OplChannel *channel;
    OplChip *chip;
    // A slot takes 128 bytes, so finding one by number is a shift; the padding makes up for the
    // four pointers above where pointers are narrower than 8 bytes (wasm32).
    uint8_t unused[40 + 4 * (8 - sizeof(void *))];
};
static_assert(sizeof(OplSlot) == 128);

// One channel (18; channels 9..17 belong to register bank 1).
struct OplChannel {
    OplSlot *slots[2];
    OplChannel *pair;            // 4-operator partner, or nullptr
    const int16_t *out[4];       // what the channel sounds: slot outputs or the chip's zero
    uint8_t type;                // OPL_CH_*
    uint16_t reg_fnum;           // F-number as written (10 bit)
    uint8_t reg_block;           // block as written (3 bit)
    uint16_t f_num;              // F-number in effect
    uint8_t block;               // block in effect
    uint8_t feedback;            // 3 bit
    uint8_t con;                 // connection bit
    uint8_t algorithm;           // 0..1 two-operator, 4..7 four-operator, 8 silent first of a pair
    uint8_t key_scale;           // 4 bit
    uint16_t mask[4];            // output enables for A, B, C, D: 0 or 0xFFFF
    uint8_t ch_num;
};

// One queued register write; bit 9 of `reg` (0x200) marks an entry still pending.
struct OplWrite {
    uint64_t time;
    uint16_t reg;
    uint8_t value;
};

struct OplChip {
    OplChannel channel[18];
    OplSlot slot[36];
    uint16_t timer;               // sample timer
    uint64_t env_timer;           // 36 bit
    uint8_t env_carry;
    uint8_t env_toggle;           // half-rate toggle
    uint8_t env_shift;
    uint8_t env_timer_low;        // the timer's low two bits
    uint8_t newm;                 // NEW bit (four-output mode)
    uint8_t nts;                  // note select
    uint8_t rhythm;               // register 0xBD, low 6 bits
    uint8_t vib_pos, vib_shift;
    uint8_t trem_level, trem_pos, trem_shift;
    uint32_t noise;               // 23 bit
    uint64_t noise_owed;          // samples whose shifts the noise register has still to make
    int16_t zero;                 // the constant zero every unused source points to
    uint8_t zero8;
    int32_t mix[4];               // accumulators A..D
    uint8_t hh_bit2, hh_bit3, hh_bit7, hh_bit8, tc_bit3, tc_bit5;
    int32_t rate_ratio;
    uint64_t ratio_multiplier;    // dividing by the ratio as a multiplication and a shift
    uint8_t ratio_shift;
    int32_t sample_counter;
    int16_t prev_frame[4];
    int16_t frame[4];
    OplWrite writes[OPL_WRITE_BUFFER_SIZE];
    uint32_t write_read, write_next;
    uint64_t write_last_time;
    uint64_t write_clock;
    // Operators at rest whose every value stays as it is until the next register write: they
    // are skipped, and what they give the mix is summed once.
    uint64_t frozen;
    uint8_t frozen_stale;
    uint8_t mix_stale;            // wiring or output masks changed
    // What each output sums: the sounding sources of the channels it is enabled for, and the
    // constant part from frozen operators.
    uint8_t mix_count[4];
    int32_t mix_const[4];
    const int16_t *mix_src[4][72];
};

// Clears the chip to its power-on state for output at `sample_rate` Hz (49716 = no resampling).
void opl_reset(OplChip *chip, int sample_rate);

// Applies a register write now. `reg` is 0..0x1FF (bit 8 selects bank 1); others are ignored.
void opl_write(OplChip *chip, int reg, uint8_t value);

// Queues a register write: it reaches the chip at least two native samples after the previous
// queued one, in order. When 1024 writes are pending, the oldest is applied first.
void opl_write_buffered(OplChip *chip, int reg, uint8_t value);

// Advances the chip by one native sample and stores outputs A, B, C, D.
void opl_generate(OplChip *chip, int16_t out[4]);

// One sample at the rate given to opl_reset, by linear interpolation of native samples.
void opl_generate_resampled(OplChip *chip, int16_t out[4]);

// `count` samples at the reset rate, each a 32-bit frame of outputs A and B: `frames` receives
// 2 x count values, A then B.
void opl_generate_stream(OplChip *chip, int16_t *frames, size_t count);

// The same samples' output A alone, `count` values: cheaper when the other outputs are not
// wanted (the AdLib card has output A only).
void opl_generate_mono(OplChip *chip, int16_t *samples, size_t count);

// The chip's constant tables, for checking.
extern const std::array<uint16_t, 256> opl_logsin_rom;
extern const std::array<uint16_t, 256> opl_exp_rom;
