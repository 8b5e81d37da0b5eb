// The demo game's art: palette, sprites, tiles, font and the four pictures. Small pictures are
// pixel-art strings (one hex digit per pixel, '.' transparent); the rest is drawing code whose
// parameters say what it draws.
#include <cmath>
#include <cstring>
#include <iterator>
#include "kit/demo.h"

// Palette entries of the level art.
enum : uint8_t {
    // These numbers are also the hex digits of the pixel-art strings: 'f' is WHITE, 'd' is PURPLE,
    // '8' is DARK_GREY. Entry 0 is the transparent index of sprites, so BLACK painted into a
    // sprite canvas leaves a see-through pixel there, while in a tile it is a real colour.
    BLACK = 0,
    RED = 1,
    DARK_GREEN = 2,
    GREEN = 3,
    DARK_BROWN = 4,
    BROWN = 5,
    TAN = 6,
    YELLOW = 7,
    DARK_GREY = 8,
    GREY = 9,
    LIGHT_GREY = 10,
    BLUE = 11,
    LIGHT_BLUE = 12,
    PURPLE = 13,
    // Tiles use this entry as their empty background. The twins over the hills are made by
    // replacing exactly this value, so a tile must not use it for a part of the scenery that
    // should stay.
    SKY = 14,
    WHITE = 15,
};

// The position in the list is the palette entry, so the order must stay that of the enum above:
// the second colour is RED, the last one WHITE. The parts are 6-bit values, and 63 is full
// brightness.
std::array<KitColor, 16> demo_level_palette() {
    return {{{0, 0, 0},
             {58, 12, 10},
             {6, 26, 8},
             {16, 48, 14},
             {24, 14, 6},
             {40, 26, 12},
             {58, 44, 30},
             {62, 56, 14},
             {14, 14, 18},
             {30, 30, 34},
             {46, 46, 50},
             {10, 20, 52},
             {30, 44, 62},
             {44, 20, 48},
             {34, 48, 60},
             {63, 63, 63}}};
}

namespace {

// The drawing surface of sprites and pictures: one palette index per pixel, row by row, starting
// out as 0 everywhere. Shapes are painted straight over each other, so the order of the calls
// decides what is in front.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), 0) {}
    // Pixels outside the canvas are dropped, so the drawing code may let shapes run over an edge
    // without checking. A hero leaning by 3 or a dust puff moved to the left relies on this.
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y * w + x)] = c;
    }
    // Outside the canvas this answers 0, the same value as an unpainted pixel.
    uint8_t get(int x, int y) const {
        return (x >= 0 && y >= 0 && x < w && y < h) ? px[static_cast<size_t>(y * w + x)] : 0;
    }
    // Painting with colour 0 clears the area again; umbrella() cuts its dome out of an ellipse
    // that way.
    void rect(int x, int y, int rw, int rh, uint8_t c) {
        for (int j = 0; j < rh; ++j)
            for (int i = 0; i < rw; ++i) set(x + i, y + j, c);
    }
    // A filled ellipse with an outline of another colour.
    void blob(double cx, double cy, double rx, double ry, uint8_t fill, uint8_t outline) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The distance is measured from the pixel's centre, hence the 0.5, and scaled so
                // that 1.0 is the edge of the ellipse. The outline takes the part above 0.7, which
                // is the outer 16 percent of the radius: about 1.3 pixels at a radius of 8, and
                // less on small shapes.
                double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                double d = dx * dx + dy * dy;
                if (d <= 1.0) set(x, y, d > 0.7 ? outline : fill);
            }
        }
    }
    // Pixel art: one hex digit per pixel, '.' leaves the pixel as it is.
    void art(int x, int y, std::initializer_list<const char *> rows) {
        // Each row ends at its own terminator, so rows may differ in length and an empty string
        // just moves down one line. Characters other than 0-9 and a-f leave the pixel alone, while
        // '0' does paint and so clears it.
        int j = 0;
        for (const char *row : rows) {
            for (int i = 0; row[i]; ++i) {
                char c = row[i];
                if (c >= '0' && c <= '9')
                    set(x + i, y + j, static_cast<uint8_t>(c - '0'));
                else if (c >= 'a' && c <= 'f')
                    set(x + i, y + j, static_cast<uint8_t>(c - 'a' + 10));
            }
            ++j;
        }
    }
    // Mirrors left and right in place by swapping each column with its opposite. Only half the
    // width is walked, since going the whole way would swap everything back; with an odd width the
    // middle column stays.
    void flip() {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x)
                std::swap(px[static_cast<size_t>(y * w + x)], px[static_cast<size_t>(y * w + w - 1 - x)]);
    }
};

// Copies the picture and its numbers into a KitSprite. The hot spot is stored in a signed byte and
// the box in unsigned ones, so larger values would be cut down silently. Most standing things use
// half the width and the full height as hot spot, which is the middle of the bottom edge.
KitSprite make_sprite(const Canvas &c, int hot_x, int hot_y, int box_w, int box_h, uint8_t flags = 0,
                      uint8_t fall = 15) {
    KitSprite s;
    s.width = c.w;
    s.height = c.h;
    s.pixels = c.px;
    s.hot_x = static_cast<int8_t>(hot_x);
    s.hot_y = static_cast<int8_t>(hot_y);
    s.box_width = static_cast<uint8_t>(box_w);
    s.box_height = static_cast<uint8_t>(box_h);
    s.flags = flags;
    s.fall_limit = fall;
    return s;
}

// ---- the font: 5 x 7 letters drawn into 8 x 12 cells -------------------------------------------

constexpr const char *FONT_5X7[41][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"},  // 2
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},  // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},  // 5
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},  // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},  // 9
    {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."},  // !
    {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."},  // ?
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."},  // $
    {".....", ".....", ".....", ".....", ".....", ".....", "#####"},  // _
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."},  // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."},  // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},  // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"},  // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"},  // H
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."},  // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."},  // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"},  // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},  // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // U
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."},  // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."},  // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"},  // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."},  // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"},  // Z
};

// The result is used as a row number of FONT_5X7, so that table must keep the order of
// KIT_FONT_GLYPHS: 'A' is entry 15 in both. Small letters are raised to capitals first, and a
// character outside the list, such as a space, gives -1.
int glyph_of(char c) {
    size_t at = KIT_FONT_GLYPHS.find(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Writes text with the 5 x 7 letters at a scale, each lit pixel a square of `color` with a shadow.
void draw_text(Canvas *c, int x, int y, std::string_view text, int scale, uint8_t color, uint8_t shadow) {
    // The position comes from the index n and not from the letters drawn so far, so a skipped
    // character still takes its 6 * scale pixels. That is how spaces work without a glyph of their
    // own.
    for (size_t n = 0; n < text.size(); ++n) {
        int g = glyph_of(text[n]);
        if (g < 0) continue;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (FONT_5X7[g][row][col] != '#') continue;
                int px = x + static_cast<int>(n) * 6 * scale + col * scale;
                int py = y + row * scale;
                // A shadow colour of 0 means no shadow. The shadow falls to the lower right, onto
                // pixels that come later in this left-to-right, top-to-bottom walk, so lit pixels
                // of the same letter are painted over it. The offset is at least 1 and otherwise
                // half the scale: 1 at scale 3, and 4 at scale 8.
                if (shadow) c->rect(px + std::max(1, scale / 2), py + std::max(1, scale / 2), scale, scale, shadow);
                c->rect(px, py, scale, scale, color);
            }
        }
    }
}

// Each letter is 5 pixels and a gap of 1, and the gap after the last letter is taken off again:
// "GAME" at scale 2 is 4 * 12 - 2 = 46. The shadow is not counted, and an empty text gives a
// negative width.
int text_width(std::string_view text, int scale) { return static_cast<int>(text.size()) * 6 * scale - scale; }

// ---- the hero ------------------------------------------------------------------------------------

struct HeroPose {
    // The feet move against each other by this amount: at 2 the left foot goes 2 to the right and
    // the right foot 2 to the left, at -2 they spread apart.
    int step = 0;          // foot offset while walking (-2..2)
    int squash = 0;        // pixels the body is lowered (crouching)
    bool arms_up = false;  // carrying or jumping
    bool back = false;     // seen from behind (climbing)
    bool flat = false;     // crawling: a low, long body in a 24 x 16 picture
    // Only looked at when the hero is seen from the front and upright; every value other than 0, 1
    // and 2 draws the dizzy eyes.
    int eyes = 0;          // 0 open, 1 closed, 2 crossed out, 3 dizzy
    // Moves the body, scarf, arms, face and flower but not the feet or the stars, so the figure
    // tilts over a fixed footing.
    int lean = 0;          // body shifted sideways
    bool stars = false;    // stunned stars above the head
    bool flower = false;   // the bride's flower (final sequence)
    uint8_t body = GREEN, outline = DARK_GREEN;
};

// Draws one pose from back to front: body, feet, scarf, arms, face and then the extras. The figure
// looks to the right. The flat pose is a separate small picture that uses only step, lean and the
// two colours; the other fields have no effect on it.
Canvas draw_hero(const HeroPose &p) {
    if (p.flat) {
        Canvas c(24, 16);
        c.blob(12 + p.lean, 10, 11, 5.5, p.body, p.outline);
        c.rect(4 + p.step, 14, 4, 2, BROWN);
        c.rect(16 - p.step, 14, 4, 2, BROWN);
        c.art(16, 7, {"ff.ff", "fb.fb"});
        c.rect(6, 12, 12, 1, RED);
        return c;
    }
    Canvas c(24, 24);
    // Squashing lowers the centre by the full amount and the half height by half of it, so the top
    // sinks faster than the bottom. Standing, the body spans rows 5 to 21; with a squash of 6 the
    // centre is 19 and the half height 5, which gives 14 to 24.
    double cy = 13 + p.squash;
    double ry = 8 - p.squash / 2.0;
    c.blob(12 + p.lean, cy, 8, ry, p.body, p.outline);
    int feet_y = 21;
    c.rect(6 + p.step, feet_y, 5, 3, BROWN);
    c.rect(13 - p.step, feet_y, 5, 3, BROWN);
    // The scarf is tied to the lower edge of the body, 4 rows above it, so it follows a crouch:
    // row 17 when standing, row 20 at a squash of 6.
    int scarf = static_cast<int>(cy + ry) - 4;
    c.rect(6 + p.lean, scarf, 12, 2, RED);
    if (p.arms_up) {
        c.rect(3 + p.lean, static_cast<int>(cy) - 9, 2, 7, p.outline);
        c.rect(19 + p.lean, static_cast<int>(cy) - 9, 2, 7, p.outline);
    } else {
        c.rect(3 + p.lean, static_cast<int>(cy), 2, 4, p.outline);
        c.rect(19 + p.lean, static_cast<int>(cy), 2, 4, p.outline);
    }
    // The eyes start right of the middle column 12, which is what makes the hero look to the
    // right; pictures that must look to the left are flipped afterwards.
    int ex = 13 + p.lean, ey = static_cast<int>(cy) - 4;
    // From behind there is only a line across the head, and the eyes field is not used.
    if (p.back) {
        c.rect(9 + p.lean, ey + 1, 6, 1, p.outline);
    } else if (p.eyes == 0) {
        c.art(ex, ey, {"ff.ff", "fb.fb", "ff.ff"});
    } else if (p.eyes == 1) {
        c.art(ex, ey + 1, {"88.88"});
    } else if (p.eyes == 2) {
        c.art(ex, ey, {"8.8.8", ".8..8", "8.8.8"});
    } else {
        c.art(ex, ey, {"fbf.f", "bfb.b", "fbf.f"});
    }
    // The stars keep to the top two rows whatever the lean or squash is, so a lowered body leaves
    // more room below them.
    if (p.stars) c.art(5, 0, {"7...7...7", ".7.7.7.7."});
    if (p.flower) c.art(4 + p.lean, static_cast<int>(cy) - 10, {".d.", "d7d", ".d."});
    return c;
}

