// The window, the renderer and the view texture the game draws into.
#include "video/video.h"

#include <array>
#include <cmath>

#include "video/gfx.h"

static struct {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *view;
    ViewShape shape;
    ViewGeometry geometry = {320, 200, 1};  // what the view texture was last made for
    int texture_scale = 1;
    SDL_FRect view_rect;
    uint8_t brightness = 255;
    char capture_path[512];
} video;

// --- The window icon: an animal's head on a dark square, the program's name under it ---

// One letter per pixel: . clear, d dark square, o outline, f fur, l muzzle, k eyes and nose,
// w white, p inner ears.
constexpr const char *ICON_32[32] = {
    "...dddddddddddddddddddddddddd...",
    ".dddddddddddddddddddddddddddddd.",
    ".ddddddddoddddddddddddodddddddd.",
    "dddddddddooddddddddddooddddddddd",
    "dddddddddooodddoodddoooddddddddd",
    "ddddddddoooooooffooooooodddddddd",
    "ddddddddoppoffffffffoppodddddddd",
    "ddddddddopffffffffffffpodddddddd",
    "dddddddooffffffffffffffooddddddd",
    "dddddddopffffffffffffffpoddddddd",
    "dddddddoffwkffffffffwkffoddddddd",
    "ddddddooffkkffffffffkkffoodddddd",
    "dddddddoffffffffffffffffoddddddd",
    "ddddddoffffffllllllffffffodddddd",
    "dddddddoffffllllllllffffoddddddd",
    "dddddddofffllllkkllllfffoddddddd",
    "dddddddofffllllkkllllfffoddddddd",
    "dddddddooffllllllllllffooddddddd",
    "ddddddddofflllollolllffodddddddd",
    "dddddddddoffllloolllffoddddddddd",
    "ddddddddddoofllllllfoodddddddddd",
    "ddddddddddddoooffooodddddddddddd",
    "dddddddddddddddooddddddddddddddd",
    "dddddddddddddddddddddddddddddddd",
    "dddddddddddddddddddddddddddddddd",
    "dddwdddwdwdwdwdwwddwwddwwwdwdddd",
    "dddwdddwdwdwwwdwdwdwdwdwdddwdddd",
    "dddwdddwdwdwwwdwwddwwddwwddwdddd",
    "dddwdddwdwdwdwdwdwdwdwdwdddwdddd",
    ".ddwwwdwwwdwdwdwwddwdwdwwwdwwwd.",
    ".dddddddddddddddddddddddddddddd.",
    "...dddddddddddddddddddddddddd...",
};
constexpr const char *ICON_16[16] = {
    "..dddddddddddd..",
    ".dddoddddddoddd.",
    "ddddooddddoodddd",
    "ddddoooooooodddd",
    "dddoppoffoppoddd",
    "dddooffffffooddd",
    "dddoffffffffoddd",
    "ddoffkffffkffodd",
    "ddoffkffffkffodd",
    "ddofffllllfffodd",
    "ddoffllkkllffodd",
    "dddofllllllfoddd",
    "ddddollllllodddd",
    "dddddoollooddddd",
    ".ddddddoodddddd.",
    "..dddddddddddd..",
};

static constexpr uint32_t icon_colour(char c) {
    switch (c) {
    case 'd': return gfx_rgba(0x1C, 0x1F, 0x3A);
    case 'o': return gfx_rgba(0x4A, 0x2A, 0x14);
    case 'f': return gfx_rgba(0xD9, 0x86, 0x2B);
    case 'l': return gfx_rgba(0xF2, 0xD3, 0xA0);
    case 'k': return gfx_rgba(0x14, 0x14, 0x14);
    case 'w': return gfx_rgba(0xFF, 0xFF, 0xFF);
    case 'p': return gfx_rgba(0xE7, 0x7F, 0x9A);
    default: return 0;
    }
}

template <int N>
static constexpr std::array<uint32_t, N * N> icon_pixels(const char *const (&rows)[N]) {
    std::array<uint32_t, N * N> out = {};
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) out[y * N + x] = icon_colour(rows[y][x]);
    return out;
}

