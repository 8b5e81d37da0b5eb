// The frame record of a run: --frame-log FILE writes a line per presented frame, and with
// --debug the log names the longest frame and what the game was doing then.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

TEST(FrameLog, EveryPresentedFrameHasItsLine) {
    TempDir dir;
    write_text(dir.file("engine.ini"), "[video]\nrenderer = software\n");
    // The title, then the main menu asked for by a press: the log names both screens.
    const ProgramResult r =
        run_program(lumbrel_binary(),
                    {"--debug", "--frame-log", "frames.txt", "--press", "5:jump", "--shot", "end.bmp", "--at", "1"},
                    dir.path, windowed_env());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(read_text(dir.file("frames.txt")));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "# seconds ms doing");
    int frames = 0;
    double previous = -1, longest = 0;  // after the first frame, which waited for the start-up
    bool title = false, fading = false;
    while (std::getline(lines, line)) {
        double seconds = 0, ms = 0;
        char doing[80] = "";
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %79[^\n]", &seconds, &ms, doing), 3) << line;
        EXPECT_GT(seconds, previous) << line;
        EXPECT_GE(ms, 0.0) << line;
        // The columns agree: a frame's milliseconds are the time since the frame before (for the
        // first, since the window opened), to the rounding of the two columns.
        EXPECT_NEAR(ms, 1000 * (seconds - (frames == 0 ? 0 : previous)), 0.11) << line;
        previous = seconds;
        if (frames > 0) longest = ms > longest ? ms : longest;
        title |= std::string(doing) == "title";
        fading |= std::string(doing) == "title -> title_picture";
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_TRUE(title);
    EXPECT_TRUE(fading);  // the press asked for the title's picture: a fade
    // At the end, the longest frame of the run as the file has it, to a tenth of a millisecond.
    const size_t at = r.err.find("video: longest frame ");
    ASSERT_NE(at, std::string::npos) << r.err;
    double logged = 0;
    ASSERT_EQ(std::sscanf(r.err.c_str() + at, "video: longest frame %lf ms (", &logged), 1);
    EXPECT_NEAR(logged, longest, 0.06);
}

TEST(FrameLog, AFileThatCantBeWrittenIsSaidAndThePlayGoesOn) {
    TempDir dir;
    const ProgramResult r = run_program(
        lumbrel_binary(),
        {"--debug", "1", "--frame-log", dir.file("no/such/folder/frames.txt"), "--shot", "end.bmp", "--at", "0.2"},
        dir.path, windowed_env());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("video: can't write the frame log " + dir.file("no/such/folder/frames.txt")),
              std::string::npos)
        << r.err;
}

}  // namespace