// The 30 hero pictures, numbered as the world uses them.
void hero_sprites(std::vector<KitSprite> *out) {
    // All upright poses share the hot spot at the middle of the bottom edge (12, 24) and a box 20
    // wide. Crouching poses pass a lower box of 14 or 16, since the picture itself stays 24 high
    // and says nothing about how low the hero is.
    auto standing = [&](const HeroPose &p, int box_h = 22) {
        out->push_back(make_sprite(draw_hero(p), 12, 24, 20, box_h));
    };
    // The crawling picture is only 16 high, so its hot spot is at 16; the feet then stay at the
    // same place when the pose changes between upright and flat.
    auto flat = [&](const HeroPose &p) { out->push_back(make_sprite(draw_hero(p), 12, 16, 20, 12)); };
    HeroPose p;
    standing(p);                      // 0 stand
    // The two frames with the feet together lower the body by one pixel, which makes the walk bob.
    // Each turn pushes one picture, and the position in the list is the sprite number, so a frame
    // added or removed here would shift every sprite after it.
    for (int step : {-2, 0, 2, 0}) {  // 1-4 walk
        HeroPose w;
        w.step = step;
        w.squash = step == 0 ? 1 : 0;
        standing(w);
    }
    {
        HeroPose s;
        s.lean = -2;
        s.step = 2;
        standing(s);
    }  // 5 skid
    {
        HeroPose f;
        f.flat = true;
        flat(f);
    }  // 6 crawl, slow
    {
        HeroPose f;
        f.flat = true;
        f.step = -1;
        flat(f);
    }  // 7 crawl
    {
        HeroPose f;
        f.flat = true;
        f.step = 1;
        flat(f);
    }  // 8 crawl
    {
        HeroPose c;
        c.squash = 6;
        standing(c, 14);
    }  // 9 crouch
    {
        HeroPose j;
        j.arms_up = true;
        j.step = 1;
        standing(j);
    }  // 10 jump, throw, fall
    {
        HeroPose k;
        k.squash = 4;
        k.lean = 2;
        standing(k, 16);
    }  // 11 pick up
    {
        HeroPose l;
        l.back = true;
        l.arms_up = true;
        l.step = -1;
        standing(l);
    }  // 12 climb
    {
        HeroPose d;
        d.eyes = 2;
        d.squash = 2;
        standing(d);
    }  // 13 dead
    {
        HeroPose l;
        l.back = true;
        l.squash = 6;
        standing(l, 14);
    }  // 14 crouch onto a ladder
    {
        HeroPose s;
        s.eyes = 3;
        s.arms_up = true;
        standing(s);
    }  // 15 stunned in the air
    {
        HeroPose s;
        s.eyes = 3;
        s.stars = true;
        standing(s);
    }  // 16 stunned
    {
        HeroPose l;
        l.back = true;
        l.arms_up = true;
        l.step = 1;
        standing(l);
    }  // 17 climb
    {
        HeroPose k;
        k.eyes = 3;
        k.lean = -3;
        standing(k);
    }  // 18 knocked back
    {
        HeroPose s;
        s.eyes = 1;
        s.stars = true;
        s.squash = 1;
        standing(s);
    }  // 19 stunned
    {
        HeroPose c;
        c.arms_up = true;
        standing(c);
    }  // 20 carry
    {
        HeroPose c;
        c.arms_up = true;
        c.step = 2;
        c.eyes = 3;
        standing(c);
    }  // 21 falling, carrying
    {
        HeroPose c;
        c.arms_up = true;
        c.step = 2;
        standing(c);
    }  // 22 carry walk
    {
        HeroPose c;
        c.squash = 5;
        c.arms_up = true;
        standing(c, 16);
    }  // 23 carry, crouch
    {
        HeroPose c;
        c.lean = 3;
        c.arms_up = true;
        standing(c);
    }  // 24 carry, throw
    {
        HeroPose c;
        c.arms_up = true;
        c.step = -2;
        standing(c);
    }  // 25 carry walk
    {
        HeroPose c;
        c.back = true;
        c.arms_up = true;
        standing(c);
    }  // 26 carry climb
    {
        HeroPose c;
        c.eyes = 3;
        c.arms_up = true;
        c.lean = -3;
        standing(c);
    }  // 27 carry knocked
    {
        HeroPose s;
        s.squash = 2;
        s.step = 1;
        s.eyes = 1;
        standing(s);
    }  // 28 sneak
    {
        HeroPose i;
        i.eyes = 1;
        i.squash = 1;
        // This must be the thirtieth picture: object_sprites goes on with number 30 by simply
        // appending.
        standing(i);
    }  // 29 idle
}

// ---- objects (30-100) ------------------------------------------------------------------------------

Canvas crate() {
    Canvas c(16, 16);
    c.rect(0, 0, 16, 16, DARK_BROWN);
    c.rect(1, 1, 14, 14, BROWN);
    // The two diagonals cross on the front, and the bar painted afterwards covers the place where
    // they meet.
    for (int i = 1; i < 15; ++i) {
        c.set(i, i, DARK_BROWN);
        c.set(15 - i, i, DARK_BROWN);
    }
    c.rect(1, 7, 14, 2, DARK_BROWN);
    return c;
}

Canvas ball(uint8_t fill, uint8_t outline) {
    Canvas c(16, 16);
    // The centre lies at row 9 so that the radius of 7 touches the bottom edge at 16, where the
    // hot spot is; the ball then rests on the ground instead of floating.
    c.blob(8, 9, 7, 7, fill, outline);
    c.art(5, 5, {"ff", "f."});
    return c;
}

Canvas spring(bool compressed) {
    Canvas c(16, 16);
    // Only the top plate moves, between row 2 and row 8, while the foot stays on rows 14 and 15.
    int top = compressed ? 8 : 2;
    c.rect(1, top, 14, 2, RED);
    // One coil on every second row between plate and foot, shifted in turn to x 5 and x 3.
    // Extended, rows 4 to 12 give five coils; pressed down, only rows 10 and 12 are left.
    for (int y = top + 2; y < 14; y += 2) c.rect((y / 2) % 2 ? 3 : 5, y, 8, 1, LIGHT_GREY);
    c.rect(0, 14, 16, 2, DARK_GREY);
    return c;
}

Canvas star_burst(int size, uint8_t color) {
    Canvas c(16, 16);
    for (int i = -size; i <= size; ++i) {
        c.set(8 + i, 8, color);
        c.set(8, 8 + i, color);
        // The diagonal rays stop two pixels before the straight ones: at size 7 the straight arms
        // reach 7 from the centre and the diagonals 5. The white centre is set after the loop,
        // because the loop paints that pixel too.
        if (std::abs(i) < size - 1) {
            c.set(8 + i, 8 + i, color);
            c.set(8 + i, 8 - i, color);
        }
    }
    c.set(8, 8, WHITE);
    return c;
}

Canvas dust(int phase) {
    Canvas c(16, 8);
    // Three puffs side by side that drift left, rise and get narrower with the phase. The first is
    // 2.5 wide to each side at phase 0 and 1.5 at phase 2.
    for (int i = 0; i < 3; ++i) c.blob(3 + i * 5 - phase, 5 - phase * 0.5, 2.5 - phase * 0.5, 2, LIGHT_GREY, GREY);
    return c;
}

Canvas umbrella(bool open, int flap) {
    Canvas c(16, 16);
    // The open shade is a full ellipse whose lower half is cleared, which leaves the dome; the
    // stick has to come after the clearing or it would be erased with it. The flap lowers the dome
    // by a pixel while the stick stays.
    if (open) {
        c.blob(8, 7 + flap, 8, 5, PURPLE, BLUE);
        c.rect(0, 7 + flap, 16, 5, 0);
        c.rect(7, 7, 2, 8, DARK_BROWN);
    } else {
        c.rect(6, 2, 4, 11, PURPLE);
        c.rect(7, 13, 2, 3, DARK_BROWN);
    }
    return c;
}

Canvas plain_object(int n) {
    // Pebbles, gems and leaves: small pictures for the object numbers no level uses.
    Canvas c(8, 8);
    // The colour repeats after six numbers, so neighbouring fillers differ: object 30 is light
    // blue, 31 yellow, and 36 light blue again.
    uint8_t colors[] = {LIGHT_BLUE, YELLOW, TAN, LIGHT_GREY, GREEN, PURPLE};
    c.blob(4, 4, 3.5, 3, colors[n % 6], DARK_GREY);
    return c;
}

