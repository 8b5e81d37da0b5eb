// libFuzzer target: any bytes as the GameImage (the rest of its 64 KB zero), from which the
// level list and the world tables are read; then every table is asked about every value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/assets.h"
#include "fuzz/fuzz_support.h"
#include "world/level.h"
#include "world/tables.h"

// Sets one image as the game's data, builds the level list and then the world tables from it, and
// calls their lookups with values on both sides of the valid ranges. Neither loader takes an
// argument, so assets_set_image has to run before them. The list must hold its own rules for any
// input, while the table queries mostly just have to return. They run between world_tables_load
// and world_tables_free.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    const std::vector<uint8_t> image = fuzz_image(data, size);
    assets_set_image(image.data(), image.size());

    const bool listed = level_list_build();
    FUZZ_CHECK(listed == (level_count() > 0));
    FUZZ_CHECK(level_count() <= LEVEL_LETTER_COUNT);
    // No valid letter index is -1, so the first entry passes; after that only neighbouring entries
    // are compared.
    int last_letter = -1;
    for (int i = 0; i < level_count(); ++i) {
        const LevelEntry *entry = level_entry(i);
        FUZZ_CHECK(entry != nullptr);
        FUZZ_CHECK(std::memchr(entry->name, 0, sizeof entry->name) &&
                   std::memchr(entry->title, 0, sizeof entry->title));
        FUZZ_CHECK(entry->letter_index >= 0 && entry->letter_index < LEVEL_LETTER_COUNT);
        FUZZ_CHECK(entry->letter_index != last_letter);
        last_letter = entry->letter_index;
    }
    FUZZ_CHECK(level_entry(level_count()) == nullptr && level_entry(-1) == nullptr);

    FUZZ_CHECK(world_tables_load());
    for (int action = -1; action <= HERO_ACTION_COUNT; ++action) {
        int cursor = anim_start(action);
        // The cap ends the walk through an animation that loops; a negative cursor ends it sooner.
        for (int k = 0; k < 64 && cursor >= 0; ++k) {
            anim_peek(cursor);
            anim_step(&cursor);
        }
    }
    for (int sprite = -1; sprite <= sprite_count(); ++sprite) {
        const SpriteInfo *info = sprite_info(sprite);
        FUZZ_CHECK((info != nullptr) == (sprite >= 0 && sprite < sprite_count()));
        sprite_draw_x(sprite, 100, true);
        sprite_draw_y(sprite, 100);
    }
    // Words lie two bytes apart but the address goes up by one, so odd addresses are asked for
    // too.
    for (int address = SCRIPT_FIRST_ADDRESS - 4; address < SCRIPT_FIRST_ADDRESS + 2 * SCRIPT_WORD_COUNT + 4; ++address)
        script_word(address);
    for (int value : {0, 1, 0x8000, 0xFFFF, -1, static_cast<int>(data[0 % (size ? size : 1)])}) {
        const int found = script_find(value);
        FUZZ_CHECK(found >= SCRIPT_FIRST_ADDRESS && found < SCRIPT_FIRST_ADDRESS + 2 * SCRIPT_WORD_COUNT);
    }
    // carry_sprite and fall_sprite get only what carry_class returned, never n itself.
    for (int n = -1; n <= 256; ++n) {
        const int carry = carry_class(n);
        carry_sprite(carry);
        fall_sprite(carry);
        is_boss(n);
        kind_hurts(n);
    }
    world_tables_free();
    return 0;
}
