// Putting the demo game together: the GameImage tables, the SQZ files and VEQ.COM.
#include <SDL3/SDL.h>
#include <string>
#include "kit/demo.h"
#include "kit/veq_writer.h"
#include "kit/world_writer.h"

// Starts from an empty file list and a fresh image, so a game can be rebuilt in place. The first
// failure skips the later table steps, yet files are still appended; after false, the contents are
// incomplete and must not be written out.
bool demo_build(DemoGame *game) {
    game->files.clear();
    game->image = KitImage{};
    KitImage *image = &game->image;

    std::vector<KitSprite> sprites = demo_sprites();
    // The count is checked first, so a list of the wrong length never reaches the tables. The same
    // list feeds SPREXP.SQZ below, which keeps the two in step.
    bool ok = sprites.size() == KIT_SPRITE_COUNT && kit_put_sprite_tables(image, sprites);
    game->files.push_back({"SPREXP.SQZ", kit_sprite_file(sprites), SQZ_LZW});

    std::array<KitColor, 16> font_palette = demo_font_palette();
    ok = ok && kit_put_font_palette(image, font_palette);
    game->files.push_back({"FONTS.SQZ", kit_font_file(demo_font()), SQZ_HUFFMAN});

    // Fixed tables first, then everything that is placed where there is room.
    ok = ok && demo_levels(image, &game->files);
    ok = ok && demo_world_tables(image);
    ok = ok && kit_put_music(image, demo_music());
    for (DemoFile &f : demo_pictures()) game->files.push_back(std::move(f));
    // The image may hold no error text, as when the sprite count is wrong; the colon is then
    // dropped too.
    if (!ok)
        SDL_Log("kit: the demo game could not be built%s%s", image->error.empty() ? "" : ": ", image->error.c_str());
    return ok;
}

bool demo_write(const char *dir) {
    DemoGame *game = new DemoGame;  // the image tables are large: keep them off the stack
    bool ok = demo_build(game);
    if (ok && !SDL_CreateDirectory(dir)) {
        SDL_Log("kit: can't create %s: %s", dir, SDL_GetError());
        ok = false;
    }
    if (ok) {
        std::vector<uint8_t> program = veq_build_program(game->image.bytes);
        std::vector<uint8_t> veq = veq_build_file(program, SQZ_LZW);
        ok = !veq.empty() && kit_write_file((std::string(dir) + "/VEQ.COM").c_str(), veq);
    }
    // Stops at the first failure; VEQ.COM and files already written stay in the directory.
    for (size_t i = 0; ok && i < game->files.size(); ++i) {
        const DemoFile &f = game->files[i];
        std::vector<uint8_t> packed = sqz_encode(f.data, f.method);
        // An empty result counts as a failed encode.
        ok = !packed.empty() && kit_write_file((std::string(dir) + "/" + f.name).c_str(), packed);
    }
    delete game;
    return ok;
}
