// The world trace: a level stepped with a scripted input, its state printed after every step.
#include "selftest/world_trace.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log_catch.h"
#include "world/world.h"

namespace {

constexpr int DEFAULT_TICKS = 200;
constexpr int MOST_TICKS = 100000;

// The order matters twice: each value indexes FLAG_NAMES and is also the bit that
// hero_input_from_bits receives.
enum TraceFlag : int { FLAG_LEFT, FLAG_RIGHT, FLAG_UP, FLAG_DOWN, FLAG_JUMP, FLAG_ACTION, FLAG_COUNT };
constexpr const char *FLAG_NAMES[FLAG_COUNT] = {"left", "right", "up", "down", "jump", "action"};

// Splits a token at its first colon, matches the name after it without regard to case, then reads
// one step or a range before it. "10-20:right" gives first 10, last 20, flag 1, while "7:jump"
// gives 7 for both ends. *out is written only on success.
bool read_token(const char *token, TraceRange *out) {
    const char *colon = std::strchr(token, ':');
    if (!colon) return false;
    int flag = -1;
    for (int i = 0; i < FLAG_COUNT; ++i)
        if (SDL_strcasecmp(colon + 1, FLAG_NAMES[i]) == 0) flag = i;
    if (flag < 0) return false;
    char *end = nullptr;
    const long long first = std::strtoll(token, &end, 10);
    if (end == token) return false;
    long long last = first;
    if (*end == '-') {
        const char *second = end + 1;
        last = std::strtoll(second, &end, 10);
        if (end == second) return false;
    }
    // The number must end exactly at the colon, so "5x:jump" fails, as do negative steps and
    // reversed ranges such as "20-10:left". Larger steps are then cut to 2^30 so that they fit an
    // int.
    if (end != colon || first < 0 || last < first) return false;
    *out = TraceRange{static_cast<int>(SDL_min(first, 1LL << 30)), static_cast<int>(SDL_min(last, 1LL << 30)), flag};
    return true;
}

void print_state(FILE *out, const World &w, int t) {
    const Hero &h = w.hero;
    std::fprintf(out, "%d H %d %d %d %d %d %d %d\n", t, h.x, h.y, h.vx, h.vy, h.action, h.sprite, h.carrying);
    // The extra pass at i == OBJECT_SLOTS prints the held object, so that index in an O line means
    // held, not a slot.
    for (int i = 0; i <= OBJECT_SLOTS; ++i) {
        const WorldObject &o = i < OBJECT_SLOTS ? w.objects.objects[i] : w.objects.held;
        if (o.sprite == SPRITE_EMPTY) continue;
        std::fprintf(out, "%d O %d %d %d %d %d %d\n", t, i, o.sprite, o.x, o.y, o.vx, o.vy);
    }
    for (int i = 0; i < ENEMY_SLOTS; ++i) {
        const EnemyRecord &r = w.enemies.records[i];
        const int appearance = enemy_word(r, ENEMY_APPEARANCE);
        if (appearance == ENEMY_NONE) continue;
        std::fprintf(out, "%d E %d %d %d %d\n", t, i, appearance, enemy_signed_word(r, ENEMY_X),
                     enemy_signed_word(r, ENEMY_Y));
    }
    for (int i = 0; i < ELEVATOR_SLOTS; ++i) {
        const Elevator &e = w.elevators.elevators[i];
        if (e.sprite == 0xFFFF) continue;
        std::fprintf(out, "%d L %d %d %d %d\n", t, i, e.sprite, e.x, e.y);
    }
}

void print_events(FILE *out, const TickEvents &e, int t) {
    // A step without events prints no V line, so readers of the trace can't count on one per step.
    if (!events_any(e)) return;
    std::fprintf(out, "%d V %d %d %d %d %d %d %d %d", t, e.song, e.energy_gains, e.damage, e.hits, e.death ? 1 : 0,
                 e.code_notice ? 1 : 0, e.special_code ? 1 : 0, e.checkpoint ? 1 : 0);
    for (int i = 0; i < e.sound_count && i < EVENT_SOUND_LIMIT; ++i) std::fprintf(out, " %d", e.sounds[i]);
    std::fputc('\n', out);
}

}  // namespace

int trace_parse_script(const char *script, std::vector<TraceRange> *ranges, FILE *err) {
    int unreadable = 0;
    if (!script) return 0;
    // SDL_strtok_r writes terminators into the text it splits, so it works on a copy that includes
    // the final zero. It also passes over empty tokens, so a doubled comma isn't counted as
    // unreadable.
    std::vector<char> buffer(script, script + std::strlen(script) + 1);
    char *save = nullptr;
    for (char *token = SDL_strtok_r(buffer.data(), ",", &save); token; token = SDL_strtok_r(nullptr, ",", &save)) {
        TraceRange range;
        if (read_token(token, &range)) {
            ranges->push_back(range);
        } else {
            if (err) std::fprintf(err, "--dump-world: can't read '%s'\n", token);
            ++unreadable;
        }
    }
    return unreadable;
}

