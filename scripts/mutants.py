#!/usr/bin/env python3
"""Breaks one play rule at a time and checks that the tests notice.

Each mutant below is a plausible one-line slip in a rule a player would see. For each, the
script edits the source, builds the test program named, runs it and puts the file back: a
mutant the tests miss is a rule without a guard. Run it after changing a rule's code or its
tests (the old and new texts must still match the code):

    scripts/mutants.py [--build DIR] [NAME...]

It takes from a few seconds to a minute per mutant (a test program that hangs counts as a catch
after five minutes); nothing here runs in ./test.
"""
import argparse
import pathlib
import re
import signal
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# name, file, text as it stands, text of the slip, test program that must fail
MUTANTS = [
    # --- the session's play rules ---
    ("game-over-with-a-life-left", "src/game/session.cpp",
     "if (s->play.lives == 0) s->play.game_over_pending = true;",
     "if (s->play.lives <= 1) s->play.game_over_pending = true;", "test_game"),
    ("damage-during-the-death-jump", "src/game/session.cpp",
     "if (!settings->invincible && s->play.death_countdown == 0) {",
     "if (!settings->invincible) {", "test_game"),
    ("energy-not-refilled-after-a-life", "src/game/session.cpp",
     "            centre_camera(s);\n            s->play.energy = game_rules().start_energy;",
     "            centre_camera(s);", "test_game"),
    ("checkpoint-kept-on-a-restart", "src/game/session.cpp",
     "        s->play.level_to_start = s->play.world.level.list_index;\n        s->play.resume_at_checkpoint = false;\n        request_transition(s, TRANSITION_PLAY);",
     "        s->play.level_to_start = s->play.world.level.list_index;\n        request_transition(s, TRANSITION_PLAY);", "test_game"),
    ("checkpoint-kept-on-a-new-level", "src/game/session.cpp",
     "        s->play.level_to_start = next;\n        s->play.resume_at_checkpoint = false;",
     "        s->play.level_to_start = next;", "test_game"),
    ("level-to-restart-forgotten", "src/game/session.cpp",
     "        s->play.resume_at_checkpoint = !s->settings.restart_on_death;\n        s->play.level_to_start = s->play.world.level.list_index;",
     "        s->play.resume_at_checkpoint = !s->settings.restart_on_death;", "test_game"),
    ("second-to-last-level-ends-the-game", "src/game/session.cpp",
     "if (next < level_count()) {", "if (next < level_count() - 1) {", "test_game"),
    # --- the hero ---
    ("wall-push-out-reversed", "src/world/hero.cpp",
     "const int d = h->vx > 0 ? -1 : 1;", "const int d = h->vx > 0 ? 1 : -1;", "test_world"),
    ("wall-undo-reversed", "src/world/hero.cpp",
     "h->x -= h->vx >> 4;\n        h->vx = 0;", "h->x += h->vx >> 4;\n        h->vx = 0;", "test_world"),
    ("climbing-ignores-right", "src/world/hero.cpp",
     "            if (in.right) result.facing = 1;\n            pick(HERO_CLIMB);",
     "            pick(HERO_CLIMB);", "test_world"),
    ("low-ceiling-walks", "src/world/hero.cpp",
     "        } else if (h->low_ceiling) {\n            set(HERO_CRAWL);",
     "        } else if (h->low_ceiling) {\n            set(HERO_WALK);", "test_world"),
    ("low-ceiling-right-walks", "src/world/hero.cpp",
     "            if (in.right) {\n                set(HERO_CRAWL);",
     "            if (in.right) {\n                set(HERO_WALK);", "test_world"),
    ("respawn-y-not-stored", "src/world/hero.cpp",
     "    h->respawn_x = h->x;\n    h->respawn_y = h->y;", "    h->respawn_x = h->x;", "test_world"),
    ("carried-crawl-as-crawl", "src/world/hero.cpp",
     "    case HERO_CARRYING + HERO_WALK:\n    case HERO_CARRYING + HERO_CRAWL:\n",
     "    case HERO_CARRYING + HERO_WALK:\n", "test_world"),
    # --- enemies ---
    ("shooter-side-reversed", "src/world/enemies.cpp",
     "if ((side == 1 && hero->x > x) || (side >= 2 && hero->x < x)) return;",
     "if ((side == 1 && hero->x < x) || (side >= 2 && hero->x > x)) return;", "test_world"),
    ("diver-direction-reversed", "src/world/enemies.cpp",
     "enemy_set_word(r, ENEMY_DIVER_STEP, y >= hero->y ? -2 : 2);",
     "enemy_set_word(r, ENEMY_DIVER_STEP, y >= hero->y ? 2 : -2);", "test_world"),
    ("sneaking-wakes-a-sleeper", "src/world/enemies.cpp",
     "if (sneaking || hero_dx(*r) > reach || hero_dy(*r) > 26) return;",
     "if (hero_dx(*r) > reach || hero_dy(*r) > 26) return;", "test_world"),
    ("falling-crate-spares-an-enemy", "src/world/enemies.cpp",
     "if (o.vx == 0 && !(o.vy != 0 && o.fall_count > 9)) continue;",
     "if (o.vx == 0) continue;", "test_world"),
    ("thrown-object-fall-count", "src/world/enemies.cpp",
     "if (o.vx == 0 && !(o.vy != 0 && o.fall_count > 9)) continue;",
     "if (o.vx == 0 && !(o.vy != 0 && o.fall_count > 8)) continue;", "test_world"),
    ("falling-enemy-speed-limit", "src/world/enemies.cpp",
     "if (speed <= 19) set_speed(r, speed + 1);", "if (speed <= 20) set_speed(r, speed + 1);", "test_world"),
    ("walker-fall-speed-limit", "src/world/enemies.cpp",
     "if (fall < 16) fall += 1;", "if (fall < 17) fall += 1;", "test_world"),
    ("riser-reach-takes-negatives", "src/world/enemies.cpp",
     "if (d < 0 || d > lift || ahead < 0 || ahead > 47", "if (d < 0 || d > lift || ahead > 47", "test_world"),
    # --- objects ---
    ("drop-on-hero-fall-count", "src/world/objects.cpp",
     "if (o.fall_count <= 9 || hero->vy > 191", "if (o.fall_count <= 8 || hero->vy > 191", "test_world"),
    ("landing-dust-over-the-held-object", "src/world/objects.cpp",
     "if (animated(o->sprite) && set->held.sprite == SPRITE_EMPTY) {", "if (animated(o->sprite)) {", "test_world"),
    ("ladder-stops-a-falling-object", "src/world/objects.cpp",
     "if ((f == FLOOR_DEADLY && n == BALL) || (f != FLOOR_LADDER && ((w & 1) || (f & 7)))) {",
     "if ((f == FLOOR_DEADLY && n == BALL) || ((w & 1) || (f & 7))) {", "test_world"),
    ("ladder-holds-a-resting-object", "src/world/objects.cpp",
     "if (floor == FLOOR_DEADLY || (floor != FLOOR_LADDER && ((wall & 1) || (floor & 7)))) {",
     "if (floor == FLOOR_DEADLY || ((wall & 1) || (floor & 7))) {", "test_world"),
    # --- camera ---
    ("look-ahead-reversed-walking", "src/world/camera.cpp",
     "camera->target_column = (hero->sprite & SPRITE_MIRRORED) ? 18 : 2;",
     "camera->target_column = (hero->sprite & SPRITE_MIRRORED) ? 2 : 18;", "test_world"),
    ("look-ahead-reversed-standing", "src/world/camera.cpp",
     "else camera->target_column = (hero->sprite & SPRITE_MIRRORED) ? 17 : 3;",
     "else camera->target_column = (hero->sprite & SPRITE_MIRRORED) ? 3 : 17;", "test_world"),
    ("vertical-rule-row-off-by-one", "src/world/camera.cpp",
     "        } else if (row > 10) {\n            camera->target_row = 10;",
     "        } else if (row >= 10) {\n            camera->target_row = 10;", "test_world"),
    ("moving-rule-row-off-by-one", "src/world/camera.cpp",
     "        if (row >= 10) {\n            camera->target_row = 3;",
     "        if (row > 10) {\n            camera->target_row = 3;", "test_world"),
    ("bottom-limit-off-by-one", "src/world/camera.cpp",
     ": (level->camera_row_limit + 13) * TILE_SIZE;", ": (level->camera_row_limit + 12) * TILE_SIZE;", "test_world"),
    # --- elevators ---
    ("elevator-right-edge", "src/world/elevators.cpp",
     "e.on_screen = dx >= -16 && dx - 16 <= set->view_width", "e.on_screen = dx >= -16 && dx - 16 < set->view_width",
     "test_world"),
    ("elevator-steps-not-reset", "src/world/elevators.cpp",
     "            e.step_count = 0;\n            e.direction ^= 2;", "            e.direction ^= 2;", "test_world"),
    # --- replays ---
    ("runs-merged-across-a-gap", "src/game/replay.cpp",
     "last.flags == flags && last.first_tick + last.count == first_tick &&",
     "last.flags == flags &&", "test_game"),
    ("carriage-return-kept", "src/game/replay.cpp",
     "if (!line.empty() && line.back() == '\\r') line.pop_back();", "", "test_game"),
    # --- the sound: volumes, the device switch, the path without threads ---
    ("switch-keeps-the-old-rate", "src/audio/audio.cpp",
     "const SDL_AudioSpec format{SDL_AUDIO_S16, 1, next->rate};",
     "const SDL_AudioSpec format{SDL_AUDIO_S16, 1, old->rate};", "test_audio"),
    ("switch-leaves-the-stream-format", "src/audio/audio.cpp",
     "const bool changed = SDL_SetAudioStreamFormat(audio.stream, &format, nullptr);",
     "const bool changed = true;", "test_audio"),
    ("switch-restarts-no-song", "src/audio/audio.cpp",
     "    if (audio.song >= 0 && audio.song <= 15) next->command(1, audio.song);\n    SDL_UnlockAudioStream",
     "    SDL_UnlockAudioStream", "test_audio"),
    ("threadless-switch-renders-no-effects", "src/audio/audio.cpp",
     "        if (!rendering.thread) render_switched_effects(nullptr);\n", "", "test_audio"),
    ("switched-effects-never-handed-over", "src/audio/audio.cpp",
     "    std::swap(audio.mixer.slots, r.slots);  // the mixer's were empty", "", "test_audio"),
    ("spare-effects-never-used", "src/audio/audio.cpp",
     "const bool have_effects = spare.device == device;", "const bool have_effects = false;", "test_audio"),
    ("spare-effects-marked-as-the-new-device", "src/audio/audio.cpp",
     "spare.device = audio.config.speaker == 0 ? 0 : 1;", "spare.device = device;", "test_audio"),
    ("switch-keeps-the-old-voices", "src/audio/audio.cpp",
     "    audio.mixer.queued = 0;\n    for (Voice &voice : audio.mixer.voices) voice = Voice{};\n    SDL_ClearAudioStream",
     "    audio.mixer.queued = 0;\n    SDL_ClearAudioStream", "test_audio"),
    ("effects-start-at-the-music-volume", "src/audio/audio.cpp",
     "audio.mixer.effect_level = clamp_level(config.sfx_volume);",
     "audio.mixer.effect_level = clamp_level(config.music_volume);", "test_audio"),
    ("music-volume-not-taken-at-start", "src/audio/audio.cpp",
     "    audio.mixer.music_level = clamp_level(config.music_volume);\n", "", "test_audio"),
    ("master-volume-not-applied", "src/audio/audio.cpp",
     "    SDL_SetAudioStreamGain(audio.stream, gain);\n", "", "test_audio"),
    ("effects-volume-set-from-music", "src/audio/audio.cpp",
     "audio.config.sfx_volume = clamp_level(effects);", "audio.config.sfx_volume = clamp_level(music);",
     "test_audio"),
    ("effects-volume-reads-the-music", "src/audio/audio.cpp",
     "int audio_effects_volume() { return audio.mixer.effect_level; }",
     "int audio_effects_volume() { return audio.mixer.music_level; }", "test_audio"),
    ("effects-mixed-at-full-level", "src/audio/audio.cpp",
     "mix[i] += mixer->effect_level * samples[i] / 100;", "mix[i] += samples[i];", "test_audio"),
    ("threadless-music-not-rendered", "src/audio/audio.cpp",
     "    if (!r.thread) music_render_ahead(r, n);\n", "", "test_audio"),
    ("threadless-effects-skip-the-odd-ones", "src/audio/audio.cpp",
     "bool ok = render_effects(config, slots, 0, count, worker ? 2 : 1);",
     "bool ok = render_effects(config, slots, 0, count, 2);", "test_audio"),
    ("threadless-song-change-keeps-the-old-song", "src/audio/audio.cpp",
     "const bool enough = r.fill >= n && r.command_kind == 0;", "const bool enough = r.fill >= n;",
     "test_audio"),
    ("device-switch-remembers-the-old-device", "src/audio/audio.cpp",
     "    audio.config.speaker = device;\n    if (!have_effects) {", "    if (!have_effects) {", "test_audio"),
    # --- the frame log ---
    ("frame-log-seconds-in-milliseconds", "src/video/video.cpp",
     '"%.4f %.2f %s\\n", (double)(now - frames.opened_ns) / 1e9,',
     '"%.4f %.2f %s\\n", (double)(now - frames.opened_ns) / 1e6,', "test_app"),
    ("frame-log-milliseconds-since-the-start", "src/video/video.cpp",
     "(double)since / 1e6, doing);", "(double)(now - frames.opened_ns) / 1e6, doing);", "test_app"),
    ("frame-log-without-what-was-done", "src/video/video.cpp",
     "(double)since / 1e6, doing);", '(double)since / 1e6, "");', "test_app"),
    ("frame-log-header-missing", "src/video/video.cpp",
     '    std::fputs("# seconds ms doing\\n", frames.log);\n', "", "test_app"),
    ("longest-frame-counts-the-start-up", "src/video/video.cpp",
     "    if (first) return;  // it waited for the start-up", "    // it waited for the start-up",
     "test_app"),
    # --- the log while a tool keeps its lines ---
    ("caught-lines-go-nowhere-else", "src/core/log_catch.cpp",
     "    if (log_catch.previous) log_catch.previous(log_catch.previous_data, category, priority, message);\n",
     "", "test_core"),
    ("caught-lines-lose-their-data", "src/core/log_catch.cpp",
     "log_catch.previous(log_catch.previous_data, category", "log_catch.previous(nullptr, category",
     "test_core"),
    ("log-output-not-given-back", "src/core/log_catch.cpp",
     "    SDL_SetLogOutputFunction(log_catch.previous, log_catch.previous_data);\n", "", "test_core"),
    ("second-begin-catches-itself", "src/core/log_catch.cpp",
     "    if (log_catch.on) return;\n    SDL_GetLogOutputFunction", "    SDL_GetLogOutputFunction", "test_core"),
    ("first-caught-line-kept", "src/core/log_catch.cpp",
     "    SDL_strlcpy(log_catch.last, message ? message : \"\", sizeof log_catch.last);",
     "    if (!log_catch.last[0]) SDL_strlcpy(log_catch.last, message ? message : \"\", sizeof log_catch.last);",
     "test_core"),
    ("last-step-line-not-forgotten", "src/core/log_catch.cpp",
     "    log_catch.last[0] = 0;\n", "", "test_core"),
    ("stale-line-after-the-end", "src/core/log_catch.cpp",
     "log_catch.on ? log_catch.last : \"\"", "log_catch.last", "test_core"),
    # --- the platform modules ---
    ("folders-count-as-regular-files", "src/core/platform_posix.cpp",
     "return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);",
     "return path && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);", "test_core"),
    ("relative-link-read-from-the-working-folder", "src/core/platform_posix.cpp",
     "*path = to.front() == '/' || slash == std::string::npos ? to : path->substr(0, slash + 1) + to;",
     "*path = to;", "test_core"),
    ("links-not-followed", "src/core/platform_posix.cpp",
     "    if (!follow_links(&path)) return false;\n", "", "test_core"),
    ("mode-not-kept-on-replace", "src/core/platform_posix.cpp",
     "        if (fchmod(fd, old->st_mode & 07777) != 0) ok = SDL_SetError(\"%s\", std::strerror(errno));\n",
     "", "test_core"),
    ("read-only-judged-by-access-alone", "src/core/platform_posix.cpp",
     "if (exists && ((old.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0))",
     "if (exists && access(path.c_str(), W_OK) != 0)", "test_core"),
    ("desktop-loop-skips-its-end", "src/core/platform_desktop.cpp",
     "    if (done) done(data);\n", "", "test_core"),
    ("frame-wait-in-microseconds", "src/core/platform_desktop.cpp",
     "    if (ns) SDL_DelayPrecise(ns);", "    if (ns) SDL_DelayPrecise(ns / 1000);", "test_core"),
    # --- the front end's pictures ---
    ("first-and-title-pictures-swapped", "src/menu/menu.cpp",
     '{{"vokle.sqz", false}, {"titre.sqz", false},', '{{"titre.sqz", false}, {"vokle.sqz", false},', "test_menu"),
    ("ending-shows-the-title", "src/menu/menu.cpp",
     '{"levela.sqz", false}, {"menu.sqz", true}}', '{"titre.sqz", false}, {"menu.sqz", true}}', "test_menu"),
    ("menu-band-not-blanked", "src/menu/menu.cpp",
     "        SDL_FillSurfaceRect(picture, &MENU_TEXT_AREA, gfx_rgba(0, 0, 0));\n", "", "test_menu"),
    ("arrow-cut-a-pixel-off", "src/menu/menu.cpp",
     "constexpr SDL_Rect CURSOR_AREA = {120, 160, 6, 7};", "constexpr SDL_Rect CURSOR_AREA = {121, 160, 6, 7};",
     "test_menu"),
    ("arrow-black-left-opaque", "src/menu/menu.cpp",
     "dst[x] = (src[x] & 0x00FFFFFF) == 0 ? 0 : src[x];", "dst[x] = src[x];", "test_menu"),
    ("arrow-beside-every-entry", "src/menu/menu.cpp",
     "if (!selected || !assets || !assets->cursor) continue;", "if (!assets || !assets->cursor) continue;",
     "test_menu"),
    ("arrow-over-the-text", "src/menu/menu.cpp",
     "font_text_width(font, list->entries[i]) / 2 - 6 - 4 + b)", "font_text_width(font, list->entries[i]) / 2 - 4 + b)",
     "test_menu"),
    ("arrow-does-not-blink", "src/menu/menu.cpp",
     "const int b = (blink >> 3) & 1;", "const int b = 0;", "test_menu"),
    ("intro-bonus-row-shows-the-lives", "src/menu/intro.cpp",
     '"%-13s%5d", "EXTRA BONUS", bonus);', '"%-13s%5d", "EXTRA BONUS", lives);', "test_menu"),
    ("intro-bonus-row-unpadded", "src/menu/intro.cpp",
     '"%-13s%5d", "EXTRA BONUS", bonus);', '"%s %d", "EXTRA BONUS", bonus);', "test_menu"),
    ("intro-rows-a-line-lower", "src/menu/intro.cpp",
     "font_draw_centred(font, renderer, cx, top + 120, line, 255);",
     "font_draw_centred(font, renderer, cx, top + 132, line, 255);", "test_menu"),
    ("title-phases-show-each-others-picture", "src/game/draw.cpp",
     "        menu_draw_picture(renderer, s->front.title_phase == 0 ? s->shown.pictures.first_picture : s->shown.pictures.title_picture, 0);",
     "        menu_draw_picture(renderer, s->front.title_phase != 0 ? s->shown.pictures.first_picture : s->shown.pictures.title_picture, 0);",
     "test_game"),
    ("ending-shows-the-menu-picture", "src/game/draw.cpp",
     "        menu_draw_picture(renderer, s->shown.pictures.ending_picture, 0);",
     "        menu_draw_picture(renderer, s->shown.pictures.menu_picture, 0);", "test_game"),
    ("intro-tally-without-the-bonus", "src/game/draw.cpp",
     'entry ? entry->title : "", s->play.bonus, s->play.lives);', 'entry ? entry->title : "", 0, s->play.lives);',
     "test_game"),
    # --- saves, CONTINUE and the options screen (their texts follow the code as it stands) ---
    ("quick-save-forgets-the-camera-lock", "src/game/save.cpp",
     "    world->camera_locked = saved.camera_locked;\n", "", "test_game"),
    ("quick-save-forgets-the-steps", "src/game/save.cpp",
     "    world->step_count = saved.step_count;\n", "", "test_game"),
    ("options-sound-row-names-the-other-device", "src/menu/options.cpp",
     'audio_device() == 0 ? "AdLib" : "PC speaker"', 'audio_device() != 0 ? "AdLib" : "PC speaker"', "test_menu"),
    ("options-effects-row-shows-the-music", "src/menu/options.cpp",
     'case ENTRY_EFFECTS_VOLUME: SDL_snprintf(out, capacity, "%d%%", audio_effects_volume()); break;',
     'case ENTRY_EFFECTS_VOLUME: SDL_snprintf(out, capacity, "%d%%", audio_music_volume()); break;', "test_menu"),
]


