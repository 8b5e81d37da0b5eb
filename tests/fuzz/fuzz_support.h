// Shared by the libFuzzer targets: a silent log, a scratch game folder, and turning fuzzed bytes
// into the 64 KB GameImage or a line of text.
#pragma once
#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

// Once per process: the log goes nowhere (a reader logs every bad input).
inline void fuzz_quiet() {
    static const bool done = [] {
        SDL_SetLogOutputFunction([](void *, int, SDL_LogPriority, const char *) {}, nullptr);
        return true;
    }();
    (void)done;
}

// A folder of this process's own for files a reader loads by name (in memory when /dev/shm is
// there), removed at exit.
inline const std::string &fuzz_scratch_dir() {
    static const std::string dir = [] {
        const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
        std::string pattern = std::string(base) + "/lumbrel-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char *made = mkdtemp(buffer.data());
        static std::string made_path = made ? made : "";
        if (made)
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(made_path, ignored);
            });
        return made ? made_path : std::string(base);
    }();
    return dir;
}

inline std::string fuzz_scratch_file(const char *name) { return fuzz_scratch_dir() + "/" + name; }

// The bytes as a GameImage: the first 65,536 of them, the rest of the image zero.
inline std::vector<uint8_t> fuzz_image(const uint8_t *data, size_t size) {
    std::vector<uint8_t> image(65536, 0);
    if (size) std::memcpy(image.data(), data, size < image.size() ? size : image.size());
    return image;
}

// The bytes as a C string (a NUL in them ends it, as it would for any caller).
inline std::string fuzz_text(const uint8_t *data, size_t size) {
    return std::string(reinterpret_cast<const char *>(data), size).c_str();
}

// Stops the run with a crash that the fuzzer records, when a property of the reader fails.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
