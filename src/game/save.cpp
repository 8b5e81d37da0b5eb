#include "game/save.h"

#include <SDL3/SDL.h>

#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>

#include "core/platform.h"
#include "data/assets.h"

namespace {

constexpr char MAGIC[8] = {'L', 'U', 'M', 'B', 'S', 'A', 'V', 'E'};
constexpr size_t WRITE_PIECE = 4096;
constexpr int MOST_ROWS = 255;

// A record that gains a field must gain it in its visit below as well, or a save loses it; these
// sizes are the records' as visited (the same on every build the engine has).
static_assert(sizeof(Hero) == 112, "a new Hero field goes into visit(Hero)");
static_assert(sizeof(WorldObject) == 44, "a new WorldObject field goes into visit(WorldObject)");
static_assert(sizeof(ObjectSet) == 1856, "a new ObjectSet field goes into visit(ObjectSet)");
static_assert(sizeof(EnemySprite) == 32, "a new EnemySprite field goes into visit(EnemySprite)");
static_assert(sizeof(EnemySet) == 3464, "a new EnemySet field goes into visit(EnemySet)");
static_assert(sizeof(Elevator) == 48, "a new Elevator field goes into visit(Elevator)");
static_assert(sizeof(ElevatorSet) == 496, "a new ElevatorSet field goes into visit(ElevatorSet)");
static_assert(sizeof(Camera) == 28, "a new Camera field goes into visit(Camera)");

SaveWriteHook g_write_hook = nullptr;

// --- Bytes in a fixed order ---

struct Writer {
    std::vector<uint8_t> *out;
    void u8(const uint8_t &v) { out->push_back(v); }
    void boolean(const bool &v) { out->push_back(v ? 1 : 0); }
    void u16(const uint16_t &v) {
        out->push_back(static_cast<uint8_t>(v));
        out->push_back(static_cast<uint8_t>(v >> 8));
    }
    void i16(const int16_t &v) { u16(static_cast<uint16_t>(v)); }
    void u32(const uint32_t &v) {
        for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(v >> shift));
    }
    void i32(const int32_t &v) { u32(static_cast<uint32_t>(v)); }
    void f32(const float &v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void bytes(const uint8_t *p, size_t n) { out->insert(out->end(), p, p + n); }
};

// Reads the same fields back; past the end (or on a bad value) it stops and keeps the failure.
struct Reader {
    const uint8_t *p;
    size_t size, at;
    bool failed;
    bool take(size_t n) {
        if (failed || size - at < n) {
            failed = true;
            return false;
        }
        return true;
    }
    void u8(uint8_t &v) {
        if (take(1)) v = p[at++];
    }
    void boolean(bool &v) {
        if (!take(1)) return;
        if (p[at] > 1) failed = true;
        v = p[at++] == 1;
    }
    void u16(uint16_t &v) {
        if (!take(2)) return;
        v = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
        at += 2;
    }
    void i16(int16_t &v) {
        uint16_t u = 0;
        u16(u);
        v = static_cast<int16_t>(u);
    }
    void u32(uint32_t &v) {
        if (!take(4)) return;
        v = static_cast<uint32_t>(p[at]) | static_cast<uint32_t>(p[at + 1]) << 8 |
            static_cast<uint32_t>(p[at + 2]) << 16 | static_cast<uint32_t>(p[at + 3]) << 24;
        at += 4;
    }
    void i32(int32_t &v) {
        uint32_t u = 0;
        u32(u);
        v = static_cast<int32_t>(u);
    }
    void f32(float &v) {
        uint32_t bits = 0;
        u32(bits);
        std::memcpy(&v, &bits, sizeof v);
    }
    void bytes(uint8_t *out, size_t n) {
        if (!take(n)) return;
        std::memcpy(out, p + at, n);
        at += n;
    }
};

// --- The records, field by field in their order; one list for writing and reading ---

template <typename V, typename R>
using Ref = std::conditional_t<std::is_same_v<V, Writer>, const R &, R &>;

template <typename V>
void visit(V &v, Ref<V, Hero> h) {
    v.i32(h.x), v.i32(h.y), v.i32(h.prev_x), v.i32(h.prev_y);
    v.u16(h.sprite);
    v.i32(h.vx), v.i32(h.vy), v.i32(h.surface);
    v.i16(h.facing);
    v.i32(h.action), v.i32(h.anim_cursor), v.i32(h.carrying);
    v.boolean(h.throwing), v.boolean(h.button_armed), v.boolean(h.button_used), v.boolean(h.climbing),
        v.boolean(h.low_ceiling);
    v.i32(h.air), v.i32(h.drop_timer), v.i32(h.sneak_timer), v.i32(h.stun_timer), v.i32(h.knock_timer),
        v.i32(h.knock_kind);
    v.boolean(h.on_floor);
    v.i32(h.jump_frames), v.i32(h.frames_in_action), v.i32(h.support);
    v.boolean(h.moving_key);
    v.i32(h.respawn_x), v.i32(h.respawn_y), v.i32(h.immunity_timer);
}

template <typename V>
void visit(V &v, Ref<V, WorldObject> o) {
    v.i32(o.x), v.i32(o.y), v.i32(o.prev_x), v.i32(o.prev_y);
    v.u16(o.sprite);
    v.i32(o.vx), v.i32(o.vy), v.i32(o.fall_count);
    v.u8(o.load_bits);
    v.i32(o.load_index);
    v.u8(o.marks);
}

template <typename V>
void visit(V &v, Ref<V, ObjectSet> s) {
    for (auto &o : s.objects) visit<V>(v, o);
    visit<V>(v, s.held);
    v.i32(s.wake), v.i32(s.hover_mode), v.i32(s.hover_timer), v.i32(s.spin_timer), v.i32(s.vanish_timer),
        v.i32(s.last_released);
    v.boolean(s.special_saved);
    v.i32(s.saved_x), v.i32(s.saved_y);
    v.i32(s.camera_x), v.i32(s.camera_y), v.i32(s.view_width), v.i32(s.view_height);
}

template <typename V>
void visit(V &v, Ref<V, EnemySprite> e) {
    v.i32(e.x), v.i32(e.y), v.i32(e.prev_x), v.i32(e.prev_y);
    v.u16(e.sprite);
    v.i32(e.vx), v.i32(e.vy), v.i32(e.index);
}

template <typename V>
void visit(V &v, Ref<V, EnemySet> s) {
    for (auto &r : s.records) v.bytes(r.bytes, ENEMY_RECORD_SIZE);
    for (auto &x : s.prev_x) v.i32(x);
    for (auto &y : s.prev_y) v.i32(y);
    for (auto &e : s.visible) visit<V>(v, e);
    v.i32(s.visible_count);
    for (auto &e : s.projectiles) visit<V>(v, e);
    v.i32(s.boss_hit_points), v.i32(s.boss_count), v.i32(s.hit_flash), v.i32(s.walk_counter);
    v.i32(s.camera_x), v.i32(s.camera_y), v.i32(s.view_width), v.i32(s.view_height);
}

template <typename V>
void visit(V &v, Ref<V, Elevator> e) {
    v.i32(e.x), v.i32(e.y), v.i32(e.prev_x), v.i32(e.prev_y);
    v.u16(e.sprite);
    v.u8(e.direction);
    v.i32(e.speed), v.i32(e.travel_length), v.i32(e.start_x), v.i32(e.start_y);
    v.u8(e.start_direction);
    v.i32(e.step_count);
    v.boolean(e.on_screen);
}

template <typename V>
void visit(V &v, Ref<V, ElevatorSet> s) {
    for (auto &e : s.elevators) visit<V>(v, e);
    v.i32(s.camera_x), v.i32(s.camera_y), v.i32(s.view_width), v.i32(s.view_height);
}

template <typename V>
void visit(V &v, Ref<V, Camera> c) {
    v.f32(c.x), v.f32(c.y), v.f32(c.prev_x), v.f32(c.prev_y);
    v.boolean(c.scrolling_x), v.boolean(c.scrolling_y);
    v.i32(c.target_column), v.i32(c.target_row);
}

// Enums travel as int32 through a plain integer.
template <typename V, typename E>
void visit_enum(V &v, E &value) {
    int32_t n = static_cast<int32_t>(value);
    v.i32(n);
    if constexpr (!std::is_same_v<V, Writer>) value = static_cast<E>(n);
}

template <typename V>
void visit(V &v, Ref<V, SaveProgress> p) {
    v.i32(p.level), v.i32(p.lives), v.i32(p.bonus);
}

// The [player] physics values through their named table, with their count first.
template <typename V>
void visit_physics(V &v, Ref<V, PhysicsSettings> physics) {
    const std::span<const PhysicsField> fields = session_physics_fields();
    uint32_t count = static_cast<uint32_t>(fields.size());
    if constexpr (std::is_same_v<V, Writer>) {
        v.u32(count);
        for (const PhysicsField &f : fields) v.i32(physics.*f.field);
    } else {
        v.u32(count);
        if (count != fields.size()) {
            v.failed = true;
            return;
        }
        for (const PhysicsField &f : fields) v.i32(physics.*f.field);
    }
}

template <typename V>
void visit(V &v, Ref<V, SavePlay> p) {
    v.u32(p.tick_count);
    v.i32(p.lives), v.i32(p.energy), v.i32(p.bonus), v.i32(p.energy_bar_timer), v.i32(p.warp_counter),
        v.i32(p.animation_phase);
    if constexpr (std::is_same_v<V, Writer>) {
        Difficulty d = p.difficulty;
        visit_enum(v, d);
    } else {
        visit_enum(v, p.difficulty);
    }
    visit_physics<V>(v, p.physics);
}

template <typename V>
void visit(V &v, Ref<V, SaveWorld> w) {
    v.i32(w.level), v.i32(w.rows);
    if constexpr (std::is_same_v<V, Writer>) {
        v.bytes(w.map.data(), w.map.size());
    } else {
        if (w.rows < 1 || w.rows > MOST_ROWS) {
            v.failed = true;
            return;
        }
        w.map.assign(static_cast<size_t>(w.rows) * LEVEL_WIDTH, 0);
        v.bytes(w.map.data(), w.map.size());
    }
    visit<V>(v, w.hero);
    visit<V>(v, w.objects);
    visit<V>(v, w.enemies);
    visit<V>(v, w.elevators);
    visit<V>(v, w.camera);
    v.boolean(w.camera_locked);
    v.u32(w.step_count);
}

// The values the world uses as indices or shifts must be in their ranges, whatever the file says.
bool world_in_range(const SaveWorld &w) {
    const Hero &h = w.hero;
    if (h.surface < 0 || h.surface > 3 || h.action < 0 || h.action >= HERO_ACTION_COUNT) return false;
    auto slot_or_none = [](int32_t v) { return v >= LOAD_IS_HERO && v < OBJECT_SLOTS; };
    for (const WorldObject &o : w.objects.objects)
        if (!slot_or_none(o.load_index)) return false;
    if (!slot_or_none(w.objects.held.load_index)) return false;
    if (w.objects.last_released < -1 || w.objects.last_released >= OBJECT_SLOTS) return false;
    if (w.enemies.visible_count < 0 || w.enemies.visible_count > ENEMY_SLOTS) return false;
    for (const EnemySprite &e : w.enemies.visible)
        if (e.index < -1 || e.index >= ENEMY_SLOTS) return false;
    for (const EnemySprite &e : w.enemies.projectiles)
        if (e.index < -1 || e.index >= ENEMY_SLOTS) return false;
    const Camera &c = w.camera;
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.prev_x) && std::isfinite(c.prev_y);
}