void object_sprites(std::vector<KitSprite> *out) {
    // Goes through the sprite numbers 30 to 100 and appends exactly one sprite for each, so that
    // the enemies start at 101. A number without a branch gets a plain filler rather than being
    // left out, because a gap would renumber everything behind it.
    for (int n = 30; n <= 100; ++n) {
        KitSprite s;
        if (n == 38) {
            s = make_sprite(crate(), 8, 16, 16, 16, 0x01, 8);  // crate: stand on it, thrown as missile
        } else if (n == 39) {
            s = make_sprite(ball(LIGHT_BLUE, BLUE), 8, 16, 14, 14, 0x06, 10);  // ball: bouncy, rolls
        } else if (n == 40) {
            // Small shots have their hot spot in the middle of the picture, not at its bottom, so
            // their position is the centre of the pellet.
            Canvas c(8, 8);
            c.blob(4, 4, 3, 3, YELLOW, RED);
            s = make_sprite(c, 4, 4, 6, 6);  // the spitter's shot
        } else if (n == 41) {
            Canvas c(8, 8);
            c.blob(4, 4, 3, 2.5, GREY, DARK_GREY);
            c.set(3, 3, LIGHT_GREY);
            s = make_sprite(c, 4, 4, 6, 6);  // the goblin's sling stone
        } else if (n == 43) {
            Canvas c(8, 8);
            c.art(2, 0, {"..c.", ".cc.", "cccc", "cfcc", "cccc", ".cc."});
            s = make_sprite(c, 4, 8, 8, 8);  // a raindrop from the cloud
        } else if (n == 45) {
            s = make_sprite(star_burst(7, YELLOW), 8, 12, 16, 16);  // impact
        } else if (n >= 46 && n <= 48) {
            s = make_sprite(dust(n - 46), 8, 8, 16, 8);  // landing dust, 48 ends it
        } else if (n == 49 || n == 50) {
            s = make_sprite(umbrella(false, 0), 8, 16, 12, 16, 0x01, 4);  // folded hover shade
        } else if (n == 51 || n == 52) {
            s = make_sprite(umbrella(true, n - 51), 8, 16, 16, 12, 0x01, 4);  // open, floating
        } else if (n == 54 || n == 55) {
            s = make_sprite(spring(n == 54), 8, 16, 16, 12, 0x03, 8);  // spring / pressure plate
        } else if (n == 56 || n == 57) {
            Canvas c(16, 16);
            c.blob(8, 8, 7, 7, n == 56 ? YELLOW : WHITE, TAN);
            c.art(6, 5, {"f.f", ".f.", "f.f"});
            s = make_sprite(c, 8, 16, 14, 14, 0x04, 8);  // the glow stone
        } else if (n == 73) {
            // The flags of sprites 71 to 100 share their bytes with the fall limits of sprites 0
            // to 29. The flag 0x01 given here to sprite 73 is therefore also what the table holds
            // as fall limit of sprite 2, and the fall limits of the hero pictures themselves are
            // not stored.
            Canvas c(16, 16);
            c.blob(8, 9, 8, 7, GREY, DARK_GREY);
            c.art(4, 6, {"aa...", ".a..a"});
            s = make_sprite(c, 8, 16, 16, 14, 0x01, 12);  // heavy stone, rolls on through enemies
        } else if (n == 83 || n == 94) {
            s = make_sprite(ball(n == 83 ? GREEN : RED, DARK_GREY), 8, 16, 14, 12, 0x01, 10);  // shells
        } else if (n >= 90 && n <= 92) {
            // Three platforms that differ only in colour, number 91 being the bright one. Rivets
            // sit at x 3, 9, 15, 21 and 27.
            Canvas c(32, 8);
            c.rect(0, 0, 32, 8, DARK_GREY);
            c.rect(1, 1, 30, 5, n == 91 ? WHITE : LIGHT_GREY);
            for (int x = 3; x < 32; x += 6) c.set(x, 3, DARK_GREY);
            s = make_sprite(c, 0, 1, 32, 8);  // elevator platforms: x is the left edge, y the top
        } else {
            s = make_sprite(plain_object(n), 4, 8, 8, 8);
        }
        out->push_back(s);
    }
}

// ---- enemies (101-332, as sprite number - 101) ------------------------------------------------------

struct CritterLook {
    // The looks in enemy_sprites fill these fields by position, so a new field or another order
    // here changes the meaning of each of those lists.
    uint8_t body, outline;
    int w, h;  // picture size
    // Moves the two feet against each other. For winged creatures only whether it is odd or even
    // counts, and it lifts or lowers the wings.
    int step;  // walking phase
    bool spikes, wings, shell, horns;
    int eyes;  // 0 open, 1 closed, 2 dizzy
    bool upside_down;
};

Canvas draw_critter(const CritterLook &k) {
    Canvas c(k.w, k.h);
    // All parts are placed from the picture size, so one function serves creatures from 16 x 16 to
    // 48 x 40. At 16 x 16 the centre is at row 8.8 and the body reaches 5.76 up and down, which
    // leaves a little room for horns or spikes above and feet below.
    double cx = k.w / 2.0, cy = k.h * 0.55;
    c.blob(cx, cy, k.w * 0.42, k.h * 0.36, k.body, k.outline);
    if (k.shell) c.blob(cx - 1, cy - 2, k.w * 0.32, k.h * 0.25, BROWN, DARK_BROWN);
    if (k.spikes) {
        // One white point on every third column in the row just above the top of the body: row 2
        // for a 16 x 16 creature, row 6 for the 48 x 40 one.
        for (int x = 2; x < k.w - 2; x += 3) c.set(x, static_cast<int>(cy - k.h * 0.36) - 1, WHITE);
    }
    if (k.horns) c.art(static_cast<int>(cx) - 4, 0, {"f......f", "f......f", ".f....f."});
    if (k.wings) {
        // Odd steps draw the wings on row 1, even ones on row 3, so consecutive frames flap as
        // long as their steps change between odd and even.
        int wy = k.step % 2 ? 1 : 3;
        c.rect(1, wy, 4, 2, WHITE);
        c.rect(k.w - 5, wy, 4, 2, WHITE);
    }
    int ey = static_cast<int>(cy) - 3;
    int ex = static_cast<int>(cx) - 4;
    if (k.eyes == 0)
        c.art(ex, ey, {"ff.ff", "f1.f1"});
    else if (k.eyes == 1)
        c.art(ex, ey + 1, {"88.88"});
    else
        c.art(ex, ey, {"f.f.f", ".f.f."});
    // Winged creatures get no feet. That also allows their step to be a plain frame number such as
    // 13, which would push feet out of place.
    if (!k.wings) {
        c.rect(static_cast<int>(cx) - 5 + k.step, k.h - 2, 3, 2, k.outline);
        c.rect(static_cast<int>(cx) + 2 - k.step, k.h - 2, 3, 2, k.outline);
    }
    // The finished picture is copied row by row into a second canvas in reverse order, so the feet
    // end up at the top. Left and right stay as they were, and the size is unchanged, so hot spot
    // and box need no special case.
    if (k.upside_down) {
        Canvas f(k.w, k.h);
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x) f.set(x, k.h - 1 - y, c.get(x, y));
        return f;
    }
    return c;
}

// The hot spot is the middle of the bottom edge, which is the feet position that the enemy makers
// in demo.h take. The box is a little smaller than the picture, for example 12 x 14 for 16 x 16.
KitSprite critter_sprite(const CritterLook &k) { return make_sprite(draw_critter(k), k.w / 2, k.h, k.w - 4, k.h - 2); }

// The creatures with pictures of their own; each function draws one frame of one pose. The canvas
// sizes decide the collision boxes (picture size less 4 by 2), so they stay as they are.
Canvas frog(int pose) {
    Canvas c(16, 16);
    // The sitting body is painted before the two eye bumps so that they stand out on top of it;
    // pose 1 only adds the throat sac.
    if (pose < 2) {  // sits; pose 1 croaks
        c.blob(8, 11.5, 7, 4.5, GREEN, DARK_GREEN);
        c.blob(4.5, 7.5, 2.5, 2.5, GREEN, DARK_GREEN);
        c.blob(11.5, 7.5, 2.5, 2.5, GREEN, DARK_GREEN);
        c.art(4, 7, {"f8"});
        c.art(11, 7, {"8f"});
        c.rect(5, 12, 6, 1, DARK_GREEN);
        if (pose == 1) c.blob(8, 13.5, 3, 1.8, YELLOW, TAN);
        c.rect(0, 15, 4, 1, DARK_GREEN);
        c.rect(12, 15, 4, 1, DARK_GREEN);
    } else if (pose == 2) {  // stretched upward in the leap
        c.blob(8, 7, 4.5, 6, GREEN, DARK_GREEN);
        c.art(5, 2, {"ff.ff", "f8.8f"});
        c.blob(8, 9, 2, 3, YELLOW, TAN);
        c.rect(5, 12, 2, 4, DARK_GREEN);
        c.rect(9, 12, 2, 4, DARK_GREEN);
    } else {  // legs spread on the way down
        c.blob(8, 8, 5.5, 4.5, GREEN, DARK_GREEN);
        c.art(5, 5, {"ff.ff", "f8.8f"});
        c.art(0, 10, {"22............22", ".22..........22.", "..2..........2.."});
    }
    return c;
}

Canvas firefish(int pose) {
    Canvas c(16, 16);
    // In the two swimming poses just the tail fin moves, by one row.
    if (pose < 2) {  // swims with its back out of the lava
        c.blob(7, 12, 6, 3.5, YELLOW, RED);
        c.art(12, 9 + pose, {"11.", "111", "11."});
        c.art(3, 10, {"f8"});
        c.art(6, 7, {".1.1.1"});
    } else {  // arched in the air, head up or down
        c.blob(8, 8, 3.5, 6, YELLOW, RED);
        // The arched body is the same in poses 2 and 3. Pose 2 has the eye at row 3 and the tail
        // at the bottom, so the fish goes up; pose 3 has the eye at row 11 and the tail at the
        // top, so it comes down.
        c.art(6, pose == 2 ? 3 : 11, {"f8.f"});
        c.art(5, pose == 2 ? 13 : 0, {"1...1", ".111.", "..1.."});
        c.art(3, 7, {"1", "11", "1"});
    }
    return c;
}

Canvas bat(int pose) {
    Canvas c(16, 16);
    c.blob(8, 9, 3, 3.5, PURPLE, DARK_GREY);
    c.art(6, 8, {"7.7"});
    c.art(6, 5, {"d...d"});
    // The body is common to all poses and only the wings are added here. Poses 2 and 3 share the
    // folded wings, with pose 3 one row lower.
    if (pose == 0)  // wings up
        c.art(0, 3, {"d.............d.", "dd...........dd", ".ddd.......ddd..", "..dd.......dd..."});
    else if (pose == 1)  // wings down
        c.art(0, 9, {"..dd.......dd...", ".ddd.......ddd..", "dd...........dd.", "d.............d."});
    else  // folded back for the swoop
        c.art(2, 6 + (pose - 2), {"dd.......dd", ".dd.....dd.", "..d.....d.."});
    return c;
}

Canvas mole(int pose) {
    Canvas c(16, 16);
    // While it peeks out, the nose is a pixel higher in pose 1 than in pose 0. When it trots, pose
    // 3 moves both feet 2 pixels to the right of where pose 2 has them.
    if (pose < 2) {  // peeks out of its mound, nose twitching
        c.blob(8, 15, 8, 4, BROWN, DARK_BROWN);
        c.blob(8, 10, 4.5, 4, DARK_BROWN, BLACK);
        c.art(5, 8, {"8...8"});
        c.art(7, 11 - pose, {"dd"});
        c.art(3, 12, {"6666666666"});
    } else {  // trots along, claws out
        c.blob(8, 11, 7, 4.5, DARK_BROWN, BLACK);
        c.art(12, 9, {"8.", "..", ".dd"});
        c.art(2 + (pose - 2) * 2, 14, {"66.....66"});
        c.art(13, 12, {"66"});
    }
    return c;
}

