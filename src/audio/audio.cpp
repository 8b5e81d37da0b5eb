// The sound output. Three threads meet here: the game thread (the public operations), SDL's
// audio thread (audio_mix, which SDL runs with the stream locked) and, with the AdLib card, the
// "music" thread that renders music into a ring ahead of the callback. Locks are always taken
// in the order stream lock, then the ring's mutex. Where no thread can start (the web) the
// callback renders the music into the same ring itself, just ahead of what it plays, and the
// effects are rendered one after another: at start-up, or, on a host that has no threads at all
// (the browser), one after each frame from the first on, so that they don't hold up the first
// frame. The same samples every way.
#include "audio/audio.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/pcspeaker.h"
#include "core/platform.h"
#include "data/assets.h"

namespace {

constexpr int EFFECT_MAX_SAMPLES = 248580;  // 5 s at the chip's rate
constexpr int EFFECT_TAIL = 29829;          // 0.6 s of ringing after an effect ends
constexpr int EFFECT_SILENT = 15;           // trailing samples this quiet are trimmed

// The AdLib card: the chip and driver on the music thread, and the ring the callback drains.
struct MusicRing {
    OplMusic *music;
    int16_t *ring;
    int capacity;
    int fill;
    int read;
    SDL_Mutex *mutex;
    SDL_Thread *thread;  // null: the callback renders the music (no thread could start)
    SDL_AtomicInt stop;
    bool commanded;    // a song was asked for: nothing is rendered before the first one
    int command_kind;  // 0 none, 1 play, 2 stop
    int command_argument;
    bool end_flag;
    int end_count;  // samples still to be played before the end is heard
    bool loop_flag;
    int loop_count;
    uint32_t underruns;
};

struct AudioState {
    Config config;
    bool have_config;
    const MusicBackend *backend;
    SDL_AudioStream *stream;
    Mixer mixer;
    int song;
};

AudioState audio = [] {
    AudioState s{};
    s.mixer.music_level = 100;
    s.mixer.effect_level = 100;
    s.song = -1;
    return s;
}();

MusicRing adlib{};
SpeakerState *speaker = nullptr;

// Whether the music and the effects may have threads of their own.
bool threads_allowed = true;

int clamp_level(int value) { return std::clamp(value, 0, 100); }

// Settings taken from outside are clamped here again, so that a hand-made Config can never
// divide by zero, overflow the ring size or make the tick run away.
double clamp_tick_hz(double tick_hz) {
    if (std::isnan(tick_hz)) return 72.8260498046875;
    return std::clamp(tick_hz, 10.0, 500.0);
}
double tick_rate(const Config &config) { return clamp_tick_hz(config.tick_hz); }

// ---- The FM chip with the driver on it.

void chip_write(void *user, int reg, int value) {
    opl_write_buffered(static_cast<OplChip *>(user), reg & 0xFF, uint8_t(value));
}

// ---- The AdLib device.

// What one pass of the music renderer did.
enum MusicStep : int32_t {
    MUSIC_RENDERED,  // a block went into the ring (or a new command came first: go again)
    MUSIC_WAIT,      // the ring is full, or no song was asked for yet
};

// One pass: takes the command waiting, renders one block and puts it in the ring (a new song
// drops what was buffered of the old one). On the music thread, or in the callback when there
// is no thread.
MusicStep music_step(MusicRing &r, int16_t *block) {
    SDL_LockMutex(r.mutex);
    int kind = r.command_kind;
    int argument = r.command_argument;
    r.command_kind = 0;
    if (kind != 0) r.commanded = true;
    const bool commanded = r.commanded;
    int capacity = r.capacity;
    int fill = r.fill;
    SDL_UnlockMutex(r.mutex);

    int write = 0;
    if (kind != 0) {
        if (kind == 1) music_start_song(&r.music->driver, argument);
        else music_stop(&r.music->driver);
        opl_render(r.music, block, AUDIO_BLOCK);
        SDL_LockMutex(r.mutex);
        if (r.command_kind != 0) {
            SDL_UnlockMutex(r.mutex);
            return MUSIC_RENDERED;
        }
        // A new song starts at once: what was buffered of the old one is dropped.
        r.read = 0;
        r.fill = 0;
        r.end_flag = false;
        r.loop_flag = false;
    } else {
        if (!commanded || capacity - fill < AUDIO_BLOCK) return MUSIC_WAIT;
        opl_render(r.music, block, AUDIO_BLOCK);
        SDL_LockMutex(r.mutex);
        if (r.command_kind != 0) {
            SDL_UnlockMutex(r.mutex);
            return MUSIC_RENDERED;
        }
        write = (r.read + r.fill) % r.capacity;
    }
    int first = std::min(AUDIO_BLOCK, r.capacity - write);
    std::memcpy(r.ring + write, block, size_t(first) * 2);
    std::memcpy(r.ring, block + first, size_t(AUDIO_BLOCK - first) * 2);
    r.fill += AUDIO_BLOCK;
    if (!r.end_flag && !music_any_channel_running(&r.music->driver)) {
        r.end_flag = true;
        r.end_count = r.fill;
    }
    if (!r.loop_flag && music_all_looped(&r.music->driver)) {
        r.loop_flag = true;
        r.loop_count = r.fill;
    }
    SDL_UnlockMutex(r.mutex);
    return MUSIC_RENDERED;
}

int music_thread(void *) {
    int16_t block[AUDIO_BLOCK];
    MusicRing &r = adlib;
    // Each pass renders one block or sleeps 5 ms, and looks at the stop flag first, so the
    // thread ends promptly whatever the image holds (each driver tick is bounded in adlib.cpp).
    while (!SDL_GetAtomicInt(&r.stop))
        if (music_step(r, block) == MUSIC_WAIT) SDL_Delay(5);
    return 0;
}

// Without a music thread the callback renders what it is about to play: enough blocks for n
// samples (n <= AUDIO_BLOCK, and the ring holds at least two blocks).
void music_render_ahead(MusicRing &r, int n) {
    int16_t block[AUDIO_BLOCK];
    for (int pass = 0; pass < 4; ++pass) {
        SDL_LockMutex(r.mutex);
        const bool enough = r.fill >= n && r.command_kind == 0;
        SDL_UnlockMutex(r.mutex);
        if (enough || music_step(r, block) == MUSIC_WAIT) return;
    }
}

void adlib_close() {
    MusicRing &r = adlib;
    if (r.thread) {
        SDL_SetAtomicInt(&r.stop, 1);
        SDL_WaitThread(r.thread, nullptr);
        r.thread = nullptr;
        if (r.underruns != 0) SDL_Log("audio: music buffer ran empty %u times", unsigned(r.underruns));
    }
    if (r.mutex) SDL_DestroyMutex(r.mutex);
    r.mutex = nullptr;
    SDL_free(r.ring);
    r.ring = nullptr;
    SDL_free(r.music);
    r.music = nullptr;
    r.capacity = 0;
    r.commanded = false;
    r.command_kind = 0;
    r.command_argument = 0;
    r.end_flag = false;
    r.end_count = 0;
    r.loop_flag = false;
    r.loop_count = 0;
    r.fill = 0;
    r.read = 0;
    r.underruns = 0;
}

bool adlib_open(const Config &config) {
    MusicRing &r = adlib;
    r.music = static_cast<OplMusic *>(SDL_malloc(sizeof(OplMusic)));
    r.capacity = audio_music_ring_capacity(config.music_buffer_ms);
    r.ring = static_cast<int16_t *>(SDL_malloc(size_t(r.capacity) * 2));
    r.mutex = SDL_CreateMutex();
    if (!r.music || !r.ring || !r.mutex || !opl_setup(r.music, assets_image(), tick_rate(config))) {
        adlib_close();
        return false;
    }
    // Nothing plays yet: as far as anyone asks, the music has ended and looped.
    r.end_flag = !music_any_channel_running(&r.music->driver);
    r.loop_flag = music_all_looped(&r.music->driver);
    SDL_SetAtomicInt(&r.stop, 0);
    r.thread = threads_allowed ? SDL_CreateThread(music_thread, "music", nullptr) : nullptr;
    if (!r.thread)
        SDL_Log("audio: no music thread (%s): the music is rendered in the audio callback",
                threads_allowed ? SDL_GetError() : "not allowed");
    return true;
}

void adlib_command(int kind, int argument) {
    SDL_LockMutex(adlib.mutex);
    adlib.command_kind = kind;
    adlib.command_argument = argument;
    adlib.end_flag = false;
    adlib.loop_flag = false;
    SDL_UnlockMutex(adlib.mutex);
}

int adlib_render(int16_t *out, int n) {
    MusicRing &r = adlib;
    if (!r.thread) music_render_ahead(r, n);
    SDL_LockMutex(r.mutex);
    int fill = r.fill;
    int k = std::min(n, fill);
    int first = std::min(k, r.capacity - r.read);
    std::memcpy(out, r.ring + r.read, size_t(first) * 2);
    std::memcpy(out + first, r.ring, size_t(k - first) * 2);
    r.fill -= k;
    r.read = (r.read + k) % r.capacity;
    r.end_count = std::max(0, r.end_count - k);
    r.loop_count = std::max(0, r.loop_count - k);
    const bool commanded = r.commanded;
    SDL_UnlockMutex(r.mutex);
    if (fill < n && commanded) r.underruns++;
    return k;
}

bool adlib_finished() {
    SDL_LockMutex(adlib.mutex);
    bool done = adlib.end_flag && adlib.end_count == 0;
    SDL_UnlockMutex(adlib.mutex);
    return done;
}

bool adlib_looped() {
    SDL_LockMutex(adlib.mutex);
    bool done = adlib.loop_flag && adlib.loop_count == 0;
    SDL_UnlockMutex(adlib.mutex);
    return done;
}

// Each effect is the driver's effect instrument struck on the bass-drum channel of a freshly
// reset chip, rendered until it has ended and rung out, then trimmed of its silent end. Effects
// first, first + step, ... below end; false when memory runs out (what was made stays in slots).
bool render_effects(const Config &config, EffectSlot *slots, int first, int end, int step) {
    auto *music = static_cast<OplMusic *>(SDL_malloc(sizeof(OplMusic)));
    if (!music) return false;
    for (int id = first; id < end; id += step) {
        auto *buffer = static_cast<int16_t *>(SDL_malloc(size_t(EFFECT_MAX_SAMPLES) * 2));
        if (!buffer || !opl_setup(music, assets_image(), tick_rate(config))) {
            SDL_free(buffer);
            SDL_free(music);
            return false;
        }
        music_rhythm_on(&music->driver);
        music_sfx_start(&music->driver, id);
        int rendered = 0;
        int tail = EFFECT_TAIL;
        while (rendered < EFFECT_MAX_SAMPLES) {
            bool active = music_sfx_active(&music->driver);
            if (!active && tail <= 0) break;
            int chunk = std::min(AUDIO_BLOCK, EFFECT_MAX_SAMPLES - rendered);
            opl_render(music, buffer + rendered, chunk);
            rendered += chunk;
            if (!active) tail -= chunk;
        }
        while (rendered > 0 && std::abs(int(buffer[rendered - 1])) <= EFFECT_SILENT) --rendered;
        auto *shrunk = static_cast<int16_t *>(SDL_realloc(buffer, size_t(std::max(rendered, 1)) * 2));
        slots[id].samples = shrunk ? shrunk : buffer;
        slots[id].count = uint32_t(rendered);
    }
    SDL_free(music);
    return true;
}

// The odd effects, rendered on a thread of their own while the game thread renders the even
// ones (each on its own chip; the image is only read).
struct EffectJob {
    const Config *config;
    EffectSlot *slots;
    int count;
    bool ok;
};

int SDLCALL render_odd_effects(void *data) {
    auto *job = static_cast<EffectJob *>(data);
    job->ok = render_effects(*job->config, job->slots, 1, job->count, 2);
    return 0;
}

bool adlib_prepare_effects(const Config &config, EffectSlot *slots, int count) {
    EffectJob odd = {&config, slots, count, false};
    SDL_Thread *worker =
        count > 1 && threads_allowed ? SDL_CreateThread(render_odd_effects, "effects", &odd) : nullptr;
    bool ok = render_effects(config, slots, 0, count, worker ? 2 : 1);
    if (worker) {
        SDL_WaitThread(worker, nullptr);
        ok = ok && odd.ok;
    }
    return ok;
}

constexpr MusicBackend ADLIB_BACKEND = {
    "AdLib", OPL_NATIVE_RATE, false, adlib_open, adlib_close, adlib_prepare_effects,
    adlib_command, adlib_render, adlib_finished, adlib_looped,
};

// ---- The PC speaker. Its state is touched only under the stream lock (the callback holds it).

bool speaker_open(const Config &config) {
    speaker = static_cast<SpeakerState *>(SDL_malloc(sizeof(SpeakerState)));
    if (!speaker) return false;
    speaker_init(speaker, assets_image(), GAME_IMAGE_SIZE, tick_rate(config));
    return true;
}

void speaker_close() {
    SDL_free(speaker);
    speaker = nullptr;
}

bool speaker_effect_into(EffectSlot *slot, int id) {
    const SpeakerSegment *effect = speaker_effect(id);
    auto *buffer = static_cast<int16_t *>(SDL_malloc(speaker_effect_length(effect) * 2));
    if (!buffer) return false;
    slot->samples = buffer;
    slot->count = uint32_t(speaker_render_effect(effect, buffer));
    return true;
}

bool speaker_prepare_effects(const Config &, EffectSlot *slots, int count) {
    for (int id = 0; id < count; ++id)
        if (!speaker_effect_into(&slots[id], id)) return false;
    return true;
}

void speaker_command(int kind, int argument) {
    if (kind == 1) speaker_start_song(speaker, argument);
    else if (kind == 2) speaker_stop(speaker);
}

int speaker_render_music(int16_t *out, int n) {
    speaker_render(speaker, out, n);
    return n;
}

bool speaker_finished() { return !speaker_is_playing(speaker); }
bool speaker_has_looped() { return speaker_looped(speaker); }

constexpr MusicBackend SPEAKER_BACKEND = {
    "PC speaker", SPEAKER_RATE, true, speaker_open, speaker_close, speaker_prepare_effects,
    speaker_command, speaker_render_music, speaker_finished, speaker_has_looped,
};

// ---- The effects left to the frames, on a host without threads.

// The open device's effects (audio.backend, rendered with audio.config) are still being made.
struct LateEffects {
    bool pending;
    int next;  // the next effect to render
};
LateEffects late;

int effects_kilobytes(const EffectSlot *slots) {
    size_t total = 0;
    for (int id = 0; id < AUDIO_EFFECT_COUNT; ++id) total += slots[id].count;
    return int((total * 2) >> 10);
}

// Effect id of the device waiting for its effects, into the mixer (nothing when it is there):
// rendered as the device's prepare_effects renders it, then handed over under the stream lock.
bool render_late_effect(int id) {
    if (!late.pending || audio.mixer.slots[id].samples) return true;
    EffectSlot made[AUDIO_EFFECT_COUNT] = {};
    const bool ok = audio.backend == &ADLIB_BACKEND ? render_effects(audio.config, made, id, id + 1, 1)
                                                    : speaker_effect_into(&made[id], id);
    if (!ok) {
        SDL_free(made[id].samples);
        SDL_Log("audio: can't render the %s effects: those not made yet stay silent", audio.backend->name);
        late.pending = false;
        return false;
    }
    SDL_LockAudioStream(audio.stream);
    audio.mixer.slots[id] = made[id];
    SDL_UnlockAudioStream(audio.stream);
    return true;
}

// After a frame: the next effect, and a render asked for after the next frame while any is left.
void render_next_late_effect(void *) {
    while (late.pending && late.next < AUDIO_EFFECT_COUNT && audio.mixer.slots[late.next].samples) ++late.next;
    if (!late.pending) return;
    if (late.next < AUDIO_EFFECT_COUNT && render_late_effect(late.next)) ++late.next;
    if (!late.pending) return;
    if (late.next >= AUDIO_EFFECT_COUNT) {
        SDL_Log("audio: %d sound effects cached (%d KB) once the frames ran", AUDIO_EFFECT_COUNT,
                effects_kilobytes(audio.mixer.slots));
        late.pending = false;
        return;
    }
    platform_after_frame(render_next_late_effect, nullptr);
}

void start_late_effects() {
    late.pending = true;
    late.next = 0;
    // A render still on its way from a start torn down since renders this one's effects as well.
    platform_after_frame(render_next_late_effect, nullptr);
}

// Renders the rest at once (before the effects move to another device, say).
void finish_late_effects() {
    for (int id = 0; late.pending && id < AUDIO_EFFECT_COUNT; ++id) render_late_effect(id);
    late.pending = false;
}

// ---- The stream.

// SDL's audio thread asks for more: start the queued effects, then mix blocks of music and
// effects on the stack. Nothing here allocates or waits on the game thread.
void SDLCALL audio_mix(void *, SDL_AudioStream *stream, int additional, int) {
    audio_start_effects(&audio.mixer);
    if (additional < 2 || !audio.backend) return;
    int samples = additional / 2;
    int16_t music[AUDIO_BLOCK];
    int16_t out[AUDIO_BLOCK];
    while (samples > 0) {
        int n = std::min(samples, AUDIO_BLOCK);
        int m = audio.backend->render(music, n);
        audio_mix_block(&audio.mixer, music, m, audio.backend->music_gives_way, out, n);
        SDL_PutAudioStreamData(stream, out, n * 2);
        samples -= n;
    }
}

// ---- Switching the music device while the output plays on.

// The effects of the device not in use, kept once made so that switching back needs none, and
// the thread that renders the effects of a device switched to for the first time.
struct SpareEffects {
    EffectSlot slots[AUDIO_EFFECT_COUNT];
    int device = -1;  // whose effects they are; -1 none
};
struct EffectRender {
    SDL_Thread *thread;
    Config config;
    const MusicBackend *backend;
    EffectSlot slots[AUDIO_EFFECT_COUNT];
};
SpareEffects spare;
EffectRender rendering;

void free_effects(EffectSlot *slots) {
    for (int id = 0; id < AUDIO_EFFECT_COUNT; ++id) {
        SDL_free(slots[id].samples);
        slots[id] = EffectSlot{};
    }
}

// Renders the effects of the device switched to and hands them to the mixer; until then the
// device plays its music without effects.
int SDLCALL render_switched_effects(void *) {
    EffectRender &r = rendering;
    if (!r.backend->prepare_effects(r.config, r.slots, AUDIO_EFFECT_COUNT)) {
        SDL_Log("audio: can't render the %s effects: they stay silent", r.backend->name);
        free_effects(r.slots);
        return 0;
    }
    SDL_LockAudioStream(audio.stream);
    std::swap(audio.mixer.slots, r.slots);  // the mixer's were empty
    SDL_UnlockAudioStream(audio.stream);
    return 0;
}

// Waits for effects being rendered (they are in the mixer then).
void finish_effect_render() {
    if (!rendering.thread) return;
    SDL_WaitThread(rendering.thread, nullptr);
    rendering.thread = nullptr;
    free_effects(rendering.slots);
}

// Moves the open output over to another music device: the new device opens beside the old one,
// takes over under the stream lock (the stream's input changes to its rate) and the old one
// closes. Its effects come from the spare set, or are rendered on a thread of their own.
bool switch_open_output(int device) {
    finish_effect_render();
    finish_late_effects();
    const MusicBackend *next = audio_backend(device);
    Config config = audio.config;
    config.speaker = device;
    const uint64_t started = SDL_GetTicksNS();
    if (!next->open(config)) {
        SDL_Log("audio: can't open the %s: keeping the %s", next->name, audio.backend->name);
        return false;
    }
    EffectSlot incoming[AUDIO_EFFECT_COUNT] = {};
    const bool have_effects = spare.device == device;
    if (have_effects) std::swap(incoming, spare.slots);
    const MusicBackend *old = audio.backend;
    const SDL_AudioSpec format{SDL_AUDIO_S16, 1, next->rate};
    SDL_LockAudioStream(audio.stream);
    audio.backend = next;
    std::swap(audio.mixer.slots, incoming);
    audio.mixer.queued = 0;
    for (Voice &voice : audio.mixer.voices) voice = Voice{};
    SDL_ClearAudioStream(audio.stream);  // what the old device rendered
    const bool changed = SDL_SetAudioStreamFormat(audio.stream, &format, nullptr);
    if (audio.song >= 0 && audio.song <= 15) next->command(1, audio.song);
    SDL_UnlockAudioStream(audio.stream);
    if (!changed) SDL_Log("audio: can't set the stream to %d Hz: %s", next->rate, SDL_GetError());
    old->close();
    free_effects(spare.slots);
    std::swap(spare.slots, incoming);  // the old device's effects, for switching back
    spare.device = audio.config.speaker == 0 ? 0 : 1;
    audio.config.speaker = device;
    if (!have_effects) {
        rendering.config = config;
        rendering.backend = next;
        rendering.thread = threads_allowed ? SDL_CreateThread(render_switched_effects, "effects", nullptr) : nullptr;
        if (!rendering.thread) render_switched_effects(nullptr);
    }
    const char *driver = SDL_GetCurrentAudioDriver();
    SDL_Log("audio: driver '%s', %s at %d Hz, switched in %.1f ms%s", driver ? driver : "", next->name, next->rate,
            (double)(SDL_GetTicksNS() - started) / 1e6, have_effects ? "" : ", its effects being rendered");
    return true;
}

void tear_down() {
    finish_effect_render();
    late.pending = false;
    free_effects(spare.slots);
    spare.device = -1;
    if (audio.stream) SDL_DestroyAudioStream(audio.stream);
    audio.stream = nullptr;
    if (audio.backend) audio.backend->close();
    audio.backend = nullptr;
    free_effects(audio.mixer.slots);
    audio.mixer.queued = 0;
    for (Voice &voice : audio.mixer.voices) voice = Voice{};
}

}  // namespace

