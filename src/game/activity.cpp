// What the session is doing, in a few words.
#include "game/activity.h"

#include <SDL3/SDL.h>

static char activity_text[64];

// NAMES is indexed by the enum value, so its order must follow Transition. A value outside the
// table gives "?".
static const char *transition_name(Transition t) {
    static constexpr const char *NAMES[] = {"none", "title_picture", "main_menu", "intro",
                                            "play", "ending",        "notice",    "notice_done"};
    return t >= 0 && t < static_cast<int>(SDL_arraysize(NAMES)) ? NAMES[t] : "?";
}

const char *activity_describe(const Session *s) {
    if (!s) return "";
    const bool in_play = s->state == STATE_PLAYING || s->state == STATE_PAUSE;
    // Left null outside play and pause, and in plain play, so the format below adds neither a
    // space nor a name.
    const char *substate = in_play && s->play.substate != PLAY_PLAYING ? session_play_name(s->play.substate) : nullptr;
    SDL_snprintf(activity_text, sizeof activity_text, "%s%s%s", session_state_name(s->state), substate ? " " : "",
                 substate ? substate : "");
    // A pending change hides the fade: at most one of the two suffixes is added. Text beyond the
    // buffer is cut off.
    if (s->pending_transition != TRANSITION_NONE) {
        SDL_strlcat(activity_text, " -> ", sizeof activity_text);
        SDL_strlcat(activity_text, transition_name(s->pending_transition), sizeof activity_text);
    } else if (s->shown.fade_speed > 0) {
        SDL_strlcat(activity_text, " fading in", sizeof activity_text);
    }
    return activity_text;
}