Canvas clockwork(int pose) {
    Canvas c(16, 24);
    c.rect(4, 7, 8, 10, LIGHT_GREY);  // tin body with a red coat
    c.rect(4, 11, 8, 5, RED);
    c.rect(4, 11, 8, 1, YELLOW);
    c.blob(8, 5, 3.5, 3.5, LIGHT_GREY, GREY);  // head and cap
    c.rect(5, 0, 6, 3, BLUE);
    c.art(7, 4, {"8.8"});
    // The key has two shapes. Poses 1 and 3 show the turned one, so playing the poses in turn
    // makes it spin. The legs spread only in pose 2.
    bool key_turned = pose == 1 || pose == 3;
    // A braced list can't be an operand of the conditional operator by itself, so both branches
    // name the initializer_list type.
    c.art(12, key_turned ? 8 : 9,
          key_turned ? std::initializer_list<const char *>{"7.7", "777", ".7."}
                     : std::initializer_list<const char *>{"777", ".7.", "777"});
    int step = pose == 2 ? 2 : 0;
    c.rect(5 - step, 17, 2, 6, GREY);
    c.rect(9 + step, 17, 2, 6, GREY);
    c.rect(4 - step, 23, 3, 1, DARK_GREY);
    c.rect(9 + step, 23, 3, 1, DARK_GREY);
    if (pose == 3)  // winding: an arm raised to the key
        c.rect(11, 6, 2, 5, GREY);
    else
        c.rect(2, 10, 2, 6, GREY);
    return c;
}

Canvas bear(int pose) {
    Canvas c(24, 24);
    // Three pairs of poses: 0 and 1 asleep, 2 and 3 sitting up, 4 and 5 charging. Within the first
    // pair the snore moves one pixel right and two down.
    if (pose < 2) {  // asleep on its side, snoring
        c.blob(12, 18, 11, 6, BROWN, DARK_BROWN);
        c.blob(19, 15, 4.5, 4, BROWN, DARK_BROWN);
        c.art(19, 15, {"88"});
        c.art(14 + pose, 2 + pose * 2, {"fff", "..f", ".f.", "fff"});
    } else if (pose < 4) {  // sits up and sniffs
        // The light belly comes last, since it lies inside the body and would otherwise be
        // covered.
        c.blob(12, 16, 8, 8, BROWN, DARK_BROWN);
        c.blob(12, 7, 6, 5.5, BROWN, DARK_BROWN);
        c.art(7, 1, {"44.......44"});
        c.art(9, 6, {"f8...8f"});
        c.art(11, 9 + (pose - 2), {"88"});
        c.blob(12, 18, 4, 4, TAN, BROWN);
    } else {  // charges on all fours
        c.blob(11, 15, 10, 6, BROWN, DARK_BROWN);
        c.blob(19, 11, 4.5, 4.5, BROWN, DARK_BROWN);
        c.art(19, 9, {"1.", "..", ".88"});
        c.art(16, 6, {"44"});
        // The legs close up from 3 and 15 in pose 4 to 6 and 12 in pose 5, which makes the gallop.
        int s = (pose - 4) * 3;
        c.rect(3 + s, 20, 3, 4, DARK_BROWN);
        c.rect(15 - s, 20, 3, 4, DARK_BROWN);
    }
    return c;
}

Canvas goblin(int pose) {
    Canvas c(16, 24);
    c.blob(8, 13, 5, 6, DARK_GREEN, BLACK);     // hooded cloak
    c.blob(8, 6, 4.5, 4.5, GREEN, DARK_GREEN);  // head with pointed ears
    c.art(1, 4, {"33..........33.", ".33........33.."});
    c.art(6, 5, {"7.7"});
    c.rect(6, 8, 4, 1, DARK_GREEN);
    // Poses 2 and 3 shift the legs in opposite directions by 2; in all other poses the legs stand
    // straight at 5 and 9.
    int step = (pose == 2) ? 2 : (pose == 3 ? -2 : 0);
    c.rect(5 + step, 19, 2, 5, BROWN);
    c.rect(9 - step, 19, 2, 5, BROWN);
    if (pose < 2) {  // watches, sling hanging
        c.art(12, 11, {"5", "5", "5", "9"});
        c.art(6, 5 + pose, {".."});
    } else if (pose < 4) {  // walks
        c.art(12, 12, {"5", "5", "9"});
    } else if (pose == 4) {  // whirls the sling
        c.art(11, 2, {".999.", "9...9", "9...9", ".959.", "..5..", "..5.."});
    } else {  // lets fly
        c.art(11, 8, {"55559"});
    }
    return c;
}

Canvas boulder(int pose) {
    Canvas c(24, 24);
    c.blob(12, 12.5, 11, 11, GREY, DARK_GREY);
    // One set of cracks for each pose, so the pose must be 0 to 3; the frame count passed for the
    // boulder in enemy_sprites keeps to that.
    const char *cracks[4][3] = {{"....8.....", "...8......", "..8......."},
                                {"8.........", ".88.......", "...8......"},
                                {".......8..", "......8...", ".....8...."},
                                {"..........", "88........", "..8......."}};
    // The remainder binds before the addition, so the cracks start at rows 4, 7, 10 and 13 for
    // poses 0 to 3. Their downward march makes the round body appear to roll. The face is painted
    // afterwards and stays readable over them.
    c.art(4, 4 + pose * 3 % 10, {cracks[pose][0], cracks[pose][1], cracks[pose][2]});
    if (pose == 0) {
        c.art(7, 11, {"888..888"});  // asleep
    } else {
        c.art(6, 10, {"ff....ff", "f8....8f"});  // rolls, glaring
        c.rect(9, 16, 6, 1, DARK_GREY);
    }
    return c;
}

Canvas raincloud(int pose) {
    Canvas c(32, 16);
    // Pose 0 is the darker cloud; pose 1 is lighter and has a lightning bolt under its right side.
    uint8_t body = pose == 0 ? GREY : LIGHT_GREY;
    c.blob(10, 9, 8, 5.5, body, DARK_GREY);
    c.blob(20, 7, 9, 6.5, body, DARK_GREY);
    c.blob(16, 11, 12, 4, body, DARK_GREY);
    c.art(11, 8, {"8.....8"});
    c.rect(13, 11, 5, 1, DARK_GREY);
    if (pose == 1) c.art(24, 12, {".7", "7.", "77"});
    return c;
}

Canvas wisp(int pose) {
    Canvas c(16, 16);
    c.blob(8, 10, 5, 5.5, YELLOW, TAN);
    c.blob(8, 10, 3, 3.5, WHITE, YELLOW);
    // The glowing body stays the same and only the tip of the flame changes. The table has three
    // entries, so three poses are all that can be asked for.
    const char *tips[3][4] = {{"...7....", "..7.7...", "..7..7..", "...77..."},
                              {"....7...", "...7.7..", "..7..7..", "...77..."},
                              {".7......", "..7..7..", "...7.7..", "...77..."}};
    c.art(4, 1, {tips[pose][0], tips[pose][1], tips[pose][2], tips[pose][3]});
    c.art(6, 9, {"8..8"});
    return c;
}

Canvas thorn(int pose) {
    Canvas c(16, 24);
    // Poses 0, 1 and 2 become a lean of -1, 0 and 1.
    int sway = pose - 1;
    // The whole-number division bends only the upper stem: rows 10 to 13 shift by one pixel, and
    // from row 14 down the result is 0, so the plant stays rooted. The head moves by 2 pixels,
    // twice as far as the top of the stem.
    for (int y = 10; y < 24; ++y) c.rect(7 + sway * (23 - y) / 10, y, 2, 1, DARK_GREEN);
    c.art(2, 16, {"33.......", ".333.....", "..33....."});
    c.art(9, 18, {".....33", "...333.", "...33.."});
    c.blob(8 + sway * 2, 6, 6, 5.5, RED, DARK_BROWN);  // the snapping head
    c.art(3 + sway * 2, 6, {"ffffffffff", ".f.f..f.f."});
    c.art(5 + sway * 2, 3, {"7.....7"});
    c.art(1 + sway * 2, 1, {"f............f", ".f..........f."});
    return c;
}

Canvas owl(int pose) {
    Canvas c(16, 16);
    c.blob(8, 9.5, 6, 6.5, BROWN, DARK_BROWN);
    c.blob(8, 11, 3.5, 3.5, TAN, BROWN);
    c.art(2, 2, {"44........44", ".44......44."});
    if (pose == 0)
        c.art(3, 5, {".fff..fff.", "ff8f..f8ff", ".fff..fff."});
    else
        c.art(3, 6, {"4444..4444"});
    c.art(7, 8, {"77"});
    c.art(5, 15, {"77..77"});
    return c;
}

void enemy_sprites(std::vector<KitSprite> *out) {
    // The loop variable is the appearance, the sprite number less 101, and 0 to 231 fills the
    // sprites 101 to 332. Every appearance gets a picture here, even those that are replaced
    // further down, because the list must have no gaps.
    for (int a = 0; a <= 231; ++a) {
        CritterLook k{};
        k.w = 16;
        k.h = 16;
        // Appearances without a branch of their own keep this filler look. The colour runs from 1
        // to 13, so it is never the transparent 0 and never the sky entry that changes with the
        // level.
        k.body = static_cast<uint8_t>(1 + a % 13);
        k.outline = DARK_GREY;
        k.step = (a % 4) - 1;
        // The first branches test only an upper limit and rely on the ones before them having
        // taken the lower numbers, so their order matters. Each assignment replaces the whole
        // look, including the filler values set above.
        if (a < DEMO_HOPPER) {  // snapper: the first enemy, walks to and fro
            // The step is -1 in even frames and 1 in odd ones, which makes a two-phase walk out of
            // any run of frames.
            k = {RED, DARK_BROWN, 24, 16, (a % 2) * 2 - 1, false, false, false, false, 0, false};
        } else if (a < DEMO_SPITTER) {  // hopper: leaps at Vokle
            k = {GREEN, DARK_GREEN, 16, 16, 0, false, false, false, false, a == DEMO_HOPPER + 3 ? 1 : 0, false};
            if (a == DEMO_HOPPER + 1) k.h = 16, k.step = 2;
        } else if (a < DEMO_BUZZER) {  // spitter: shoots pellets (frame 10 shoots)
            k = {PURPLE, BLUE, 16, 24, 0, false, false, false, a == DEMO_SPITTER + 2, 0, false};
        } else if (a < DEMO_BOUNCER) {  // buzzer: flies and dives
            // The frame number itself serves as the step: it changes between even and odd each
            // frame, and that is all the wings need.
            k = {YELLOW, DARK_BROWN, 16, 16, a, false, true, false, false, 0, false};
        } else if (a < DEMO_BOUNCER + 4) {  // bouncer: bounces in place
            k = {LIGHT_BLUE, BLUE, 16, 16, 0, true, false, false, false, a == DEMO_BOUNCER + 1 ? 1 : 0, false};
        } else if (a >= DEMO_BEETLE && a < DEMO_BEETLE + 4) {  // beetle: can be carried off from behind
            k = {BLUE, DARK_GREY, 16, 16, (a % 2) * 2 - 1, false, false, true, false, 0, false};
        } else if (a >= DEMO_RAM && a < DEMO_RAM + 3) {  // ram: charges, and its horns knock Vokle far
            k = {TAN, DARK_BROWN, 24, 24, a - (DEMO_RAM + 1), false, false, false, true, 0, false};
        } else if (a >= DEMO_BOSS && a < DEMO_BOSS + 8) {  // the boss
            k = {PURPLE, DARK_GREY, 48, 40, (a % 2) * 2 - 1, true, false, false, true, a == DEMO_BOSS + 7 ? 2 : 0, false};
        } else if (a == DEMO_SPIKY || a == DEMO_SPIKY + 1) {  // spiky: turns for nobody, two steps
            k = {GREY, DARK_GREY, 16, 16, a == DEMO_SPIKY ? -1 : 1, true, false, false, false, 1, false};
        } else if (a >= DEMO_CARRIED_FORMS && a < DEMO_CARRIED_FORMS + 7) {  // carried forms: rolled up
            // The body colour goes up by 2 with each form, 1, 3, 5 and so on to 13, so that the
            // forms can be told apart.
            k = {static_cast<uint8_t>(1 + (a - DEMO_CARRIED_FORMS) * 2), DARK_GREY, 16, 16, 0, false, false, true, false, 1, false};
        } else if (a >= DEMO_FALLING_FORMS && a < DEMO_FALLING_FORMS + 6) {  // falling forms: on their backs
            k = {static_cast<uint8_t>(1 + (a - DEMO_FALLING_FORMS) * 2), DARK_GREY, 16, 16, 0, false, false, false, false, 2, true};
        }
        out->push_back(critter_sprite(k));
    }
    // Replaces filler pictures already in the list instead of adding new ones. This needs the 101
    // hero and object sprites in front and the loop above completed, otherwise the index would
    // point at the wrong sprite or past the end. The count is also the range of poses passed to
    // the drawing function, which must know all of them.
    auto creature = [&](int first, int count, Canvas (*draw)(int)) {
        for (int i = 0; i < count; ++i) {
            Canvas c = draw(i);
            (*out)[static_cast<size_t>(101 + first + i)] = make_sprite(c, c.w / 2, c.h, c.w - 4, c.h - 2);
        }
    };
    creature(DEMO_FROG, 4, frog);
    creature(DEMO_FIREFISH, 4, firefish);
    creature(DEMO_BAT, 4, bat);
    creature(DEMO_MOLE, 4, mole);
    creature(DEMO_CLOCKWORK, 4, clockwork);
    creature(DEMO_BEAR, 6, bear);
    creature(DEMO_ARCHER, 6, goblin);
    creature(DEMO_GOLEM, 4, boulder);
    creature(DEMO_CLOUD, 2, raincloud);
    creature(DEMO_WISP, 3, wisp);
    creature(DEMO_THORN, 3, thorn);
    creature(DEMO_OWL, 2, owl);
}

