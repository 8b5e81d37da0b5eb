#include "test_support.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// Every test program runs headless unless its environment names other drivers, and so do the
// programs it starts (they inherit the environment).
//
// Gamepads in the tests are SDL's virtual ones alone: the system's gamepad backends stay off. On
// Windows they start threads of their own when the gamepads start (SDL's device thread with its
// hidden window and device notifications, XInput's update thread) and end them in SDL_Quit, so
// that a test of a few milliseconds starts and ends them in the last moments before its program
// exits; under Wine such programs, among tests running beside them, now and then died of SIGSEGV
// after "[  PASSED  ]". Without the backends nothing of the gamepad subsystem starts or stops a
// thread around SDL_Quit, and a pad plugged into the machine can't change what the tests see.
static const bool headless_drivers = [] {
    SDL_setenv_unsafe("SDL_VIDEO_DRIVER", "offscreen", 0);
    SDL_setenv_unsafe("SDL_AUDIO_DRIVER", "dummy", 0);
    for (const char *backend : {SDL_HINT_JOYSTICK_HIDAPI, SDL_HINT_JOYSTICK_RAWINPUT, SDL_HINT_JOYSTICK_WGI,
                                SDL_HINT_XINPUT_ENABLED, SDL_HINT_JOYSTICK_DIRECTINPUT, SDL_HINT_JOYSTICK_THREAD})
        SDL_setenv_unsafe(backend, "0", 0);
    return true;
}();

// The per-user folders (saves, engine.ini) lie in the build folder, never in the home of whoever
// runs the tests.
std::vector<std::string> headless_env() {
    return {"SDL_VIDEO_DRIVER=offscreen", "SDL_AUDIO_DRIVER=dummy",
            std::string("XDG_DATA_HOME=") + lumbrel_build_dir() + "/test-home",
            std::string("XDG_CONFIG_HOME=") + lumbrel_build_dir() + "/test-home/config"};
}

std::vector<std::string> windowed_env() {
    std::vector<std::string> env = headless_env();
    const char *asan = SDL_getenv_unsafe("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    return env;
}

TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        char name[32];
        SDL_snprintf(name, sizeof name, "lumbrel-test-%012llx",
                     static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        std::error_code ec;
        if (std::filesystem::create_directory(base / name, ec)) path = (base / name).generic_string();
    }
}

TempDir::~TempDir() {
    if (!path.empty()) {
        // The error_code overload reports failure without a filesystem exception, which must not
        // leave a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

LogCapture::LogCapture() {
    SDL_SetLogOutputFunction(
        [](void *self, int, SDL_LogPriority, const char *message) {
            static_cast<LogCapture *>(self)->lines.emplace_back(message);
        },
        this);
}

// SDL has one log output function for the whole process, so ending an inner capture also ends an
// outer one.
LogCapture::~LogCapture() { SDL_SetLogOutputFunction(SDL_GetDefaultLogOutputFunction(), nullptr); }

bool LogCapture::has(const std::string &line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool LogCapture::contains(const std::string &text) const {
    for (const std::string &line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool write_bytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool write_text(const std::string &path, const std::string &text) {
    return write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

uint64_t file_size(const std::string &path) {
    SDL_PathInfo info;
    return SDL_GetPathInfo(path.c_str(), &info) ? info.size : 0;
}

std::vector<uint8_t> read_bytes(const std::string &path) {
    // A file that can't be opened gives an empty result, just as an empty file does.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string &path) {
    std::vector<uint8_t> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                          const std::string &workdir, const std::vector<std::string> &env, double time_limit) {
    ProgramResult result{-1, "", ""};
    TempDir tmp;
    const std::string out_path = tmp.file("out"), err_path = tmp.file("err");

    SDL_Environment *environment = SDL_CreateEnvironment(true);
    for (const std::string &extra : env) {
        const size_t eq = extra.find('=');
        if (eq == std::string::npos) continue;
        SDL_SetEnvironmentVariable(environment, extra.substr(0, eq).c_str(), extra.c_str() + eq + 1, true);
    }
    std::vector<const char *> argv{program.c_str()};
    for (const std::string &a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    SDL_IOStream *out = SDL_IOFromFile(out_path.c_str(), "wb");
    SDL_IOStream *err = SDL_IOFromFile(err_path.c_str(), "wb");
    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, argv.data());
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ENVIRONMENT_POINTER, environment);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDIN_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_REDIRECT);
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_POINTER, out);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_NUMBER, SDL_PROCESS_STDIO_REDIRECT);
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_POINTER, err);

    // The program starts in workdir: SDL's processes start where this one is, so this one goes
    // there for the moment of the start.
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    bool started_here = workdir.empty();
    if (!started_here) {
        std::filesystem::current_path(workdir, ec);
        started_here = !ec;
    }
    SDL_Process *process = out && err && started_here ? SDL_CreateProcessWithProperties(props) : nullptr;
    if (!workdir.empty()) std::filesystem::current_path(here, ec);
    SDL_DestroyProperties(props);
    int code = -1;
    if (process) {
        const Uint64 deadline = SDL_GetTicks() + static_cast<Uint64>(time_limit * 1000);
        bool ended = false;
        while (time_limit > 0 && !ended && SDL_GetTicks() < deadline) {
            ended = SDL_WaitProcess(process, false, &code);
            if (!ended) SDL_Delay(2);
        }
        if (!ended && time_limit > 0) {
            SDL_KillProcess(process, true);
            SDL_WaitProcess(process, true, &code);
            code = -1;
        } else if (!ended && !SDL_WaitProcess(process, true, &code)) {
            code = -1;
        }
        SDL_DestroyProcess(process);
    }
    if (out) SDL_CloseIO(out);
    if (err) SDL_CloseIO(err);
    SDL_DestroyEnvironment(environment);
    if (!process) {
        result.err = std::string("run_program: can't start ") + program + ": " +
                     (!out || !err ? "no output files in " + tmp.path + ": " : "") + SDL_GetError();
        return result;
    }
    // A program ended by a signal (or, on Windows, by an exception's code) did not exit.
    result.exit_code = code >= 0 && code < 256 ? code : -1;
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    return result;
}

const char *lumbrel_binary() { return LUMBREL_BINARY; }
const char *lumbrel_kit_binary() { return LUMBREL_KIT; }
const char *lumbrel_build_dir() { return LUMBREL_BUILD_DIR; }

std::string lumbrel_base_path() {
    const char *base = SDL_GetBasePath();
    return base ? base : "";
}

std::vector<uint32_t> drawn_pixels(SDL_Renderer *renderer, int w, int h,
                                   const std::function<void(SDL_Renderer *)> &draw, uint8_t r, uint8_t g,
                                   uint8_t b) {
    SDL_Texture *target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    std::vector<uint32_t> out;
    if (!target) return out;
    SDL_Texture *before = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
    draw(renderer);
    if (SDL_Surface *read = SDL_RenderReadPixels(renderer, nullptr)) {
        if (SDL_Surface *rgba = SDL_ConvertSurface(read, SDL_PIXELFORMAT_ABGR8888)) {
            for (int y = 0; y < h; ++y) {
                const auto *row = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(rgba->pixels) + y * rgba->pitch);
                out.insert(out.end(), row, row + w);
            }
            SDL_DestroySurface(rgba);
        }
        SDL_DestroySurface(read);
    }
    SDL_SetRenderTarget(renderer, before);
    SDL_DestroyTexture(target);
    return out;
}
