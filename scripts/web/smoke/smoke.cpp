// A small SDL3 program that proves the web build: it draws every frame, reacts to keys, plays a
// tone from an audio callback, reads a file from the preloaded package and counts its visits in
// the persistent folder the page mounts. It reports what it did to the page through Module.smoke,
// which the browser test reads.
#define SDL_MAIN_USE_CALLBACKS 1
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

constexpr int kViewWidth = 320;
constexpr int kViewHeight = 200;
constexpr int kSquareSize = 40;
constexpr int kSquareTop = 80;
constexpr float kToneHz = 440.0f;
constexpr const char *kDataFile = "/data/hello.txt";
constexpr const char *kPersistDir = "/persist";
constexpr const char *kVisitsFile = "/persist/visits.txt";
constexpr const char *kPickedDir = "/persist/picked";

// Background colours, one per press of Space.
constexpr SDL_Color kBackgrounds[] = {
    {200, 40, 40, 255},
    {40, 180, 60, 255},
    {40, 70, 210, 255},
};

// State shared by the SDL callbacks below. make_tone may run on SDL's audio thread, so what it
// shares with the frame loop needs care: sample_rate is settled before the stream opens,
// tone_phase is touched by make_tone alone, and samples_made is atomic.
struct Smoke {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_AudioStream *stream = nullptr;
    int sample_rate = 48000;
    double tone_phase = 0.0;
    SDL_AtomicInt samples_made{};
    int colour = 0;
    int square_x = 20;
    bool right_held = false;
    Uint64 frames = 0;
    char data_text[64] = "";
    int visits = 0;
    int picked_files = 0;
};

Smoke smoke;

// Tells the page what happened; the browser test reads these values.
void report_state()
{
#ifdef __EMSCRIPTEN__
    // The frame count goes over as a double because a JavaScript number holds it exactly up to
    // 2^53. firstFrame is set on the first call only, so it keeps the time of the first drawn
    // frame.
    EM_ASM({
        var s = Module.smoke || (Module.smoke = {});
        if (!s.firstFrame) s.firstFrame = performance.now();
        s.frames = $0;
        s.colour = $1;
        s.squareX = $2;
        s.samples = $3;
    }, (double)smoke.frames, smoke.colour, smoke.square_x, SDL_GetAtomicInt(&smoke.samples_made));
#endif
}

// Runs once, after the file, the visit count, the picked files and the audio are dealt with,
// because these values are not sent again later.
void report_start()
{
#ifdef __EMSCRIPTEN__
    EM_ASM({
        var s = Module.smoke || (Module.smoke = {});
        s.dataText = UTF8ToString($0);
        s.visits = $1;
        s.pickedFiles = $2;
        s.sampleRate = $3;
        s.audioOpen = !!$4;
        s.renderer = UTF8ToString($5);
    }, smoke.data_text, smoke.visits, smoke.picked_files, smoke.sample_rate, smoke.stream != nullptr,
       SDL_GetRendererName(smoke.renderer));
#endif
}

// Asks the page to copy the persistent folder to the browser's storage.
void request_persist()
{
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.persistSync) Module.persistSync();
    });
#endif
}

// Fills the stream with a sine tone whenever it runs low.
void SDLCALL make_tone(void *, SDL_AudioStream *stream, int additional_amount, int)
{
    float block[512];
    // The amount arrives in bytes and the stream is mono float, so one sample is one float: 4096
    // bytes ask for 1024 samples, made as two blocks of 512.
    int wanted = additional_amount / (int)sizeof(float);
    // Phase advance per sample in radians. At 48000 Hz it is about 0.0576, so one cycle of the
    // tone takes about 109 samples.
    const double step = 2.0 * SDL_PI_D * kToneHz / smoke.sample_rate;
    while (wanted > 0) {
        const int count = wanted < 512 ? wanted : 512;
        for (int i = 0; i < count; ++i) {
            block[i] = 0.2f * (float)std::sin(smoke.tone_phase);
            smoke.tone_phase += step;
        }
        // Dropping whole turns leaves the sine unchanged and keeps the phase small, so precision
        // doesn't fade as the tone plays on. The remainder carries into the next block, which
        // avoids a click at the join.
        smoke.tone_phase = std::fmod(smoke.tone_phase, 2.0 * SDL_PI_D);
        SDL_PutAudioStreamData(stream, block, count * (int)sizeof(float));
        SDL_AddAtomicInt(&smoke.samples_made, count);
        wanted -= count;
    }
}

