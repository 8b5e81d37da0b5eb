// The arithmetic of the main loop's timing: fixed-rate logic ticks from a high-resolution
// counter, the interpolation factor, the frame cap and the vsync check. Pure functions over
// plain numbers, so the loop's timing can be checked without waiting for real time.
#pragma once
#include <cstdint>

// At most this many logic ticks run in one frame; older lost time is dropped.
constexpr int PACING_MAX_TICKS_PER_FRAME = 8;

// Counter units per logic tick (at least 1).
uint64_t pacing_step(uint64_t counter_frequency, double logic_hz);
// Adds the counter's advance since `previous` to the accumulator (unsigned arithmetic) and caps
// it at 8 steps. Returns the new accumulator.
uint64_t pacing_accumulate(uint64_t accumulator, uint64_t previous, uint64_t now, uint64_t step);
// The fraction of a tick that has elapsed: accumulator / step in single precision.
float pacing_alpha(uint64_t accumulator, uint64_t step);

// The logic tick at which a scripted screenshot is taken: logic_hz * seconds truncated, with
// negative products giving 0 and products beyond 32 bits the largest tick.
uint32_t pacing_shot_tick(double logic_hz, double seconds);

// Frame pacing and the once-a-second frame count.
struct FramePacer {
    uint64_t interval_ns;  // the frame cap, 0 for none
    uint64_t base_ns;      // when the last paced frame was due
    uint64_t window_start_ns;
    int32_t window_frames;
    bool vsync;
};

// The frame interval for a max_fps setting (0 = no cap).
uint64_t pacing_interval(int max_fps);
void pacing_start(FramePacer *pacer, int max_fps, bool vsync, uint64_t now_ns);

// Counts a frame. When more than a second has passed since the count started, returns true and
// stores the count in *fps; the caller then calls pacing_check_vsync with the display's refresh
// rate, which also starts the next count.
bool pacing_count_frame(FramePacer *pacer, uint64_t now_ns, int32_t *fps);
// With vsync on and no cap yet, a count above the refresh rate by more than a tenth (and two
// frames of counting slack: refresh + refresh / 10 + 2) shows that presenting does not wait for
// the display: the loop is capped at the refresh rate from now on. Returns true when the cap was
// set by this call (the caller logs it). Starts a new count at now.
bool pacing_check_vsync(FramePacer *pacer, int32_t frames, int refresh, uint64_t now_ns);
// With vsync asked for but not given by the renderer, and no cap: the loop is capped at the
// refresh rate at once. Returns true when the cap was set by this call (the caller logs it).
bool pacing_vsync_missing(FramePacer *pacer, int refresh, uint64_t now_ns);

// What to do at the end of a frame.
struct PaceDecision {
    uint64_t sleep_ns;  // sleep this long with nanosecond precision (0 = no sleep)
};
// Moves the pacing base for a frame that ends at now_ns: on time frames sleep until they are
// due, a frame late by up to one interval keeps the schedule, a later one restarts it at now
// (no burst of frames to catch up). Without a cap nothing sleeps (vsync, if on, waits instead).
PaceDecision pacing_end_frame(FramePacer *pacer, uint64_t now_ns);

// Waiting for the next frame: the system's sleep for all but the last stretch before it is due,
// which is spun so that the frame is not late by the sleep's own lateness. The stretch follows
// how late sleeps wake up: the latest wake-up of recent sleeps, falling by an eighth with each
// sleep, kept between PACING_SPIN_MIN_NS and PACING_SPIN_MAX_NS (a sleep later than that makes
// the frame that much late rather than spinning longer).
constexpr uint64_t PACING_SPIN_MIN_NS = 20000;
constexpr uint64_t PACING_SPIN_MAX_NS = 250000;
struct PaceWait {
    uint64_t spin_ns;   // the stretch spun before a frame is due
    uint64_t slept_ns;  // the time spent sleeping and spinning, for the run's figures
    uint64_t spun_ns;
};
void pacing_wait_start(PaceWait *wait);
// How long to sleep of a wait with `remaining_ns` to go: 0 when the rest is spun.
uint64_t pacing_sleep_part(const PaceWait *wait, uint64_t remaining_ns);
// After a sleep asked for `asked_ns` that took `took_ns`: the stretch follows its lateness.
void pacing_slept(PaceWait *wait, uint64_t asked_ns, uint64_t took_ns);

// The frame rate and the time a frame takes, reported once a minute.
struct FrameStats {
    uint64_t start_ns;  // when the minute began
    uint64_t busy_ns;   // time spent on frames up to presenting them
    int32_t frames;
};
// Counts a frame that took busy_ns to make (events, ticks and drawing, not the wait for the
// display or the loop's sleep). When a minute has passed since the count began, returns true
// with the frames per second (rounded) and the mean milliseconds a frame took, and starts a
// new minute at now.
bool pacing_count_minute(FrameStats *stats, uint64_t now_ns, uint64_t busy_ns, int32_t *fps,
                         double *ms_per_frame);
