/*
 * Gives the video tests sprite data in planes, a canvas in memory, and ways to read back or
 * rebuild what a window shows. A reference frame comes from draw_plain_view, which takes its sizes
 * from the current video module state and doesn't present, so window_rgb can read it straight
 * afterwards.
 */
#include "video_test_support.h"

#include <gtest/gtest.h>

#include "video/video.h"

// The four planes follow one another, lowest bit first, with the leftmost pixel in a byte's
// highest bit. Eight pixels 5, 0, 0, 0, 0, 0, 0, 1 give 0x81, 0, 0x80, 0. The pixel count should
// be a multiple of 8, as a remainder is dropped.
std::vector<uint8_t> planar_of(const std::vector<uint8_t> &pixels) {
    size_t plane = pixels.size() / 8;
    std::vector<uint8_t> out(plane * 4, 0);
    for (int i = 0; i < 4; i++)
        for (size_t p = 0; p < plane * 8; p++)
            if (pixels[p] >> i & 1) out[i * plane + p / 8] |= (uint8_t)(0x80 >> (p % 8));
    return out;
}

SoftwareCanvas::SoftwareCanvas(int width, int height) {
    surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ABGR8888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
}

SoftwareCanvas::~SoftwareCanvas() {
    // The renderer draws into the surface, so it has to go first.
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}

void SoftwareCanvas::clear(uint8_t r, uint8_t g, uint8_t b) {
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
}

SDL_Color SoftwareCanvas::at(int x, int y) {
    // SDL queues drawing commands, so without the flush the surface could still lack the latest
    // ones.
    SDL_FlushRenderer(renderer);
    SDL_Color c = {0, 0, 0, 0};
    SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Takes effect only when called before SDL_Init.
void use_offscreen_drivers() {
    if (!SDL_getenv("SDL_VIDEO_DRIVER")) SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    if (!SDL_getenv("SDL_AUDIO_DRIVER")) SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
}

std::vector<uint8_t> window_rgb(SDL_Renderer *renderer) {
    std::vector<uint8_t> out;
    SDL_Surface *shot = SDL_RenderReadPixels(renderer, nullptr);
    SDL_Surface *rgb = shot ? SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGB24) : nullptr;
    if (rgb)
        for (int y = 0; y < rgb->h; y++) {
            const auto *row = static_cast<const uint8_t *>(rgb->pixels) + (size_t)y * rgb->pitch;
            // Copies just the w * 3 colour bytes, as the pitch may include padding at the end of a
            // row. The result stays empty if the window can't be read.
            out.insert(out.end(), row, row + (size_t)rgb->w * 3);
        }
    SDL_DestroySurface(rgb);
    SDL_DestroySurface(shot);
    return out;
}

void draw_plain_view(SDL_Renderer *renderer, uint8_t brightness, const std::function<void()> &scene) {
    const int t = video_texture_scale();
    SDL_Texture *view = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                          video_view_width() * t, video_view_height() * t);
    ASSERT_NE(view, nullptr) << SDL_GetError();
    SDL_SetTextureScaleMode(view, SDL_SCALEMODE_NEAREST);
    SDL_SetRenderTarget(renderer, view);
    // The scene draws in view pixels and the scale spreads them over the texture: at 3, a 426 x
    // 240 view fills 1278 x 720.
    SDL_SetRenderScale(renderer, (float)t, (float)t);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    scene();
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderScale(renderer, 1, 1);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Multiplies each channel by brightness / 255 during the copy, so the scene itself is drawn at
    // full colour.
    SDL_SetTextureColorMod(view, brightness, brightness, brightness);
    const SDL_FRect where = video_view_rect();
    SDL_RenderTexture(renderer, view, nullptr, &where);
    SDL_FlushRenderer(renderer);
    SDL_DestroyTexture(view);
}
