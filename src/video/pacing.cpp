// Timing arithmetic of the main loop.
#include "video/pacing.h"

#include <cmath>

// Turns clock readings supplied by the caller into timing decisions, without reading a clock or
// sleeping itself. One step size both caps the tick accumulator and divides it for interpolation.
// A FramePacer is filled by pacing_start; the vsync checks may later set its interval, which
// pacing_end_frame then follows.
constexpr uint64_t NS_PER_SECOND = 1000000000;

uint64_t pacing_step(uint64_t counter_frequency, double logic_hz) {
    // The negated comparison also catches NaN.
    if (!(logic_hz > 0)) return counter_frequency > 0 ? counter_frequency : 1;
    double step = std::floor((double)counter_frequency / logic_hz + 0.5);
    if (!(step >= 1)) return 1;
    // Keeps the cast below in range; eight of the returned steps still fit in 64 bits.
    if (step >= 1.8e19) return UINT64_MAX / PACING_MAX_TICKS_PER_FRAME;
    return (uint64_t)step;
}

uint64_t pacing_accumulate(uint64_t accumulator, uint64_t previous, uint64_t now, uint64_t step) {
    uint64_t cap = step * PACING_MAX_TICKS_PER_FRAME;
    uint64_t elapsed = now - previous;
    // Saturate rather than wrap: a huge jump of the counter is simply a long stall.
    accumulator = elapsed > cap ? cap + 1 : accumulator + elapsed;
    // With step 100, 700 plus 250 gives 950, cut to 800.
    return accumulator > cap ? cap : accumulator;
}

float pacing_alpha(uint64_t accumulator, uint64_t step) {
    return step ? (float)accumulator / (float)step : 0.0f;
}

uint32_t pacing_shot_tick(double logic_hz, double seconds) {
    double product = logic_hz * seconds;
    if (!(product > 0)) return 0;
    if (product >= 4294967295.0) return UINT32_MAX;
    return (uint32_t)product;
}

uint64_t pacing_interval(int max_fps) {
    return max_fps > 0 ? NS_PER_SECOND / (uint64_t)max_fps : 0;
}

void pacing_start(FramePacer *pacer, int max_fps, bool vsync, uint64_t now_ns) {
    *pacer = {pacing_interval(max_fps), now_ns, now_ns, 0, vsync};
}

bool pacing_count_frame(FramePacer *pacer, uint64_t now_ns, int32_t *fps) {
    pacer->window_frames++;
    // True from exactly one second on; the window is left running until pacing_check_vsync resets
    // it.
    if (now_ns - pacer->window_start_ns <= NS_PER_SECOND - 1) return false;
    *fps = pacer->window_frames;
    return true;
}

bool pacing_check_vsync(FramePacer *pacer, int32_t frames, int refresh, uint64_t now_ns) {
    if (refresh < 1) refresh = 60;
    // At 60 Hz the limit is 68, so 69 frames set the cap.
    const bool capped = frames > refresh + refresh / 10 + 2 && pacing_vsync_missing(pacer, refresh, now_ns);
    pacer->window_start_ns = now_ns;
    pacer->window_frames = 0;
    return capped;
}

bool pacing_vsync_missing(FramePacer *pacer, int refresh, uint64_t now_ns) {
    // An existing cap wins, so a repeated call changes nothing.
    if (!pacer->vsync || pacer->interval_ns != 0) return false;
    if (refresh < 1) refresh = 60;
    pacer->interval_ns = NS_PER_SECOND / (uint64_t)refresh;
    pacer->base_ns = now_ns;
    return true;
}

PaceDecision pacing_end_frame(FramePacer *pacer, uint64_t now_ns) {
    if (pacer->interval_ns == 0) return {0};
    uint64_t target = pacer->base_ns + pacer->interval_ns;
    if (now_ns < target) {
        // Basing on the due time, not now, stops oversleeping from accumulating.
        pacer->base_ns = target;
        return {target - now_ns};
    }
    // With interval 10 and target 100, ending at 108 keeps 100, but 115 restarts at 115.
    pacer->base_ns = now_ns - target <= pacer->interval_ns ? target : now_ns;
    return {0};
}

void pacing_wait_start(PaceWait *wait) {
    *wait = {PACING_SPIN_MIN_NS * 4, 0, 0};
}

uint64_t pacing_sleep_part(const PaceWait *wait, uint64_t remaining_ns) {
    return remaining_ns > wait->spin_ns ? remaining_ns - wait->spin_ns : 0;
}

void pacing_slept(PaceWait *wait, uint64_t asked_ns, uint64_t took_ns) {
    const uint64_t late = took_ns > asked_ns ? took_ns - asked_ns : 0;
    uint64_t spin = wait->spin_ns - wait->spin_ns / 8;
    if (late > spin) spin = late;
    wait->spin_ns = spin < PACING_SPIN_MIN_NS ? PACING_SPIN_MIN_NS : spin > PACING_SPIN_MAX_NS ? PACING_SPIN_MAX_NS : spin;
    wait->slept_ns += took_ns;
}

bool pacing_count_minute(FrameStats *stats, uint64_t now_ns, uint64_t busy_ns, int32_t *fps,
                         double *ms_per_frame) {
    stats->frames++;
    stats->busy_ns += busy_ns;
    const uint64_t elapsed = now_ns - stats->start_ns;
    // Past here elapsed is nonzero; adding half of it rounds, so 3590 frames in 60 s give 60.
    if (elapsed < 60 * NS_PER_SECOND) return false;
    *fps = (int32_t)(((uint64_t)stats->frames * NS_PER_SECOND + elapsed / 2) / elapsed);
    *ms_per_frame = (double)stats->busy_ns / 1e6 / stats->frames;
    *stats = {now_ns, 0, 0};
    return true;
}