// ---- The mixer.

bool audio_queue_effect(Mixer *mixer, int id) {
    if (!mixer || id < 0 || id >= AUDIO_EFFECT_COUNT || mixer->queued >= AUDIO_QUEUE_SIZE) return false;
    mixer->queue[mixer->queued++] = id;
    return true;
}

void audio_start_effects(Mixer *mixer) {
    if (!mixer) return;
    for (int q = 0; q < mixer->queued && q < AUDIO_QUEUE_SIZE; ++q) {
        int id = mixer->queue[q];
        if (id < 0 || id >= AUDIO_EFFECT_COUNT) continue;
        const EffectSlot *slot = &mixer->slots[id];
        Voice *chosen = nullptr;
        for (Voice &voice : mixer->voices) {
            if (!voice.slot || voice.slot == slot) {
                chosen = &voice;
                break;
            }
        }
        if (!chosen) {
            // All busy with other effects: the one that has played longest gives way.
            chosen = &mixer->voices[0];
            for (Voice &voice : mixer->voices)
                if (voice.position > chosen->position) chosen = &voice;
        }
        chosen->slot = slot;
        chosen->position = 0;
    }
    mixer->queued = 0;
}

void audio_mix_block(Mixer *mixer, const int16_t *music, int music_count, bool music_gives_way,
                     int16_t *out, int n) {
    if (!mixer || !out || n <= 0) return;
    n = std::min(n, AUDIO_BLOCK);
    int m = music ? std::clamp(music_count, 0, n) : 0;
    int duck = 0;
    if (music_gives_way) {
        for (const Voice &voice : mixer->voices) {
            if (!voice.slot) continue;
            int64_t left = int64_t(voice.slot->count) - voice.position;
            duck = int(std::max<int64_t>(duck, std::min<int64_t>(left, n)));
        }
    }
    int32_t mix[AUDIO_BLOCK];
    for (int i = 0; i < n; ++i)
        mix[i] = (i >= duck && i < m) ? mixer->music_level * music[i] / 100 : 0;
    for (Voice &voice : mixer->voices) {
        if (!voice.slot) continue;
        int64_t left = int64_t(voice.slot->count) - voice.position;
        int k = int(std::min<int64_t>(left, n));
        if (k > 0) {
            const int16_t *samples = voice.slot->samples + voice.position;
            for (int i = 0; i < k; ++i) mix[i] += mixer->effect_level * samples[i] / 100;
            voice.position += uint32_t(k);
        }
        if (voice.position >= voice.slot->count) voice = Voice{};
    }
    for (int i = 0; i < n; ++i) out[i] = int16_t(std::clamp(mix[i], -32768, 32767));
}

