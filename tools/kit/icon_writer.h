// The program's icons for installing: the window icon's art (video_icon_art) at the sizes desktops
// look for, as PNG files in a hicolor theme tree and as one Windows .ico file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The sides written: 16 and 48 from the 16-pixel art (48 at three times), 32, 64, 128 and 256
// from the 32-pixel art, each pixel a square of whole pixels.
constexpr int KIT_ICON_SIDES[] = {16, 32, 48, 64, 128, 256};

// The icon at a side of KIT_ICON_SIDES: side x side pixels, bytes R, G, B, A. Empty for any other.
std::vector<uint8_t> kit_icon_pixels(int side);

// Writes DIR/hicolor/SIDExSIDE/apps/lumbrel.png for every side and DIR/lumbrel.ico (the 16, 32,
// 48 and 256 pixel pictures). False with the reason when a file can't be written.
bool kit_icons_write(const char *dir, std::string *error);