static constexpr auto icon_32 = icon_pixels(ICON_32);
static constexpr auto icon_16 = icon_pixels(ICON_16);

static void set_icon() {
    // SDL only reads the pixels; the surfaces wrap the constant arrays without copying them.
    SDL_Surface *big = SDL_CreateSurfaceFrom(32, 32, SDL_PIXELFORMAT_ABGR8888,
                                             const_cast<uint32_t *>(icon_32.data()), 32 * 4);
    SDL_Surface *small = SDL_CreateSurfaceFrom(16, 16, SDL_PIXELFORMAT_ABGR8888,
                                               const_cast<uint32_t *>(icon_16.data()), 16 * 4);
    if (big && small) SDL_AddSurfaceAlternateImage(big, small);
    if (!big || !SDL_SetWindowIcon(video.window, big))
        SDL_Log("video: can't set the icon: %s", SDL_GetError());
    SDL_DestroySurface(small);
    SDL_DestroySurface(big);
}

// --- Geometry ---

ViewGeometry video_compute_geometry(const ViewShape &shape, int width, int height) {
    if (width <= 0 || height <= 0) return {320, 200, 1};
    if (shape.aspect > 0) {
        if ((float)width / (float)height > shape.aspect)
            width = (int)std::lround(shape.aspect * (float)height);
        else
            height = (int)std::lround((float)width / shape.aspect);
    }
    if (shape.fixed_width > 0 && shape.fixed_height > 0) {
        int scale = SDL_min(width / shape.fixed_width, height / shape.fixed_height);
        return {shape.fixed_width, shape.fixed_height, scale > 0 ? scale : 1};
    }
    ViewGeometry g = {width, height, 1};
    int most = shape.min_view_height > 0 ? height / shape.min_view_height : 1;
    for (int s = most; s >= 2; s--) {
        if (width / s >= 320) {
            g = {width / s, height / s, s};
            break;
        }
    }
    g.width = SDL_clamp(g.width, 320, 1920);
    g.height = SDL_clamp(g.height, 200, 1080);
    return g;
}

int video_art_scale_for(int s) {
    if (s <= 4) return s < 1 ? 1 : s;
    if (s % 4 == 0) return 4;
    if (s % 3 == 0) return 3;
    if (s % 2 == 1) return 4;
    return 2;
}

// --- The view ---

void video_update_view() {
    if (!video.renderer) return;
    // The window's output, whatever the render target is at the moment.
    int out_w = 0, out_h = 0;
    if (!SDL_GetRenderOutputSize(video.renderer, &out_w, &out_h) || out_w <= 0 || out_h <= 0)
        return;
    ViewGeometry g = video_compute_geometry(video.shape, out_w, out_h);
    // The rectangle is centred in the uncut output, so an aspect cut leaves black bars.
    video.view_rect = {std::floor((float)(out_w - g.width * g.scale) * 0.5f),
                       std::floor((float)(out_h - g.height * g.scale) * 0.5f),
                       (float)(g.width * g.scale), (float)(g.height * g.scale)};
    int t = SDL_min(g.scale, gfx_art_scale());
    if (video.view && g.width == video.geometry.width && g.height == video.geometry.height &&
        t == video.texture_scale)
        return;
    if (video.view) SDL_DestroyTexture(video.view);
    // In the renderer's own layout (in the software renderer, the window's) the view is shown
    // with a plain copy.
    video.view = SDL_CreateTexture(video.renderer, gfx_texture_format(video.renderer, true),
                                   SDL_TEXTUREACCESS_TARGET, g.width * t, g.height * t);
    if (!video.view) {
        SDL_Log("video: can't create %dx%d view: %s", g.width * t, g.height * t, SDL_GetError());
        return;
    }
    SDL_SetTextureScaleMode(video.view, SDL_SCALEMODE_NEAREST);
    // The view is cleared opaque every frame and only blended onto, so it stays opaque: copying
    // it without blending shows the same pixels.
    SDL_SetTextureBlendMode(video.view, SDL_BLENDMODE_NONE);
    video.geometry = g;
    video.texture_scale = t;
}