// ---- The FM chip with the driver on it.

bool opl_setup(OplMusic *music, const uint8_t *image, double tick_hz) {
    if (!music) return false;
    opl_reset(&music->chip, OPL_NATIVE_RATE);
    music->samples_per_tick = OPL_NATIVE_RATE / clamp_tick_hz(tick_hz);
    music->countdown = music->samples_per_tick;
    return music_load(&music->driver, image, image ? GAME_IMAGE_SIZE : 0, chip_write, &music->chip);
}

void opl_render(OplMusic *music, int16_t *out, int n) {
    if (!music || !out) return;
    while (n > 0) {
        if (music->countdown <= 0) {
            music_tick(&music->driver);
            music_sfx_tick(&music->driver);
            music->countdown += music->samples_per_tick;
        }
        double due = std::ceil(music->countdown);
        int m = std::min(n, 512);
        if (due < m) m = std::max(1, int(due));
        opl_generate_mono(&music->chip, out, size_t(m));  // the card has output A only
        out += m;
        music->countdown -= m;
        n -= m;
    }
}

const MusicBackend *audio_backend(int device) { return device == 0 ? &ADLIB_BACKEND : &SPEAKER_BACKEND; }

int audio_music_ring_capacity(int music_buffer_ms) {
    int ms = std::clamp(music_buffer_ms, 0, 30000);
    if (ms * OPL_NATIVE_RATE <= 2048999) return 2048;
    return ms * OPL_NATIVE_RATE / 1000;
}

