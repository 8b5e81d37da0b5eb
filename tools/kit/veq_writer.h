// Writing VEQ.COM: a loader stub, the "MZ" marker and the packed DOS program that carries the
// GameImage 0x68F0 bytes into its load module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>
#include "kit/sqz_writer.h"

// A DOS program in the MZ format whose load module holds `image` at offset 0x68F0 (bytes before
// it are zero). header_paragraphs is the MZ header size in 16-byte paragraphs (at least 2); the
// program is padded with zeros to min_length bytes.
std::vector<uint8_t> veq_build_program(std::span<const uint8_t> image, int header_paragraphs = 2,
                                       size_t min_length = 0);

// The VEQ.COM file: a loader of `loader_size` bytes (at least 749, no "MZ" in it), then the
// program packed with `method`. When loader_size is odd the marker's "M" stands at an odd
// offset and the stream begins at its "Z", so the program must be at least 0x5A0000 bytes:
// the caller passes such a program. Returns an empty vector when the layout cannot be made.
std::vector<uint8_t> veq_build_file(std::span<const uint8_t> program, SqzMethod method, int loader_size = 800);
