/*
 * Turns animation lists, script words, table entries and path points into 16-bit words or bytes
 * and stores them in a KitImage. The hero lists go into a block obtained from kit_image_alloc,
 * with their addresses in a separate table; the other tables have fixed addresses. Enemy scripts
 * are first collected in a KitScript, and kit_put_script then stores the collected words in one
 * go. The jump words built here are negative byte offsets counted from the jump word itself. The
 * functions that store into the image return false on failure, and tables put before the failing
 * step stay written.
 */
#include "kit/world_writer.h"

#include <SDL3/SDL.h>

// Three frames give the jump -6, which is three words back from the jump word. With no frames the
// jump is 0, a list that kit_put_hero_animations refuses.
std::vector<int16_t> kit_loop(std::initializer_list<int16_t> frames) {
    std::vector<int16_t> list(frames);
    list.push_back(static_cast<int16_t>(-2 * static_cast<int>(frames.size())));
    return list;
}

bool kit_put_hero_animations(KitImage *image, std::span<const std::vector<int16_t>, 30> lists) {
    size_t total = 0;
    for (const auto &list : lists) total += list.size() * 2;
    // The last argument equals KIT_SCRIPT_ADDRESS, where the script words begin.
    int32_t base = kit_image_alloc(image, total, "hero animations", 0x7300, 0x87D5);
    if (base < 0) return false;
    std::vector<uint16_t> addresses;
    std::vector<uint16_t> words;
    for (const auto &list : lists) {
        // An empty list adds no words, so it doesn't move the lists after it. A list ending in 0
        // or more stops the work before any word or address is put.
        if (list.empty() || list.back() >= 0) {
            if (!list.empty()) {
                SDL_Log("kit: a hero animation list must end with a jump");
                return false;
            }
            addresses.push_back(0);
            continue;
        }
        // With base 0x7300 and a first list of 4 words, the second list gets the address 0x7308.
        addresses.push_back(static_cast<uint16_t>(base + words.size() * 2));
        for (int16_t w : list) words.push_back(static_cast<uint16_t>(w));
    }
    bool ok = kit_image_put_words(image, static_cast<uint32_t>(base), words, "hero animations");
    return ok && kit_image_put_words(image, 0x6EBF, addresses, "hero animation addresses");
}

// The address is taken before the insertion, while the size still points at the first new word.
// With 5 frames and loop_from 2, the jump is -6 and lands on the third frame. A negative loop_from
// reaches words appended earlier: one frame and -3 loop back to the start of a shot frame placed
// just before it.
uint16_t kit_script_sequence(KitScript *script, std::initializer_list<uint16_t> frames, int loop_from) {
    uint16_t first = static_cast<uint16_t>(KIT_SCRIPT_ADDRESS + script->words.size() * 2);
    script->words.insert(script->words.end(), frames.begin(), frames.end());
    int back = static_cast<int>(frames.size()) - loop_from;
    // The jump word is a byte offset from its own address to the loop point.
    script->words.push_back(static_cast<uint16_t>(-2 * back));
    return first;
}

void kit_script_shot_frame(KitScript *script, uint16_t frame, uint16_t shot_sprite, int8_t height) {
    // Bit 13 keeps the two data words from being found as frames by the script search.
    script->words.push_back(static_cast<uint16_t>(frame | KIT_SCRIPT_FLAG));
    // The mask keeps the difference out of the flag bit: sprite 130 gives 0x2064.
    script->words.push_back(static_cast<uint16_t>(((shot_sprite - 30) & 0x1FFF) | KIT_SCRIPT_FLAG));
    // Going through uint8_t stops a negative height from spreading its sign into the high byte: -5
    // gives 0x20FB.
    script->words.push_back(static_cast<uint16_t>(KIT_SCRIPT_FLAG | static_cast<uint8_t>(height)));
}

