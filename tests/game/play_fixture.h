// A session of the demo game without a window: a level started as a headless replay check starts
// it, play ticks driven by one HeroInput each, and presses of the other actions when asked.
#pragma once
#include <initializer_list>
#include <memory>

#include "game/session.h"

// The settings the play tests expect: HIGH, the default physics and camera, the game's own lives.
SessionSettings play_test_settings();
// Puts the hero on the level's finish with no boss left, carrying the glow stone that one
// level's finish asks for; the next world tick completes the level.
void put_hero_on_finish(World &w);

class PlaySession {
public:
    // Starts level n (1 = the first in play order) of the demo game in a 426 x 240 view, with the
    // settings a test expects (HIGH, the default physics and camera, the game's own lives).
    explicit PlaySession(int level = 1);
    ~PlaySession();
    PlaySession(const PlaySession &) = delete;
    PlaySession &operator=(const PlaySession &) = delete;

    bool ok() const { return started_; }
    Session &s() { return *session_; }
    World &world() { return session_->play.world; }

    // One logic tick: the actions pressed first, then the session's tick with this hero input
    // for its world tick (when it runs one).
    void tick(const HeroInput &input = {}, std::initializer_list<int> pressed = {});
    // Ticks with no input until the condition holds; false when it did not within the limit.
    template <typename Condition>
    bool until(Condition done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }
    // Puts the hero on the level's finish with no boss left and ticks until the level is complete.
    bool finish_level();
    // Drops the hero out of the map: the world reports a death at the next world tick.
    void fall_out();

private:
    std::unique_ptr<Session> session_;
    HeroInput next_{};
    bool started_ = false;
};
