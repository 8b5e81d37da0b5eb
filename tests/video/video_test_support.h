// Helpers for the video tests: planar sprite data, software renderers, and the shared test
// support (captured log lines among it).
#pragma once
#include <SDL3/SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

// The 4-plane form of one palette index (0..15) per pixel, as the game stores sprites and glyphs.
std::vector<uint8_t> planar_of(const std::vector<uint8_t> &pixels);

// A renderer drawing into a surface of its own, without any window.
struct SoftwareCanvas {
    SoftwareCanvas(int width, int height);
    ~SoftwareCanvas();
    SDL_Surface *surface;
    SDL_Renderer *renderer;
    void clear(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0);
    // The colour at (x, y) as r, g, b, a after everything drawn so far.
    SDL_Color at(int x, int y);
};

// A frame drawn the plain way the window tests compare against: the view texture cleared black,
// `scene` drawn into it at the texture scale, the window cleared black and the view copied in
// through the brightness.
void draw_plain_view(SDL_Renderer *renderer, uint8_t brightness, const std::function<void()> &scene);

// What the renderer's target shows, as red, green, blue bytes row after row (what a capture keeps).
std::vector<uint8_t> window_rgb(SDL_Renderer *renderer);

// Makes the window tests use the offscreen video driver and the dummy audio driver unless the
// environment names others.
void use_offscreen_drivers();
