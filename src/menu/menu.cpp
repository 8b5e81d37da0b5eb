#include "menu/menu.h"

#include <array>
#include <cstring>

#include "data/game_files.h"
#include "data/sqz.h"
#include "input/input.h"
#include "input/pointer.h"
#include "video/gfx.h"
#include "video/video.h"

const char *const MAIN_MENU_ENTRIES[4] = {"START GAME", "PASSWORD", "OPTIONS", "QUIT"};
const char *const PAUSE_MENU_ENTRIES[PAUSE_MENU_COUNT] = {"CONTINUE", "RESTART LEVEL", "OPTIONS", "MAIN MENU",
                                                         "QUIT GAME"};

namespace {

constexpr int PICTURE_WIDTH = 320, PICTURE_HEIGHT = 200;
constexpr size_t PALETTED_SIZE = 66304;  // 768 bytes of palette, 64,000 pixels, then unused bytes
constexpr size_t PLANAR_SIZE = 32000;

// The fixed 16 colours of planar pictures.
constexpr std::array<uint32_t, 16> EGA_PALETTE = {
    gfx_rgba(0x00, 0x00, 0x00), gfx_rgba(0x00, 0x00, 0xAA), gfx_rgba(0x00, 0xAA, 0x00), gfx_rgba(0x00, 0xAA, 0xAA),
    gfx_rgba(0xAA, 0x00, 0x00), gfx_rgba(0xAA, 0x00, 0xAA), gfx_rgba(0xAA, 0x55, 0x00), gfx_rgba(0xAA, 0xAA, 0xAA),
    gfx_rgba(0x55, 0x55, 0x55), gfx_rgba(0x55, 0x55, 0xFF), gfx_rgba(0x55, 0xFF, 0x55), gfx_rgba(0x55, 0xFF, 0xFF),
    gfx_rgba(0xFF, 0x55, 0x55), gfx_rgba(0xFF, 0x55, 0xFF), gfx_rgba(0xFF, 0xFF, 0x55), gfx_rgba(0xFF, 0xFF, 0xFF),
};

// The arrow's place in the menu picture, and the picture's own menu area that is blanked.
constexpr SDL_Rect CURSOR_AREA = {120, 160, 6, 7};
constexpr SDL_Rect MENU_TEXT_AREA = {0, 145, 320, 55};

// Takes ownership of the surface: it is destroyed even when no texture could be made. A null
// surface gives a null texture, so a failed load can be passed straight in.
SDL_Texture *texture_of(SDL_Renderer *renderer, SDL_Surface *surface) {
    if (!surface) return nullptr;
    SDL_Texture *texture = gfx_picture_texture(renderer, surface);
    SDL_DestroySurface(surface);
    return texture;
}

// The arrow: its pixels with black made clear.
SDL_Surface *cut_cursor(SDL_Surface *picture) {
    SDL_Surface *cursor = SDL_CreateSurface(CURSOR_AREA.w, CURSOR_AREA.h, SDL_PIXELFORMAT_ABGR8888);
    if (!cursor) return nullptr;
    for (int y = 0; y < CURSOR_AREA.h; ++y) {
        // The pitch is in bytes, so the row is found on a byte pointer before the cast to 32-bit
        // pixels; the picture must have 4 bytes per pixel.
        const uint32_t *src = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(picture->pixels) +
                                                                 (CURSOR_AREA.y + y) * picture->pitch) + CURSOR_AREA.x;
        uint32_t *dst = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(cursor->pixels) + y * cursor->pitch);
        // The mask leaves out the alpha byte, so opaque black counts as black and becomes 0, fully
        // transparent.
        for (int x = 0; x < CURSOR_AREA.w; ++x) dst[x] = (src[x] & 0x00FFFFFF) == 0 ? 0 : src[x];
    }
    return cursor;
}

// A picture made ready on a thread of its own: read, decoded and enlarged to the art scale; the
// menu picture has its arrow cut out and its own menu area blanked first.
struct PictureJob {
    const char *name;
    bool menu;
    SDL_Surface *art = nullptr;
    SDL_Surface *cursor = nullptr;
    SDL_Thread *thread = nullptr;
};

int SDLCALL prepare_picture(void *data) {
    auto *job = static_cast<PictureJob *>(data);
    SDL_Surface *picture = menu_load_picture(job->name);
    if (!picture) return 0;
    if (job->menu) {
        job->cursor = cut_cursor(picture);
        SDL_FillSurfaceRect(picture, &MENU_TEXT_AREA, gfx_rgba(0, 0, 0));
    }
    job->art = gfx_art_surface(picture, 0, 0);
    SDL_DestroySurface(picture);
    return 0;
}

