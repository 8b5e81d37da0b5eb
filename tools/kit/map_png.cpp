// Map pictures as PNG files, through libpng.
#include <png.h>

#include <cstring>

#include "kit/map_writer.h"

namespace {

// Pictures read back are refused past this side: a damaged header must not ask for gigabytes.
constexpr int PNG_MAX_SIDE = 16384;

}  // namespace

bool kit_png_available() { return true; }

bool kit_png_write(const char *path, const KitMapPicture &picture, std::string *error) {
    // libpng gets a bare pointer and reads width x height x 3 bytes from it, so a vector of any
    // other size has to be turned away here.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3) {
        *error = "empty picture";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows follow each other without padding.
    if (!png_image_write_to_file(&image, path, 0, picture.rgb.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    return true;
}

bool kit_png_read(const char *path, KitMapPicture *out, std::string *error) {
    *out = {};
    std::vector<uint8_t> rgba;
    // The sizes are set only when the whole read succeeds, so a failure leaves the picture empty.
    if (!kit_png_read_rgba(path, &out->width, &out->height, &rgba, error)) return false;
    out->rgb.resize(rgba.size() / 4 * 3);
    // Alpha is dropped, not blended: a transparent pixel keeps its stored colour. Two pixels go
    // from 8 bytes to 6.
    for (size_t i = 0, o = 0; i + 3 < rgba.size(); i += 4, o += 3) {
        out->rgb[o] = rgba[i];
        out->rgb[o + 1] = rgba[i + 1];
        out->rgb[o + 2] = rgba[i + 2];
    }
    return true;
}

bool kit_png_write_rgba(const char *path, int width, int height, const uint8_t *rgba, std::string *error) {
    // The length behind the pointer can't be checked here; the caller must supply width x height x
    // 4 bytes.
    if (width <= 0 || height <= 0 || !rgba) {
        *error = "empty picture";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path, 0, rgba, 0, nullptr)) {
        *error = image.message;
        return false;
    }
    return true;
}

bool kit_png_read_rgba(const char *path, int *width, int *height, std::vector<uint8_t> *rgba, std::string *error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        *error = image.message;
        return false;
    }
    // Tested before the buffer is allocated, which limits it to 16384 x 16384 x 4 bytes, 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > PNG_MAX_SIDE || image.height > PNG_MAX_SIDE) {
        *error = "picture too large";
        // After a successful begin, libpng holds the open file and its own state, which must be
        // released when leaving before the finish.
        png_image_free(&image);
        return false;
    }
    // Replaces the file's own format, which the begin call filled in, so that libpng converts to
    // 8-bit RGBA. It must be set before PNG_IMAGE_SIZE, which computes from it.
    image.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        *error = image.message;
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}
