/*
 * Builds made-up programs with the test kit and checks that the asset code unpacks them, loads
 * them from a game folder and refuses damaged ones. The first tests hand packed bytes straight to
 * the unpacker; the later ones write a file to a temporary folder and go through assets_load. The
 * accessors for image, folder and error text take no handle, so each check has to follow the load
 * it is about.
 */
#include "data/assets.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "kit/veq_writer.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Adding i >> 8 shifts each 256-byte block by one, so data misplaced by a whole block shows up:
// byte 0 is 0, byte 256 is 1.
Bytes test_image(size_t size) {
    Bytes image(size);
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    return image;
}

// A failure leaves program as it was; on success the caller owns the unpacked buffer, which is
// copied and freed here.
bool unpack(const Bytes &file, Bytes *program) {
    size_t size = 0;
    uint8_t *exe = assets_unpack_exe(file.data(), file.size(), &size);
    if (!exe) return false;
    program->assign(exe, exe + size);
    SDL_free(exe);
    return true;
}

}  // namespace

TEST(Assets, UnpacksWithEitherMethodAndMarkerOffset) {
    const Bytes program = veq_build_program(test_image(GAME_IMAGE_SIZE), 4);
    // The marker at an odd offset: the stream begins at its "Z", so the program must announce
    // at least 0x5A0000 bytes.
    const Bytes big = veq_build_program(test_image(1000), 2, 0x5A0000 + 1234);
    struct Case { const Bytes *program; SqzMethod method; int loader; };
    // An SQZ stream starts with bits 16 to 23 of its unpacked size, and "Z" is 0x5A, which is why
    // big needs that length.
    const Case cases[] = {
        {&program, SQZ_LZW, 800},   {&program, SQZ_HUFFMAN, 800},
        {&program, SQZ_LZW, 749 + 1}, {&big, SQZ_LZW, 749},
        {&big, SQZ_HUFFMAN, 1001},
    };
    for (const Case &c : cases) {
        const Bytes file = veq_build_file(*c.program, c.method, c.loader);
        ASSERT_FALSE(file.empty()) << c.loader;
        Bytes out;
        ASSERT_TRUE(unpack(file, &out)) << "loader " << c.loader << " method " << int(c.method);
        EXPECT_EQ(out, *c.program);
    }
}

TEST(Assets, RejectsDamagedFiles) {
    const Bytes program = veq_build_program(test_image(2000));
    const Bytes good = veq_build_file(program, SQZ_LZW);
    Bytes marker_too_early(good.size() - 800 + 10, 0);  // the only "MZ" at offset 10
    // The packed data stays intact, so only the marker's position can cause the refusal.
    std::copy(good.begin() + 800, good.end(), marker_too_early.begin() + 10);
    Bytes no_marker = good;
    no_marker[801] = 'X';
    Bytes wrong_signature_program = program;
    wrong_signature_program[0] = 'Z';
    Bytes wrong_length_program = program;
    // Bytes 2 and 3 of an MZ header count the bytes used in the last 512-byte page, so this flip
    // makes the stated length disagree with the data.
    wrong_length_program[2] ^= 1;
    Bytes out;
    EXPECT_TRUE(unpack(good, &out));
    EXPECT_FALSE(unpack(marker_too_early, &out));
    EXPECT_FALSE(unpack(no_marker, &out));
    EXPECT_FALSE(unpack(veq_build_file(wrong_signature_program, SQZ_LZW), &out));
    EXPECT_FALSE(unpack(veq_build_file(wrong_length_program, SQZ_HUFFMAN), &out));
    EXPECT_FALSE(unpack(Bytes(10, 0), &out));
}

TEST(Assets, LoadFindsTheGameAndFillsTheImage) {
    TempDir dir;
    // A short program: the image ends 100 bytes in, and the rest reads as zeros.
    const Bytes image = test_image(100);
    ASSERT_TRUE(write_bytes(dir.file("Veq.Com"), veq_build_file(veq_build_program(image, 3), SQZ_HUFFMAN)));
    ASSERT_TRUE(assets_load(dir.path.c_str()));
    EXPECT_STREQ(assets_game_dir(), dir.path.c_str());
    EXPECT_EQ(Bytes(assets_image(), assets_image() + 100), image);
    EXPECT_EQ(assets_byte(100), 0);
    EXPECT_EQ(assets_word(0xFFFF), 0);
    // Words are little-endian: bytes 62 and 93 give 62 + 93 * 256 = 23870.
    EXPECT_EQ(assets_word(2), image[2] | (image[3] << 8));

    // The second load must replace the first image and drop the 500 surplus bytes.
    const Bytes full = test_image(GAME_IMAGE_SIZE + 500);
    ASSERT_TRUE(write_bytes(dir.file("Veq.Com"), veq_build_file(veq_build_program(full), SQZ_LZW)));
    ASSERT_TRUE(assets_load(dir.path.c_str()));
    EXPECT_EQ(Bytes(assets_image(), assets_image() + GAME_IMAGE_SIZE), Bytes(full.begin(), full.begin() + GAME_IMAGE_SIZE));
}

TEST(Assets, ErrorTexts) {
    TempDir empty, damaged;
    EXPECT_FALSE(assets_load(empty.path.c_str()));
    EXPECT_EQ(std::string(assets_error()),
              "The files of Vokle the Veq were not found.\n\nCopy VEQ.COM and the .SQZ files of the original DOS "
              "game into:\n" + empty.path);

    // A program that ends before the image starts is unusable.
    Bytes program = veq_build_program({}, 2);
    program.resize(512);
    // A last-page count of 0 means a full page, so with a page count of 1 the header states
    // exactly the 512 bytes kept.
    program[2] = 0;
    program[3] = 0;
    program[4] = 1;
    ASSERT_TRUE(write_bytes(damaged.file("VEQ.COM"), veq_build_file(program, SQZ_LZW)));
    EXPECT_FALSE(assets_load(damaged.path.c_str()));
    const std::string path = damaged.file("VEQ.COM");
    EXPECT_EQ(std::string(assets_error()),
              path + " is not a VEQ.COM this engine can read (it should be the 1992 DOS release of Vokle the Veq).");
}