def run(cmd, **kw):
    return subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the CMake build folder (default: build)")
    parser.add_argument("names", nargs="*", help="only these mutants")
    args = parser.parse_args()
    # Stopped from outside, the file being changed is put back all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    chosen = [m for m in MUTANTS if not args.names or m[0] in args.names]
    missed = []
    for name, path, old, new, program in chosen:
        source = ROOT / path
        original = source.read_text()
        if original.count(old) != 1:
            print(f"{name}: the text to change is not in {path} exactly once", flush=True)
            missed.append(name)
            continue
        try:
            source.write_text(original.replace(old, new))
            # The program too: the test programs of the app and the game run it.
            built = run(["cmake", "--build", args.build, "--parallel", "4", "--target", program, "lumbrel"])
            if built.returncode != 0:
                print(f"{name}: does not build\n{built.stdout[-2000:]}", flush=True)
                missed.append(name)
                continue
            try:
                tested = run([str(ROOT / args.build / program), "--gtest_brief=1"], timeout=300)
            except subprocess.TimeoutExpired:
                print(f"{name}: caught: {program} hung", flush=True)
                continue
            caught = tested.returncode != 0
            failing = re.findall(r"^\[  FAILED  \] ([\w/]+\.[\w/]+)", tested.stdout, re.M)
            if caught and not failing:
                failing = [f"{program} crashed (status {tested.returncode})"]
            print(f"{name}: {'caught by ' + ', '.join(sorted(set(failing))) if caught else 'MISSED'}", flush=True)
            if not caught:
                missed.append(name)
        finally:
            source.write_text(original)
    run(["cmake", "--build", args.build, "--parallel", "4"])
    print(f"{len(chosen) - len(missed)} of {len(chosen)} mutants caught")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