void open_audio()
{
    SDL_AudioSpec device_spec;
    int frames = 0;
    // Takes the device's own rate when it can be asked; otherwise the default of 48000 stays. This
    // has to come before the stream is opened, as both the spec and make_tone use the rate.
    if (SDL_GetAudioDeviceFormat(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &device_spec, &frames)) {
        smoke.sample_rate = device_spec.freq;
    }
    const SDL_AudioSpec spec = {SDL_AUDIO_F32, 1, smoke.sample_rate};
    smoke.stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, make_tone, nullptr);
    // A missing audio device is not fatal: stream stays null, the page is told so, and the program
    // runs on silently.
    if (!smoke.stream) {
        SDL_Log("smoke: no audio (%s)", SDL_GetError());
        return;
    }
    // SDL opens the device paused, so make_tone would not be asked for sound without this.
    SDL_ResumeAudioStreamDevice(smoke.stream);
}

void read_package_file()
{
    size_t size = 0;
    char *text = (char *)SDL_LoadFile(kDataFile, &size);
    if (!text) {
        SDL_Log("smoke: %s not readable (%s)", kDataFile, SDL_GetError());
        return;
    }
    // Trailing line ends are cut so that the text matches without them; the size test comes first,
    // which keeps an empty file from being read before its start.
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r')) {
        --size;
    }
    // The precision limits the copy to the trimmed length, and the buffer cuts longer text to 63
    // characters plus the terminator.
    SDL_snprintf(smoke.data_text, sizeof smoke.data_text, "%.*s", (int)size, text);
    SDL_free(text);
}

// Reads the visit count from the persistent folder, adds this visit and writes it back.
void count_visit()
{
    size_t size = 0;
    char *text = (char *)SDL_LoadFile(kVisitsFile, &size);
    // A missing file makes this visit 1, and so does text that isn't a number, since SDL_atoi
    // gives 0 for it. A file holding 4 gives 5.
    smoke.visits = text ? SDL_atoi(text) + 1 : 1;
    SDL_free(text);

    char line[32];
    const int length = SDL_snprintf(line, sizeof line, "%d\n", smoke.visits);
    SDL_CreateDirectory(kPersistDir);
    SDL_IOStream *out = SDL_IOFromFile(kVisitsFile, "w");
    // The null test short-circuits the write, and a short write counts as a failure too. Either
    // way the run goes on with the count in memory.
    if (!out || SDL_WriteIO(out, line, (size_t)length) != (size_t)length) {
        SDL_Log("smoke: %s not writable (%s)", kVisitsFile, SDL_GetError());
    }
    if (out) {
        SDL_CloseIO(out);
    }
    // Comes after the file is closed, so that buffered data has reached the folder before the page
    // copies it.
    request_persist();
}

// Called by SDL once per directory entry, subfolders included. If the folder can't be listed, the
// count stays 0.
SDL_EnumerationResult SDLCALL count_picked(void *, const char *, const char *)
{
    ++smoke.picked_files;
    return SDL_ENUM_CONTINUE;
}

} // namespace

SDL_AppResult SDL_AppInit(void **, int, char **)
{
    SDL_SetAppMetadata("Lumbrel web smoke", "1.0", "lumbrel.smoke");
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO)) {
        SDL_Log("smoke: SDL_Init failed (%s)", SDL_GetError());
        return SDL_APP_FAILURE;
    }
    // The window opens at 640 by 400, twice the logical view; drawing stays in 320 by 200
    // coordinates whatever size it is given later.
    if (!SDL_CreateWindowAndRenderer("smoke", kViewWidth * 2, kViewHeight * 2, SDL_WINDOW_RESIZABLE,
                                     &smoke.window, &smoke.renderer)) {
        SDL_Log("smoke: no window (%s)", SDL_GetError());
        return SDL_APP_FAILURE;
    }
    SDL_SetRenderLogicalPresentation(smoke.renderer, kViewWidth, kViewHeight,
                                     SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_Log("smoke: renderer %s", SDL_GetRendererName(smoke.renderer));

    read_package_file();
    count_visit();
    SDL_EnumerateDirectory(kPickedDir, count_picked, nullptr);
    open_audio();
    report_start();
    SDL_Log("smoke: started, data \"%s\", visit %d, %d picked files", smoke.data_text, smoke.visits,
            smoke.picked_files);
    return SDL_APP_CONTINUE;
}