SDL_Texture *texture_of_art(SDL_Renderer *renderer, SDL_Surface *art) {
    SDL_Texture *texture = gfx_texture_of_art(renderer, art);
    SDL_DestroySurface(art);
    return texture;
}

}  // namespace

SDL_Surface *menu_load_picture(const char *name) {
    size_t size = 0;
    uint8_t *data = game_files_load_sqz(name, &size);
    if (!data) return nullptr;
    SDL_Surface *surface = nullptr;
    // The unpacked size alone decides the format; 32000 bytes are 320 x 200 pixels at 4 bits each.
    if (size == PALETTED_SIZE) {
        uint32_t palette[256];
        gfx_vga_palette(palette, data, 256);
        surface = gfx_surface_from_indexed(data + 768, PICTURE_WIDTH, PICTURE_HEIGHT, palette);
    } else if (size == PLANAR_SIZE) {
        uint8_t *pixels = static_cast<uint8_t *>(SDL_malloc(PICTURE_WIDTH * PICTURE_HEIGHT));
        if (pixels) {
            sqz_planar_to_pixels(data, PICTURE_WIDTH, PICTURE_HEIGHT, pixels);
            surface = gfx_surface_from_indexed(pixels, PICTURE_WIDTH, PICTURE_HEIGHT, EGA_PALETTE);
            SDL_free(pixels);
        }
    } else {
        SDL_Log("menu: %s is not a 320x200 picture", name);
    }
    SDL_free(data);
    return surface;
}

bool menu_load_assets(FrontAssets *assets, SDL_Renderer *renderer) {
    *assets = FrontAssets{};
    // The pictures are made ready side by side while the font loads; the textures are made here.
    PictureJob jobs[] = {{"vokle.sqz", false}, {"titre.sqz", false}, {"levela.sqz", false}, {"menu.sqz", true}};
    // SDL makes its table of pixel formats on first use, and hands it from the thread that made
    // it to the others through atomics of its own that a race checker cannot see (nor does every
    // processor order them as a hand-over needs): it is made here, before the threads start.
    SDL_GetPixelFormatDetails(SDL_PIXELFORMAT_ABGR8888);
    for (PictureJob &job : jobs) {
        job.thread = SDL_CreateThread(prepare_picture, "picture", &job);
        if (!job.thread) prepare_picture(&job);
    }
    const bool font_ok = font_load(&assets->font, renderer);
    for (PictureJob &job : jobs)
        if (job.thread) SDL_WaitThread(job.thread, nullptr);
    assets->first_picture = texture_of_art(renderer, jobs[0].art);
    assets->title_picture = texture_of_art(renderer, jobs[1].art);
    assets->ending_picture = texture_of_art(renderer, jobs[2].art);
    assets->menu_picture = texture_of_art(renderer, jobs[3].art);
    if (jobs[3].art) {
        assets->cursor = texture_of(renderer, jobs[3].cursor);
        if (assets->cursor) {
            assets->cursor_width = CURSOR_AREA.w;
            assets->cursor_height = CURSOR_AREA.h;
        }
    } else {
        SDL_DestroySurface(jobs[3].cursor);
    }
    if (!font_ok || !assets->first_picture || !assets->title_picture || !assets->menu_picture || !assets->cursor) {
        SDL_Log("menu: some pictures or the font couldn't be loaded");
        return false;
    }
    return true;
}

void menu_free_assets(FrontAssets *assets) {
    font_free(&assets->font);
    for (SDL_Texture *t : {assets->first_picture, assets->title_picture, assets->menu_picture, assets->cursor,
                           assets->ending_picture})
        if (t) SDL_DestroyTexture(t);
    *assets = FrontAssets{};
}

bool menu_picture_rect(SDL_Texture *texture, int shift, SDL_Rect *out) {
    if (!texture || !out) return false;
    // Textures may be larger than the picture by the art scale: 640 x 400 at scale 2 counts as 320
    // x 200, which a 400 x 240 view places at 40, 20 plus shift.
    const int scale = gfx_art_scale();
    const int w = texture->w / scale, h = texture->h / scale;
    *out = {(video_view_width() - w) / 2, shift + (video_view_height() - h) / 2, w, h};
    return true;
}

