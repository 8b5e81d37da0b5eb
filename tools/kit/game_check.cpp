/*
 * Checks a game directory for consistency: it unpacks the program, copies its data into a 64K
 * image, and compares the tables found there with the decoded SQZ files. kit_check_game drives the
 * work, and its helpers append messages to the shared GameCheck and carry on, so one run can
 * report many faults; only a program that is missing or does not unpack ends it early. On the way,
 * count_uses tallies which tile classes, enemies and elevators the levels contain. kit_check_uses
 * turns such a tally into a list of what is lacking, so it needs the counts gathered first.
 */
#include "kit/game_check.h"

#include <SDL3/SDL.h>
#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include "data/assets.h"
#include "data/game_files.h"
#include "data/sqz.h"
#include "kit/sqz_writer.h"

namespace {

// The attribute names parameter 2 as a printf format, which lets the compiler check the arguments
// of each call.
void fault(GameCheck *r, const char *format, ...) SDL_PRINTF_VARARG_FUNC(2);
void fault(GameCheck *r, const char *format, ...) {
    // Longer messages are cut to 255 characters and the closing zero.
    char text[256];
    va_list args;
    va_start(args, format);
    SDL_vsnprintf(text, sizeof text, format, args);
    va_end(args);
    r->faults.emplace_back(text);
}

// Decodes a file of the game directory; a fault when it is missing or damaged.
bool decode(const char *dir, const char *name, std::vector<uint8_t> *out, GameCheck *r) {
    std::vector<uint8_t> raw;
    if (!kit_read_game_file(dir, name, &raw)) {
        fault(r, "%s is missing", name);
        return false;
    }
    size_t size = 0;
    uint8_t *data = sqz_decode(raw.data(), raw.size(), &size);
    if (!data) {
        fault(r, "%s is not a valid SQZ file", name);
        return false;
    }
    // The decoder's buffer has to be released here, so the bytes are copied out first.
    out->assign(data, data + size);
    SDL_free(data);
    return true;
}

// Skips n lists that end with 0xFFFF, from start; returns the offset of list n or -1.
long find_list(const uint8_t *image, uint32_t start, uint32_t end, int n) {
    // With n = 0 the start comes back untested. Asking for list 1 from a list's own start
    // therefore tells whether that list ends before the table does.
    uint32_t at = start;
    for (int i = 0; i < n; ++i) {
        while (at + 1 < end && image_word(image, at) != 0xFFFF) at += 2;
        // The whole two-byte end mark must lie inside the table; half a word at the end counts as
        // running out.
        if (at + 1 >= end) return -1;
        at += 2;
    }
    return at;
}

// For each of the 16 songs, walks the channel list and follows every stream it names, then the
// speaker stream if there is one. Both lists must be shown to end first, because the channel loop
// below has no bound but the 0xFFFF mark.
void check_music(const uint8_t *image, GameCheck *r) {
    for (int song = 0; song < 16; ++song) {
        long channels = find_list(image, 0x515, 0x675, song);
        long instruments = find_list(image, 0x675, 0x917, song);
        if (channels < 0 || instruments < 0 || find_list(image, static_cast<uint32_t>(channels), 0x675, 1) < 0 ||
            find_list(image, static_cast<uint32_t>(instruments), 0x917, 1) < 0) {
            fault(r, "song %d: its channel or instrument list runs out of its table", song);
            continue;
        }
        int count = 0;
        for (uint32_t at = static_cast<uint32_t>(channels); image_word(image, at) != 0xFFFF; at += 2) {
            std::string why;
            if (!kit_check_stream(image, image_word(image, at), &why))
                fault(r, "song %d channel %d: %s", song, count, why.c_str());
            ++count;
        }
        r->song_channels[song] = count;
        // The records take 0xB07 - 0x9B3 = 340 bytes, which is 20 of 17 bytes. One is needed
        // beyond the channels counted, so 19 channels pass and 20 are a fault.
        if (count + 1 > (0xB07 - 0x9B3) / 17) fault(r, "song %d: %d channels overrun the channel records", song, count);
        uint16_t speaker = image_word(image, 0x982 + 2 * static_cast<uint32_t>(song));
        r->speaker_song[song] = speaker != 0;
        std::string why;
        if (speaker != 0 && !kit_check_stream(image, speaker, &why)) fault(r, "speaker song %d: %s", song, why.c_str());
    }
    for (int k = 0; k < 14; ++k) {
        // An instrument is 11 bytes long, so 0xFFF5 is the last offset at which one still fits in
        // 64K.
        uint16_t at = image_word(image, 0x156 + 2 * static_cast<uint32_t>(k));
        if (at == 0 || at > 0xFFF5) fault(r, "sound effect %d has no instrument", k);
    }
}

// An animation is a run of words closed by one with the top bit set, which is a negative jump in
// bytes counted from its own place. A zero pointer means the action has no animation and is passed
// over.
void check_hero_animations(const uint8_t *image, GameCheck *r) {
    for (int action = 0; action < 30; ++action) {
        uint16_t at = image_word(image, 0x6EBF + 2 * static_cast<uint32_t>(action));
        if (at == 0) continue;
        int index = 0;
        while (index < 64 && !(image_word(image, at + 2u * static_cast<uint32_t>(index)) & 0x8000)) ++index;
        int16_t jump = static_cast<int16_t>(image_word(image, at + 2u * static_cast<uint32_t>(index)));
        // Bytes are halved to words: with the jump at index 4, -8 leads to 4 - 4 = 0, the first
        // frame, while -10 gives -1, before the start. A jump at index 0 would leave no frame to
        // show.
        if (index == 64 || index == 0 || index + jump / 2 < 0)
            fault(r, "hero animation %d does not loop within itself", action);
    }
}

// The three lists lie back to back, and room is the number of words up to the next: 0x65E3 + 2 *
// 19 = 0x6609. The jump word must fall inside that room, after at least one other word.
void check_final_sequence(const uint8_t *image, GameCheck *r) {
    const struct {
        uint32_t at;
        int room;
        const char *name;
    } lists[] = {{0x65E3, 19, "walk B"}, {0x6609, 10, "walk A"}, {0x661D, 17, "meeting"}};
    for (const auto &l : lists) {
        int n = 0;
        while (n < l.room && !(image_word(image, l.at + 2u * static_cast<uint32_t>(n)) & 0x8000)) ++n;
        if (n < 1 || n >= l.room) fault(r, "final sequence: the %s list has no jump in its room", l.name);
    }
    // The two bytes form the word 0xFFDC, or -36 as a signed number: a jump back over 18 points of
    // two bytes.
    if (image[0x663F + 36] != 0xDC || image[0x663F + 37] != 0xFF)
        fault(r, "final sequence: the path does not end after 18 points");
}

// Adds what one decoded level file uses: each thing counts once per level.
void count_uses(const std::vector<uint8_t> &file, int rows, GameCheckUses *u) {
    const size_t tail = static_cast<size_t>(rows) * 256 + 32768;
    // The tables read below start after the map and 32768 more bytes, and a shorter file is left
    // uncounted rather than read past its end.
    if (file.size() < tail + 0xBF4) return;
    const uint8_t *b = file.data() + tail;
    // These flags keep a thing that occurs many times in a level from adding more than one to its
    // total. The two bonus counters are different: they go up for each bonus.
    bool wall[7] = {}, floor[14] = {}, ceiling[5] = {}, kind[19] = {}, object[100] = {}, elevator[4] = {};
    for (int at = 0; at < rows * 256; ++at) {
        const uint8_t t = file[static_cast<size_t>(at)];
        // A tile number indexes three tables of 256 bytes: wall, floor and ceiling class. The
        // ceiling's top bit is masked off, so 0x83 counts as class 3.
        if (b[t] < 7) wall[b[t]] = true;
        if (b[0x100 + t] < 14) floor[b[0x100 + t]] = true;
        if ((b[0x200 + t] & 0x7F) < 5) ceiling[b[0x200 + t] & 0x7F] = true;
    }
    for (int i = 0; i < 100; ++i) {  // bonuses sit over the map: their tiles count too
        const uint8_t *r = b + 0x90A + 4 * i;
        if (r[0] == 0xFF && r[2] == 0xFF) continue;
        const uint8_t t = r[0];
        if (b[t] < 7) wall[b[t]] = true;
        if (b[0x100 + t] < 14) floor[b[0x100 + t]] = true;
        if ((b[0x200 + t] & 0x7F) < 5) ceiling[b[0x200 + t] & 0x7F] = true;
        // Tiles 253 to 255 count as energy. Any other bonus tile needs wall class 4, 5 or 6, or it
        // is counted as empty.
        if (t > 252) ++u->energy_bonuses;
        else if (b[t] != 4 && b[t] != 5 && b[t] != 6) ++u->empty_bonuses;
    }
    for (int i = 0; i < 40; ++i) {
        const int sprite = b[0x300 + 6 * i] | b[0x301 + 6 * i] << 8;
        // The low 13 bits hold the number, so 0x2005 counts as object 5; 0xFFFF marks an unused
        // slot.
        if (sprite != 0xFFFF && (sprite & 0x1FFF) < 100) object[sprite & 0x1FFF] = true;
    }
    for (int i = 0; i < 50; ++i) {
        const uint8_t *e = b + 0x3F6 + 26 * i;
        if ((e[4] | e[5] << 8) == 0xFFFF) continue;
        const int k = (e[6] | e[7] << 8) & 0x1FFF;
        if (k < 19) kind[k] = true;
    }
    for (int i = 0; i < 10; ++i) {
        const uint8_t *e = b + 0xB28 + 20 * i;
        if ((e[4] | e[5] << 8) != 0xFFFF && e[16] < 4) elevator[e[16]] = true;
    }
    bool gate = false;
    for (int i = 0; i < 20; ++i) gate = gate || b[0xA9C + 7 * i] != 0xFF;
    for (int i = 1; i < 7; ++i) u->wall[i] += wall[i];
    for (int i = 1; i < 14; ++i) u->floor[i] += floor[i];
    for (int i = 1; i < 5; ++i) u->ceiling[i] += ceiling[i];
    for (int i = 0; i < 19; ++i) u->enemy_kind[i] += kind[i];
    for (int i = 0; i < 100; ++i) u->object[i] += object[i];
    for (int i = 0; i < 4; ++i) u->elevator[i] += elevator[i];
    u->gates += gate;
}

}  // namespace