SDL_AppResult SDL_AppEvent(void *, SDL_Event *event)
{
    switch (event->type) {
    case SDL_EVENT_QUIT:
        return SDL_APP_SUCCESS;
    case SDL_EVENT_KEY_DOWN:
        // Key repeat is ignored here so that holding Space moves one colour on, not many. The
        // index wraps 0, 1, 2, 0.
        if (event->key.key == SDLK_SPACE && !event->key.repeat) {
            smoke.colour = (smoke.colour + 1) % (int)SDL_arraysize(kBackgrounds);
        } else if (event->key.key == SDLK_RIGHT) {
            // Only the held state is noted; SDL_AppIterate does the moving, so the speed doesn't
            // depend on the key repeat rate.
            smoke.right_held = true;
        }
        break;
    case SDL_EVENT_KEY_UP:
        if (event->key.key == SDLK_RIGHT) {
            smoke.right_held = false;
        }
        break;
    default:
        break;
    }
    return SDL_APP_CONTINUE;
}

SDL_AppResult SDL_AppIterate(void *)
{
    if (smoke.frames == 0) {
        SDL_Log("smoke: first frame after %llu ms", (unsigned long long)SDL_GetTicks());
    }
    ++smoke.frames;
    // From 20 in steps of 2 the square stops at exactly 280, its right edge on the view's edge,
    // after 130 frames with the key held.
    if (smoke.right_held && smoke.square_x < kViewWidth - kSquareSize) {
        smoke.square_x += 2;
    }

    const SDL_Color bg = kBackgrounds[smoke.colour];
    // Clearing covers the whole window in black, and the fill below covers just the logical view,
    // so the letterbox bars stay black.
    SDL_SetRenderDrawColor(smoke.renderer, 0, 0, 0, 255);
    SDL_RenderClear(smoke.renderer);
    SDL_SetRenderDrawColor(smoke.renderer, bg.r, bg.g, bg.b, 255);
    const SDL_FRect view = {0, 0, kViewWidth, kViewHeight};
    SDL_RenderFillRect(smoke.renderer, &view);

    SDL_SetRenderDrawColor(smoke.renderer, 255, 255, 255, 255);
    const SDL_FRect square = {(float)smoke.square_x, kSquareTop, kSquareSize, kSquareSize};
    SDL_RenderFillRect(smoke.renderer, &square);

    // A small mark that moves every frame, so that a still picture shows a stopped loop.
    const float mark_x = (float)(smoke.frames % (kViewWidth - 8));
    const SDL_FRect mark = {mark_x, kViewHeight - 12, 8, 8};
    SDL_RenderFillRect(smoke.renderer, &mark);

    SDL_RenderDebugText(smoke.renderer, 8, 8, smoke.data_text);
    char line[64];
    SDL_snprintf(line, sizeof line, "visit %d, files %d", smoke.visits, smoke.picked_files);
    SDL_RenderDebugText(smoke.renderer, 8, 20, line);
    SDL_RenderPresent(smoke.renderer);

    report_state();
    return SDL_APP_CONTINUE;
}

void SDL_AppQuit(void *, SDL_AppResult)
{
    // The stream goes first, which closes its device and ends the calls to make_tone; the renderer
    // goes before the window it draws to.
    if (smoke.stream) {
        SDL_DestroyAudioStream(smoke.stream);
    }
    SDL_DestroyRenderer(smoke.renderer);
    SDL_DestroyWindow(smoke.window);
}
