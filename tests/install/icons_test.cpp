// The installed icons: every size the desktop looks for, drawn from the window icon's own art.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/icon_writer.h"
#include "kit/map_writer.h"
#include "test_support.h"
#include "video/video.h"

namespace {

std::vector<uint8_t> art_bytes(int side) {
    const uint32_t *art = video_icon_art(side);
    std::vector<uint8_t> out;
    for (int i = 0; i < side * side; ++i)
        for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<uint8_t>(art[i] >> shift));
    return out;
}

}  // namespace

TEST(Icons, EverySizeIsWrittenFromTheWindowIconsArt) {
    if (!kit_png_available()) GTEST_SKIP() << "this kit has no libpng";
    TempDir dir;
    std::string error;
    ASSERT_TRUE(kit_icons_write(dir.path.c_str(), &error)) << error;
    for (int side : KIT_ICON_SIDES) {
        const std::string path = dir.file("hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/lumbrel.png");
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(kit_png_read_rgba(path.c_str(), &w, &h, &rgba, &error)) << path << ": " << error;
        EXPECT_EQ(w, side);
        EXPECT_EQ(h, side);
        EXPECT_EQ(rgba, kit_icon_pixels(side)) << side;
        // Transparent corners, an opaque middle.
        EXPECT_EQ(rgba[3], 0) << side;
        EXPECT_EQ(rgba[(static_cast<size_t>(side / 2) * side + side / 2) * 4 + 3], 255) << side;
    }
    // The window shows the 32 and 16 pixel art: the files hold those very pixels.
    for (int side : {16, 32}) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        const std::string path = dir.file("hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/lumbrel.png");
        ASSERT_TRUE(kit_png_read_rgba(path.c_str(), &w, &h, &rgba, &error));
        EXPECT_EQ(rgba, art_bytes(side)) << side;
    }
    // A bigger one is the art's pixels as whole squares: 64 is the 32 art doubled.
    const std::vector<uint8_t> big = kit_icon_pixels(64), small = art_bytes(32);
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 5)
            EXPECT_EQ(std::memcmp(&big[(y * 64 + x) * 4], &small[((y / 2) * 32 + x / 2) * 4], 4), 0) << x << "," << y;

    // The .ico holds four pictures, each a PNG file.
    const std::vector<uint8_t> ico = read_bytes(dir.file("lumbrel.ico"));
    ASSERT_GT(ico.size(), 6u + 4 * 16);
    EXPECT_EQ(ico[2], 1);
    EXPECT_EQ(ico[4], 4);
    for (int i = 0; i < 4; ++i) {
        const uint8_t *e = &ico[6 + 16 * i];
        const uint32_t offset = e[12] | e[13] << 8 | e[14] << 16 | static_cast<uint32_t>(e[15]) << 24;
        ASSERT_LT(offset + 8, ico.size());
        EXPECT_EQ(std::memcmp(&ico[offset], "\x89PNG", 4), 0) << i;
    }
    EXPECT_TRUE(kit_icon_pixels(24).empty());
}