uint32_t crc32(const uint8_t *p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t read_u32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t read_u64(const uint8_t *p) { return read_u32(p) | static_cast<uint64_t>(read_u32(p + 4)) << 32; }

}  // namespace

const char *save_result_text(SaveResult result) {
    switch (result) {
    case SAVE_OK: return "ok";
    case SAVE_MISSING: return "no save";
    case SAVE_CUT_SHORT: return "cut short";
    case SAVE_NOT_A_SAVE: return "not a save";
    case SAVE_NEWER: return "made by a newer version";
    case SAVE_DAMAGED: return "damaged";
    case SAVE_FOREIGN: return "made for another game";
    }
    return "?";
}

uint64_t save_game_identity() {
    const uint8_t *image = assets_image();
    if (!image) return 0;
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
    for (size_t i = 0; i < GAME_IMAGE_SIZE; ++i) {
        hash ^= image[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

SaveWorld save_world_of(const World &world) {
    SaveWorld w{};
    w.level = world.level.list_index;
    w.rows = world.level.rows;
    if (world.level.map && w.rows > 0) w.map.assign(world.level.map, world.level.map + static_cast<size_t>(w.rows) * LEVEL_WIDTH);
    w.hero = world.hero;
    w.objects = world.objects;
    w.enemies = world.enemies;
    w.elevators = world.elevators;
    w.camera = world.camera;
    w.camera_locked = world.camera_locked;
    w.step_count = world.step_count;
    return w;
}

void save_world_restore(const SaveWorld &saved, World *world) {
    SDL_memcpy(world->level.map, saved.map.data(), saved.map.size());
    world->hero = saved.hero;
    world->objects = saved.objects;
    world->enemies = saved.enemies;
    world->elevators = saved.elevators;
    world->camera = saved.camera;
    world->camera_locked = saved.camera_locked;
    world->step_count = saved.step_count;
}

std::vector<uint8_t> save_encode(const SaveFile &file, uint64_t identity) {
    std::vector<uint8_t> out;
    Writer w{&out};
    w.bytes(reinterpret_cast<const uint8_t *>(MAGIC), sizeof MAGIC);
    w.u32(SAVE_VERSION);
    w.u32(static_cast<uint32_t>(identity));
    w.u32(static_cast<uint32_t>(identity >> 32));
    w.u32(0);  // the body's size, filled in below
    visit<Writer>(w, file.progress);
    w.boolean(file.has_quick_save);
    if (file.has_quick_save) {
        visit<Writer>(w, file.play);
        visit<Writer>(w, file.world);
    }
    const uint32_t body = static_cast<uint32_t>(out.size() - SAVE_HEADER_SIZE);
    for (int k = 0; k < 4; ++k) out[20 + k] = static_cast<uint8_t>(body >> (8 * k));
    w.u32(crc32(out.data(), out.size()));
    return out;
}

SaveResult save_decode(const uint8_t *bytes, size_t size, uint64_t identity, SaveFile *file) {
    if (!bytes || size < sizeof MAGIC) return SAVE_CUT_SHORT;
    if (std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0) return SAVE_NOT_A_SAVE;
    if (size < SAVE_HEADER_SIZE + 4) return SAVE_CUT_SHORT;
    if (read_u32(bytes + 8) > SAVE_VERSION) return SAVE_NEWER;
    const uint32_t body = read_u32(bytes + 20);
    if (body > SAVE_MOST_BYTES || size < SAVE_HEADER_SIZE + body + 4) return SAVE_CUT_SHORT;
    if (size > SAVE_HEADER_SIZE + body + 4) return SAVE_DAMAGED;
    if (crc32(bytes, SAVE_HEADER_SIZE + body) != read_u32(bytes + SAVE_HEADER_SIZE + body)) return SAVE_DAMAGED;
    if (read_u64(bytes + 12) != identity) return SAVE_FOREIGN;
    if (read_u32(bytes + 8) != SAVE_VERSION) return SAVE_DAMAGED;  // no older version exists

    Reader r{bytes + SAVE_HEADER_SIZE, body, 0, false};
    SaveFile decoded{};
    visit<Reader>(r, decoded.progress);
    r.boolean(decoded.has_quick_save);
    if (decoded.has_quick_save) {
        visit<Reader>(r, decoded.play);
        visit<Reader>(r, decoded.world);
    }
    if (r.failed || r.at != body) return SAVE_DAMAGED;
    if (decoded.has_quick_save && (decoded.play.difficulty < DIFFICULTY_HIGH || decoded.play.difficulty > DIFFICULTY_LOW ||
                                   !world_in_range(decoded.world)))
        return SAVE_DAMAGED;
    if (file) *file = std::move(decoded);
    return SAVE_OK;
}

bool save_folder(const char *configured, char *out, size_t capacity) {
    if (!out || capacity == 0) return false;
    out[0] = 0;
    if (configured && configured[0]) {
        SDL_strlcpy(out, configured, capacity);
        const size_t n = SDL_strlen(out);
        if (out[n - 1] != '/' && out[n - 1] != '\\') SDL_strlcat(out, "/", capacity);
        SDL_CreateDirectory(out);
        return true;
    }
    // A host with one place of its own for settings (the browser's storage) keeps the saves there.
    if (const char *kept = platform_settings_dir()) {
        SDL_snprintf(out, capacity, "%ssaves/", kept);
        SDL_CreateDirectory(out);
        return true;
    }
    char *pref = SDL_GetPrefPath(nullptr, "Lumbrel");
    if (!pref) {
        SDL_Log("save: no per-user folder (%s)", SDL_GetError());
        return false;
    }
    SDL_strlcpy(out, pref, capacity);
    SDL_free(pref);
    return true;
}

void save_path(const char *folder, uint64_t identity, char *out, size_t capacity) {
    SDL_snprintf(out, capacity, "%squick-%016llx.sav", folder ? folder : "", static_cast<unsigned long long>(identity));
}

bool save_write_file(const char *path, const uint8_t *bytes, size_t size) {
    char temporary[1024];
    SDL_snprintf(temporary, sizeof temporary, "%s.tmp", path);
    SDL_IOStream *io = SDL_IOFromFile(temporary, "wb");
    if (!io) {
        SDL_Log("save: %s can't be written (%s)", temporary, SDL_GetError());
        return false;
    }
    bool ok = true;
    for (size_t at = 0; at < size && ok; at += WRITE_PIECE) {
        const size_t n = SDL_min(WRITE_PIECE, size - at);
        ok = SDL_WriteIO(io, bytes + at, n) == n && SDL_FlushIO(io);
        if (g_write_hook) g_write_hook(at + n, size);
    }
    ok = SDL_CloseIO(io) && ok;
    if (!ok || !SDL_RenamePath(temporary, path)) {
        SDL_Log("save: %s can't be written (%s)", path, SDL_GetError());
        SDL_RemovePath(temporary);
        return false;
    }
    platform_files_changed();
    return true;
}

SaveResult save_read_file(const char *path, uint64_t identity, SaveFile *file) {
    SDL_PathInfo info;
    if (!SDL_GetPathInfo(path, &info)) return SAVE_MISSING;
    if (info.size > SAVE_MOST_BYTES) return SAVE_DAMAGED;
    size_t size = 0;
    uint8_t *data = static_cast<uint8_t *>(SDL_LoadFile(path, &size));
    if (!data) return SAVE_MISSING;
    const SaveResult result = save_decode(data, size, identity, file);
    SDL_free(data);
    return result;
}

void save_set_write_hook(SaveWriteHook hook) { g_write_hook = hook; }