// ---- game over, closing and the final sequence (333-355) ----------------------------------------------

KitSprite text_sprite(std::string_view text, uint8_t color) {
    // The width is the text plus a pixel of margin and a pixel of shadow, rounded up to a multiple
    // of 8: "HAPPY" is 58 + 2 = 60 and becomes 64, "GAME" is 46 + 2 = 48 and stays.
    int w = (text_width(text, 2) + 2 + 7) / 8 * 8;
    Canvas c(w, 16);
    // At scale 2 the letters fill rows 1 to 14 and their shadow reaches row 15, so the text just
    // fits the 16 rows.
    draw_text(&c, 1, 1, text, 2, color, DARK_GREY);
    return make_sprite(c, w / 2, 8, w, 16);
}

void closing_sprites(std::vector<KitSprite> *out) {
    // Appends the sprites 333 to 355 in order. With them the list has 356 entries, exactly what
    // the sprite tables have room for, so nothing more can be added at the end.
    out->push_back(text_sprite("GAME", RED));      // 333
    out->push_back(text_sprite("OVER", RED));      // 334
    out->push_back(text_sprite("HAPPY", YELLOW));  // 335
    out->push_back(text_sprite("END!", YELLOW));   // 336
    // The final sequence stands on the ground 4 pixels above its y.
    auto actor = [&](const HeroPose &p) {
        Canvas c = draw_hero(p);
        return make_sprite(c, 12, 29, 20, 22);
    };
    // The bride is the hero's figure in other colours with a flower. Flipping makes her look to
    // the left and moves the flower to the right side; the hot spot at 12 is the middle of the 24
    // columns and needs no change.
    auto bride = [&](int step) {
        HeroPose p;
        p.step = step;
        p.body = PURPLE;
        p.outline = BLUE;
        p.flower = true;
        Canvas c = draw_hero(p);
        c.flip();  // she walks in from the right
        return make_sprite(c, 12, 29, 20, 22);
    };
    for (int step : {-2, 0, 2, 0})  // 337-340 the bride walks
        out->push_back(bride(step));
    out->push_back(bride(0));  // 341 she waits
    {
        HeroPose p;  // 342 she smiles
        p.body = PURPLE;
        p.outline = BLUE;
        p.flower = true;
        p.eyes = 1;
        Canvas c = draw_hero(p);
        c.flip();
        out->push_back(make_sprite(c, 12, 29, 20, 22));
    }
    for (int step : {-2, 2, 0}) {  // 343-345 Vokle walks
        HeroPose p;
        p.step = step;
        out->push_back(actor(p));
    }
    {
        // 346 the pair after the meeting, side by side and apart (drawn mirrored): in the picture
        // the bride stands left facing right and Vokle right facing left, so that on the screen
        // Vokle is on the left where he walked in and she is on the right.
        HeroPose she;
        she.body = PURPLE;
        she.outline = BLUE;
        she.flower = true;
        she.eyes = 1;
        she.arms_up = true;
        HeroPose he;
        he.eyes = 1;
        he.arms_up = true;
        const Canvas bride_pose = draw_hero(she);
        Canvas vokle_pose = draw_hero(he);
        // Only Vokle is flipped. The figures look to the right by default, so the bride in the
        // left half and Vokle in the right half then face each other.
        vokle_pose.flip();
        // Two 24 x 24 pictures side by side: column x of the bride stays, column x of Vokle goes
        // to 24 + x.
        Canvas pair(48, 24);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                pair.set(x, y, bride_pose.get(x, y));
                pair.set(24 + x, y, vokle_pose.get(x, y));
            }
        }
        out->push_back(make_sprite(pair, 32, 29, 44, 22));
    }
    for (int n = 347; n <= 354; ++n) {  // 347-354 the meeting: little hearts rise over the pair
        Canvas c(16, 16);
        const int k = n - 347;
        for (int h = 0; h < 3; ++h) {
            // Each heart climbs one row per frame and starts again at row 10 after row 3, the
            // three being 3 frames apart. The remainders keep x within 2 to 12 and y within 3 to
            // 10, so a 3 x 3 heart always fits the canvas. The first heart goes from (2, 10) to
            // (5, 9) in the second frame.
            const int x = 2 + (h * 5 + k * 3) % 11, y = 10 - (k + h * 3) % 8;
            c.art(x, y, {"1.1", "111", ".1."});
        }
        // The hot spot lies at 30, well below the 16-row picture, which lifts the hearts above the
        // point where the sprite is placed.
        out->push_back(make_sprite(c, 8, 30, 16, 16));
    }
    Canvas heart(16, 16);  // 355 a heart that flies round the pair
    heart.art(1, 2,
              {".11...11.", "1ff1.1111", "1f1111111", "111111111", ".1111111.", "..11111..", "...111...", "....1...."});
    // The heart covers columns 1 to 9 and rows 2 to 9, so (5, 6) is about its centre and the box
    // is its real size rather than that of the canvas.
    out->push_back(make_sprite(heart, 5, 6, 9, 8));
}

}  // namespace

// The position in the list is the sprite number, and the four parts fill 0-29, 30-100, 101-332 and
// 333-355. They must run in this order: each one appends, and enemy_sprites also writes to fixed
// positions that count on the first 101 being there.
std::vector<KitSprite> demo_sprites() {
    std::vector<KitSprite> out;
    hero_sprites(&out);
    object_sprites(&out);
    enemy_sprites(&out);
    closing_sprites(&out);
    return out;
}

// ---- tiles ----------------------------------------------------------------------------------------

namespace {

using Tile = std::array<uint8_t, 256>;

Tile fill_tile(uint8_t c) {
    Tile t;
    t.fill(c);
    return t;
}

// Points outside the 16 x 16 pixels are ignored, so patterns and art rows may run over the edge.
void tile_set(Tile *t, int x, int y, uint8_t c) {
    if (x >= 0 && x < 16 && y >= 0 && y < 16) (*t)[static_cast<size_t>(y * 16 + x)] = c;
}

// Speckled earth-like tile from a seed.
Tile speckled(uint8_t base, uint8_t dots, unsigned seed) {
    // A small number generator places 14 dots, so the same seed always gives the same tile and a
    // build can be repeated. The coordinates come from bits 8-11 and 16-19, because the lowest
    // bits of such a generator repeat after a few steps. Two dots may hit the same pixel, so there
    // can be fewer than 14.
    Tile t = fill_tile(base);
    for (int i = 0; i < 14; ++i) {
        seed = seed * 1103515245u + 12345u;
        tile_set(&t, static_cast<int>((seed >> 8) % 16), static_cast<int>((seed >> 16) % 16), dots);
    }
    return t;
}

Tile from_art(std::initializer_list<const char *> rows, uint8_t background) {
    // Starts from the background colour, so dots, short rows and rows left out at the end all show
    // it. That is why art that stands on the ground begins with empty strings to reach the lower
    // rows.
    Tile t = fill_tile(background);
    int y = 0;
    for (const char *row : rows) {
        for (int x = 0; row[x] && x < 16; ++x) {
            char c = row[x];
            if (c >= '0' && c <= '9')
                tile_set(&t, x, y, static_cast<uint8_t>(c - '0'));
            else if (c >= 'a' && c <= 'f')
                tile_set(&t, x, y, static_cast<uint8_t>(c - 'a' + 10));
        }
        ++y;
    }
    return t;
}

}  // namespace