// ---- The public operations.

bool audio_init(const Config &config) {
    if (audio.stream || audio.backend) tear_down();
    audio.config = config;
    audio.have_config = true;
    audio.backend = audio_backend(config.speaker);
    const MusicBackend &backend = *audio.backend;
    uint64_t started = SDL_GetTicks();

    // Without threads the effects would hold up the first frame: they follow the frames instead.
    const bool effects_later = !platform_has_threads();
    bool prepared = effects_later || backend.prepare_effects(audio.config, audio.mixer.slots, AUDIO_EFFECT_COUNT);
    if (effects_later)
        SDL_Log("audio: the sound effects are rendered once the frames run, one after each");
    else
        SDL_Log("audio: %d sound effects cached (%d KB)", AUDIO_EFFECT_COUNT, effects_kilobytes(audio.mixer.slots));
    if (!prepared || !backend.open(audio.config)) {
        SDL_Log("audio: initialisation failed");
        tear_down();
        return false;
    }

    SDL_AudioSpec format{SDL_AUDIO_S16, 1, backend.rate};
    audio.stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &format, audio_mix, nullptr);
    if (!audio.stream) {
        SDL_Log("audio: no output device (%s); running silent", SDL_GetError());
        tear_down();
        return false;
    }

    float gain = std::clamp(config.master_volume, 0, 100) / 100.0f;
    SDL_SetAudioStreamGain(audio.stream, gain);
    SDL_LockAudioStream(audio.stream);
    audio.mixer.music_level = clamp_level(config.music_volume);
    audio.mixer.effect_level = clamp_level(config.sfx_volume);
    SDL_UnlockAudioStream(audio.stream);
    SDL_ResumeAudioStreamDevice(audio.stream);
    if (effects_later) start_late_effects();

    const char *driver = SDL_GetCurrentAudioDriver();
    SDL_Log("audio: driver '%s', %s at %d Hz, tick %.4f Hz, music buffer %d ms, ready in %llu ms",
            driver ? driver : "", backend.name, backend.rate, config.tick_hz, config.music_buffer_ms,
            (unsigned long long)(SDL_GetTicks() - started));
    return true;
}