// The output size the art scale is chosen for: the desktop mode in fullscreen, else the window.
static bool output_size_for_art(int *w, int *h) {
    if (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN) {
        const SDL_DisplayMode *mode =
            SDL_GetDesktopDisplayMode(SDL_GetDisplayForWindow(video.window));
        if (mode) {
            *w = (int)std::lround((float)mode->w * mode->pixel_density);
            *h = (int)std::lround((float)mode->h * mode->pixel_density);
            if (*w > 0 && *h > 0) return true;
        }
    }
    return SDL_GetRenderOutputSize(video.renderer, w, h) && *w > 0 && *h > 0;
}

WindowSize video_window_size(const ViewShape &shape, int scale, int usable_width, int usable_height) {
    WindowSize size{};
    for (size.scale = SDL_max(scale, 1);; --size.scale) {
        if (shape.fixed_width > 0 && shape.fixed_height > 0) {
            size.width = size.scale * shape.fixed_width;
            size.height = size.scale * shape.fixed_height;
        } else {
            float aspect = shape.aspect > 0 ? shape.aspect : 1.7777778f;
            size.height = size.scale * shape.min_view_height;
            size.width = (int)std::lround((float)size.height * aspect);
        }
        const bool fits = usable_width <= 0 || usable_height <= 0 ||
                          (size.width <= usable_width && size.height <= usable_height);
        if (fits || size.scale == 1) return size;
    }
}

// The area a window may take on the display it opens on (the primary one), 0 x 0 when there is
// no real screen to fit: the offscreen and dummy drivers make windows of any size.
static void usable_area(int *width, int *height) {
    *width = *height = 0;
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) return;
    SDL_Rect area;
    if (!SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &area)) return;
    *width = area.w;
    *height = area.h;
}

