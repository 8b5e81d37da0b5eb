// The window, the renderer and the view texture the game draws into.
#include "video/video.h"

#include <SDL3/SDL_vulkan.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "core/platform.h"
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
    bool direct;  // the frame being drawn goes straight into the window
    bool graphics_direct;  // and a graphics renderer draws it there (platform_frames_in_window)
    FramePixels pixels;  // its pixels, when SDL's software renderer draws them (pixels set)
    bool vsync_later;  // vsync is asked for at the first frame (platform_vsync_once_running)
    char capture_path[512];
} video;

// The frame record: when frames were presented, the longest of the current minute and the log.
static struct {
    uint64_t opened_ns;   // when the window opened
    uint64_t last_ns;     // the last frame's presentation, 0 before the first
    uint64_t minute_ns;   // when the current minute's record began
    uint64_t longest_ns;  // its longest frame, and what the game was doing then
    char longest_doing[64];
    uint64_t frames;      // frames in the current minute
    FILE *log;
} frames;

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

const uint32_t *video_icon_art(int side) {
    return side == 32 ? icon_32.data() : side == 16 ? icon_16.data() : nullptr;
}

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

// --- The renderer ---

bool video_names_software_rasteriser(const char *device) {
    if (!device) return false;
    static constexpr const char *names[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                            "lavapipe", "swiftshader", "gdi generic",
                                            "microsoft basic render", "apple software renderer"};
    for (const char *name : names) {
        const size_t n = SDL_strlen(name);
        for (const char *at = device; *at; ++at)
            if (SDL_strncasecmp(at, name, n) == 0) return true;
    }
    return false;
}

// What the renderer's graphics device calls itself, when SDL's renderer works through one whose
// name can be asked (OpenGL and OpenGL ES: the GL_RENDERER string; Vulkan: the physical
// device; Direct3D 11: the adapter), with " (cpu)" added for a device that says it is the
// processor; false when it cannot tell (the other renderers).
static bool renderer_device(SDL_Renderer *renderer, char *out, size_t size) {
    const char *name = SDL_GetRendererName(renderer);
    out[0] = 0;
    if (!name) return false;
    if (SDL_strcasecmp(name, "opengl") == 0 || SDL_strcasecmp(name, "opengles2") == 0) {
        // The renderer's context is current on this thread once it is made.
        using GetString = const unsigned char *(PLATFORM_GRAPHICS_CALL *)(unsigned int);
        constexpr unsigned int GL_RENDERER_STRING = 0x1F01;
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char *device = get_string ? get_string(GL_RENDERER_STRING) : nullptr;
        if (!device) return false;
        SDL_strlcpy(out, reinterpret_cast<const char *>(device), size);
        return true;
    }
    if (platform_renderer_device(renderer, out, size)) return true;
    if (SDL_strcasecmp(name, "vulkan") == 0) {
        SDL_PropertiesID props = SDL_GetRendererProperties(renderer);
        auto instance = static_cast<VkInstance>(
            SDL_GetPointerProperty(props, SDL_PROP_RENDERER_VULKAN_INSTANCE_POINTER, nullptr));
        auto device = static_cast<VkPhysicalDevice>(
            SDL_GetPointerProperty(props, SDL_PROP_RENDERER_VULKAN_PHYSICAL_DEVICE_POINTER, nullptr));
        auto get_proc = reinterpret_cast<void *(PLATFORM_GRAPHICS_CALL *)(VkInstance, const char *)>(
            SDL_Vulkan_GetVkGetInstanceProcAddr());
        if (!instance || !device || !get_proc) return false;
        using GetProperties = void(PLATFORM_GRAPHICS_CALL *)(VkPhysicalDevice, void *);
        auto get_properties = reinterpret_cast<GetProperties>(get_proc(instance, "vkGetPhysicalDeviceProperties"));
        if (!get_properties) return false;
        // VkPhysicalDeviceProperties: four 32-bit numbers, the device type (4 = the processor)
        // and the name; the rest of the record (under 1 KB) is not read.
        alignas(8) unsigned char properties[2048] = {};
        get_properties(device, properties);
        int32_t type = 0;
        SDL_memcpy(&type, properties + 16, sizeof type);
        char device_name[257] = {};
        SDL_memcpy(device_name, properties + 20, 256);
        SDL_snprintf(out, size, "%s%s", device_name, type == 4 ? " (cpu)" : "");
        return true;
    }
    return false;
}

