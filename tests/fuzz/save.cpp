// libFuzzer target: any bytes as a save file of the demo game. Whatever is accepted encodes back to
// the same bytes, holds only values the game can produce, and plays on in its level for a second
// of ticks (the sanitizers watch the world use it). The identity is the file's own, and the mutator
// puts the body size and the checksum right after every change, so that mutations of real saves
// (the seeds) reach the reader's field checks instead of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/assets.h"
#include "fuzz/fuzz_support.h"
#include "game/save.h"
#include "kit/demo.h"
#include "world/level.h"
#include "world/tables.h"
#include "world/world.h"

namespace {

void put_u32(uint8_t *p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

// A save's frame made right around whatever the body now is.
void fix_frame(uint8_t *data, size_t size) {
    if (size < SAVE_HEADER_SIZE + 4) return;
    const size_t body = size - SAVE_HEADER_SIZE - 4;
    put_u32(data + 20, static_cast<uint32_t>(body));
    put_u32(data + SAVE_HEADER_SIZE + body, save_crc32(data, SAVE_HEADER_SIZE + body));
}

// The demo game's levels, loaded once: a save is played on in a copy of its level.
struct Demo {
    bool ready = false;
    std::vector<Level> levels;
};

const Demo &demo() {
    static const Demo *loaded = [] {
        Demo *d = new Demo;
        const std::string &dir = fuzz_scratch_dir();
        if (!demo_write(dir.c_str()) || !assets_load(dir.c_str()) || !world_tables_load() || !level_list_build())
            return d;
        for (int i = 0; i < level_count(); ++i) {
            Level level{};
            if (!level_load(&level, i)) return d;
            d->levels.push_back(level);
        }
        d->ready = true;
        return d;
    }();
    return *loaded;
}

// Plays a second of ticks on from the save, the input taken from the file's own bytes.
void play_on(const SaveFile &file, const uint8_t *data, size_t size) {
    const Demo &d = demo();
    const SaveWorld &saved = file.world;
    if (!d.ready || saved.level >= static_cast<int>(d.levels.size())) return;
    const Level &level = d.levels[static_cast<size_t>(saved.level)];
    if (level.rows != saved.rows) return;  // refused by the session before it is used
    World *world = new World{};
    std::vector<uint8_t> map(saved.map);
    world->level = level;
    world->level.map = map.data();
    save_world_restore(saved, world);
    world->jump_buffer_ticks = file.play.assists.jump_buffer ? ASSIST_JUMP_BUFFER_TICKS : 0;
    const LevelEntry *entry = level_entry(saved.level);
    uint32_t tick = file.play.tick_count;
    for (int t = 0; t < 36; ++t) {
        const HeroInput input = hero_input_from_bits(data[(static_cast<size_t>(t) * 7919) % size]);
        world_play_tick(world, input, file.play.physics, ++tick, entry ? entry->letter_index : -1, 426, 240);
        world_follow_camera(world, CAMERA_DEFAULTS, 426, 240);
    }
    delete world;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t max_size, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, max_size);
    if (seed % 16 != 0) fix_frame(data, size);  // now and then the frame stays as mutated
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_quiet();
    demo();  // the level list first: a save's level must be one of the demo game's
    uint64_t identity = 0;
    if (size >= 20) std::memcpy(&identity, data + 12, sizeof identity);  // the file's own, little-endian hosts
    SaveFile file{};
    const SaveResult result = save_decode(data, size, identity, &file);
    if (result == SAVE_OK) {
        const std::vector<uint8_t> again = save_encode(file, identity);
        FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), data, size) == 0);
        const GameRules rules = game_rules();
        FUZZ_CHECK(file.progress.level >= 0 && file.progress.level < level_count());
        FUZZ_CHECK(file.progress.lives >= 0 && file.progress.lives <= rules.max_lives && file.progress.bonus >= 0);
        if (file.has_quick_save) {
            FUZZ_CHECK(file.world.rows >= 1 && file.world.map.size() == static_cast<size_t>(file.world.rows) * 256);
            FUZZ_CHECK(file.world.enemies.visible_count >= 0 && file.world.enemies.visible_count <= ENEMY_SLOTS);
            FUZZ_CHECK(file.play.lives >= 0 && file.play.lives <= rules.max_lives);
            FUZZ_CHECK(file.play.energy >= 0 && file.play.energy <= rules.max_energy && file.play.bonus >= 0);
            FUZZ_CHECK(file.world.hero.x >= 0 && file.world.hero.x < LEVEL_WIDTH * 16);
            for (const PhysicsField &f : session_physics_fields())
                FUZZ_CHECK(file.play.physics.*f.field >= 0 && file.play.physics.*f.field <= 1000);
            play_on(file, data, size);
        }
    }
    return 0;
}
