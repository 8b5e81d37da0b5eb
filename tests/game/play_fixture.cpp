#include "play_fixture.h"

#include <SDL3/SDL.h>

#include <string>

#include "data/assets.h"
#include "game/replay.h"
#include "game/settings.h"
#include "input/input.h"
#include "test_support.h"

PlaySession::PlaySession(int level) : session_(std::make_unique<Session>()) {
    SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
    const std::string game = std::string(lumbrel_build_dir()) + "/game";
    if (!assets_load(game.c_str())) return;
    input_reset();
    input_init_defaults();
    *session_settings() = SessionSettings{};
    session_settings()->start_lives = -1;
    session_settings()->interpolate = true;
    const ReplayHeader header{level, 426, 240, CAMERA_DEFAULTS, DIFFICULTY_HIGH, PHYSICS_DEFAULTS};
    started_ = session_play_headless(session_.get(), header);
    session_->play_input = {[](void *context, const World &, HeroInput *input, uint32_t *) {
                                *input = *static_cast<const HeroInput *>(context);
                            },
                            &next_};
}

PlaySession::~PlaySession() {
    if (started_) session_free(session_.get());
    replay_reset();
}

void PlaySession::tick(const HeroInput &input, std::initializer_list<int> pressed) {
    for (int action : pressed) input_inject_press(action);
    input_update();
    next_ = input;
    session_tick(session_.get());
}

bool PlaySession::finish_level() {
    World &w = world();
    w.enemies.boss_count = 0;
    w.hero.carrying = HERO_CARRYING;  // the glow stone, which one level's finish asks for
    w.objects.held.sprite = OBJECT_GLOW_A;
    w.hero.x = w.hero.prev_x = w.level.finish_x + 8;
    w.hero.y = w.hero.prev_y = w.level.finish_y + 8;
    tick();
    return session_->play_substate == PLAY_COMPLETE || session_->play_substate == PLAY_FINAL;
}

void PlaySession::fall_out() {
    World &w = world();
    w.hero.y = w.hero.prev_y = (w.level.rows + 3) * 16;
    w.hero.vy = 0;
}