// Where the video driver can show a window's pixels itself (X11, Windows, offscreen), SDL's
// software renderer puts them straight there rather than through yet another renderer's texture.
static void software_frames_direct() {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver && (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "offscreen") == 0 ||
                   SDL_strcmp(driver, "windows") == 0))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Whether the renderer is SDL's software renderer.
static bool renderer_is_software() {
    const char *name = SDL_GetRendererName(video.renderer);
    return name && SDL_strcmp(name, SDL_SOFTWARE_RENDERER) == 0;
}

// SDL's software renderer drawing straight into the window (not through a texture of another
// renderer) has no vsync: SDL only waits out the refresh interval when presenting.
static bool vsync_is_simulated() {
    const char *direct = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return renderer_is_software() && direct && SDL_strcmp(direct, "0") == 0;
}

// Turns the renderer's vsync on or off; where it would be SDL's stand-in, off.
static void set_vsync(bool on) {
    SDL_SetRenderVSync(video.renderer, on ? 1 : 0);
    if (on && vsync_is_simulated()) {
        // SDL would stand in for it by spinning in SDL_RenderPresent: the main loop's own cap
        // sleeps instead.
        SDL_SetRenderVSync(video.renderer, 0);
        SDL_Log("video: the software renderer has no vsync of its own");
    }
}

// On Linux a machine without any graphics device node has no driver that could draw for SDL's
// graphics renderers: they would draw on the processor.
static bool no_graphics_device() {
    return platform_lacks_graphics_device();
}

static bool create_software_renderer() {
    software_frames_direct();
    video.renderer = SDL_CreateRenderer(video.window, SDL_SOFTWARE_RENDERER);
    if (video.renderer) return true;
    SDL_Log("video: no software renderer (%s)", SDL_GetError());
    video.renderer = SDL_CreateRenderer(video.window, nullptr);
    return video.renderer != nullptr;
}

// Makes the renderer the configuration names. "auto" takes SDL's first choice, unless that
// turns out to draw on the processor through a graphics interface (a software rasteriser where
// there is no graphics driver): SDL's own software renderer then draws the same frames for a
// fraction of the work.
static bool create_renderer(const Config *cfg) {
    char wanted[sizeof cfg->renderer] = {};
    for (size_t k = 0; k + 1 < sizeof wanted && cfg->renderer[k]; ++k) wanted[k] = cfg->renderer[k];
    const bool automatic = !wanted[0] || SDL_strcasecmp(wanted, "auto") == 0;
    if (!automatic) {
        if (SDL_strcasecmp(wanted, SDL_SOFTWARE_RENDERER) == 0) software_frames_direct();
        video.renderer = SDL_CreateRenderer(video.window, wanted);
        if (video.renderer) return true;
        SDL_Log("video: no renderer '%s' (%s): letting SDL choose", wanted, SDL_GetError());
    } else if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && no_graphics_device()) {
        // Nothing to ask a graphics driver: no need to load one.
        SDL_Log("video: no graphics device (/dev/dri): using the software renderer");
        return create_software_renderer();
    }
    video.renderer = SDL_CreateRenderer(video.window, nullptr);
    if (!video.renderer) return false;
    char device[320];
    if (!automatic || !renderer_device(video.renderer, device, sizeof device)) return true;
    const bool processor = video_names_software_rasteriser(device) || SDL_strstr(device, " (cpu)");
    if (!processor || SDL_strcasecmp(SDL_GetRendererName(video.renderer), SDL_SOFTWARE_RENDERER) == 0)
        return true;
    SDL_Log("video: renderer '%s' draws on the processor (%s): using the software renderer",
            SDL_GetRendererName(video.renderer), device);
    SDL_DestroyRenderer(video.renderer);
    return create_software_renderer();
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
    // Hidden until its renderer is chosen, as SDL_CreateWindowAndRenderer does.
    video.window = SDL_CreateWindow(title, win_w, win_h, flags | SDL_WINDOW_HIDDEN);
    if (!video.window || !create_renderer(cfg)) {
        SDL_Log("video: %s", SDL_GetError());
        return false;
    }
    SDL_ShowWindow(video.window);
    frames.opened_ns = frames.minute_ns = SDL_GetTicksNS();
    frames.last_ns = frames.longest_ns = frames.frames = 0;
    set_icon();
    SDL_SetWindowMinimumSize(video.window, 320, 200);
    // Where vsync is only taken once the frames run, SDL asked now would wait out every present
    // on the clock from then on, though the host's frames keep in time with the display.
    video.vsync_later = cfg->vsync && platform_vsync_once_running();
    set_vsync(cfg->vsync && !video.vsync_later);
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

