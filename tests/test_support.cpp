#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char **environ;

// Every test program runs headless unless its environment names other drivers.
static const bool headless_drivers = [] {
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    return true;
}();

// The per-user folder (saves) lies in the build folder, never in the home of whoever runs the tests.
std::vector<std::string> headless_env() {
    return {"SDL_VIDEO_DRIVER=offscreen", "SDL_AUDIO_DRIVER=dummy",
            std::string("XDG_DATA_HOME=") + lumbrel_build_dir() + "/test-home"};
}

std::vector<std::string> windowed_env() {
    std::vector<std::string> env = headless_env();
    const char *asan = getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    return env;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumbrel-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char *made = mkdtemp(buf.data());
    path = made ? made : "";
}

TempDir::~TempDir() {
    if (!path.empty()) {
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

std::vector<uint8_t> read_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string &path) {
    std::vector<uint8_t> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

ProgramResult run_program(const std::string &program, const std::vector<std::string> &args,
                          const std::string &workdir, const std::vector<std::string> &env) {
    ProgramResult result{-1, "", ""};
    TempDir tmp;
    std::string out_path = tmp.file("out"), err_path = tmp.file("err");

    std::vector<std::string> env_strings;
    for (char **e = environ; *e; ++e) env_strings.emplace_back(*e);
    for (const std::string &extra : env) {
        std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env_strings, [&](const std::string &s) { return s.rfind(name, 0) == 0; });
        env_strings.push_back(extra);
    }
    std::vector<char *> envp;
    for (std::string &s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workdir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.out = read_text(out_path);
    result.err = read_text(err_path);
    return result;
}

const char *lumbrel_binary() { return LUMBREL_BINARY; }
const char *lumbrel_kit_binary() { return LUMBREL_KIT; }
const char *lumbrel_build_dir() { return LUMBREL_BUILD_DIR; }