void audio_shutdown() { tear_down(); }

void audio_allow_threads(bool allowed) { threads_allowed = allowed; }

int audio_device() { return audio.config.speaker == 0 ? 0 : 1; }

bool audio_is_open() { return audio.stream != nullptr; }

bool audio_set_device(int device) {
    device = device == 0 ? 0 : 1;
    if (device == audio_device() && audio.stream) return true;
    if (audio.stream && audio.backend) return switch_open_output(device);
    tear_down();
    audio.config.speaker = device;
    // A module that was never started records the choice but opens nothing.
    if (!audio.have_config) return false;
    Config copy = audio.config;
    bool opened = audio_init(copy);
    if (opened && audio.song >= 0 && audio.song <= 15) audio_play_song(audio.song);
    return opened;
}

bool audio_effects_ready() {
    if (!audio.stream) return false;
    SDL_LockAudioStream(audio.stream);
    bool ready = false;
    for (const EffectSlot &slot : audio.mixer.slots) ready |= slot.count > 0;
    SDL_UnlockAudioStream(audio.stream);
    return ready;
}

void audio_play_song(int song) {
    if (song < 0 || song > 15) return;
    audio.song = song;
    if (!audio.stream) return;
    SDL_LockAudioStream(audio.stream);
    audio.backend->command(1, song);
    SDL_UnlockAudioStream(audio.stream);
}