static void report_longest_frame();

void video_destroy() {
    report_longest_frame();
    if (frames.log) std::fclose(frames.log);
    frames.log = nullptr;
    if (video.view) SDL_DestroyTexture(video.view);
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video.view = nullptr;
    video.renderer = nullptr;
    video.window = nullptr;
    video.capture_path[0] = 0;
    video.brightness = 255;
    video.direct = false;
    video.graphics_direct = false;
    video.pixels = {};
    video.vsync_later = false;
}

// --- One frame ---

// Fills the target's pixels outside `keep` (target pixels, may be empty) with opaque black, at
// render scale 1 and without blending.
static void clear_outside(SDL_Rect keep, int width, int height) {
    SDL_Renderer *r = video.renderer;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    const SDL_Rect all = {0, 0, width, height};
    if (!SDL_GetRectIntersection(&keep, &all, &keep)) {
        SDL_RenderClear(r);
        return;
    }
    const int right = keep.x + keep.w, bottom = keep.y + keep.h;
    const SDL_FRect parts[4] = {
        {0, 0, (float)width, (float)keep.y},                                   // above
        {0, (float)bottom, (float)width, (float)(height - bottom)},            // below
        {0, (float)keep.y, (float)keep.x, (float)keep.h},                      // left
        {(float)right, (float)keep.y, (float)(width - right), (float)keep.h},  // right
    };
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(r, &mode);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    for (const SDL_FRect &part : parts)
        if (part.w > 0 && part.h > 0) SDL_RenderFillRect(r, &part);
    SDL_SetRenderDrawBlendMode(r, mode);
}

// The part of the view (view pixels) the caller covers, in target pixels at the texture scale,
// moved by (dx, dy); empty without one.
static SDL_Rect covered_in_target(const SDL_Rect *opaque, int dx, int dy) {
    SDL_Rect keep = {0, 0, 0, 0};
    const SDL_Rect view = {0, 0, video.geometry.width, video.geometry.height};
    if (!opaque || !SDL_GetRectIntersection(opaque, &view, &keep)) return {0, 0, 0, 0};
    const int t = video.texture_scale;
    return {keep.x * t + dx, keep.y * t + dy, keep.w * t, keep.h * t};
}

