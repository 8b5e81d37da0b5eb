// The log while a tool keeps the lines of a step: every line still reaches the output set before
// (with its own data), the last one is kept, and the output comes back when the step ends.
#include "core/log_catch.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    std::vector<std::string> lines;
};

void SDLCALL keep(void *data, int, SDL_LogPriority, const char *message) {
    static_cast<Seen *>(data)->lines.emplace_back(message);
}

std::string ended() {
    char last[256] = "unchanged";
    log_catch_end(last, sizeof last);
    return last;
}

}  // namespace

TEST(LogCatch, LinesGoOnWhereTheyWentAndTheLastIsKept) {
    struct Restore {
        ~Restore() { SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr); }
    } restore;
    Seen seen;
    SDL_SetLogOutputFunction(keep, &seen);
    EXPECT_EQ(ended(), "");  // never begun: nothing kept, the output untouched

    SDL_LogOutputFunction now = nullptr;
    void *data = nullptr;
    log_catch_begin();
    log_catch_begin();  // harmless while keeping: the end gives back the output from before
    EXPECT_EQ(ended(), "");
    SDL_GetLogOutputFunction(&now, &data);
    ASSERT_EQ(now, &keep);  // (keeping again would keep its own lines, for ever)

    log_catch_begin();
    SDL_Log("tool: first");
    SDL_Log("tool: second");
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"tool: first", "tool: second"}));
    EXPECT_EQ(ended(), "tool: second");
    SDL_GetLogOutputFunction(&now, &data);
    ASSERT_EQ(now, &keep);  // given back
    EXPECT_EQ(data, &seen);

    SDL_Log("tool: after");  // no longer kept
    EXPECT_EQ(seen.lines.back(), "tool: after");
    EXPECT_EQ(ended(), "");

    // A step that logs nothing leaves nothing of the one before.
    log_catch_begin();
    EXPECT_EQ(ended(), "");
    // A long line is cut to what fits, never past the end.
    log_catch_begin();
    SDL_Log("%s", std::string(400, 'x').c_str());
    char small[8];
    log_catch_end(small, sizeof small);
    EXPECT_STREQ(small, "xxxxxxx");
    EXPECT_EQ(seen.lines.back(), std::string(400, 'x'));
}
