/*
 * Scales the window icon's art up by whole factors, writes a PNG per size, then packs four of
 * those PNG files unchanged into one .ico. kit_icons_write drives the work: per side it makes the
 * folder, takes the pixels from kit_icon_pixels, writes the PNG and reads the finished file back
 * if the .ico needs it. The .ico can therefore be put together only after the PNG loop. A failure
 * part way leaves the files already written in place.
 */
#include "kit/icon_writer.h"

#include <cstdio>
#include <filesystem>

#include "kit/map_writer.h"
#include "video/video.h"

std::vector<uint8_t> kit_icon_pixels(int side) {
    int art_side = 0;
    // 48 is not a whole multiple of 32, so it takes the 16-pixel art at factor 3; 256 takes the
    // 32-pixel art at factor 8. A side outside the list leaves art_side at 0 and ends in the empty
    // result.
    for (int s : KIT_ICON_SIDES)
        if (s == side) art_side = side % 3 == 0 || side == 16 ? 16 : 32;
    const uint32_t *art = art_side ? video_icon_art(art_side) : nullptr;
    if (!art) return {};
    const int factor = side / art_side;
    std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t v = art[(y / factor) * art_side + x / factor];
            uint8_t *p = &out[(static_cast<size_t>(y) * side + x) * 4];
            // Shifts give the order R, G, B, A on any host, with R taken from the low byte.
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v >> 16);
            p[3] = static_cast<uint8_t>(v >> 24);
        }
    return out;
}

namespace {

void put16(std::vector<uint8_t> *out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> *out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> file_bytes(const std::string &path) {
    std::vector<uint8_t> bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

bool kit_icons_write(const char *dir, std::string *error) {
    namespace fs = std::filesystem;
    const std::string root = dir;
    std::vector<std::pair<int, std::vector<uint8_t>>> for_ico;
    for (int side : KIT_ICON_SIDES) {
        const std::string folder = root + "/hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps";
        std::error_code ec;
        fs::create_directories(folder, ec);
        const std::string path = folder + "/lumbrel.png";
        const std::vector<uint8_t> pixels = kit_icon_pixels(side);
        if (!kit_png_write_rgba(path.c_str(), side, side, pixels.data(), error)) {
            *error = path + ": " + *error;
            return false;
        }
        if (side == 16 || side == 32 || side == 48 || side == 256) for_ico.push_back({side, file_bytes(path)});
    }
    // An .ico file: a header, one entry per picture, then the pictures as PNG files (Windows
    // Vista and later read those; a side of 256 is written as 0).
    std::vector<uint8_t> ico;
    put16(&ico, 0);
    put16(&ico, 1);
    put16(&ico, static_cast<uint32_t>(for_ico.size()));
    // The first picture begins after a 6-byte header and 16 bytes per entry: with four pictures,
    // at 6 + 64 = 70. Later offsets add the sizes before them, so the pictures must be appended in
    // entry order.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(for_ico.size());
    for (const auto &[side, png] : for_ico) {
        ico.push_back(static_cast<uint8_t>(side >= 256 ? 0 : side));
        ico.push_back(static_cast<uint8_t>(side >= 256 ? 0 : side));
        ico.push_back(0);  // no palette
        ico.push_back(0);
        put16(&ico, 1);   // planes
        put16(&ico, 32);  // bits per pixel
        put32(&ico, static_cast<uint32_t>(png.size()));
        put32(&ico, offset);
        offset += static_cast<uint32_t>(png.size());
    }
    for (const auto &entry : for_ico) ico.insert(ico.end(), entry.second.begin(), entry.second.end());
    const std::string ico_path = root + "/lumbrel.ico";
    FILE *f = std::fopen(ico_path.c_str(), "wb");
    const bool ok = f && std::fwrite(ico.data(), 1, ico.size(), f) == ico.size();
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (f && std::fclose(f) != 0) {
        *error = ico_path + ": can't be written";
        return false;
    }
    if (!ok) *error = ico_path + ": can't be written";
    return ok;
}
