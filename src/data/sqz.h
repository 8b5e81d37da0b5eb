// Decoding the game's compressed .SQZ files (bytes in, a new buffer out; reading them is
// game_files'), and the 4-plane picture converter.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes one SQZ stream. Returns a new buffer (release it with SDL_free) and stores its size,
// or returns nullptr when the stream is damaged. Keeps no state between calls: any thread may
// decode at any time.
uint8_t *sqz_decode(const uint8_t *bytes, size_t count, size_t *decoded_size);

// Converts a planar picture (4 planes of width*height/8 bytes each) to one palette index per byte.
void sqz_planar_to_pixels(const uint8_t *planar, int width, int height, uint8_t *pixels);