// Scans every range for the one step. Overlapping ranges combine, so left and jump can be held
// together.
HeroInput trace_input(const std::vector<TraceRange> &ranges, int step) {
    unsigned bits = 0;  // the flags are numbered as hero_input_bits numbers them
    for (const TraceRange &r : ranges)
        if (step >= r.first && step <= r.last) bits |= 1u << r.flag;
    return hero_input_from_bits(bits);
}

// Marks only the two ends of each range, then carries running counts through the steps. With last
// = 5, jump ranges 2-4 and 3-6 add 1 at steps 2 and 3 and take 1 away at steps 5 and 6. The count
// is then 1, 2, 2, 1 over steps 2 to 5, so jump is held in all four.
std::vector<uint8_t> trace_inputs(const std::vector<TraceRange> &ranges, int last) {
    if (last < 0) return {};
    // How many ranges of each flag begin minus how many have ended, step by step.
    const size_t steps = static_cast<size_t>(last) + 1;
    // The additional row past the last step takes the decrement of ranges that reach or pass the
    // end. The loop below never reads it.
    std::vector<int32_t> change(steps * FLAG_COUNT + FLAG_COUNT, 0);
    for (const TraceRange &r : ranges) {
        // Ranges wholly outside 0..last are dropped here, because their ends would index outside
        // the table.
        if (r.flag < 0 || r.flag >= FLAG_COUNT || r.last < 0 || r.first > last) continue;
        const size_t first = static_cast<size_t>(SDL_max(r.first, 0));
        const size_t end = static_cast<size_t>(r.last) + 1 < steps ? static_cast<size_t>(r.last) + 1 : steps;
        change[first * FLAG_COUNT + static_cast<size_t>(r.flag)]++;
        change[end * FLAG_COUNT + static_cast<size_t>(r.flag)]--;
    }
    std::vector<uint8_t> bits(steps, 0);
    int32_t open[FLAG_COUNT] = {};
    for (size_t step = 0; step < steps; ++step) {
        for (int flag = 0; flag < FLAG_COUNT; ++flag) {
            open[flag] += change[step * FLAG_COUNT + static_cast<size_t>(flag)];
            // Testing a count rather than toggling a bit keeps a flag held until the last of its
            // overlapping ranges has ended.
            if (open[flag] > 0) bits[step] = static_cast<uint8_t>(bits[step] | 1u << flag);
        }
    }
    return bits;
}

int trace_run(int level_number, int ticks, const char *script, FILE *out, FILE *err) {
    // The limit also bounds the input table, which has one entry per step.
    ticks = SDL_clamp(ticks, 0, MOST_TICKS);
    // The order counts: the level number is compared with level_count() only after the tables are
    // loaded and the list is built.
    if (!world_tables_load() || !level_list_build() || level_number < 1 || level_number > level_count()) {
        std::fprintf(err, "--dump-world: no level %d\n", level_number);
        world_tables_free();
        return 1;
    }
    static World world;
    // The static world outlives the call, so it is reset here to keep a second run from starting
    // with the state of the first.
    world = World{};
    char reason[256] = "";
    // Log output is caught only around the load, so that its text can be added to the error line
    // below.
    log_catch_begin();
    const bool loaded = level_load(&world.level, level_number - 1);
    log_catch_end(reason, sizeof reason);
    if (!loaded) {
        std::fprintf(err, "--dump-world: can't load level %d%s%s\n", level_number, reason[0] ? ": " : "", reason);
        world_tables_free();
        return 1;
    }
    std::vector<TraceRange> ranges;
    // The count of unreadable tokens is ignored: they are reported on err and the run goes on with
    // the rest.
    trace_parse_script(script, &ranges, err);
    // Holds ticks + 1 entries, so index t is valid up to t == ticks. Entry 0 goes unused, since
    // step 0 is printed before any input is applied.
    const std::vector<uint8_t> inputs = trace_inputs(ranges, ticks);
    world_start(&world);
    print_state(out, world, 0);
    for (int t = 1; t <= ticks; ++t) {
        const TickEvents events = world_step(&world, hero_input_from_bits(inputs[static_cast<size_t>(t)]), PHYSICS_DEFAULTS);
        print_state(out, world, t);
        print_events(out, events, t);
    }
    std::fflush(out);
    level_free(&world.level);
    world_tables_free();
    return 0;
}

int trace_main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs("--dump-world: which level? (--dump-world LEVEL [TICKS [SCRIPT]])\n", stderr);
        return 2;
    }
    // Text that isn't a number becomes 0 in atoi. As TICKS that prints only step 0, and as LEVEL
    // it is refused by trace_run.
    const int ticks = argc > 2 ? std::atoi(argv[2]) : DEFAULT_TICKS;
    return trace_run(std::atoi(argv[1]), ticks, argc > 3 ? argv[3] : nullptr, stdout, stderr);
}
