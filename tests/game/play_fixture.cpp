/*
 * Plays a level without a window for tests, one logic tick at a time. The constructor loads the
 * game's files, then sets input up afresh and starts the level; only a session that started is
 * freed. Each tick stores the hero's input in next_, which the session reads back through a
 * callback, so a test decides what the hero does.
 */
#include "play_fixture.h"

#include <SDL3/SDL.h>

#include <string>

#include "data/assets.h"
#include "game/settings.h"
#include "input/input.h"
#include "test_support.h"

SessionSettings play_test_settings() {
    SessionSettings settings{};
    settings.difficulty = DIFFICULTY_HIGH;
    settings.physics = PHYSICS_DEFAULTS;
    settings.camera = CAMERA_DEFAULTS;
    settings.start_lives = -1;
    return settings;
}

void put_hero_on_finish(World &w) {
    w.enemies.boss_count = 0;
    w.hero.carrying = HERO_CARRYING;  // the glow stone, which one level's finish asks for
    w.objects.held.sprite = OBJECT_GLOW_A;
    w.hero.x = w.hero.prev_x = w.level.finish_x + 8;
    w.hero.y = w.hero.prev_y = w.level.finish_y + 8;
}

PlaySession::PlaySession(int level) : session_(std::make_unique<Session>()) {
    SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
    const std::string game = std::string(lumbrel_build_dir()) + "/game";
    if (!assets_load(game.c_str())) return;
    input_reset();
    input_init_defaults();
    SessionSettings settings = play_test_settings();
    settings.interpolate = true;
    started_ = session_play_headless(session_.get(), settings, level, 426, 240);
    session_->input.next = [](void *context, const World &, HeroInput *input, uint32_t *) {
        *input = *static_cast<const HeroInput *>(context);
    };
    // The session keeps this pointer into the fixture, so the fixture must stay at its address;
    // copying it is deleted.
    session_->input.context = &next_;
}

PlaySession::~PlaySession() {
    if (started_) session_free(session_.get());
}

void PlaySession::tick(const HeroInput &input, std::initializer_list<int> pressed) {
    // Presses go in before input_update(), and next_ is set before the session's tick reads it.
    for (int action : pressed) input_inject_press(action);
    input_update();
    next_ = input;
    session_tick(session_.get());
}

bool PlaySession::finish_level() {
    put_hero_on_finish(world());
    tick();
    return session_->play.substate == PLAY_COMPLETE || session_->play.substate == PLAY_FINAL;
}

void PlaySession::fall_out() {
    World &w = world();
    // Three tiles below the map: with 12 rows, y is 15 * 16 = 240, past the bottom edge at 192.
    w.hero.y = w.hero.prev_y = (w.level.rows + 3) * 16;
    w.hero.vy = 0;
}
