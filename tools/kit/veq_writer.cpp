/*
 * Builds a DOS program around the game image and packs it behind a loader stub. veq_build_program
 * lays the image into a zeroed buffer and fills in the MZ size fields; veq_build_file compresses
 * such a program with sqz_encode and joins loader, marker and stream. An empty vector from
 * veq_build_file means failure.
 */
#include "kit/veq_writer.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstring>

#include "data/assets.h"

std::vector<uint8_t> veq_build_program(std::span<const uint8_t> image, int header_paragraphs, size_t min_length) {
    header_paragraphs = std::max(header_paragraphs, 2);
    const size_t header = static_cast<size_t>(header_paragraphs) * 16;
    size_t length = std::max(header + GAME_IMAGE_START + image.size(), min_length);
    std::vector<uint8_t> program(length, 0);
    std::copy(image.begin(), image.end(), program.begin() + header + GAME_IMAGE_START);
    // MZ counts 512-byte pages, the last one perhaps partly filled: 1000 bytes give 2 pages with
    // 488 in the last. A remainder of 0 stands for a full last page.
    const size_t pages = (length + 511) / 512;
    const size_t last = length % 512;
    program[0] = 'M';
    program[1] = 'Z';
    program[2] = static_cast<uint8_t>(last);
    program[3] = static_cast<uint8_t>(last >> 8);
    program[4] = static_cast<uint8_t>(pages);
    program[5] = static_cast<uint8_t>(pages >> 8);
    program[8] = static_cast<uint8_t>(header_paragraphs);
    program[9] = static_cast<uint8_t>(header_paragraphs >> 8);
    return program;
}

std::vector<uint8_t> veq_build_file(std::span<const uint8_t> program, SqzMethod method, int loader_size) {
    if (loader_size < 749) {
        SDL_Log("kit: a VEQ.COM loader needs at least 749 bytes, not %d", loader_size);
        return {};
    }
    // The loader is never run by the engine: a greeting followed by filler, with no "MZ" pair.
    std::vector<uint8_t> file(static_cast<size_t>(loader_size), 0x90);
    static const char greeting[] = "Lumbrel demo game loader\r\n$";
    std::memcpy(file.data(), greeting, sizeof greeting - 1);
    std::vector<uint8_t> stream = sqz_encode(program, method);
    if (stream.empty()) return {};
    file.push_back('M');
    // The stream starts at an even offset in both cases: at 802 for a loader of 800 or of 801
    // bytes, because in the odd case its first byte doubles as the "Z".
    if (loader_size % 2 == 0) {
        file.push_back('Z');
    } else if (stream[0] != 'Z') {
        // The stream starts at the "Z": its size byte must be 0x5A.
        SDL_Log("kit: a marker at an odd offset needs a program of 0x5A0000 bytes or more");
        return {};
    }
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}
