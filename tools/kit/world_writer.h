// Writing the world tables of the GameImage: the hero's animation lists, the enemy script words,
// the carry, carried-form, falling-form, boss and harmful-kind tables, and the final sequence.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>
#include "kit/image_builder.h"
#include "world/enemy_fields.h"

// A looping animation list: the frames, then a jump back to the first frame.
std::vector<int16_t> kit_loop(std::initializer_list<int16_t> frames);

// The 30 hero animation lists (one per action; an empty list gives the address 0). The lists are
// stored one after another and their addresses go to 0x6EBF.
bool kit_put_hero_animations(KitImage *image, std::span<const std::vector<int16_t>, 30> lists);

// The enemy script words (880 at 0x87D5). A sequence is a run of frames (sprite number - 101, bit 13
// the script flag) ended by a jump to its loop point; sequences follow each other.
constexpr uint16_t KIT_SCRIPT_ADDRESS = 0x87D5;
constexpr size_t KIT_SCRIPT_WORDS = 880;
constexpr uint16_t KIT_SCRIPT_FLAG = 0x2000;
struct KitScript {
    std::vector<uint16_t> words;
};
// Appends frames and a jump back to the frame numbered loop_from; returns the first frame's address.
uint16_t kit_script_sequence(KitScript *script, std::initializer_list<uint16_t> frames, int loop_from = 0);
// Appends a frame that fires a shot: the frame with the script flag, then the two words the
// shooter reads (the shot's sprite number - 30 and its height above the enemy's feet).
void kit_script_shot_frame(KitScript *script, uint16_t frame, uint16_t shot_sprite, int8_t height);
bool kit_put_script(KitImage *image, const KitScript &script);

// The carry table (255 entries by sprite number - 101: low nibble the carried form 0..6 or 15,
// high nibble the falling form 0..5 or 15), the carried-form and falling-form sprites (as sprite
// number - 101), the boss ranges {first, count} and the harmful-kind words, one per enemy kind.
bool kit_put_carry_tables(KitImage *image, std::span<const uint8_t, 255> carry, std::span<const uint16_t, 7> carried,
                          std::span<const uint16_t, 6> falling);
bool kit_put_bosses(KitImage *image, std::span<const std::pair<uint16_t, uint16_t>> ranges);
constexpr uint16_t KIT_HARMLESS_KIND = 0x5A03;
bool kit_put_harmful_kinds(KitImage *image, std::span<const uint16_t, ENEMY_KIND_COUNT> words);

// The final sequence: walk list B (at most 19 words), walk list A (at most 10), the meeting list
// (at most 17) and a path of at most 18 points, followed by the end mark 0xDC, 0xFF.
bool kit_put_final_sequence(KitImage *image, std::span<const int16_t> walk_a, std::span<const int16_t> walk_b,
                            std::span<const int16_t> meeting, std::span<const std::pair<uint8_t, uint8_t>> path);
