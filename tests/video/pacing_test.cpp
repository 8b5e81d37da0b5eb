#include <gtest/gtest.h>

#include "video/pacing.h"

constexpr double LOGIC_HZ = 36.41302490234375;
constexpr uint64_t NS = 1000000000;

TEST(Pacing, StepFromTheCounterFrequency) {
    struct Case {
        uint64_t frequency;
        double hz;
        uint64_t want;
    };
    // The step is rounded to the nearest tick: a second divided by LOGIC_HZ is about 27462700.58
    // ns, which gives 27462701. At 5000 Hz a 1000 Hz counter would give 0.2, which is raised to 1
    // so that draining the accumulator by steps can end.
    const Case cases[] = {
        {NS, LOGIC_HZ, 27462701},        // nanosecond counter
        {10000000, LOGIC_HZ, 274627},    // 10 MHz counter
        {1000, 5000.0, 1},               // never 0
        {1000, 0.0, 1000},               // no rate: one tick per second
    };
    for (Case c : cases) EXPECT_EQ(pacing_step(c.frequency, c.hz), c.want) << c.frequency << " " << c.hz;
}

TEST(Pacing, AccumulatorRunsAtMostEightTicks) {
    const uint64_t step = pacing_step(NS, LOGIC_HZ);
    auto ticks_after = [&](uint64_t start_acc, uint64_t previous, uint64_t now) {
        uint64_t acc = pacing_accumulate(start_acc, previous, now, step);
        int ticks = 0;
        while (acc >= step) {
            acc -= step;
            ticks++;
        }
        return ticks;
    };
    // One 60 Hz frame lasts 16666666 ns, less than a step of 27462701 ns, so no tick is due yet.
    EXPECT_EQ(ticks_after(0, 1000, 1000 + NS / 60), 0);
    EXPECT_EQ(ticks_after(step / 2, 0, step - step / 2), 1);  // leftovers carry over
    EXPECT_EQ(ticks_after(0, 0, NS / 5), 7);               // a 200 ms stall
    EXPECT_EQ(ticks_after(0, 0, 5 * NS), 8);               // a long stall is cut to 8 ticks
    // Adding this start value to the elapsed time would pass 64 bits, so a plain sum would wrap to
    // a small number and lose the ticks.
    EXPECT_EQ(ticks_after(step - 1, 0, UINT64_MAX), 8);    // no overflow
    // Unsigned subtraction gives the right distance across the wrap. The step is odd, so step / 2
    // twice plus 1 makes one step, and the whole distance is exactly two.
    EXPECT_EQ(ticks_after(0, UINT64_MAX - step / 2, step / 2 + step), 2);  // the counter wraps
    EXPECT_EQ(pacing_accumulate(0, 0, 100 * step, step), 8 * step);
}

TEST(Pacing, InterpolationFactor) {
    EXPECT_FLOAT_EQ(pacing_alpha(0, 400), 0.0f);
    EXPECT_FLOAT_EQ(pacing_alpha(100, 400), 0.25f);
    EXPECT_LT(pacing_alpha(399, 400), 1.0f);
    // A step of 0 gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(pacing_alpha(5, 0), 0.0f);
}

TEST(Pacing, ScreenshotTick) {
    EXPECT_EQ(pacing_shot_tick(LOGIC_HZ, 1.0), 36u);
    EXPECT_EQ(pacing_shot_tick(LOGIC_HZ, 0.0), 0u);
    EXPECT_EQ(pacing_shot_tick(LOGIC_HZ, -3.0), 0u);
    EXPECT_EQ(pacing_shot_tick(LOGIC_HZ, 2.5), 91u);
    // The product, about 3.6e13 ticks, does not fit 32 bits and is held at the largest value.
    EXPECT_EQ(pacing_shot_tick(LOGIC_HZ, 1e12), UINT32_MAX);
}