// Lists what fewer than at_least levels use. Class 0 of walls, floors and ceilings is not asked
// for, while enemy kinds and elevator directions start at 0. Empty bonuses are reported whatever
// at_least is.
std::vector<std::string> kit_check_uses(const GameCheckUses &u, int at_least) {
    std::vector<std::string> lacking;
    auto need = [&](int count, const std::string &what) {
        if (count < at_least) lacking.push_back(what + (count == 0 ? " is never used" : " is used in one level only"));
    };
    for (int i = 1; i < 7; ++i) need(u.wall[i], "wall class " + std::to_string(i));
    for (int i = 1; i < 14; ++i) need(u.floor[i], "floor class " + std::to_string(i));
    for (int i = 1; i < 5; ++i) need(u.ceiling[i], "ceiling class " + std::to_string(i));
    for (int i = 0; i < 19; ++i) need(u.enemy_kind[i], "enemy kind " + std::to_string(i));
    static const char *const WAYS[] = {"up", "right", "down", "left"};
    for (int i = 0; i < 4; ++i) need(u.elevator[i], std::string("an elevator setting off ") + WAYS[i]);
    need(u.gates, "a gate");
    need(u.bosses, "a boss hall");
    if (u.empty_bonuses > 0) lacking.push_back(std::to_string(u.empty_bonuses) + " bonuses give nothing");
    return lacking;
}

