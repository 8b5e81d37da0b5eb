// Writes the seed corpora of the fuzz targets, one folder per target, from the demo game that the
// data kit builds (and a few texts of the formats the engine reads from people).
//
//   fuzz_seeds OUTDIR
#include <SDL3/SDL.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/assets.h"
#include "game/save.h"
#include "input/input.h"
#include "kit/demo.h"
#include "kit/sqz_writer.h"
#include "kit/veq_writer.h"
#include "world/level.h"
#include "world/tables.h"
#include "world/world.h"

namespace {

// Builds the demo game in memory and cuts its files, its GameImage and some literal texts into
// inputs laid out as the fuzz targets read them. Seeds go out through seed, which needs out_dir
// set first and clears all_written when a write fails; main turns that flag into the exit code.
// The saves come last: seed_saves writes the game to a temporary folder and loads it back through
// the engine's own readers.
std::string out_dir;
bool all_written = true;

void seed(const char *target, const std::string &name, const std::vector<uint8_t> &bytes) {
    const std::string dir = out_dir + "/" + target;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // The write stands left of && so that it is still tried after an earlier failure, while
    // all_written, once false, stays false.
    all_written = kit_write_file((dir + "/" + name).c_str(), bytes) && all_written;
}

void seed_text(const char *target, const std::string &name, const std::string &text) {
    seed(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Puts the selector bytes that a target reads first in front of the file or image that follows
// them.
std::vector<uint8_t> join(std::initializer_list<uint8_t> head, const std::vector<uint8_t> &body) {
    std::vector<uint8_t> bytes(head);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Real saves of the demo game: the continue point alone, and a quick save of every level after
// some play (right held, jump now and then), as the game writes them. The save target reads them
// with the identity they carry.
void seed_saves() {
    std::error_code error;
    // The random suffix makes it unlikely that two runs share a folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path(error) / ("lumbrel-seeds-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir, error);
    // The || stops at the first step that fails, and the folder is removed on this way out too.
    if (!demo_write(dir.string().c_str()) || !assets_load(dir.string().c_str()) || !world_tables_load() ||
        !level_list_build()) {
        all_written = false;
        std::filesystem::remove_all(dir, error);
        return;
    }
    // The save target takes the identity from the file itself, so the value is free, as long as
    // encoding and decoding here use the same one.
    constexpr uint64_t IDENTITY = 0x5EED5A7E0000CAFEull;
    SaveFile progress{};
    progress.progress = {2, 4, 17};
    seed("save", "continue", save_encode(progress, IDENTITY));
    for (int index = 0; index < level_count(); ++index) {
        World world{};
        if (!level_load(&world.level, index)) continue;
        world_start(&world);
        world_centre_camera(&world, WORLD_STEP_VIEW_WIDTH, WORLD_STEP_VIEW_HEIGHT);
        // Later levels play longer: index 0 runs 90 ticks, index 2 runs 170. The fifth input is
        // held for 4 ticks in every 17, the sixth for one tick in 50 (20, 70 and so on).
        for (int t = 0; t < 90 + 40 * index; ++t)
            world_step(&world, HeroInput{false, t > 5, false, false, t % 17 < 4, t % 50 == 20}, PHYSICS_DEFAULTS);
        SaveFile f{};
        f.progress = {index, 2 + index % 3, index * 7};
        f.has_quick_save = true;
        // The remainders vary the settings from level to level: of the two assist flags, index 0
        // sets neither, 1 both, 3 only the first and 4 only the second; the last number goes from
        // 100 down to 50 and starts again at index 6.
        f.play = SavePlay{static_cast<uint32_t>(200 + index), 2, 12, 3, 0, 0, index % 3, DIFFICULTY_MEDIUM,
                          PHYSICS_DEFAULTS, {index % 2 == 1, index % 3 == 1, 100 - 10 * (index % 6)}};
        f.world = save_world_of(world);
        const std::vector<uint8_t> bytes = save_encode(f, IDENTITY);
        // A refused save is still written below, but the program then exits with 1.
        if (save_decode(bytes.data(), bytes.size(), IDENTITY, nullptr) != SAVE_OK) {  // a seed the reader takes
            std::fprintf(stderr, "fuzz_seeds: the save of level %d is refused: %s\n", index + 1, save_refusal());
            all_written = false;
        }
        seed("save", "level" + std::to_string(index + 1), bytes);
        level_free(&world.level);
    }
    world_tables_free();
    std::filesystem::remove_all(dir, error);
}

// A level file is 256 bytes of map per row, then TILES_BYTES of tiles, then a tail of 35828 -
// 32768 = 3060 bytes. LEVEL_FIXED_SIZE is the tiles and the tail together.
constexpr size_t LEVEL_FIXED_SIZE = 35828, TILES_BYTES = 256 * 128;

// Between them the texts have LF and CRLF line ends, trailing comments, a section given twice, a
// header without its closing bracket and a repeated key.
constexpr const char *INI_TEXTS[] = {
    "[video]\nscale = 3\nfullscreen = false\nvsync = true\nmax_fps = 0\naspect = auto\nmin_view_height = 240\n"
    "view_size = auto\nupscale = auto\n\n[audio]\ndevice = adlib\nmaster_volume = 80\nmusic_volume = 100\n"
    "sfx_volume = 100\nmusic_buffer_ms = 2000\ntick_hz = 72.8260498046875\n\n[engine]\n"
    "logic_hz = 36.41302490234375\ngame_dir = game\ninterpolate = true\n",
    "; settings\r\n[input]\r\njump = Space, pad:a   ; jump\r\nleft = Left, pad:dpleft, pad:-leftx\r\n"
    "pad_up_threshold = 75\r\npad_up_delay = 3\r\npad_up_jumps = false\r\n",
    "[camera]\nmode = smooth\nspeed = 8\nease = 6\n[player]\ndifficulty = LOW\ninvincible = yes\nstart_lives = 5\n"
    "on_death = restart\naccel = 16\nfriction = 12\njump_frames = 3\n[camera]\nmode = tiles\n",
    "  [ Input ]  \n\tJUMP=Return#x\n[input\njump = Z\n[odd section]\na key = 1\na key = 2\n",
};

constexpr const char *REPLAY_TEXTS[] = {
    "lumbrel replay 1\nengine 0.3.0\nlevel 2\nview 426x240\ncamera original 8 6\ndifficulty HIGH\n40 R\n3 RJ\n12 -\n",
    ("lumbrel replay 1\r\nlevel 1\r\nview 640x360\r\ncamera smooth 4 0\r\ndifficulty low\r\n"
     "physics 16 12 64 48 32 32 48 3 6 16 192 64 15\r\n# a comment\r\n@118\r\n5 LRUDJA\r\n@4000000000\r\n2 a\r\n"),
    "lumbrel replay 1",
    // Millions of ticks in a few bytes, then a line that fails: refused without playing them.
    "lumbrel replay 1\nlevel 1\n9999999 -\n1 R J\n",
    "lumbrel replay 1\nlevel 99\nlevel 1 2 3 4 5\n",
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    out_dir = argv[1];
    auto *game = new DemoGame;
    if (!demo_build(game)) return 1;
    const std::vector<uint8_t> image(game->image.bytes.begin(), game->image.bytes.end());

    // The readers of game files.
    const std::vector<uint8_t> veq = veq_build_file(veq_build_program(image), SQZ_LZW);
    seed("unpack_exe", "veq", std::vector<uint8_t>(veq.begin() + 749, veq.end()));
    std::vector<uint8_t> sizes;
    for (const DemoFile &f : game->files) {
        // A file over 40,000 bytes is packed only with its own method, a smaller one with both,
        // and the suffix keeps the two seeds apart.
        for (SqzMethod method : {SQZ_LZW, SQZ_HUFFMAN})
            if (f.data.size() <= 40000 || method == f.method)
                seed("sqz_decode", f.name + (method == SQZ_LZW ? ".lzw" : ".huffman"),
                     sqz_encode(f.data, method));
        // 35828 is 0x8BF4 and a row adds 256 bytes, so a low byte of 0xF4 means a whole number of
        // rows: 64 rows make 52,212 bytes, and the division below gives 64 back.
        if (f.name.rfind("LEVEL", 0) == 0 && f.data.size() > LEVEL_FIXED_SIZE && (f.data.size() & 0xFF) == 0xF4) {
            const size_t rows = (f.data.size() - LEVEL_FIXED_SIZE) / 256;
            seed("world", f.name, join({uint8_t(rows - 1)}, f.data));
            // The level target takes the tail block first, then the map, then the tiles.
            const size_t map = rows * 256;
            // The level target adds 1 to the first byte, so 64 rows are stored as 63; the 0 asks
            // for a file of the exact size.
            std::vector<uint8_t> level = {uint8_t(rows - 1), 0};
            level.insert(level.end(), f.data.begin() + long(map + TILES_BYTES), f.data.end());
            level.insert(level.end(), f.data.begin(), f.data.begin() + long(map + TILES_BYTES));
            seed("level", f.name, level);
        } else if (f.data.size() == 66304 || f.data.size() == 32000) {
            // The first byte selects the fixed size in the picture target; its high bit is clear,
            // so the target packs the file with SQZ_LZW.
            seed("picture", f.name, join({uint8_t(f.data.size() == 66304 ? 0 : 1)}, f.data));
        } else if (f.name == "FONTS.SQZ") {
            std::vector<uint8_t> font = {0};
            // The font target puts these 48 palette bytes back at the same offset of an otherwise
            // zero image.
            font.insert(font.end(), image.begin() + 0x4C4, image.begin() + 0x4C4 + 48);
            font.insert(font.end(), f.data.begin(), f.data.end());
            seed("font", "demo", font);
            font[0] = 2;  // art scale 3
            seed("font", "demo-scale-3", font);
        } else if (f.name == "SPREXP.SQZ") {
            // The sprite table up to its end mark, then the file; and the first ten sprites alone.
            for (size_t at = 0x6665; image[at & 0xFFFF] || image[(at + 1) & 0xFFFF]; at += 2) {
                // Only a pair of two zeros ends the table; a pair with a single zero is copied.
                // The mask wraps the address at 64 KB.
                sizes.push_back(image[at & 0xFFFF]);
                sizes.push_back(image[(at + 1) & 0xFFFF]);
            }
            std::vector<uint8_t> atlas = {0};
            atlas.insert(atlas.end(), sizes.begin(), sizes.end());
            // The end mark, which the loop stopped at without copying.
            atlas.insert(atlas.end(), {0, 0});
            atlas.insert(atlas.end(), f.data.begin(), f.data.end());
            seed("atlas", "demo", atlas);
            std::vector<uint8_t> few = {0x81};
            size_t bytes = 0;
            for (size_t k = 0; k < 20 && k + 1 < sizes.size(); k += 2) {
                few.insert(few.end(), {sizes[k], sizes[k + 1]});
                // A 16 by 16 sprite adds 16 * 16 / 2 = 128 bytes, so the sum is how much of the
                // file the sprites taken so far fill.
                bytes += size_t(sizes[k]) * sizes[k + 1] / 2;
            }
            few.insert(few.end(), {0, 0});
            few.insert(few.end(), f.data.begin(), f.data.begin() + long(bytes));
            seed("atlas", "ten-sprites", few);
        }
    }

    // The readers of the GameImage.
    seed("world_tables", "demo", image);
    // The music target splits the second byte into two effects: song 5 gives 15, so effect 15 % 14
    // = 1 at the start and 15 / 14 = 1 half-way.
    for (uint8_t song : {0, 1, 2, 5})
        seed("music", "song" + std::to_string(song), join({song, uint8_t(song * 3)}, image));
    // The cast keeps the low eight bits: song 3 gives 270, stored as 14.
    for (uint8_t song : {0, 1, 3})
        seed("speaker", "song" + std::to_string(song), join({song, uint8_t(song * 90)}, image));
    seed("final_sequence", "demo", join({0}, image));
    // The player confirms on tick 40 and again every 256 ticks, while 0 in the seed above means
    // never.
    seed("final_sequence", "confirm", join({40}, image));

    // The texts people write.
    for (size_t k = 0; k < std::size(INI_TEXTS); ++k) {
        const std::string value = k % 2 ? "Space, pad:b" : "smooth";
        // The config target takes the first byte modulo its eight keys, so k = 0 to 3 picks
        // entries 0, 3, 6 and 1. The length must stay below 64, where the target's remainder would
        // cut it.
        std::vector<uint8_t> bytes = {uint8_t(k * 3), uint8_t(value.size())};
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.insert(bytes.end(), INI_TEXTS[k], INI_TEXTS[k] + SDL_strlen(INI_TEXTS[k]));
        seed("config", "ini" + std::to_string(k), bytes);
    }
    // The binding target picks its action from the text's first byte, so a seed's name tells whose
    // default it holds, not which action it will be bound to.
    for (int action = 0; action < INPUT_ACTION_COUNT; ++action)
        seed_text("binding", input_action_name(action), input_default_binding(action));
    seed_text("binding", "mixed", "pad:B ,  Space,pad:+lefty, pad:-lefty, pad:+rightx, Keypad 5");
    // The press target reads each of these both as a press list and as a command line.
    seed_text("press", "list", "10:jump,40:right,41:LEFT,x:up,5");
    seed_text("press", "command", "--shot a.bmp --at 2.5 --press 10:jump,40:jump 3 --debug");
    seed_text("press", "dump", "--dump-opl 3 2000");
    seed_text("press", "replay", "--replay run.txt --check");
    seed_text("trace_script", "script", "1-40:right,41:jump,50-60:ACTION,7:down,x:up,3-1:left");
    for (size_t k = 0; k < std::size(REPLAY_TEXTS); ++k)
        seed_text("replay", "replay" + std::to_string(k), REPLAY_TEXTS[k]);

    seed_saves();

    delete game;
    if (!all_written) std::fprintf(stderr, "fuzz_seeds: some seeds could not be written\n");
    return all_written ? 0 : 1;
}
