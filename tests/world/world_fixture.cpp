/*
 * Turns a few rows of text into a running world for the tests. The demo game is built once and
 * kept in a shared fixture, whose image is installed again on each request before the level list
 * and world tables are built. A level is then drawn into a KitLevel, written out as bytes and
 * loaded back, with its row count patched into the image first. The world is started last; the
 * caller then steps it and frees it.
 */
#include "world_fixture.h"

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "data/assets.h"
#include "kit/demo.h"

namespace {

constexpr int FIXTURE_LETTER = 3;  // the demo's first level in play order

struct Fixture {
    bool ready = false;
    std::vector<uint8_t> image;
    std::array<std::array<uint8_t, 256>, 256> tiles{};
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

constexpr KitLegendEntry LEGEND[] = {
    {'.', 0}, {'#', 2}, {'=', 4}, {'_', 16}, {'-', 5}, {'H', 9}, {'/', 6}, {'~', 8}, {'^', 10}, {'v', 15},
};
struct Symbol {
    char symbol;
    uint16_t value;
};
constexpr Symbol BONUSES[] = {{'$', 240}, {'+', 253}, {'!', 248}, {'?', 250}, {'%', 251}};
constexpr Symbol OBJECTS[] = {{'x', 38}, {'O', 39}, {'s', 55 | 0x2000}};

}  // namespace

void world_fixture_tables() {
    Fixture &f = fixture();
    // A failed build leaves the image empty and ready false, so the next call tries again.
    if (f.image.empty()) {
        DemoGame game;
        if (!demo_build(&game)) return;
        f.image.assign(game.image.bytes.begin(), game.image.bytes.end());
        f.tiles = demo_tiles();
    }
    // Other tests install images of their own: the demo's goes back in every time.
    assets_set_image(f.image.data(), f.image.size());
    f.ready = level_list_build() && world_tables_load();
}

bool world_fixture_level(World *world, std::initializer_list<std::string_view> rows,
                         const std::function<void(KitLevel *)> &extra) {
    world_fixture_tables();
    Fixture &f = fixture();
    if (!f.ready) return false;
    *world = World{};
    KitLevel level;
    level.tiles = f.tiles;
    demo_tile_classes(&level);
    std::vector<std::string> plain;
    int r = 0;
    for (std::string_view text : rows) {
        std::string row(text);
        for (size_t c = 0; c < row.size(); ++c) {
            const char ch = row[c];
            const auto column = static_cast<uint8_t>(c);
            bool special = true;
            if (ch == 'P') {
                // Middle and bottom of the cell: a P in column 2 of row 1 starts the hero at 40,
                // 32.
                level.start_x = static_cast<uint16_t>(c * 16 + 8);
                level.start_y = static_cast<uint16_t>((r + 1) * 16);
            } else if (ch == 'Z') {
                level.finish_x = static_cast<uint16_t>(c * 16);
                level.finish_y = static_cast<uint16_t>(r * 16);
            } else {
                special = false;
                for (const Symbol &b : BONUSES)
                    if (b.symbol == ch)
                        special = kit_level_add_bonus(&level, static_cast<uint8_t>(b.value), 0, column,
                                                      static_cast<uint8_t>(r));
                for (const Symbol &o : OBJECTS)
                    if (o.symbol == ch)
                        special = kit_level_add_object(&level, o.value, static_cast<uint16_t>(c * 16 + 8),
                                                       static_cast<uint16_t>((r + 1) * 16));
            }
            // A marker that was stored becomes an empty cell; one that could not be added stays in
            // the row for the map parser.
            if (special) row[c] = '.';
        }
        plain.push_back(row);
        ++r;
    }
    // The views point into the strings of plain, so they are made after its last push_back, which
    // could move them.
    std::vector<std::string_view> views(plain.begin(), plain.end());
    if (!kit_level_map_from_text(&level, views, LEGEND)) return false;
    level.camera_row_limit = static_cast<uint16_t>(level.rows);
    level.camera_column_limit = 255;
    if (extra) extra(&level);
    const std::vector<uint8_t> bytes = kit_level_file(level);

    // The level list's first entry gets this level's row count.
    f.image[0x50A0 + FIXTURE_LETTER] = static_cast<uint8_t>(level.rows);
    // Installed before the load, so that the loader finds the new row count there.
    assets_set_image(f.image.data(), f.image.size());
    if (!level_load_data(&world->level, 0, bytes.data(), bytes.size(), "fixture")) return false;
    world_start(world);
    world_set_view(world, 0, 0, 320, 200);
    return true;
}

void world_fixture_free(World *world) { level_free(&world->level); }

TickEvents world_fixture_steps(World *world, int count, const HeroInput &input) {
    TickEvents events;
    events_clear(&events);
    // The events of a step replace those of the step before; with a count of 0 the cleared events
    // come back.
    for (int i = 0; i < count; ++i) events = world_step(world, input, PHYSICS_DEFAULTS);
    return events;
}