TEST(Pacing, VsyncCheckCapsOnceAtTheRefreshRate) {
    struct Case {
        const char *what;
        bool vsync;
        int max_fps;
        int frames, refresh;
        bool capped;
        uint64_t interval;
    };
    // The count must exceed the refresh rate plus a tenth plus 2: 60 + 6 + 2 = 68 passes and 69 is
    // capped, while 144 Hz allows 160. A refresh of 0 is taken as 60.
    const Case cases[] = {
        {"69 frames at 60 Hz", true, 0, 69, 60, true, 16666666},
        {"68: a tenth and two frames of slack", true, 0, 68, 60, false, 0},
        {"vsync off", false, 0, 500, 60, false, 0},
        {"a cap already set", true, 50, 500, 60, false, NS / 50},
        {"161 at 144 Hz", true, 0, 161, 144, true, NS / 144},
        {"160 at 144 Hz", true, 0, 160, 144, false, 0},
        {"no refresh reported", true, 0, 69, 0, true, 16666666},
    };
    for (const Case &c : cases) {
        FramePacer pacer;
        pacing_start(&pacer, c.max_fps, c.vsync, 0);
        EXPECT_EQ(pacing_check_vsync(&pacer, c.frames, c.refresh, 5 * NS), c.capped) << c.what;
        EXPECT_EQ(pacer.interval_ns, c.interval) << c.what;
        if (c.capped) {
            EXPECT_EQ(pacer.base_ns, 5 * NS) << c.what;
            EXPECT_FALSE(pacing_check_vsync(&pacer, 1000, c.refresh, 6 * NS)) << "again: " << c.what;
            EXPECT_EQ(pacer.interval_ns, c.interval) << c.what;  // never lifted
        }
        EXPECT_EQ(pacer.window_frames, 0);
    }
}

TEST(Pacing, FramesAreCountedPerSecond) {
    FramePacer pacer;
    pacing_start(&pacer, 0, true, 1000);
    int32_t fps = -1;
    for (int k = 0; k < 99; k++) EXPECT_FALSE(pacing_count_frame(&pacer, 1000 + k * 10000000ull, &fps));
    EXPECT_FALSE(pacing_count_frame(&pacer, 1000 + 999999999, &fps));  // not more than a second yet
    // The window closes at exactly one second, and the closing frame counts: 99 + 1 + 1 = 101.
    EXPECT_TRUE(pacing_count_frame(&pacer, 1000 + NS, &fps));
    EXPECT_EQ(fps, 101);
}

TEST(Pacing, FrameCapWithoutCatchUp) {
    FramePacer pacer;
    const uint64_t interval = NS / 30;
    pacing_start(&pacer, 30, false, 0);
    EXPECT_EQ(pacer.interval_ns, 33333333u);

    // An early frame sleeps until it is due.
    PaceDecision d = pacing_end_frame(&pacer, 10000000);
    EXPECT_EQ(d.sleep_ns, interval - 10000000);
    uint64_t now = pacer.base_ns;
    // The base moves to the time the frame was due, not to when it ended, so sleeping does not
    // shift the schedule.
    EXPECT_EQ(now, interval);

    // A frame a little late keeps the schedule: the next one is due one interval after the last.
    d = pacing_end_frame(&pacer, now + interval + 5000000);
    EXPECT_EQ(d.sleep_ns, 0u);
    EXPECT_EQ(pacer.base_ns, 2 * interval);

    // A 200 ms stall restarts the schedule at now: the next frame waits a whole interval
    // instead of following at once.
    now = pacer.base_ns + interval + NS / 5;
    d = pacing_end_frame(&pacer, now);
    EXPECT_EQ(d.sleep_ns, 0u);
    EXPECT_EQ(pacer.base_ns, now);
    d = pacing_end_frame(&pacer, now + 1000);
    EXPECT_EQ(d.sleep_ns, interval - 1000);
}

TEST(Pacing, UncappedNeverSleeps) {
    for (bool vsync : {false, true}) {
        FramePacer pacer;
        pacing_start(&pacer, 0, vsync, 0);
        EXPECT_EQ(pacing_end_frame(&pacer, 123).sleep_ns, 0u) << vsync;
    }
}

TEST(Pacing, MissingVsyncCapsAtOnce) {
    struct Case {
        const char *what;
        bool vsync;
        int max_fps, refresh;
        bool capped;
        uint64_t interval;
    };
    // With vsync missing no frames need counting first: the cap is set at once, unless vsync was
    // not asked for or a cap exists.
    const Case cases[] = {
        {"vsync asked for at 75 Hz", true, 0, 75, true, NS / 75},
        {"no refresh reported", true, 0, 0, true, NS / 60},
        {"vsync off: uncapped", false, 0, 75, false, 0},
        {"a cap of its own", true, 30, 75, false, NS / 30},
    };
    for (const Case &c : cases) {
        FramePacer pacer;
        pacing_start(&pacer, c.max_fps, c.vsync, 0);
        EXPECT_EQ(pacing_vsync_missing(&pacer, c.refresh, 7 * NS), c.capped) << c.what;
        EXPECT_EQ(pacer.interval_ns, c.interval) << c.what;
        if (c.capped) {
            EXPECT_EQ(pacer.base_ns, 7 * NS) << c.what;
        }
    }
}