std::array<std::array<uint8_t, 256>, 256> demo_tiles() {
    std::array<Tile, 256> tiles;
    // Every tile number starts as plain sky, so a number that is not drawn below looks empty
    // instead of holding random pixels.
    tiles.fill(fill_tile(SKY));
    tiles[1] = speckled(BROWN, DARK_BROWN, 1);  // grass-topped ground
    for (int x = 0; x < 16; ++x) {
        tile_set(&tiles[1], x, 0, GREEN);
        tile_set(&tiles[1], x, 1, GREEN);
        // The lower edge of the grass is ragged: every third column has its dark pixel on row 3,
        // the others on row 2.
        tile_set(&tiles[1], x, 2 + (x % 3 == 0), DARK_GREEN);
    }
    tiles[2] = speckled(BROWN, DARK_BROWN, 2);  // earth
    tiles[3] = fill_tile(GREY);                 // stone bricks
    // Mortar runs along rows 7 and 15, with one upright joint in each course: at column 0 in the
    // upper and column 8 in the lower, so the bricks are offset as in a real wall.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (y % 8 == 7 || (x + (y / 8) * 8) % 16 == 0) tile_set(&tiles[3], x, y, DARK_GREY);
    tiles[4] = fill_tile(SKY);  // plank platform
    for (int x = 0; x < 16; ++x) {
        tile_set(&tiles[4], x, 0, TAN);
        tile_set(&tiles[4], x, 1, BROWN);
        tile_set(&tiles[4], x, 2, BROWN);
        tile_set(&tiles[4], x, 3, DARK_BROWN);
    }
    tiles[5] = fill_tile(SKY);  // rope bridge: drop through
    for (int x = 0; x < 16; ++x) {
        tile_set(&tiles[5], x, 0, TAN);
        tile_set(&tiles[5], x, 2, x % 4 == 0 ? DARK_BROWN : TAN);
    }
    tiles[6] = speckled(DARK_GREEN, GREEN, 6);  // moss: slippery
    tiles[7] = speckled(BLUE, LIGHT_BLUE, 7);   // wet rock: more slippery
    tiles[8] = speckled(LIGHT_BLUE, WHITE, 8);  // ice
    tiles[9] = from_art({"..5........5....", "..5........5....", "..54444444454...", "..5........5....",
                         "..5........5....", "..5........5....", "..54444444454...", "..5........5....",
                         "..5........5....", "..5........5....", "..54444444454...", "..5........5....",
                         "..5........5....", "..5........5....", "..54444444454...", "..5........5...."},
                        SKY);  // ladder
    tiles[10] =
        from_art({"", "", "", "", "", "", "", "", "", "...f.......f....", "..faf.....faf...", "..aaa.....aaa...",
                  ".faaaf...faaaf..", ".aaaaa...aaaaa..", "faaaaaf.faaaaaf.", "8888888888888888"},
                 SKY);                         // spikes
    for (int phase = 0; phase < 3; ++phase) {  // lava, three frames
        Tile t = fill_tile(RED);
        for (int x = 0; x < 16; ++x) {
            // The surface is a sine wave between rows 1 and 3, with sky above it and a yellow
            // crest. Each phase moves the wave on by 5 columns, so the three tiles played in turn
            // look like flowing lava.
            int top = 2 + static_cast<int>(std::lround(1.5 * std::sin((x + phase * 5) * 0.8)));
            for (int y = 0; y < top; ++y) tile_set(&t, x, y, SKY);
            tile_set(&t, x, top, YELLOW);
        }
        tiles[11 + phase] = t;
    }
    tiles[14] =
        from_art({"", "", "...dd......dd...", ".dd7ddd..ddd7dd.", "dddddddddddddddd", "dddd7dddddddddd7",
                  "ddddddddd7dddddd", "d7dddddddddddddd", "dddddddd7ddddddd", "dddddd7ddddddddd", "ddddddddddddd7dd",
                  "dd7ddddddddddddd", "ddddddddd7dddddd", "ddddd7dddddddddd", "dddddddddddddddd", "ddd7ddddddddd7dd"},
                 SKY);  // acid, bubbling
    tiles[15] = from_art({"8888888888888888", "faaaaaf.faaaaaf.", ".aaaaa...aaaaa..", ".faaaf...faaaf..",
                          "..aaa.....aaa...", "..faf.....faf...", "...f.......f...."},
                         SKY);  // ceiling spikes
    tiles[16] = from_art({"4444444444444444", "5555555555555555", "5555555555555555", "4444444444444444"},
                         SKY);  // low beam
    tiles[20] =
        from_art({"", "", "", "", "", "", "", "", "....2.2..2......", "...232322322....", "..23333333332...",
                  ".2333333333332..", ".2333333333333..", "233333333333332.", "233333333333332.", ".22222222222222."},
                 SKY);  // bush
    tiles[21] = from_art({"", "", "", "", "", "", "", "", "", "", "......d.d.......", ".......7........",
                          "......d.d.......", ".......2........", ".......2........", ".......2........"},
                         SKY);  // flower
    tiles[22] = from_art({"", "", "", "", "", ".......fff", "....ffffffff", "..ffffffffffffff", ".fffffffffffffff",
                          "ffffffffffffffff", ".fffffffffffffff"},
                         SKY);  // cloud, left
    tiles[23] = from_art({"", "", "", "", "", "fff.......", "fffffff.....", "fffffffffff.....", "ffffffffffffff..",
                          "ffffffffffffffff", "fffffffffffffff."},
                         SKY);                  // cloud, right
    tiles[24] = speckled(DARK_GREY, GREY, 24);  // dark wall behind
    tiles[25] =
        from_art({"", "", "", "", "..5555555555....", "..5777777775....", "..5777787775....", "..5888888877....",
                  "..5777787775....", "..5555555555....", ".......5........", ".......5........", ".......5........",
                  ".......5........", ".......5........", ".......5........"},
                 SKY);  // signpost
    tiles[DEMO_SIGN_DOWN] =
        from_art({"", "", "...5555555555...", "...5777787775...", "...5777787775...", "...5777787775...",
                  "...5788888875...", "...5778888775...", "...5777887775...", "...5555555555...",
                  ".......5........", ".......5........", ".......5........", ".......5........", ".......5........",
                  ".......5........"},
                 SKY);  // signpost pointing down
    tiles[26] = from_art({"....a1111111....", "....a11111111...", "....a111111111..", "....a11111111...",
                          "....a1111111....", "....a...........", "....a...........", "....a...........",
                          "....a...........", "....a...........", "....a...........", "....a...........",
                          "....a...........", "....a...........", "....a...........", "....a..........."},
                         SKY);  // finish flag
    tiles[27] = from_art({"....a", "....a", "....a", "....a", "....a", "....a", "....a", "....a", "....a", "....a",
                          "....a", "....a", "....a", "....a", "....a", "....a"},
                         SKY);  // flag pole
    tiles[28] = from_art({"..444444444444..", ".45555555555554.", ".45888888888854.", ".45888888888854.",
                          ".45888888888854.", ".45888888888854.", ".45888888888854.", ".45888888888854.",
                          ".45888888888874.", ".45888888888854.", ".45888888888854.", ".45888888888854.",
                          ".45888888888854.", ".45888888888854.", ".45888888888854.", ".45888888888854."},
                         SKY);                    // door of a gate
    tiles[29] = speckled(DARK_BROWN, BROWN, 29);  // cave earth behind
    tiles[30] = from_art({"cffffffffffffffc", ".cfc..cffc..cfc.", ".cc...cfc...cc..", "..c....cc....c..",
                          "..c....c.......", ".......c........"},
                         SKY);                 // icicles under a cave roof
    for (int phase = 0; phase < 3; ++phase) {  // a torch on the wall, three frames
        Tile t = from_art({"", "", "", "", "", "", "", "", "......4444......", ".......44.......", ".......44.......",
                           ".......44.......", ".......44.......", "......5555......"},
                          SKY);
        // These flame rows may hold only digits and dots: the loop below turns a character into a
        // colour by subtracting '0', which gives no palette entry for a letter. They go on rows 2
        // to 7, right above the holder that starts at row 8.
        const char *flame[3][6] = {
            {"", ".......7........", "......717.......", "......7117......", ".......11.......", ".......77......."},
            {"........7.......", ".......77.......", "......7117......", ".....71117......", "......111.......",
             ".......7........"},
            {"", "......7.........", "......77........", ".....7117.......", "......711.......", ".......77......."}};
        for (int y = 0; y < 6; ++y)
            for (int x = 0; flame[phase][y][x]; ++x)
                if (char ch = flame[phase][y][x]; ch != '.') tile_set(&t, x, y + 2, static_cast<uint8_t>(ch - '0'));
        tiles[31 + phase] = t;
    }
    tiles[34] =
        from_art({"", "", "", "", "", "", "", "", "....11111.......", "...1f11f11......", "..111111f11.....",
                  "....66666.......", ".....666........", ".....666...d....", "....6666..ddd...", "...............6"},
                 SKY);  // toadstools in the warren
    tiles[240] =
        from_art({"", "", "", "", ".....cccccc.....", "....cffcccccc...", "...cfccccccccc..", "....cccccccccc..",
                  ".....cccccccc...", "......cccccc....", ".......cccc.....", "........cc......"},
                 SKY);  // gem bonus
    {  // a dark rim and a shaded lower half, so that the gem stands out from a pale sky
        // The neighbours are read from a copy while the tile itself is being changed. Only light
        // blue pixels are touched, so the white glint stays.
        Tile gem = tiles[240];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (gem[static_cast<size_t>(y * 16 + x)] != LIGHT_BLUE) continue;
                // A place outside the tile counts as sky, so a gem that touched the edge would get
                // its rim there too.
                auto sky = [&](int dx, int dy) {
                    const int nx = x + dx, ny = y + dy;
                    return nx < 0 || nx > 15 || ny < 0 || ny > 15 || gem[static_cast<size_t>(ny * 16 + nx)] == SKY;
                };
                // Pixels next to the sky form the rim, and from row 8 down every second pixel is
                // darkened like a chessboard. Pixel (5, 4), for instance, has sky above it and
                // turns blue.
                if (sky(-1, 0) || sky(1, 0) || sky(0, -1) || sky(0, 1)) tile_set(&tiles[240], x, y, BLUE);
                else if (y >= 8 && (x + y) % 2) tile_set(&tiles[240], x, y, BLUE);
            }
    }
    tiles[241] = from_art({"", "", "", "", "......7777......", ".....777777.....", "....77f77777....",
                           "....77777777....", "....77777777....", ".....777777.....", "......7777......"},
                          SKY);  // coin bonus
    tiles[248] =
        from_art({"", "", "......5555......", ".......55.......", ".....777777.....", "....77f77777....",
                  "....77777777....", "....77777777....", "...7777777777...", "...7777777777...", "..777777777777..",
                  ".......55.......", ".......55.......", ".......55.......", ".....555555.....", "....55555555...."},
                 SKY);  // checkpoint bell
    tiles[250] = from_art({"", "", "...dddddddddd...", "...d77777777d...", "...d7dddddd7d...", "...d7d....d7d...",
                           "...d7d....d7d...", "...d7dddddd7d...", "...d77777777d...", "...dddddddddd..."},
                          SKY);  // code bonus
    tiles[251] = from_art({"", "", "...1111111111...", "...1ffffffff1...", "...1f111111f1...", "...1f1....1f1...",
                           "...1f1....1f1...", "...1f111111f1...", "...1ffffffff1...", "...1111111111..."},
                          SKY);                // special code bonus
    {  // the energy heart
        Tile t = fill_tile(SKY);
        const int r = 5;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                double dx = std::abs(x - 7.5), dy = y - 7.0;
                // The heart is two circles and a triangle. Using the distance from the middle line
                // for dx makes both halves at once: the circle around dx 2.5 is the left and the
                // right lobe, and the triangle narrows with each row until only columns 7 and 8
                // are left at row 11.
                bool lobe = (dx - r / 2.0) * (dx - r / 2.0) + (dy + 1) * (dy + 1) <= r * r / 3.0 + 1;
                bool point = dy >= -1 && dy <= r && dx <= r - dy;
                if (lobe || point) tile_set(&t, x, y, RED);
            }
        }
        tile_set(&t, 5, 5, WHITE);
        tiles[253] = t;
    }
    // Gems and coins are energy bonuses too (tiles above 252): each gives a unit of energy, or a
    // unit of bonus once the energy is full.
    tiles[254] = tiles[240];
    // Copied only after the gem has its rim and shading, so that both numbers show the same
    // finished picture.
    tiles[255] = tiles[241];
    // Two more looks of each solid surface, so that no stretch repeats one tile: grass with tufts
    // and a stone, earth with pebbles and a root, bricks cracked and with a worn corner.
    tiles[DEMO_VARIANTS[0][0]] = tiles[1];
    // The variants start as copies of the finished tile and only get details added, so they still
    // join up with the original at their edges.
    tiles[DEMO_VARIANTS[0][1]] = tiles[1];
    for (int x = 0; x < 16; ++x) tile_set(&tiles[DEMO_VARIANTS[0][0]], x, 2 + (x % 4 == 1), DARK_GREEN);
    tile_set(&tiles[DEMO_VARIANTS[0][0]], 5, 0, YELLOW);
    for (int y = 8; y < 12; ++y)
        for (int x = 9; x < 13; ++x) tile_set(&tiles[DEMO_VARIANTS[0][1]], x, y, (x + y) % 3 ? GREY : DARK_GREY);
    // Earth has no edge pattern to keep, so its variants are simply strewn anew from other seeds.
    tiles[DEMO_VARIANTS[1][0]] = speckled(BROWN, DARK_BROWN, 41);
    tiles[DEMO_VARIANTS[1][1]] = speckled(BROWN, DARK_BROWN, 43);
    // Three pebbles on a slant, at (3, 5), (7, 8) and (11, 11).
    for (int i = 0; i < 3; ++i) tile_set(&tiles[DEMO_VARIANTS[1][0]], 3 + 4 * i, 5 + 3 * i, GREY);
    // The root changes between columns 6 and 7 every four rows, which gives it its winding shape.
    for (int y = 2; y < 14; ++y) tile_set(&tiles[DEMO_VARIANTS[1][1]], 6 + (y / 4) % 2, y, TAN);
    tiles[DEMO_VARIANTS[2][0]] = tiles[3];
    tiles[DEMO_VARIANTS[2][1]] = tiles[3];
    // The crack moves one column to the right for every two rows and stays within the upper
    // course, clear of the mortar on row 7.
    for (int y = 1; y < 7; ++y) tile_set(&tiles[DEMO_VARIANTS[2][0]], 4 + y / 2, y, DARK_GREY);
    for (int y = 9; y < 15; ++y)
        for (int x = 9; x < 15; ++x)
            if (x + y > 21) tile_set(&tiles[DEMO_VARIANTS[2][1]], x, y, LIGHT_GREY);
    // Moss, wet rock and ice: the same colours strewn otherwise, and a glint or a crack.
    tiles[DEMO_VARIANTS[3][0]] = speckled(DARK_GREEN, GREEN, 61);
    tiles[DEMO_VARIANTS[3][1]] = speckled(DARK_GREEN, GREEN, 67);
    tiles[DEMO_VARIANTS[4][0]] = speckled(BLUE, LIGHT_BLUE, 71);
    tiles[DEMO_VARIANTS[4][1]] = speckled(BLUE, LIGHT_BLUE, 73);
    tiles[DEMO_VARIANTS[5][0]] = speckled(LIGHT_BLUE, WHITE, 81);
    tiles[DEMO_VARIANTS[5][1]] = speckled(LIGHT_BLUE, WHITE, 83);
    for (int i = 0; i < 5; ++i) tile_set(&tiles[DEMO_VARIANTS[3][1]], 4 + i, 1, YELLOW);  // a tuft in flower
    for (int i = 0; i < 6; ++i) tile_set(&tiles[DEMO_VARIANTS[4][1]], 3 + i, 5 + i / 2, DARK_GREY);
    for (int i = 0; i < 6; ++i) tile_set(&tiles[DEMO_VARIANTS[5][1]], 9 - i, 3 + i, BLUE);
    // The far hills behind a level: pale, with a soft rounded top, so that they read as distance.
    tiles[DEMO_HILL] = fill_tile(LIGHT_BLUE);
    tiles[DEMO_HILL_TOP] = fill_tile(SKY);
    for (int x = 0; x < 16; ++x) {
        // The outline has two soft crests at row 4 and a dip to row 10 in the middle. At columns 0
        // and 15 the cosine is about 0, so the height is 7 on both sides and neighbouring tiles
        // join without a step.
        const int top = 7 + static_cast<int>(std::lround(3 * std::cos((x - 7.5) / 5.0 * 3.14159)));
        for (int y = top; y < 16; ++y) tile_set(&tiles[DEMO_HILL_TOP], x, y, LIGHT_BLUE);
    }
    // The scenery's twins over the hills: where the scenery shows the sky, the hill shows instead.
    for (size_t i = 0; i < std::size(DEMO_OVER_HILL_OF); ++i) {
        // This has to come after all the scenery and both hill tiles are drawn, since it reads
        // their final pixels. Each scenery tile gives two twins: the planks at i = 0 make tiles 60
        // and 61, the bush at i = 3 makes 66 and 67.
        const Tile &of = tiles[DEMO_OVER_HILL_OF[i]];
        for (int body = 0; body < 2; ++body) {
            const Tile &hill = tiles[body ? DEMO_HILL : DEMO_HILL_TOP];
            Tile &twin = tiles[DEMO_OVER_HILL + 2 * i + static_cast<size_t>(body)];
            for (size_t p = 0; p < twin.size(); ++p) twin[p] = of[p] == SKY ? hill[p] : of[p];
        }
    }
    // Stone bricks with an arched window lit from inside.
    tiles[DEMO_WINDOW] = tiles[3];
    // Rows 3 and 4 leave out the outer columns 5 and 10, which rounds the top into an arch. The
    // glass is yellow down to row 7 and tan below it.
    for (int y = 3; y < 13; ++y)
        for (int x = 5; x < 11; ++x)
            if (y > 4 || (x > 5 && x < 10)) tile_set(&tiles[DEMO_WINDOW], x, y, y < 8 ? YELLOW : TAN);
    // The bar goes on last, over the lit glass.
    for (int y = 3; y < 13; ++y) tile_set(&tiles[DEMO_WINDOW], 7, y, DARK_GREY);
    return tiles;
}

