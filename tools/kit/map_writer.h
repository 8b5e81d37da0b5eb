// A whole level as one picture, for level makers: the tiles in the level's palette, its objects,
// enemies and elevators where they start, the hero at the start, and markers for the start, the
// finish, the checkpoints, the elevators' paths and the gates with arrows to their exits.
// Pictures are written and read as PNG files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Level;
struct SpriteAtlas;

struct KitMapColor {
    uint8_t r, g, b;
    bool operator==(const KitMapColor &) const = default;
};

// The marker colours (the play field's debug overlay uses the same for the finish, gates and
// elevators). Every marker is drawn over the sprites, in this order: checkpoints, elevator paths,
// gates, finish, start.
constexpr KitMapColor KIT_MAP_CHECKPOINT{255, 255, 0};  // outline of each checkpoint tile
constexpr KitMapColor KIT_MAP_ELEVATOR{255, 0, 255};    // the path, from the start point on
constexpr KitMapColor KIT_MAP_GATE{255, 160, 0};        // entrance and exit outlines, the arrow
constexpr KitMapColor KIT_MAP_FINISH{255, 0, 0};        // the 32 x 32 finish area
constexpr KitMapColor KIT_MAP_START{0, 255, 0};         // a 5 x 5 square at the hero's start
constexpr KitMapColor KIT_MAP_OUTLINE{0, 0, 0};         // around the start square

// An RGB picture, rows top to bottom, three bytes per pixel.
struct KitMapPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    KitMapColor at(int x, int y) const;  // black outside the picture
};

// Draws a loaded level at one picture pixel per level pixel: 256 x 16 wide, rows x 16 high.
// Sprites are taken from an atlas built at art scale 1; the world tables must be loaded.
KitMapPicture kit_map_draw(const Level &level, const SpriteAtlas &atlas);

// Loads the level at list index `index` of the game read by assets_load (world tables and level
// list already built), packs the sprites and draws it. False with the reason in error.
bool kit_map_draw_level(int index, KitMapPicture *out, std::string *error);

// PNG files of such pictures (8-bit RGB). False with the reason in error. A build without a PNG
// library has neither: kit_png_available says which.
bool kit_png_available();
bool kit_png_write(const char *path, const KitMapPicture &picture, std::string *error);
bool kit_png_read(const char *path, KitMapPicture *out, std::string *error);
// The same with an alpha channel: rgba holds width x height pixels of bytes R, G, B, A.
bool kit_png_write_rgba(const char *path, int width, int height, const uint8_t *rgba, std::string *error);
bool kit_png_read_rgba(const char *path, int *width, int *height, std::vector<uint8_t> *rgba, std::string *error);