TEST(Pacing, MinuteReport) {
    FrameStats stats = {1000, 0, 0};
    int32_t fps = -1;
    double ms = -1;
    // 3599 frames of 2 ms each, 1/60 s apart: the minute is not over before the last.
    for (int k = 1; k < 3600; k++)
        ASSERT_FALSE(pacing_count_minute(&stats, 1000 + k * (NS / 60), 2000000, &fps, &ms)) << k;
    ASSERT_TRUE(pacing_count_minute(&stats, 1000 + 60 * NS, 4000000, &fps, &ms));
    EXPECT_EQ(fps, 60);
    // The slower last frame is part of the average: 7202 ms over 3600 frames.
    EXPECT_NEAR(ms, (3599 * 2.0 + 4.0) / 3600, 1e-9);
    EXPECT_EQ(stats.frames, 0);
    // The next minute starts at the reporting frame's time.
    EXPECT_EQ(stats.start_ns, 1000 + 60 * NS);
}

// The wait as the loop runs it, on a clock that moves only by the sleeps: each sleep wakes up
// `late` after it was due, and whatever is left before the frame is due is spun.
struct WaitRun {
    uint64_t sleeps, spin_ns, late_ns;  // of the last wait: how it was spent, how late it ended
};
static WaitRun wait_once(PaceWait *wait, uint64_t due_ns, uint64_t late_ns) {
    WaitRun r = {0, 0, 0};
    uint64_t now = 0;
    while (now < due_ns) {
        const uint64_t sleep = pacing_sleep_part(wait, due_ns - now);
        if (!sleep) break;
        pacing_slept(wait, sleep, sleep + late_ns);
        now += sleep + late_ns;
        r.sleeps++;
    }
    if (now < due_ns) r.spin_ns = due_ns - now;
    else r.late_ns = now - due_ns;
    return r;
}

TEST(Pacing, WaitSleepsAndSpinsOnlyItsLastStretch) {
    const uint64_t frame = NS / 60;
    PaceWait wait;
    pacing_wait_start(&wait);
    // Sleeps 60 us late, as a quiet system's are: after a few frames the spin is about that,
    // and no frame is late.
    WaitRun r = {};
    for (int k = 0; k < 40; k++) r = wait_once(&wait, frame, 60000);
    EXPECT_EQ(r.sleeps, 1u);
    EXPECT_EQ(r.late_ns, 0u);
    EXPECT_LE(r.spin_ns, 20000u);
    // One sleep 3 ms late (a busy machine): that frame is late, the next waits spin at most
    // the limit, and a quiet system brings the spin back down.
    r = wait_once(&wait, frame, 3000000);
    EXPECT_GT(r.late_ns, 2000000u);
    EXPECT_EQ(wait.spin_ns, PACING_SPIN_MAX_NS);
    r = wait_once(&wait, frame, 60000);
    EXPECT_EQ(r.spin_ns, PACING_SPIN_MAX_NS - 60000);
    for (int k = 0; k < 40; k++) r = wait_once(&wait, frame, 60000);
    EXPECT_LE(r.spin_ns, 20000u);
    // Sleeps that wake on time bring the stretch down to its least; a wait shorter than the
    // stretch is all spun.
    for (int k = 0; k < 40; k++) r = wait_once(&wait, frame, 0);
    EXPECT_EQ(wait.spin_ns, PACING_SPIN_MIN_NS);
    EXPECT_EQ(r.spin_ns, PACING_SPIN_MIN_NS);
    r = wait_once(&wait, PACING_SPIN_MIN_NS / 2, 0);
    EXPECT_EQ(r.sleeps, 0u);
    EXPECT_EQ(r.spin_ns, PACING_SPIN_MIN_NS / 2);
    EXPECT_GT(wait.slept_ns, 40 * (frame - PACING_SPIN_MAX_NS));
}