std::array<std::array<uint8_t, 256>, 256> demo_world_tiles(int world) {
    // Every world starts from the full common set, so the tile numbers and shapes are the same
    // everywhere and only colours differ. The tile classes therefore need no version for each
    // world.
    auto tiles = demo_tiles();
    // Each world recolours its solid surfaces: {from, to} pairs of palette entries.
    struct Recolour {
        uint8_t from, to;
    };
    static const std::vector<Recolour> LOOKS[DEMO_WORLDS] = {
        {},                                                                          // the meadow
        {{GREEN, WHITE}, {DARK_GREEN, LIGHT_BLUE}, {BROWN, GREY}, {DARK_BROWN, DARK_GREY},
         {GREY, LIGHT_BLUE}, {DARK_GREY, BLUE}, {LIGHT_GREY, WHITE}},               // ice: snow and frozen bricks
        {{GREEN, YELLOW}, {DARK_GREEN, RED}, {GREY, BROWN}, {DARK_GREY, RED},
         {LIGHT_GREY, YELLOW}},                                                      // fire: glowing bricks
        {{GREEN, TAN}, {DARK_GREEN, BROWN}, {GREY, DARK_BROWN}, {DARK_GREY, BLACK},
         {LIGHT_GREY, TAN}},                                                         // earth: roots and clay
        {{GREEN, PURPLE}, {DARK_GREEN, DARK_BROWN}, {GREY, TAN}, {DARK_GREY, BROWN},
         {LIGHT_GREY, YELLOW}},                                                      // the temple: sandstone
    };
    // Only these ground, brick and back wall tiles are recoloured. Scenery, bonuses, dangers and
    // the slippery surfaces keep their colours, so they can be recognised in every world.
    const int surfaces[] = {1, 2, 3, 24, 29, DEMO_VARIANTS[0][0], DEMO_VARIANTS[0][1], DEMO_VARIANTS[1][0],
                            DEMO_VARIANTS[1][1], DEMO_VARIANTS[2][0], DEMO_VARIANTS[2][1]};
    // An unknown world gets the meadow's tiles. The check has to come before LOOKS is indexed.
    if (world < 0 || world >= DEMO_WORLDS) return tiles;
    for (int t : surfaces) {
        for (uint8_t &pixel : tiles[static_cast<size_t>(t)]) {
            for (const Recolour &r : LOOKS[world]) {
                if (pixel == r.from) {
                    pixel = r.to;
                    // Only the first matching pair may apply. In the ice world brown becomes grey
                    // and grey becomes light blue, so without this stop brown would run on through
                    // grey and end up light blue.
                    break;
                }
            }
        }
    }
    return tiles;
}

// Fills the level's three class tables, one entry per tile number each. The hand-written rows come
// first, and the look-alike tiles then copy from them, so a change to a row reaches its twins and
// variants by itself.
void demo_tile_classes(KitLevel *level) {
    struct Classes {
        uint8_t tile, wall, floor, ceiling;
    };
    static constexpr Classes TABLE[] = {
        {1, 1, 1, 1},     {2, 1, 1, 1},     {3, 1, 1, 1},      {4, 0, 1, 0},   {5, 0, 5, 0},
        {6, 1, 2, 1},     {7, 1, 3, 1},     {8, 1, 4, 1},      {9, 0, 6, 2},   {10, 3, 8, 0},
        {11, 3, 9, 0x80}, {12, 3, 9, 0},    {13, 3, 9, 0},     {14, 3, 10, 0}, {15, 0, 0, 4},
        {16, 0, 1, 1},    {31, 0, 0, 0x80}, {240, 2, 7, 0},    {241, 2, 7, 0}, {248, 5, 12, 3},
        {250, 4, 11, 0},  {251, 6, 13, 0},  {253, 2, 7, 0}, {254, 2, 7, 0}, {255, 2, 7, 0},
    };
    // Tiles missing from the table have class 0 in all three; clearing first also removes whatever
    // the level held before.
    level->wall.fill(0);
    level->floor.fill(0);
    level->ceiling.fill(0);
    for (const Classes &c : TABLE) {
        level->wall[c.tile] = c.wall;
        level->floor[c.tile] = c.floor;
        level->ceiling[c.tile] = c.ceiling;
    }
    level->wall[DEMO_WINDOW] = level->wall[3];
    level->floor[DEMO_WINDOW] = level->floor[3];
    level->ceiling[DEMO_WINDOW] = level->ceiling[3];
    // A plank or ladder in front of the hills must behave like the one in front of the sky, so
    // both twins take all three classes. The numbering is the same as in demo_tiles:
    // DEMO_OVER_HILL + 2 * i, plus 1 for the hill's body.
    for (size_t i = 0; i < std::size(DEMO_OVER_HILL_OF); ++i) {  // the twins over the hills too
        const uint8_t of = DEMO_OVER_HILL_OF[i];
        for (size_t body = 0; body < 2; ++body) {
            const size_t twin = DEMO_OVER_HILL + 2 * i + body;
            level->wall[twin] = level->wall[of];
            level->floor[twin] = level->floor[of];
            level->ceiling[twin] = level->ceiling[of];
        }
    }
    for (int surface = 0; surface < 6; ++surface) {  // the variants behave as the tile they vary
        const uint8_t of = DEMO_VARIANT_OF[surface];
        for (uint8_t v : DEMO_VARIANTS[surface]) {
            level->wall[v] = level->wall[of];
            level->floor[v] = level->floor[of];
            level->ceiling[v] = level->ceiling[of];
        }
    }
}

