// The works asked to run after the frame being drawn (platform_after_frame), kept until the
// host's frame loop takes them.
#pragma once

struct AfterFrame {
    void (*work)(void *);
    void *data;
};
constexpr int AFTER_FRAME_MAX = 8;

// Moves every work asked for so far into due (room for AFTER_FRAME_MAX; null: they are dropped),
// in the order asked, and leaves none waiting; gives their number. Those asked for while they run
// wait for the next take.
int after_frame_take(AfterFrame *due);
