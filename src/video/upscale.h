// The art upscaler: Scale2x and Scale3x, and scale 4 as two Scale2x passes. Runs once per
// asset at load time. Values are only compared and copied, so they may be RGBA colours or
// palette indices widened to 32 bits; no new value is ever made.
#pragma once
#include <cstdint>

// What a neighbour outside the pixel's block reads as: the nearest pixel inside the block, or 0.
enum UpscaleEdge : int32_t { UPSCALE_CLAMP, UPSCALE_ZERO };

// Enlarges width x height pixels by factor (1..4; 4 is two Scale2x passes) with the
// neighbourhood of every pixel kept inside its block (block sizes of 0 or less mean the whole
// width or height). Returns a new array of (width * factor) x (height * factor) values, released
// with SDL_free, or nullptr when memory runs out or the arguments make no picture.
uint32_t *upscale_pixels(const uint32_t *pixels, int width, int height, int factor,
                         int block_width, int block_height, UpscaleEdge edge);

// The Scale2x step alone, same arguments and ownership as above.
uint32_t *upscale_2x(const uint32_t *pixels, int width, int height, int block_width,
                     int block_height, UpscaleEdge edge);

// The same for a picture of one palette index per byte: a new array of (width * factor) x
// (height * factor) bytes (SDL_free), or nullptr when memory runs out or the arguments make no
// picture. Factor 1 gives a copy.
uint8_t *upscale_indices(const uint8_t *pixels, int width, int height, int factor, int block_width, int block_height,
                         UpscaleEdge edge);