// ---- font -----------------------------------------------------------------------------------------

std::vector<std::array<uint8_t, 96>> demo_font() {
    std::vector<std::array<uint8_t, 96>> glyphs;
    // The glyphs come out in the order of FONT_5X7, which is that of KIT_FONT_GLYPHS.
    for (int g = 0; g < 41; ++g) {
        std::array<uint8_t, 96> cell{};
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (FONT_5X7[g][row][col] != '#') continue;
                // The seven rows land on cell rows 2, 3, 4, 6, 7, 8 and 10, which leaves rows 5
                // and 9 empty for the moment. Column 0 of the cell stays free as a margin.
                int x = col + 1, y = row * 4 / 3 + 2;  // 7 rows stretched onto 9
                // The shade goes from 1 at the top to 5 at the bottom: letter rows 0 to 6 give 1,
                // 1, 2, 3, 3, 4, 5. demo_font_palette holds the matching run from pale yellow to
                // orange red.
                uint8_t shade = static_cast<uint8_t>(1 + row * 5 / 7);
                cell[static_cast<size_t>(y * 8 + x)] = shade;
                // Fills the rows that the stretching skipped by doubling the row above. This is
                // true for letter rows 2 and 5, for example 2 + 1 < 4, and it is what keeps
                // upright strokes unbroken.
                if (row * 4 / 3 + 1 < (row + 1) * 4 / 3) cell[static_cast<size_t>((y + 1) * 8 + x)] = shade;
                // The shadow goes only where nothing is drawn yet. If the next column turns out to
                // be lit, its own turn comes later in the loop and paints over the shadow.
                if (x + 1 < 8 && cell[static_cast<size_t>(y * 8 + x + 1)] == 0)
                    cell[static_cast<size_t>(y * 8 + x + 1)] = 7;  // a shadow to the right
            }
        }
        glyphs.push_back(cell);
    }
    return glyphs;
}

// The glyphs of demo_font use entries 1 to 5 for the gradient and 7 for the shadow, so those have
// to stay together with the shades computed there.
std::array<KitColor, 16> demo_font_palette() {
    return {{{0, 0, 0},
             {63, 63, 40},
             {63, 58, 20},
             {63, 50, 8},
             {62, 40, 4},
             {58, 28, 4},
             {50, 16, 8},
             {12, 8, 20},
             {20, 20, 20},
             {30, 30, 30},
             {40, 40, 40},
             {50, 50, 50},
             {10, 10, 30},
             {20, 20, 50},
             {40, 10, 40},
             {63, 63, 63}}};
}

// ---- pictures ---------------------------------------------------------------------------------------

namespace {

// EGA colour numbers of the fixed 16-colour pictures.
enum : uint8_t {
    // The planar pictures are written without a palette, so they depend on these standard numbers.
    // They differ from the level art's: 14 is yellow here and the sky there.
    EGA_BLACK = 0,
    EGA_BLUE = 1,
    EGA_GREEN = 2,
    EGA_CYAN = 3,
    EGA_RED = 4,
    EGA_MAGENTA = 5,
    EGA_BROWN = 6,
    EGA_GREY = 7,
    EGA_DARK_GREY = 8,
    EGA_LIGHT_BLUE = 9,
    EGA_LIGHT_GREEN = 10,
    EGA_LIGHT_CYAN = 11,
    EGA_LIGHT_RED = 12,
    EGA_PINK = 13,
    EGA_YELLOW = 14,
    EGA_WHITE = 15
};

// "VOKLE" at scale 8 is 232 wide and starts at (320 - 232) / 2 = 44. A text wider than the canvas
// would start left of it and be cut on both sides.
void centred_text(Canvas *c, int y, std::string_view text, int scale, uint8_t color, uint8_t shadow) {
    draw_text(c, (c->w - text_width(text, scale)) / 2, y, text, scale, color, shadow);
}

// A big Vokle: the hero drawn at a scale.
void big_hero(Canvas *c, int x, int y, int scale, const HeroPose &p) {
    // Pixels with index 0 are skipped, so the background shows around the figure; the others
    // become squares of the given scale.
    Canvas h = draw_hero(p);
    for (int j = 0; j < h.h; ++j)
        for (int i = 0; i < h.w; ++i)
            if (uint8_t v = h.get(i, j)) c->rect(x + i * scale, y + j * scale, scale, scale, v);
}

Canvas first_picture() {
    Canvas c(320, 200);
    c.rect(0, 0, 320, 200, EGA_BLUE);
    // Multiplying by fixed steps and taking the remainder scatters the stars without a random
    // source, so the picture is the same on each build. All of them stay above row 120, clear of
    // the ground at 150.
    for (int i = 0; i < 60; ++i) c.set((i * 97) % 320, (i * 53) % 120, i % 3 ? EGA_WHITE : EGA_LIGHT_CYAN);
    c.rect(0, 150, 320, 50, EGA_GREEN);
    c.rect(0, 150, 320, 3, EGA_LIGHT_GREEN);
    centred_text(&c, 20, "VOKLE", 8, EGA_YELLOW, EGA_RED);
    // The level art's palette numbers mean other colours here: draw the hero in EGA colours.
    HeroPose p;
    p.body = EGA_LIGHT_GREEN;
    p.outline = EGA_GREEN;
    // The figure is 72 pixels wide and high at scale 3, so x 124 centres it on 160 and y 78 puts
    // its feet on the ground line at 150.
    big_hero(&c, 124, 78, 3, p);
    centred_text(&c, 170, "A LUMBREL DEMO", 1, EGA_WHITE, EGA_BLACK);
    return c;
}

Canvas menu_picture() {
    Canvas c(320, 200);
    // A chessboard of 16-pixel squares down to row 144. The rows below stay black apart from the
    // arrow.
    for (int y = 0; y < 145; ++y)
        for (int x = 0; x < 320; ++x) c.set(x, y, ((x / 16 + y / 16) % 2) ? EGA_BLUE : EGA_LIGHT_BLUE);
    centred_text(&c, 24, "VOKLE", 6, EGA_YELLOW, EGA_BLACK);
    centred_text(&c, 80, "THE VEQ", 3, EGA_WHITE, EGA_BLACK);
    // The menu's arrow lives at x 120-125, y 160-166 (black is see-through).
    c.art(120, 160, {"e.....", "ee....", "eee...", "eeee..", "eee...", "ee....", "e....."});
    return c;
}

Canvas title_picture() {
    Canvas c(320, 200);
    // The indices are positions in title_palette: the 200 rows are spread over entries 16 to 79,
    // so a change of the range here has to be made there too.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) c.set(x, y, static_cast<uint8_t>(16 + y * 64 / 200));  // the sky gradient
    for (int x = 0; x < 320; ++x) {
        // Two sine waves of different length make the skyline, which stays between rows 132 and
        // 168. The colour moves on by one entry every 4 rows below it, at most 16 entries, so it
        // keeps within the 32 that the palette sets for the hills.
        int hill = 150 + static_cast<int>(12 * std::sin(x / 30.0) + 6 * std::sin(x / 11.0));
        for (int y = hill; y < 200; ++y) c.set(x, y, static_cast<uint8_t>(96 + (y - hill) / 4));
    }
    c.blob(250, 70, 22, 22, 130, 131);  // the sun
    centred_text(&c, 30, "VOKLE THE VEQ", 3, 140, 141);
    centred_text(&c, 176, "PRESS A KEY", 1, 142, 0);
    return c;
}

std::vector<KitColor> title_palette() {
    // Entries that are not set stay black, index 0 included. The three ramps of each loop are
    // chosen to stay within 0 to 63: the last sky entry is 59, 29, 19. Larger values would wrap
    // around when the palette is packed.
    std::vector<KitColor> pal(256, KitColor{0, 0, 0});
    for (int i = 0; i < 64; ++i)
        pal[16 + i] = {static_cast<uint8_t>(10 + i * 50 / 64), static_cast<uint8_t>(8 + i / 3),
                       static_cast<uint8_t>(40 - i / 3)};  // evening sky
    for (int i = 0; i < 32; ++i)
        pal[96 + i] = {static_cast<uint8_t>(4 + i / 4), static_cast<uint8_t>(20 - i / 3), 6};  // hills
    pal[130] = {63, 56, 30};
    pal[131] = {63, 44, 16};
    pal[140] = {63, 63, 20};
    pal[141] = {30, 8, 8};
    pal[142] = {63, 63, 63};
    return pal;
}

Canvas ending_picture() {
    Canvas c(320, 200);
    // Slanted stripes 8 pixels wide, using entries 32 to 47 and starting over after 128 pixels.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) c.set(x, y, static_cast<uint8_t>(32 + ((x + y) / 8) % 16));
    // Twelve balls 26 pixels apart, placed in turn on rows 140, 154 and 168.
    for (int i = 0; i < 12; ++i) {
        int x = 20 + i * 26, y = 140 + (i % 3) * 14;
        c.blob(x, y, 6, 6, 60, 61);
    }
    centred_text(&c, 50, "THE END", 5, 62, 63);
    centred_text(&c, 110, "THANK YOU FOR PLAYING", 1, 62, 0);
    return c;
}

std::vector<KitColor> ending_palette() {
    // Must match the indices used in ending_picture: 32 to 47 for the stripes, 60 and 61 for the
    // balls, 62 and 63 for the title.
    std::vector<KitColor> pal(256, KitColor{0, 0, 0});
    for (int i = 0; i < 16; ++i)
        pal[32 + i] = {static_cast<uint8_t>(30 + i), static_cast<uint8_t>(10 + i / 2), static_cast<uint8_t>(30 + i)};
    pal[60] = {60, 10, 16};
    pal[61] = {40, 4, 8};
    pal[62] = {63, 63, 50};
    pal[63] = {20, 4, 20};
    return pal;
}

}  // namespace

std::vector<DemoFile> demo_pictures() {
    std::vector<DemoFile> files;
    // The data is built unpacked, 32,000 bytes for a planar picture and 66,304 for one with its
    // palette; the last field tells which packing to use. The temporary canvas lives until the end
    // of the statement, long enough for its pixels to be copied into the new vector.
    files.push_back({"VOKLE.SQZ", kit_picture_planar(first_picture().px), SQZ_HUFFMAN});
    files.push_back({"MENU.SQZ", kit_picture_planar(menu_picture().px), SQZ_LZW});
    files.push_back({"TITRE.SQZ", kit_picture_vga(title_palette(), title_picture().px), SQZ_LZW});
    files.push_back({"LEVELA.SQZ", kit_picture_vga(ending_palette(), ending_picture().px), SQZ_HUFFMAN});
    return files;
}