// Whether this frame can be drawn straight into the window: SDL's software renderer, or a
// graphics renderer where the host asks for it (platform_frames_in_window), the view shown at
// the texture scale (for the software renderer also the art drawn 1:1: every copy unscaled, so
// the view's edges cut it exactly as the view texture's would), and no viewport, clip rectangle
// or logical presentation left on the window. A frame below full brightness is dimmed where it
// lies once it is drawn: by the software renderer in its pixels, by a graphics renderer with a
// multiplying fill, as the view texture's copy would dim it.
static bool frame_goes_direct(bool software) {
    // Elsewhere the graphics renderers copy the view texture for next to nothing.
    if (!software && !platform_frames_in_window()) return false;
    const int t = video.texture_scale;
    const SDL_FRect &v = video.view_rect;
    SDL_RendererLogicalPresentation presentation = SDL_LOGICAL_PRESENTATION_DISABLED;
    SDL_GetRenderLogicalPresentation(video.renderer, nullptr, nullptr, &presentation);
    return video.view && t == video.geometry.scale && (!software || t == gfx_art_scale()) &&
           v.w == (float)(video.geometry.width * t) && v.h == (float)(video.geometry.height * t) &&
           !SDL_RenderViewportSet(video.renderer) && !SDL_RenderClipEnabled(video.renderer) &&
           presentation == SDL_LOGICAL_PRESENTATION_DISABLED;
}

// Sets the window's logical presentation. Setting the (whole) viewport and (no) clip rectangle
// again makes SDL queue where the presentation moved them for the draws that follow in this
// batch, which it does not do by itself.
static void set_presentation(int w, int h, SDL_RendererLogicalPresentation mode) {
    SDL_SetRenderLogicalPresentation(video.renderer, w, h, mode);
    SDL_SetRenderViewport(video.renderer, nullptr);
    SDL_SetRenderClipRect(video.renderer, nullptr);
}

// Ends drawing straight into the window: the frame's pixels are no longer known, and the
// window's presentation is none again.
static void stop_direct() {
    if (!video.direct) return;
    video.direct = false;
    video.graphics_direct = false;
    video.pixels = {};
    set_presentation(0, 0, SDL_LOGICAL_PRESENTATION_DISABLED);
}

// The view's place in the window, in whole pixels.
static SDL_Rect view_in_window() {
    const SDL_FRect &v = video.view_rect;
    return {(int)v.x, (int)v.y, (int)v.w, (int)v.h};
}

// SDL's software renderer draws into the window's surface: where the format is the common
// 32-bit one and the pixels can be written without locking, the frame's pixels are known.
static void find_frame_pixels(const SDL_Rect &view) {
    video.pixels = {};
    SDL_Surface *surface = SDL_GetWindowSurface(video.window);
    if (!surface || !surface->pixels || SDL_MUSTLOCK(surface) ||
        (surface->format != SDL_PIXELFORMAT_XRGB8888 && surface->format != SDL_PIXELFORMAT_ARGB8888))
        return;
    const SDL_Rect all = {0, 0, surface->w, surface->h};
    SDL_Rect clip;
    if (!SDL_GetRectIntersection(&view, &all, &clip)) return;
    video.pixels = {static_cast<uint8_t *>(surface->pixels), surface->pitch, view.x, view.y, clip,
                    video.texture_scale};
}

bool video_frame_pixels(FramePixels *out) {
    if (!video.direct || !video.pixels.pixels) return false;
    // Drawing goes at the presentation's scale alone, unless someone set a render scale too.
    float sx = 0, sy = 0;
    if (!SDL_GetRenderScale(video.renderer, &sx, &sy) || sx != 1.0f || sy != 1.0f) return false;
    *out = video.pixels;
    return true;
}

