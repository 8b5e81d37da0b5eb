#include "world/hero.h"

#include "world/level.h"

void hero_init(Hero *hero, const Level *level) {
    *hero = Hero{};
    hero->respawn_x = hero->x = hero->prev_x = level->start_x;
    hero->respawn_y = hero->y = hero->prev_y = level->start_y;
    hero->anim_cursor = -1;
}

void hero_respawn(Hero *hero) {
    const int32_t x = hero->respawn_x, y = hero->respawn_y;
    *hero = Hero{};
    hero->respawn_x = hero->x = hero->prev_x = x;
    hero->respawn_y = hero->y = hero->prev_y = y;
    hero->anim_cursor = -1;
}
