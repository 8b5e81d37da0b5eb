// Launch to the first frame: the program started anew for the title and for level 1, timed from
// the fork until it logs its first frame ("startup: first frame after N ms"), with the processor
// time all its threads used until then. Each launch plays in a
// folder of its own with SDL's software renderer; the video and audio drivers are the
// environment's (SDL_VIDEO_DRIVER, SDL_AUDIO_DRIVER), offscreen and dummy when it names none.
// Under Xvfb: DISPLAY=:N SDL_VIDEO_DRIVER=x11 build/bench_startup.
//
// Counters: wall_ms (fork to first frame, as the benchmark's time), cpu_ms, logged_ms (the
// program's own figure, from its start-up).
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Starting a process and reading its processor time is done the POSIX way; elsewhere the
// benchmarks say they can't run.
#if __has_include(<sys/wait.h>) && __has_include(<sys/resource.h>) && __has_include(<unistd.h>)
#define STARTUP_POSIX 1
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#define STARTUP_POSIX 0
#endif

namespace {

namespace fs = std::filesystem;

std::string program_path() {
    const char *base = SDL_GetBasePath();
    return std::string(base ? base : "./") + "lumbrel";
}

struct Launch {
    bool ok;
    double wall_ms, cpu_ms, logged_ms;
};

#if STARTUP_POSIX
// Starts the program in dir and waits for its first frame, then ends it.
Launch launch(const std::string &dir, const std::vector<std::string> &args) {
    Launch result{};
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return result;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (chdir(dir.c_str()) != 0) _exit(127);
        const std::string program = program_path();
        std::vector<char *> argv = {const_cast<char *>(program.c_str())};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    if (pid < 0) {
        close(pipe_fds[0]);
        return result;
    }
    FILE *log = fdopen(pipe_fds[0], "r");
    char line[512];
    while (log && std::fgets(line, sizeof line, log)) {
        int ms = 0;
        if (std::sscanf(line, "startup: first frame after %d ms", &ms) == 1) {
            result.wall_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            result.logged_ms = ms;
            result.ok = true;
            break;
        }
    }
    // Ended at once: its processor time (every thread's, the ended ones too) is that of the way
    // to the first frame.
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    result.cpu_ms = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    if (log) std::fclose(log);
    return result;
}
#else
Launch launch(const std::string &, const std::vector<std::string> &) { return {}; }
#endif

void startup(benchmark::State &state, const std::vector<std::string> &args) {
    if (!STARTUP_POSIX) {
        state.SkipWithError("starting the program is measured on POSIX hosts only");
        return;
    }
    if (!fs::exists(program_path())) {
        state.SkipWithError("no lumbrel beside the benchmark");
        return;
    }
    std::error_code error;
    const std::string folder =
        (fs::temp_directory_path(error) / ("lumbrel-startup-" + std::to_string(SDL_GetTicksNS()))).string();
    if (!fs::create_directories(folder, error)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::ofstream(folder + "/engine.ini") << "[video]\nrenderer = software\n";
    double cpu = 0, logged = 0;
    for (auto _ : state) {
        const Launch l = launch(folder, args);
        if (!l.ok) {
            state.SkipWithError("the program showed no first frame");
            break;
        }
        state.SetIterationTime(l.wall_ms / 1e3);
        cpu += l.cpu_ms;
        logged += l.logged_ms;
    }
    const double n = (double)state.iterations();
    if (n > 0) {
        state.counters["cpu_ms"] = cpu / n;
        state.counters["logged_ms"] = logged / n;
    }
    fs::remove_all(folder, error);
}

}  // namespace

static void BM_LaunchToTitle(benchmark::State &state) { startup(state, {"--debug"}); }
BENCHMARK(BM_LaunchToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_LaunchToLevel1(benchmark::State &state) { startup(state, {"--debug", "1"}); }
BENCHMARK(BM_LaunchToLevel1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv) {
    if (!SDL_getenv("SDL_VIDEO_DRIVER")) SDL_setenv_unsafe("SDL_VIDEO_DRIVER", "offscreen", 1);
    if (!SDL_getenv("SDL_AUDIO_DRIVER")) SDL_setenv_unsafe("SDL_AUDIO_DRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