void audio_stop_music() {
    audio.song = -1;
    if (!audio.stream) return;
    SDL_LockAudioStream(audio.stream);
    audio.backend->command(2, 0);
    SDL_UnlockAudioStream(audio.stream);
}

void audio_pause(bool paused) {
    if (!audio.stream) return;
    if (paused) SDL_PauseAudioStreamDevice(audio.stream);
    else SDL_ResumeAudioStreamDevice(audio.stream);
}

void audio_play_sfx(int id) {
    if (id < 0 || id >= AUDIO_EFFECT_COUNT || !audio.stream) return;
    render_late_effect(id);  // one asked for before its turn is rendered now
    SDL_LockAudioStream(audio.stream);
    audio_queue_effect(&audio.mixer, id);
    SDL_UnlockAudioStream(audio.stream);
}

void audio_set_volumes(int music, int effects) {
    audio.config.music_volume = clamp_level(music);
    audio.config.sfx_volume = clamp_level(effects);
    if (audio.stream) SDL_LockAudioStream(audio.stream);
    audio.mixer.music_level = audio.config.music_volume;
    audio.mixer.effect_level = audio.config.sfx_volume;
    if (audio.stream) SDL_UnlockAudioStream(audio.stream);
}

int audio_music_volume() { return audio.mixer.music_level; }
int audio_effects_volume() { return audio.mixer.effect_level; }

bool audio_music_finished() {
    if (!audio.stream) return false;
    SDL_LockAudioStream(audio.stream);
    bool done = audio.backend->finished();
    SDL_UnlockAudioStream(audio.stream);
    return done;
}

bool audio_music_looped() {
    if (!audio.stream) return false;
    SDL_LockAudioStream(audio.stream);
    bool done = audio.backend->looped();
    SDL_UnlockAudioStream(audio.stream);
    return done;
}
