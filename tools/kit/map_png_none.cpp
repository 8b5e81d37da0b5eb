// Map pictures in a build without libpng (a cross build): the kit does everything else.
#include "kit/map_writer.h"

static const char *const NO_PNG = "map pictures are not available in this build (it has no PNG library)";

bool kit_png_available() { return false; }

bool kit_png_write(const char *, const KitMapPicture &, std::string *error) {
    *error = NO_PNG;
    return false;
}

bool kit_png_read(const char *, KitMapPicture *out, std::string *error) {
    *out = {};
    *error = NO_PNG;
    return false;
}

bool kit_png_write_rgba(const char *, int, int, const uint8_t *, std::string *error) {
    *error = "this kit was built without libpng";
    return false;
}

bool kit_png_read_rgba(const char *, int *, int *, std::vector<uint8_t> *, std::string *error) {
    *error = "this kit was built without libpng";
    return false;
}