bool video_create(const Config *cfg, const char *title) {
    video_destroy();
    video.shape = {cfg->aspect, cfg->view_width, cfg->view_height, cfg->min_view_height};
    int usable_w, usable_h;
    usable_area(&usable_w, &usable_h);
    const WindowSize size = video_window_size(video.shape, cfg->scale, usable_w, usable_h);
    if (size.scale < SDL_max(cfg->scale, 1))
        SDL_Log("video: scale %d doesn't fit the display's usable %dx%d: using %d", cfg->scale, usable_w, usable_h,
                size.scale);
    const int win_w = size.width, win_h = size.height;
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | (cfg->fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    if (!SDL_CreateWindowAndRenderer(title, win_w, win_h, flags, &video.window, &video.renderer)) {
        SDL_Log("video: %s", SDL_GetError());
        return false;
    }
    set_icon();
    SDL_SetWindowMinimumSize(video.window, 320, 200);
    SDL_SetRenderVSync(video.renderer, cfg->vsync ? 1 : 0);
    SDL_Log("video: renderer '%s', window %dx%d", SDL_GetRendererName(video.renderer), win_w, win_h);

    int art = cfg->upscale;
    if (art <= 0) {
        int out_w = 0, out_h = 0;
        art = output_size_for_art(&out_w, &out_h)
                  ? video_art_scale_for(video_compute_geometry(video.shape, out_w, out_h).scale)
                  : 1;
    }
    gfx_set_art_scale(art);
    SDL_Log("video: art upscale x%d", gfx_art_scale());

    video_update_view();
    return video.view != nullptr;
}

void video_destroy() {
    if (video.view) SDL_DestroyTexture(video.view);
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video.view = nullptr;
    video.renderer = nullptr;
    video.window = nullptr;
    video.capture_path[0] = 0;
    video.brightness = 255;
}

// --- One frame ---

void video_begin_frame() {
    if (!video.renderer) return;
    video_update_view();
    // Without a view texture the frame goes to the window and is cleared again at the end:
    // nothing is shown, nothing breaks.
    SDL_SetRenderTarget(video.renderer, video.view);
    float t = (float)video.texture_scale;
    SDL_SetRenderScale(video.renderer, t, t);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
}

// Black wherever the view does not cover the window (the view itself is copied over, not
// blended, so clearing below it would be wasted).
static void clear_around_view() {
    // A clear ignores a viewport or clip rectangle left on the window; the rectangles would not.
    int out_w = 0, out_h = 0;
    if (SDL_RenderViewportSet(video.renderer) || SDL_RenderClipEnabled(video.renderer) ||
        !SDL_GetRenderOutputSize(video.renderer, &out_w, &out_h)) {
        SDL_RenderClear(video.renderer);
        return;
    }
    const SDL_FRect &v = video.view_rect;
    float right = v.x + v.w, bottom = v.y + v.h;
    const SDL_FRect borders[4] = {
        {0, 0, (float)out_w, v.y},                         // above
        {0, bottom, (float)out_w, (float)out_h - bottom},  // below
        {0, v.y, v.x, v.h},                                // left
        {right, v.y, (float)out_w - right, v.h},           // right
    };
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(video.renderer, &mode);
    SDL_SetRenderDrawBlendMode(video.renderer, SDL_BLENDMODE_NONE);
    for (const SDL_FRect &b : borders)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(video.renderer, &b);
    SDL_SetRenderDrawBlendMode(video.renderer, mode);
}

void video_end_frame() {
    if (!video.renderer) return;
    SDL_SetRenderTarget(video.renderer, nullptr);
    SDL_SetRenderScale(video.renderer, 1.0f, 1.0f);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    if (!video.view) {
        SDL_RenderClear(video.renderer);
        return;
    }
    clear_around_view();
    SDL_SetTextureColorMod(video.view, video.brightness, video.brightness, video.brightness);
    SDL_RenderTexture(video.renderer, video.view, nullptr, &video.view_rect);
}

void video_present() {
    if (!video.renderer) return;
    SDL_SetRenderScale(video.renderer, 1.0f, 1.0f);
    if (video.capture_path[0]) {
        SDL_Surface *shot = SDL_RenderReadPixels(video.renderer, nullptr);
        if (!shot || !SDL_SaveBMP(shot, video.capture_path))
            SDL_Log("video: capture failed: %s", SDL_GetError());
        SDL_DestroySurface(shot);
        video.capture_path[0] = 0;
    }
    SDL_RenderPresent(video.renderer);
}

void video_request_capture(const char *path) {
    SDL_strlcpy(video.capture_path, path ? path : "", sizeof(video.capture_path));
}

bool video_toggle_fullscreen(bool *fullscreen) {
    if (!video.window) return false;
    const bool full = (SDL_GetWindowFlags(video.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!SDL_SetWindowFullscreen(video.window, !full)) {
        SDL_Log("video: can't switch fullscreen: %s", SDL_GetError());
        return false;
    }
    if (fullscreen) *fullscreen = !full;
    return true;
}

int video_refresh_rate() {
    if (!video.window) return 60;
    const SDL_DisplayMode *mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(video.window));
    if (!mode || !(mode->refresh_rate >= 1.0f)) return 60;
    return (int)std::lround(mode->refresh_rate);
}

// --- Queries and settings ---

SDL_Renderer *video_renderer() { return video.renderer; }
SDL_Window *video_window() { return video.window; }
int video_view_width() { return video.geometry.width; }
int video_view_height() { return video.geometry.height; }
int video_texture_scale() { return video.texture_scale; }
SDL_FRect video_view_rect() { return video.view_rect; }
void video_set_brightness(uint8_t brightness) { video.brightness = brightness; }

void video_view_size_setting(int *width, int *height) {
    *width = video.shape.fixed_width;
    *height = video.shape.fixed_height;
}

void video_set_view_size_setting(int width, int height) {
    video.shape.fixed_width = width;
    video.shape.fixed_height = height;
}
