// Helpers shared by the test programs: temporary folders, files and running the built programs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path;
    std::string file(const std::string &name) const { return path + "/" + name; }
};

bool write_bytes(const std::string &path, const std::vector<uint8_t> &bytes);
bool write_text(const std::string &path, const std::string &text);
std::vector<uint8_t> read_bytes(const std::string &path);
// The size of a file, read from its folder: also while another program (SDL's disk audio driver on
// Windows) holds it open and lets nobody read it. 0 when there is none.
uint64_t file_size(const std::string &path);
std::string read_text(const std::string &path);

struct SDL_Renderer;

// What `draw` puts into a fresh w x h target of `renderer`, cleared to the colour r, g, b, read
// back as RGBA pixels row after row (empty when no target can be made). The renderer's own
// target is given back after.
std::vector<uint32_t> drawn_pixels(SDL_Renderer *renderer, int w, int h,
                                   const std::function<void(SDL_Renderer *)> &draw, uint8_t r = 0,
                                   uint8_t g = 0, uint8_t b = 0);

// Collects every SDL log line while it lives, then gives the log back to SDL's default output.
struct LogCapture {
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    std::vector<std::string> lines;
    bool has(const std::string &line) const;        // a line equal to it
    bool contains(const std::string &text) const;   // a line holding it
};

struct ProgramResult {
    int exit_code;    // -1 when the program could not be run or was killed
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs a program with arguments (no shell) in `workdir` (empty = the current folder), with extra
// environment entries "NAME=value", and collects both output streams. With a time limit (in
// seconds; 0 = none) a program still running then is killed, and counts as not exited.
ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                          const std::string &workdir = "",
                          const std::vector<std::string> &env = {}, double time_limit = 0);

// The environment for running the built program headless: the offscreen video driver and the
// dummy audio driver. The windowed form also tells a sanitizer build not to check for leaks,
// which the system's OpenGL drivers have once a window has been open.
std::vector<std::string> headless_env();
std::vector<std::string> windowed_env();

// The built programs and the build folder (where the demo game lies in game/).
const char *lumbrel_binary();
const char *lumbrel_kit_binary();
const char *lumbrel_build_dir();
// The build folder as the programs built there name their own folder (SDL_GetBasePath: the
// system's separators, one at the end), for the paths they print.
std::string lumbrel_base_path();