void video_begin_frame(const SDL_Rect *opaque) {
    if (!video.renderer) return;
    if (video.vsync_later) {
        video.vsync_later = false;
        set_vsync(true);
    }
    // The window is the target while the view follows it (with a texture as the target, SDL's
    // software renderer gives the texture's size as the output's).
    stop_direct();
    SDL_SetRenderTarget(video.renderer, nullptr);
    video_update_view();
    const float t = (float)video.texture_scale;
    SDL_SetRenderScale(video.renderer, 1.0f, 1.0f);
    // Under SDL's software renderer a frame below full brightness goes to the view texture,
    // which the renderer dims as it copies it to the window: no pass of its own over the
    // frame's pixels. A graphics renderer dims the window's view as cheaply.
    const bool graphics = !renderer_is_software();
    video.direct = (video.brightness == 255 || graphics) && frame_goes_direct(!graphics);
    video.graphics_direct = video.direct && graphics;
    if (video.direct) {
        // The window itself, black everywhere the view's art does not cover, with SDL's
        // presentation of a logical size: the view's size, scaled by a whole factor and centred,
        // as the view texture would be shown (an odd border puts it between multiples of the
        // scale, which the render scale alone cannot). Drawing is cut to it.
        int out_w = 0, out_h = 0;
        SDL_GetRenderOutputSize(video.renderer, &out_w, &out_h);
        const SDL_Rect view = view_in_window();
        clear_outside(covered_in_target(opaque, view.x, view.y), out_w, out_h);
        set_presentation(video.geometry.width, video.geometry.height, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE);
        SDL_FRect shown = {};
        SDL_GetRenderLogicalPresentationRect(video.renderer, &shown);
        // SDL centres it without rounding; its pixels start where the view's do.
        if (std::floor(shown.x) == video.view_rect.x && std::floor(shown.y) == video.view_rect.y &&
            shown.w == video.view_rect.w && shown.h == video.view_rect.h) {
            // SDL draws a graphics renderer's frame from the view's first whole pixel on.
            if (video.graphics_direct) {
                SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
                return;
            }
            find_frame_pixels(view);
            if (video.pixels.pixels || video.brightness == 255) {
                SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
                return;
            }
        }
        // SDL would place it elsewhere, or a dimmed frame's pixels are not known: the view
        // texture then.
        stop_direct();
    }
    // The view texture. Without one the frame goes to the window and is cleared again at the
    // end: nothing is shown, nothing breaks.
    SDL_SetRenderTarget(video.renderer, video.view);
    SDL_SetRenderScale(video.renderer, 1.0f, 1.0f);  // each target keeps its own
    if (video.view)
        clear_outside(covered_in_target(opaque, 0, 0), video.view->w, video.view->h);
    else
        SDL_RenderClear(video.renderer);
    SDL_SetRenderScale(video.renderer, t, t);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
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
    clear_outside(view_in_window(), out_w, out_h);
}

GfxTarget video_target() { return {video.renderer, video_frame_pixels, video_leave_window}; }

void video_leave_window() {
    // A graphics renderer places flipped copies in the window as in the view texture.
    if (!video.direct || video.graphics_direct) return;
    stop_direct();
    const SDL_Rect view = view_in_window();
    SDL_Surface *drawn = SDL_RenderReadPixels(video.renderer, &view);
    SDL_Surface *same = drawn ? SDL_ConvertSurface(drawn, video.view->format) : nullptr;
    if (!same || !SDL_UpdateTexture(video.view, nullptr, same->pixels, same->pitch))
        SDL_Log("video: can't take the frame off the window: %s", SDL_GetError());
    SDL_DestroySurface(same);
    SDL_DestroySurface(drawn);
    SDL_SetRenderTarget(video.renderer, video.view);
    const float t = (float)video.texture_scale;
    SDL_SetRenderScale(video.renderer, t, t);
}

// Multiplies the red, green and blue of every pixel of the view's part of the window by
// brightness / 255, rounded down, as SDL's copy of a texture with a colour modulation does.
static void dim_frame_pixels(const FramePixels &frame, uint8_t brightness) {
    uint8_t scaled[256];
    for (int v = 0; v < 256; v++) scaled[v] = (uint8_t)(v * brightness / 255);
    const SDL_Rect &c = frame.clip;
    for (int y = c.y; y < c.y + c.h; y++) {
        auto *row = reinterpret_cast<uint32_t *>(frame.pixels + (size_t)y * (size_t)frame.pitch) + c.x;
        for (int x = 0; x < c.w; x++) {
            const uint32_t p = row[x];
            row[x] = (p & 0xFF000000u) | (uint32_t)scaled[(p >> 16) & 0xFF] << 16 |
                     (uint32_t)scaled[(p >> 8) & 0xFF] << 8 | scaled[p & 0xFF];
        }
    }
}