void menu_draw_picture(SDL_Renderer *renderer, SDL_Texture *texture, int shift) {
    SDL_Rect r;
    if (!renderer || !menu_picture_rect(texture, shift, &r)) return;
    SDL_FRect dst;
    SDL_RectToFRect(&r, &dst);
    SDL_RenderTexture(renderer, texture, nullptr, &dst);
}

void menu_dim(SDL_Renderer *renderer, uint8_t alpha) {
    if (!renderer) return;
    // Without blending the alpha would be ignored and the target would turn solid black. The blend
    // mode and draw colour stay changed afterwards.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, alpha);
    SDL_RenderFillRect(renderer, nullptr);
}

int menu_screen_top() { return (video_view_height() - 200) / 2; }

int menu_margin() {
    const int h = video_view_height();
    // A view 208 high gives 4 and one of 216 or more gives 8; below 200 the result is 0 instead of
    // negative.
    return h < 200 ? 0 : SDL_min(8, (h - 200) / 2);
}

int menu_list_init(MenuList *list, const char *const *entries, int count, int selected) {
    *list = MenuList{};
    list->count = SDL_clamp(count, 0, MENU_MAX_ENTRIES);
    for (int i = 0; i < list->count; ++i) list->entries[i] = entries[i];
    // A selection past the end becomes the last entry; the outer SDL_max keeps an empty list at 0
    // instead of -1.
    list->selected = selected < 0 ? 0 : SDL_max(0, SDL_min(selected, list->count - 1));
    return list->count;
}

int menu_repeat_step(int32_t *repeat) {
    const int direction = input_menu_held(INPUT_MENU_UP) ? -1 : input_menu_held(INPUT_MENU_DOWN) ? 1 : 0;
    if (direction == 0) {
        *repeat = 0;
        return 0;
    }
    if (input_menu_pressed(INPUT_MENU_UP) || input_menu_pressed(INPUT_MENU_DOWN)) {
        *repeat = 12;
        return direction;
    }
    if (--*repeat <= 0) {
        *repeat = 4;
        return direction;
    }
    return 0;
}

namespace {

// Where the lists were last drawn, so that a tap on an entry chooses it.
struct DrawnList {
    const MenuList *list;
    int centre_x, top_y, half_width;
};
DrawnList drawn_lists[4];

DrawnList *drawn_list(const MenuList *list, bool take) {
    for (DrawnList &d : drawn_lists)
        if (d.list == list) return &d;
    if (!take) return nullptr;
    for (DrawnList &d : drawn_lists)
        if (!d.list) return &d;
    return &drawn_lists[0];
}

// The entry under this tick's tap, or -1.
int tapped_entry(const MenuList *list) {
    int x, y;
    const DrawnList *d = drawn_list(list, false);
    if (!d || !pointer_tapped(&x, &y) || SDL_abs(x - d->centre_x) > d->half_width) return -1;
    const int row = y - d->top_y + 1;
    if (row < 0 || row / 14 >= list->count) return -1;
    return row / 14;
}

}  // namespace

int menu_list_update(MenuList *list) {
    if (list->count <= 0) return MENU_NOTHING;
    const int tapped = tapped_entry(list);
    if (tapped >= 0) {
        pointer_take();
        list->selected = tapped;
        return tapped;
    }
    const int step = menu_repeat_step(&list->repeat);
    if (step) list->selected = (list->selected + step + list->count) % list->count;
    if (input_menu_pressed(INPUT_MENU_CONFIRM)) return list->selected;
    if (input_menu_pressed(INPUT_MENU_BACK)) return MENU_BACK;
    return MENU_NOTHING;
}

void menu_list_draw(const MenuList *list, const Font *font, const FrontAssets *assets, SDL_Renderer *renderer,
                    int centre_x, int top_y, uint32_t blink) {
    int widest = 0;
    for (int i = 0; i < list->count; ++i) widest = SDL_max(widest, font_text_width(font, list->entries[i]));
    *drawn_list(list, true) = {list, centre_x, top_y, widest / 2 + 12};
    for (int i = 0; i < list->count; ++i) {
        const bool selected = i == list->selected;
        const int y = top_y + 14 * i;
        font_draw_centred(font, renderer, centre_x, y, list->entries[i], selected ? 255 : 150);
        if (!selected || !assets || !assets->cursor) continue;
        const int b = (blink >> 3) & 1;
        const SDL_FRect dst = {static_cast<float>(centre_x - font_text_width(font, list->entries[i]) / 2 - 6 - 4 + b),
                               static_cast<float>(y + (12 - 7) / 2), 6.0f, 7.0f};
        SDL_RenderTexture(renderer, assets->cursor, nullptr, &dst);
    }
}