// False covers both a name that is not found and a file that cannot be read.
bool kit_read_game_file(const char *dir, const char *name, std::vector<uint8_t> *bytes) {
    char path[4096];
    return game_files_find(dir, name, path, sizeof path) && kit_read_file(path, bytes);
}

// Plays a stream without sound until it ends or is proved to loop, and sets why only when it
// returns false. The 16-bit position wraps at 64K, so image must hold all 65536 bytes.
bool kit_check_stream(const uint8_t *image, uint16_t start, std::string *why) {
    uint16_t pc = start, back = 0;
    uint8_t repeat = 0;
    // A place alone does not prove a loop: a phrase may be called from two points, and a repeated
    // passage comes round with a lower count. The return address and the count are therefore part
    // of the key.
    std::set<std::tuple<uint16_t, uint16_t, uint8_t>> seen;
    long budget = 1000000;  // bytes read in all: a stream that long is not music
    for (int notes = 0; notes < 100000; ++notes) {
        int commands = 0;
        for (;;) {
            uint8_t b = image[pc];
            if (b < 0x80) break;
            if (--budget < 0) {
                *why = "the stream never ends nor loops";
                return false;
            }
            // The state is recorded only after a note, so a loop made of commands alone, such as a
            // jump to itself, is caught by this limit.
            if (++commands > 10000) {
                *why = "commands run on without a note";
                return false;
            }
            if (b >= 0xF5) return true;
            uint16_t operand = image_word(image, static_cast<uint16_t>(pc + 1));
            switch (b) {
            case 0xF0:
                // Returns past the command byte and its two-byte operand. There is one return
                // address, so a call inside a phrase replaces the outer one.
                back = static_cast<uint16_t>(pc + 3);
                pc = operand;
                break;
            case 0xF1:
                repeat = image[static_cast<uint16_t>(pc + 1)];
                pc = static_cast<uint16_t>(pc + 2);
                break;
            case 0xF2:
                // The count is lowered before the test: a count of 3 plays the passage three
                // times, and 0 wraps to 255 and plays it 256 times.
                --repeat;
                pc = repeat != 0 ? operand : static_cast<uint16_t>(pc + 3);
                break;
            case 0xF3: pc = back; break;
            case 0xF4: pc = operand; break;
            default: pc = static_cast<uint16_t>(pc + 1); break;
            }
        }
        pc = static_cast<uint16_t>(pc + 1);
        if (!seen.insert({pc, back, repeat}).second) return true;  // the same place again: the stream loops
    }
    *why = "the stream never ends nor loops";
    return false;
}