// Multiplies the view's part of the window by brightness / 255 with a graphics renderer's
// multiplying fill (the frame's logical presentation still set): what the view texture's copy
// with that colour modulation shows.
static void dim_in_window(uint8_t brightness) {
    SDL_Renderer *r = video.renderer;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(r, &mode);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_MOD);
    SDL_SetRenderDrawColor(r, brightness, brightness, brightness, 255);
    const SDL_FRect all = {0, 0, (float)video.geometry.width, (float)video.geometry.height};
    SDL_RenderFillRect(r, &all);
    SDL_SetRenderDrawBlendMode(r, mode);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
}

void video_end_frame() {
    if (!video.renderer) return;
    SDL_SetRenderTarget(video.renderer, nullptr);
    SDL_SetRenderScale(video.renderer, 1.0f, 1.0f);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    if (video.graphics_direct) {
        if (video.brightness != 255) dim_in_window(video.brightness);
        stop_direct();
        return;
    }
    if (video.direct) {
        // Below full brightness the frame is dimmed where it lies, as the view texture's copy
        // would dim it; without its pixels it goes the view texture's way.
        if (video.brightness != 255 && video.pixels.pixels) {
            SDL_FlushRenderer(video.renderer);
            dim_frame_pixels(video.pixels, video.brightness);
            stop_direct();
            return;
        }
        if (video.brightness != 255) {
            video_leave_window();
            SDL_SetRenderTarget(video.renderer, nullptr);
            SDL_SetRenderScale(video.renderer, 1.0f, 1.0f);
        } else {
            stop_direct();
            return;
        }
    }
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

bool video_vsync_active() {
    int vsync = 0;
    return video.renderer && (video.vsync_later || (SDL_GetRenderVSync(video.renderer, &vsync) && vsync != 0));
}

int video_refresh_rate() {
    if (!video.window) return 60;
    const SDL_DisplayMode *mode = SDL_GetCurrentDisplayMode(SDL_GetDisplayForWindow(video.window));
    if (!mode || !(mode->refresh_rate >= 1.0f)) return 60;
    return (int)std::lround(mode->refresh_rate);
}

// --- The frame record ---

// Logs the longest frame since the last report, and starts a new stretch.
static void report_longest_frame() {
    if (frames.frames > 0)
        SDL_Log("video: longest frame %.1f ms (%s)", (double)frames.longest_ns / 1e6, frames.longest_doing);
    frames.frames = 0;
    frames.longest_ns = 0;
    frames.longest_doing[0] = 0;
}

bool video_open_frame_log(const char *path) {
    if (frames.log) std::fclose(frames.log);
    frames.log = path ? std::fopen(path, "wb") : nullptr;
    if (!frames.log) {
        SDL_Log("video: can't write the frame log %s", path ? path : "");
        return false;
    }
    std::fputs("# seconds ms doing\n", frames.log);
    return true;
}

void video_frame_shown(const char *doing) {
    if (!video.window) return;
    const uint64_t now = SDL_GetTicksNS();
    const bool first = frames.last_ns == 0;
    const uint64_t since = now - (first ? frames.opened_ns : frames.last_ns);
    frames.last_ns = now;
    if (!doing) doing = "";
    if (frames.log)
        std::fprintf(frames.log, "%.4f %.2f %s\n", (double)(now - frames.opened_ns) / 1e9, (double)since / 1e6, doing);
    if (first) return;  // it waited for the start-up, which the log reports on its own
    ++frames.frames;
    if (since >= frames.longest_ns) {
        frames.longest_ns = since;
        SDL_strlcpy(frames.longest_doing, doing, sizeof frames.longest_doing);
    }
    if (now - frames.minute_ns >= 60'000'000'000ull) {
        report_longest_frame();
        frames.minute_ns = now;
    }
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