bool kit_put_script(KitImage *image, const KitScript &script) {
    if (script.words.size() > KIT_SCRIPT_WORDS) {
        SDL_Log("kit: %llu script words, the table holds %llu", static_cast<unsigned long long>(script.words.size()), static_cast<unsigned long long>(KIT_SCRIPT_WORDS));
        return false;
    }
    std::vector<uint16_t> words = script.words;
    // Padding with zeros means a short script overwrites the whole table, from 0x87D5 to 0x8EB4.
    words.resize(KIT_SCRIPT_WORDS, 0);
    return kit_image_put_words(image, KIT_SCRIPT_ADDRESS, words, "script words");
}

bool kit_put_carry_tables(KitImage *image, std::span<const uint8_t, 255> carry, std::span<const uint16_t, 7> carried,
                          std::span<const uint16_t, 6> falling) {
    // The three tables lie end to end: 7 carried words from 0x6FC5 reach 0x6FD3, and 6 falling
    // words from there reach 0x6FDF, where the carry bytes start. The fixed span sizes keep them
    // from overlapping.
    bool ok = kit_image_put(image, 0x6FDF, carry, "carry table");
    ok = ok && kit_image_put_words(image, 0x6FC5, carried, "carried forms");
    return ok && kit_image_put_words(image, 0x6FD3, falling, "falling forms");
}

bool kit_put_bosses(KitImage *image, std::span<const std::pair<uint16_t, uint16_t>> ranges) {
    std::vector<uint16_t> words;
    for (const auto &[first, count] : ranges) {
        words.push_back(first);
        words.push_back(count);
    }
    // The pair 0xFFFF, 0 closes the list, and stands alone when there are no ranges.
    words.push_back(0xFFFF);
    words.push_back(0);
    return kit_image_put_words(image, 0x7255, words, "boss list");
}

bool kit_put_harmful_kinds(KitImage *image, std::span<const uint16_t, ENEMY_KIND_COUNT> words) {
    return kit_image_put_words(image, 0x8EDB, words, "harmful kinds");
}

// The room is counted in words, not bytes. The minimum of 2 leaves at least one entry before the
// jump.
static bool put_list(KitImage *image, uint32_t at, std::span<const int16_t> list, size_t room, const char *name) {
    if (list.size() < 2 || list.size() > room || list.back() >= 0) {
        SDL_Log("kit: %s needs 2 to %llu words ending with a jump", name, static_cast<unsigned long long>(room));
        return false;
    }
    std::vector<uint16_t> words(list.begin(), list.end());
    return kit_image_put_words(image, at, words, name);
}

bool kit_put_final_sequence(KitImage *image, std::span<const int16_t> walk_a, std::span<const int16_t> walk_b,
                            std::span<const int16_t> meeting, std::span<const std::pair<uint8_t, uint8_t>> path) {
    // Each room is the distance to the next table: 19 words from 0x65E3 end at 0x6609, 10 more at
    // 0x661D, and 17 more at 0x663F, where the path starts.
    bool ok = put_list(image, 0x65E3, walk_b, 19, "final walk B");
    ok = ok && put_list(image, 0x6609, walk_a, 10, "final walk A");
    ok = ok && put_list(image, 0x661D, meeting, 17, "final meeting");
    if (!ok) return false;
    // An empty path must be refused here because the padding below copies path.back().
    if (path.empty() || path.size() > 18) {
        SDL_Log("kit: the final path needs 1 to 18 points");
        return false;
    }
    std::vector<uint8_t> bytes;
    for (const auto &[x, y] : path) {
        bytes.push_back(x);
        bytes.push_back(y);
    }
    // The end mark counts only from the 19th entry on: a shorter path repeats its last point.
    while (bytes.size() < 36) {
        bytes.push_back(path.back().first);
        bytes.push_back(path.back().second);
    }
    // The mark always fills bytes 36 and 37, right after 18 points of two bytes. A path of 5
    // points therefore gets 13 copies of its last one first.
    bytes.push_back(0xDC);
    bytes.push_back(0xFF);
    return kit_image_put(image, 0x663F, bytes, "final path");
}