// Appends to r and clears nothing, so the caller should pass a fresh GameCheck.
void kit_check_game(const char *dir, GameCheck *r) {
    std::vector<uint8_t> veq;
    if (!kit_read_game_file(dir, "veq.com", &veq)) {
        fault(r, "VEQ.COM is missing");
        return;
    }
    size_t length = 0;
    uint8_t *program = assets_unpack_exe(veq.data(), veq.size(), &length);
    if (!program) {
        fault(r, "VEQ.COM does not unpack");
        return;
    }
    // The word at offset 8 of a DOS EXE header gives the header's size in paragraphs of 16 bytes.
    size_t header = static_cast<size_t>(program[8] | (program[9] << 8)) * 16;
    // A full 64K filled with zeros lets every 16-bit offset be looked up, even when the program
    // supplies fewer bytes.
    std::vector<uint8_t> image(65536, 0);
    if (header + GAME_IMAGE_START >= length)
        fault(r, "VEQ.COM's program is too short for the image");
    else
        std::memcpy(image.data(), program + header + GAME_IMAGE_START,
                    std::min<size_t>(65536, length - header - GAME_IMAGE_START));
    SDL_free(program);
    const uint8_t *im = image.data();

    // Sprites: the size table must cover SPREXP.SQZ exactly.
    int n = 0;
    size_t covered = 0;
    while (n < 400 && image_word(im, 0x6665 + 2u * static_cast<uint32_t>(n)) != 0) {
        // A sprite takes half the product of its two size bytes: 16 by 16 gives 128 bytes. A zero
        // word ends the table.
        covered += static_cast<size_t>(im[0x6665 + 2 * n] * im[0x6666 + 2 * n]) / 2;
        ++n;
    }
    r->sprite_count = n;
    // The search goes up to 400 so that a table longer than its 356 places can be noticed and its
    // length reported.
    if (n > 356) fault(r, "%d sprites: the size table runs into the hot spots", n);
    std::vector<uint8_t> data;
    if (decode(dir, "sprexp.sqz", &data, r) && data.size() != covered)
        fault(r, "the sprite table covers %llu bytes, SPREXP.SQZ has %llu", static_cast<unsigned long long>(covered), static_cast<unsigned long long>(data.size()));
    if (decode(dir, "fonts.sqz", &data, r) && data.size() != 41 * 48)
        fault(r, "FONTS.SQZ has %llu bytes, not 1968", static_cast<unsigned long long>(data.size()));
    for (const char *picture : {"vokle.sqz", "titre.sqz", "menu.sqz", "levela.sqz"}) {
        if (decode(dir, picture, &data, r) && data.size() != 32000 && data.size() != 66304)
            fault(r, "%s is not a 320x200 picture (%llu bytes)", picture, static_cast<unsigned long long>(data.size()));
    }

    // The level list and its files.
    const char *letters = "0123456789abcdefghij";
    uint32_t title_at = 0x5104;
    for (int i = 0; i < 20; ++i) {
        // The 20 titles are packed one after another, each closed by a zero, so unused slots must
        // be read too or later levels would get the wrong title.
        std::string title;
        while (title_at < 0x523C && im[title_at] != 0) title.push_back(static_cast<char>(im[title_at++]));
        if (title_at >= 0x523C) fault(r, "the level titles run into the play positions");
        ++title_at;
        int position = im[0x523C + i];
        if (position == 255) continue;
        if (i == 10) fault(r, "letter a is a level, but LEVELA.SQZ is the ending picture");
        if (title.size() > 47) fault(r, "level %c: its title is longer than 47 characters", letters[i]);
        int rows = im[0x50A0 + i];
        r->levels.push_back({i, position, title, rows, im[0x508C + i], im[0x50B4 + i]});
        r->uses.bosses += im[0x50B4 + i] > 0;
        char name[16];
        SDL_snprintf(name, sizeof name, "level%c.sqz", letters[i]);
        // 35828 is the 32768 bytes after the map plus the 0xBF4 bytes of tables; each row adds
        // 256, so 10 rows make 38388.
        if (decode(dir, name, &data, r) && (rows == 0 || data.size() != 35828 + static_cast<size_t>(rows) * 256))
            fault(r, "%s has %llu bytes, %d rows are listed", name, static_cast<unsigned long long>(data.size()), rows);
        else if (rows > 0)
            count_uses(data, rows, &r->uses);
    }
    // Puts the levels in playing order; those with equal positions stay in letter order.
    std::stable_sort(r->levels.begin(), r->levels.end(), [](const GameCheckLevel &a, const GameCheckLevel &b) {
        return a.play_position < b.play_position;
    });
    if (r->levels.empty()) fault(r, "the level list is empty");

    check_music(im, r);
    check_hero_animations(im, r);
    check_final_sequence(im, r);
}
