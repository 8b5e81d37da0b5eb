// The lumbrel-kit command line.
#include <gtest/gtest.h>

#include "kit/sqz_writer.h"
#include "test_support.h"

// Runs the lumbrel-kit program, and once the game itself, and judges them by exit code, printed
// text and the files they leave. It covers packing and unpacking, error messages, the info
// listing, and how the game finds its files when no settings are given.
TEST(KitTool, SqzRoundTripsWithEitherMethod)
{
    TempDir dir;
    std::vector<uint8_t> data;
    // Mixes runs of six equal bytes with changing ones. The cast wraps past 255, so 259 is stored
    // as 3.
    for (int i = 0; i < 5000; ++i)
        data.push_back(static_cast<uint8_t>(i % 7 == 0 ? i : 42));
    ASSERT_TRUE(write_bytes(dir.file("plain.bin"), data));
    for (const char *method : {"lzw", "huffman"}) {
        ProgramResult packed = run_program(lumbrel_kit_binary(),
                                           {"sqz", "encode", "--method", method, dir.file("plain.bin"),
                                            dir.file("packed.sqz")});
        ASSERT_EQ(packed.exit_code, 0) << packed.err;
        std::vector<uint8_t> stream = read_bytes(dir.file("packed.sqz"));
        ASSERT_GT(stream.size(), 4u);
        // The second byte names the method, 0x10 for LZW. Comparing two truth values checks both
        // directions: Huffman must not carry that byte. The size check before it makes the index
        // valid.
        EXPECT_EQ(stream[1] == 0x10, std::string(method) == "lzw");
        // Decoding is not told the method, so it has to find it in the stream.
        ProgramResult unpacked = run_program(lumbrel_kit_binary(),
                                             {"sqz", "decode", dir.file("packed.sqz"), dir.file("back.bin")});
        ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
        EXPECT_EQ(read_bytes(dir.file("back.bin")), data) << method;
    }
}

TEST(KitTool, BadInputGivesAMessageAndAnError)
{
    TempDir dir;
    ASSERT_TRUE(write_text(dir.file("text.txt"), "not a packed file at all"));
    struct Case { std::vector<std::string> args; const char *message; };
    const Case cases[] = {
        {{"sqz", "decode", dir.file("missing"), dir.file("out")}, "can't read"},
        {{"sqz", "decode", dir.file("text.txt"), dir.file("out")}, "is not a valid SQZ file"},
        {{"sqz", "encode", "--method", "zip", dir.file("text.txt"), dir.file("out")}, "usage"},
        {{"info", dir.file("nowhere")}, "not found"},
        {{"frobnicate"}, "usage"},
    };
    for (const Case &c : cases) {
        ProgramResult r = run_program(lumbrel_kit_binary(), c.args);
        // Any positive code will do here; the message tells the failures apart.
        EXPECT_GT(r.exit_code, 0) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
    }
}

TEST(KitTool, InfoListsTheDemoGame)
{
    ProgramResult r = run_program(lumbrel_kit_binary(), {"info", std::string(lumbrel_build_dir()) + "/game"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("356 sprites"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GREEN HOLLOW"), std::string::npos) << r.out;
    // The two spaces are part of the listing's column layout, so a change of width there breaks
    // this match.
    EXPECT_NE(r.out.find("rows  16"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 channels"), std::string::npos) << r.out;
}

TEST(KitTool, TheGameFindsTheDemoWithoutSettings)
{
    TempDir work;  // no engine.ini here or beside the program
    // The third argument is the folder the program runs in, here an empty one, so nothing in it
    // can point to the game.
    ProgramResult r = run_program(lumbrel_binary(), {"--debug", "--selftest"}, work.path);
    // The match ends with the base path, so the reported folder may also lie below it.
    EXPECT_NE(r.err.find("assets: game files in " + lumbrel_base_path()), std::string::npos)
        << r.err;
}
