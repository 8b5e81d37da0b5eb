// The window, its renderer and the view: the logical screen the game draws into in view pixels,
// scaled by a whole factor and centred in the window with black borders. Also the art scale,
// the screen brightness, fullscreen, the display's refresh rate and screenshots.
#pragma once
#include <SDL3/SDL.h>

#include <cstdint>

#include "core/config.h"
#include "video/gfx.h"

// What the configuration asks of the view's shape.
struct ViewShape {
    float aspect;                      // width / height the output is cut to; 0 or less = none
    int32_t fixed_width, fixed_height;  // a fixed view size, 0 x 0 = automatic
    int32_t min_view_height;           // the automatic view is at least this tall where it fits
};

// A view size in view pixels and the whole factor it is shown at.
struct ViewGeometry {
    int32_t width, height, scale;
};

// The view for an output of width x height pixels.
ViewGeometry video_compute_geometry(const ViewShape &shape, int width, int height);
// The art scale for a view shown at factor s: s up to 4, above that a divisor of s where one
// fits (4, then 3), 4 for odd factors and 2 for the other even ones.
int video_art_scale_for(int s);

// The window's size at start and the factor it shows the configured view at.
struct WindowSize {
    int32_t width, height, scale;
};

// The window for the configured view (the fixed view size, or min_view_height tall at the aspect,
// 16:9 when automatic) at factor `scale`, lowered to the largest factor whose window fits a usable
// display area of usable_width x usable_height (never below 1). A usable size of 0 or less on
// either side sets no limit.
WindowSize video_window_size(const ViewShape &shape, int scale, int usable_width, int usable_height);

// Whether a graphics device's name (an OpenGL renderer string, a Vulkan device name) is one of
// the known rasterisers that draw on the processor, such as llvmpipe, softpipe or swrast.
bool video_names_software_rasteriser(const char *device);

// Opens the window and renderer and makes the view; fixes the art scale. Returns whether a view
// texture exists. Whatever was made is left for video_destroy.
bool video_create(const Config *cfg, const char *title);
// The window icon's art, side x side pixels in SDL_PIXELFORMAT_ABGR8888 (bytes R, G, B, A), for
// side 16 or 32; null for any other side. The data kit draws the installed icons from it.
const uint32_t *video_icon_art(int side);
// Destroys the view texture, the renderer and the window; harmless when nothing was made.
void video_destroy();

// Follows the window's output size: recomputes the view and remakes its texture when needed.
void video_update_view();
// Makes the view the render target at the texture scale and clears it to black: all of it, or
// all but `opaque` (view pixels) when the frame's first drawing covers that part with opaque art
// (the play field's tiles, a full-screen picture). The view may be the window itself, cut to the
// view's place, when that shows the same pixels: under SDL's software renderer, and under a
// graphics renderer where the host asks for it (platform_frames_in_window).
void video_begin_frame(const SDL_Rect *opaque = nullptr);
// The pixels of the frame while SDL's software renderer draws it straight into the window (art
// copied 1:1 may be written there, after SDL_FlushRenderer so that it lands on what was drawn
// before it). False when the frame is not drawn that way.
bool video_frame_pixels(FramePixels *out);
// The target that tiles and sprites of the frame are drawn to: the renderer, with the window's
// pixels while the frame goes straight into them.
GfxTarget video_target();

// For drawing that the window cannot take as the view texture would (SDL's software renderer
// misplaces flipped copies under a scale there): the frame drawn so far moves into the view
// texture, where the rest of it is drawn. Nothing when the frame is not in the window, or a
// graphics renderer draws it there.
void video_leave_window();

// Draws the view into the window at the current brightness.
void video_end_frame();
// Saves a requested capture of the window as a BMP file, then presents.
void video_present();
// Asks for the next video_present to save the window to path (cut to 511 characters).
void video_request_capture(const char *path);

// Switches the window between fullscreen and windowed. Returns whether SDL took the change, and
// then stores the new state in *fullscreen (may be null).
bool video_toggle_fullscreen(bool *fullscreen = nullptr);
// Whether presenting waits for the display's vertical sync.
bool video_vsync_active();
// The rounded refresh rate of the window's display, 60 when it reports none.
int video_refresh_rate();

SDL_Renderer *video_renderer();
SDL_Window *video_window();
int video_view_width();
int video_view_height();
// How many texture pixels one view pixel covers (the smaller of the view scale and art scale).
int video_texture_scale();
// Where the view lies in the window, in window pixels.
SDL_FRect video_view_rect();
// 255 is normal, 0 black.
void video_set_brightness(uint8_t brightness);

// --- The frame record ---

// Writes one line per presented frame to path from now on: the seconds since the window opened,
// the milliseconds since the frame before (the first frame: since the window opened) and what
// the game was doing. False (logged) when the file can't be made. Closed by video_destroy.
bool video_open_frame_log(const char *path);
// Notes a frame just presented while the game was `doing` (a short text, cut to 63 characters).
// Once a minute, and at video_destroy, the longest frame of that stretch after the first one
// (which waited for the start-up) is logged as "video: longest frame 12.3 ms (doing)".
void video_frame_shown(const char *doing);

// The configured fixed view size (0 x 0 for automatic), and replacing it; the new size holds
// from the next video_begin_frame.
void video_view_size_setting(int *width, int *height);
void video_set_view_size_setting(int width, int height);
