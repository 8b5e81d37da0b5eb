// The FM chip rendering a minute of a busy nine-voice register program, the way the music
// thread drives it: register writes through the write buffer once a tick, samples in blocks.
// The figure that matters is x_realtime: seconds of music rendered per second of work. The
// OneByOne case asks for the same samples one at a time (opl_generate), which takes another
// path; the AllOperators cases are the chip's worst case for the music driver: all 18 operators
// of the nine melodic channels sounding all the time, with feedback, vibrato and tremolo, new
// pitches every few ticks, and only output A kept (opl_generate_mono), as the music thread does.
// BusySongMono is the busy program the way the game's songs reach the chip: every voice keyed
// with feedback, vibrato and tremolo, through opl_generate_mono.
#include "audio/opl.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSeconds = 60;
constexpr double kTickHz = 70.0;

// A small deterministic generator so every run plays the same program.
uint32_t next_random(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void write_instrument(OplChip *chip, int ch, uint32_t &rng) {
    static constexpr int kOffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    for (int op = 0; op < 2; ++op) {
        const int off = kOffset[ch] + op * 3;
        opl_write_buffered(chip, 0x20 + off, uint8_t(0x20 | (next_random(rng) & 0xCF)));
        opl_write_buffered(chip, 0x40 + off, uint8_t(op ? next_random(rng) & 0x4F : next_random(rng) & 0x3F));
        opl_write_buffered(chip, 0x60 + off, uint8_t(0x80 | (next_random(rng) & 0x7F)));
        opl_write_buffered(chip, 0x80 + off, uint8_t(next_random(rng)));
        opl_write_buffered(chip, 0xE0 + off, uint8_t(next_random(rng) & 3));
    }
    opl_write_buffered(chip, 0xC0 + ch, uint8_t(next_random(rng) & 0x0F));
}

// One tick of the program: every voice gets a new note every few ticks, with a volume change
// in between, and now and then a new instrument.
void program_tick(OplChip *chip, int tick, uint32_t &rng) {
    for (int ch = 0; ch < 9; ++ch) {
        if ((tick + ch) % 5 == 0) {
            if ((tick / 5 + ch) % 8 == 0) write_instrument(chip, ch, rng);
            const int fnum = 300 + int(next_random(rng) % 700);
            const int block = 2 + int(next_random(rng) % 4);
            opl_write_buffered(chip, 0xB0 + ch, uint8_t((block << 2) | (fnum >> 8)));
            opl_write_buffered(chip, 0xA0 + ch, uint8_t(fnum));
            opl_write_buffered(chip, 0xB0 + ch, uint8_t(0x20 | (block << 2) | (fnum >> 8)));
        } else if ((tick + ch) % 5 == 2) {
            opl_write_buffered(chip, 0x43 + ch % 3 + (ch / 3) * 8, uint8_t(next_random(rng) & 0x1F));
        }
    }
}

// Every operator of the nine channels keyed and held at its sustain level.
void all_operators_on(OplChip *chip, uint32_t &rng) {
    static constexpr int kOffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    for (int ch = 0; ch < 9; ++ch) {
        for (int op = 0; op < 2; ++op) {
            const int off = kOffset[ch] + op * 3;
            opl_write(chip, 0x20 + off, uint8_t(0xE0 | (1 + next_random(rng) % 4)));  // trem, vib, sustained
            opl_write(chip, 0x40 + off, uint8_t(op ? 0 : 8 + next_random(rng) % 16));
            opl_write(chip, 0x60 + off, uint8_t(0xF0 | (next_random(rng) & 7)));
            opl_write(chip, 0x80 + off, uint8_t(0x10 | (next_random(rng) & 7)));
            opl_write(chip, 0xE0 + off, uint8_t(next_random(rng) & 3));
        }
        opl_write(chip, 0xC0 + ch, uint8_t(2 + 2 * (next_random(rng) % 7)));  // feedback 1..7, FM
        opl_write(chip, 0xA0 + ch, uint8_t(next_random(rng)));
        opl_write(chip, 0xB0 + ch, uint8_t(0x20 | 0x10 | (next_random(rng) & 3)));
    }
}

// New pitches with the keys held: every channel every four ticks, one channel per tick.
void all_operators_tick(OplChip *chip, int tick, uint32_t &rng) {
    const int ch = tick % 9;
    if (tick % 4 != 0) return;
    const int fnum = 300 + int(next_random(rng) % 700), block = 2 + int(next_random(rng) % 4);
    opl_write_buffered(chip, 0xA0 + ch, uint8_t(fnum));
    opl_write_buffered(chip, 0xB0 + ch, uint8_t(0x20 | (block << 2) | (fnum >> 8)));
}

void render_all_operators_minute(OplChip *chip, std::vector<int16_t> &samples) {
    opl_reset(chip, OPL_NATIVE_RATE);
    opl_write(chip, 0x01, 0x20);
    opl_write(chip, 0xBD, 0xC0);
    uint32_t rng = 777;
    all_operators_on(chip, rng);
    const int per_tick = int(OPL_NATIVE_RATE / kTickHz);
    for (int tick = 0; tick < int(kSeconds * kTickHz); ++tick) {
        all_operators_tick(chip, tick, rng);
        opl_generate_mono(chip, samples.data(), size_t(per_tick));
        benchmark::DoNotOptimize(samples.data());
    }
}

void render_minute(OplChip *chip, int rate, std::vector<int16_t> &frames, bool one_by_one) {
    opl_reset(chip, rate);
    opl_write(chip, 0x01, 0x20);
    opl_write(chip, 0xBD, 0xC0);  // deep tremolo and vibrato
    uint32_t rng = 12345;
    for (int ch = 0; ch < 9; ++ch) write_instrument(chip, ch, rng);
    const double per_tick = rate / kTickHz;
    double due = 0;
    int done = 0, tick = 0;
    const int total = rate * kSeconds;
    while (done < total) {
        if (due <= 0) {
            program_tick(chip, tick++, rng);
            due += per_tick;
        }
        int m = int(due + 0.999999);
        m = std::min({m, 512, total - done});
        if (one_by_one) {
            for (int i = 0; i < m; ++i) opl_generate(chip, &frames[size_t(4 * (i & 255))]);
        } else {
            opl_generate_stream(chip, frames.data(), size_t(m));
        }
        benchmark::DoNotOptimize(frames.data());
        due -= m;
        done += m;
    }
}

// The busy program as a song of the game sounds: every voice keyed with vibrato, tremolo and
// feedback in its instrument, rendered at the chip's own rate through opl_generate_mono in the
// music thread's blocks.
void render_song_minute(OplChip *chip, std::vector<int16_t> &samples) {
    opl_reset(chip, OPL_NATIVE_RATE);
    opl_write(chip, 0x01, 0x20);
    opl_write(chip, 0xBD, 0xC0);
    uint32_t rng = 4242;
    const double per_tick = OPL_NATIVE_RATE / kTickHz;
    double due = 0;
    int done = 0, tick = 0;
    const int total = OPL_NATIVE_RATE * kSeconds;
    while (done < total) {
        if (due <= 0) {
            program_tick(chip, tick, rng);
            // Vibrato and tremolo on every operator, feedback on every voice, both kept after any
            // new instrument.
            static constexpr int kOffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
            for (int ch = 0; ch < 9; ++ch) {
                if ((tick + ch) % 5 != 0) continue;
                for (int op = 0; op < 2; ++op)
                    opl_write_buffered(chip, 0x20 + kOffset[ch] + op * 3, uint8_t(0xE0 | (1 + (ch + op) % 4)));
                opl_write_buffered(chip, 0xC0 + ch, uint8_t(2 + 2 * (ch % 7)));
            }
            ++tick;
            due += per_tick;
        }
        int m = int(due + 0.999999);
        m = std::min({m, 512, total - done});
        opl_generate_mono(chip, samples.data(), size_t(m));
        benchmark::DoNotOptimize(samples.data());
        due -= m;
        done += m;
    }
}

void run(benchmark::State &state, int rate, bool one_by_one = false) {
    auto chip = std::make_unique<OplChip>();
    std::vector<int16_t> frames(2 * 512);
    for (auto _ : state) render_minute(chip.get(), rate, frames, one_by_one);
    state.counters["x_realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OplAllOperatorsSounding(benchmark::State &state) {
    auto chip = std::make_unique<OplChip>();
    std::vector<int16_t> samples(OPL_NATIVE_RATE);
    for (auto _ : state) render_all_operators_minute(chip.get(), samples);
    state.counters["x_realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OplBusySongMono(benchmark::State &state) {
    auto chip = std::make_unique<OplChip>();
    std::vector<int16_t> samples(512);
    for (auto _ : state) render_song_minute(chip.get(), samples);
    state.counters["x_realtime"] =
        benchmark::Counter(double(kSeconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OplBusyNineVoicesNative(benchmark::State &state) { run(state, OPL_NATIVE_RATE); }
void BM_OplBusyNineVoices44100(benchmark::State &state) { run(state, 44100); }
void BM_OplBusyNineVoicesOneByOne(benchmark::State &state) { run(state, OPL_NATIVE_RATE, true); }

}  // namespace

BENCHMARK(BM_OplAllOperatorsSounding)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OplBusySongMono)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OplBusyNineVoicesNative)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OplBusyNineVoices44100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OplBusyNineVoicesOneByOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
