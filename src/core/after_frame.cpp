#include "core/after_frame.h"

#include <SDL3/SDL.h>

#include "core/platform.h"

namespace {

struct Waiting {
    AfterFrame works[AFTER_FRAME_MAX];
    int count;
};
Waiting waiting;

}  // namespace

int after_frame_take(AfterFrame *due) {
    const int count = waiting.count;
    if (due) SDL_memcpy(due, waiting.works, sizeof(AfterFrame) * static_cast<size_t>(count));
    waiting.count = 0;
    return count;
}

// The same on every host: each host's frame loop takes the works with after_frame_take.
void platform_after_frame(void (*work)(void *data), void *data) {
    if (!work) return;
    if (waiting.count == AFTER_FRAME_MAX) {
        SDL_Log("platform: too many works waiting for the frame: one runs now");
        work(data);
        return;
    }
    waiting.works[waiting.count++] = {work, data};
}
