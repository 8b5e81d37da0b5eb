#!/usr/bin/env python3
"""Breaks one play rule at a time and checks that the tests notice.

Each mutant below is a plausible one-line slip in a rule a player would see. For each, the
script edits the source, builds the test program named, runs it and puts the file back: a
mutant the tests miss is a rule without a guard. Run it after changing a rule's code or its
tests (the old and new texts must still match the code):

    scripts/mutants.py [--build DIR] [--jobs N] [NAME...]

The test program runs in N parts at once (gtest's shards, 4 unless told). It takes from a few
seconds to half a minute per mutant (a test program that hangs counts as a catch after five
minutes); nothing here runs in ./test.
"""
import argparse
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import time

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
     "    SDL_DelayNS(ns);", "    SDL_DelayNS(ns / 1000);", "test_core"),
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
    # Equivalent: step_count counts world_step's ticks (the tools' and the self-test's); a session's
    # world ticks through world_play_tick, so it is 0 in every quick save and in every world loaded.
    ("quick-save-forgets-the-steps", "src/game/save.cpp",
     "    world->step_count = saved.step_count;\n", "", "test_game"),
    ("options-sound-row-names-the-other-device", "src/menu/options.cpp",
     'audio_device() == 0 ? "AdLib" : "PC speaker"', 'audio_device() != 0 ? "AdLib" : "PC speaker"', "test_menu"),
    # Equivalent: the two volume rows are drawn as bars by draw_volume, never through entry_value.
    ("options-effects-row-shows-the-music", "src/menu/options.cpp",
     'case ENTRY_EFFECTS_VOLUME: SDL_snprintf(out, capacity, "%d%%", audio_effects_volume()); break;',
     'case ENTRY_EFFECTS_VOLUME: SDL_snprintf(out, capacity, "%d%%", audio_music_volume()); break;', "test_menu"),
    # --- the save file as play uses it (game/progress): the continue point, the quick save's life ---
    ("continue-point-not-written-when-a-file-exists", "src/game/progress.cpp",
     "if (!further && !left && s->exists) return;", "if (!left && s->exists) return;", "test_game"),
    ("restart-drops-its-own-quick-save", "src/game/progress.cpp",
     "const bool left = s->has_quick_save && s->quick_save_level != index;", "const bool left = s->has_quick_save;",
     "test_game"),
    ("continue-point-written-over-the-quick-save", "src/game/progress.cpp",
     "        f.progress = s->progress;  // the quick save stays; the continue point moves on\n        write(s, f);",
     "        write(s, file_of(s));", "test_game"),
    ("continue-point-kept-at-a-restart-of-the-furthest-level", "src/game/progress.cpp",
     "const bool further = index >= s->progress.level;", "const bool further = index > s->progress.level;",
     "test_game"),
    ("continue-goes-to-the-level-over-the-quick-save", "src/game/progress.cpp",
     "    if (s->has_quick_save) {\n        c.kind = PROGRESS_QUICK_LOAD;",
     "    if (s->has_quick_save && s->progress.level < 0) {\n        c.kind = PROGRESS_QUICK_LOAD;", "test_game"),
    ("continue-offered-without-a-save", "src/game/progress.cpp",
     "} else if (s->progress.level >= 0) {", "} else if (s->progress.level >= -1) {",
     "test_game"),
    ("opened-quick-save-level-unknown", "src/game/progress.cpp",
     "s->quick_save_level = f.has_quick_save ? f.world.level : -1;", "s->quick_save_level = -1;", "test_game"),
    ("newer-versions-save-written-over", "src/game/progress.cpp",
     "s->kept_for_newer = result == SAVE_NEWER;", "s->kept_for_newer = false;", "test_game"),
    ("quick-save-kept-when-its-level-is-left", "src/game/session.cpp",
     "        if (s->play.level_loaded) progress_drop_quick_save(&s->saves);  // the level was left\n", "",
     "test_game"),
    ("continue-gives-the-first-levels-lives", "src/game/session.cpp",
     "    s->play.lives = p.lives;\n    s->play.bonus = p.bonus;\n    s->play.energy = game_rules().start_energy;",
     "    s->play.lives = start_lives(s);\n    s->play.bonus = p.bonus;\n    s->play.energy = game_rules().start_energy;",
     "test_game"),
    ("continue-drops-the-bonus", "src/game/session.cpp",
     "    s->play.bonus = p.bonus;\n    s->play.energy = game_rules().start_energy;",
     "    s->play.bonus = 0;\n    s->play.energy = game_rules().start_energy;", "test_game"),
    ("quick-load-keeps-the-assists-of-the-moment", "src/game/session.cpp",
     "    s->settings.assists = p.assists;\n", "", "test_game"),
    ("identity-ignores-the-sqz-files", "src/game/save.cpp",
     "    if (!dir || !dir[0]) return fnv.hash;", "    return fnv.hash;", "test_game"),
    ("identity-ignores-what-the-sqz-files-hold", "src/game/save.cpp",
     "        if (bytes) fnv.add(static_cast<const uint8_t *>(bytes), size);\n", "", "test_game"),
    ("identity-misses-upper-case-names", "src/game/save.cpp",
     '"*.sqz", SDL_GLOB_CASEINSENSITIVE, &count);', '"*.sqz", 0, &count);', "test_game"),
    # --- the save reader's range checks ---
    ("lives-past-the-most-accepted", "src/game/save.cpp",
     'k.in(p.lives, 0, rules.max_lives, "lives");', 'k.in(p.lives, 0, INT32_MAX, "lives");', "test_game"),
    ("negative-bonus-accepted", "src/game/save.cpp",
     'k.in(p.bonus, 0, MOST_BONUS, "bonus");', 'k.in(p.bonus, INT32_MIN, MOST_BONUS, "bonus");', "test_game"),
    ("continue-lives-of-minus-one-accepted", "src/game/save.cpp",
     'k.in(p.lives, 0, rules.max_lives, "continue lives");', 'k.in(p.lives, -1, rules.max_lives, "continue lives");',
     "test_game"),
    ("continue-level-past-the-list-accepted", "src/game/save.cpp",
     'k.in(p.level, 0, most_levels() - 1, "continue level");', 'k.in(p.level, 0, most_levels(), "continue level");',
     "test_game"),
    ("quick-save-level-past-the-list-accepted", "src/game/save.cpp",
     'k.in(w.level, 0, most_levels() - 1, "level");', 'k.in(w.level, 0, most_levels(), "level");', "test_game"),
    ("physics-past-the-clamp-accepted", "src/game/save.cpp",
     "k.in(p.physics.*f.field, 0, MOST_PHYSICS, f.name, n++);", "k.in(p.physics.*f.field, 0, 2 * MOST_PHYSICS, f.name, n++);",
     "test_game"),
    ("game-speed-between-the-steps-accepted", "src/game/save.cpp",
     '    k.in(p.assists.game_speed % 10, 0, 0, "game speed step");\n', "", "test_game"),
    ("energy-past-the-most-accepted", "src/game/save.cpp",
     'k.in(p.energy, 0, rules.max_energy, "energy");', 'k.in(p.energy, 0, INT32_MAX, "energy");', "test_game"),
    ("hero-left-of-the-level-accepted", "src/game/save.cpp",
     'k.in(h.x, 0, LEVEL_PIXELS - 1, "hero x");', 'k.in(h.x, -LEVEL_PIXELS, LEVEL_PIXELS - 1, "hero x");', "test_game"),
    ("enemy-kind-past-the-table-accepted", "src/game/save.cpp",
     '            k.in(enemy_word(r, ENEMY_KIND) & SPRITE_NUMBER_MASK, 0, ENEMY_KIND_COUNT - 1, "enemy kind", i);\n',
     '            (void)0;\n', "test_game"),
    ("camera-not-a-number-accepted", "src/game/save.cpp",
     '        k.in(finite ? 0 : 1, 0, 0, "camera position (not a number)");\n', "", "test_game"),
    ("refusal-names-no-field", "src/game/save.cpp",
     "    if (!k.ok) return SAVE_DAMAGED;  // the reason names the field",
     '    if (!k.ok) return refuse(SAVE_DAMAGED, "damaged");', "test_game"),
    # --- the save writer: a name of its own, on the disk before the rename, never into a pipe ---
    ("temporary-name-shared-by-every-write", "src/game/save.cpp",
     '"%s.%u-%u.tmp", path, platform_process_id(), ++writes);', '"%s.tmp", path);', "test_game"),
    ("temporary-name-shared-by-every-program", "src/game/save.cpp",
     '"%s.%u-%u.tmp", path, platform_process_id(), ++writes);', '"%s.%u-%u.tmp", path, 0u, ++writes);', "test_game"),
    ("save-not-synced-before-the-rename", "src/game/save.cpp",
     "    ok = ok && platform_sync_file(temporary);  // on the disk before it takes the save's name\n", "",
     "test_game"),
    ("failed-write-leaves-its-temporary-file", "src/game/save.cpp",
     "        SDL_RemovePath(temporary);\n        return false;", "        return false;", "test_game"),
    ("save-written-over-a-pipe", "src/game/save.cpp",
     "if (SDL_GetPathInfo(path, nullptr) && !platform_is_regular_file(path)) {", "if (false) {", "test_game"),
    # --- engine.ini that is there but can't be read ---
    ("unreadable-settings-count-as-missing", "src/core/config.cpp",
     "        return CONFIG_UNREADABLE;", "        return CONFIG_MISSING;", "test_core"),
    ("unreadable-settings-looked-past", "src/app/main.cpp",
     '            config_set_save_path("");\n            return;\n        }\n        SDL_Log("config: no %s", place);',
     '        }\n        SDL_Log("config: no %s", place);', "test_app"),
    # --- one key mapped, keys swapped, the keyboard mapped whole ---
    ("swap-drops-the-old-key", "src/input/input.cpp",
     "            else if (old_key != 0 && old_key != scancode && !has_key(b, old_key)) b.keys[kept++] = old_key;\n",
     "", "test_input"),
    ("swap-lists-a-key-twice", "src/input/input.cpp",
     "old_key != scancode && !has_key(b, old_key)) b.keys[kept++] = old_key;", "old_key != scancode) b.keys[kept++] = old_key;",
     "test_input"),
    ("mapped-key-keeps-the-old-keys", "src/input/input.cpp",
     "    target.keys[0] = scancode;\n    target.key_count = 1;",
     "    target.keys[0] = scancode;\n    if (target.key_count == 0) target.key_count = 1;", "test_input"),
    ("taken-key-left-on-its-old-action", "src/input/input.cpp",
     "        if (other == action || !has_key(b, scancode)) continue;", "        continue;", "test_input"),
    ("map-a-key-offers-menu-back", "src/menu/options.cpp",
     "    while (next == MENU_BACK_ROW);", "    while (false);", "test_menu"),
    ("map-all-keys-takes-a-key-twice", "src/menu/options.cpp",
     "        if (o->captured_keys[j] != key) continue;", "        continue;", "test_menu"),
    ("map-all-keys-asks-for-menu-back", "src/menu/options.cpp",
     "ALL_KEY_ROWS = {0, 1, 2, 3, 4, 5, 6, 8, 9};", "ALL_KEY_ROWS = {0, 1, 2, 3, 4, 5, 6, 7, 8};", "test_menu"),
    ("every-binding-saved-after-one-key", "src/menu/options.cpp",
     "        if (SDL_strcmp(now, before[a]) != 0) save(c, \"input\", input_action_name(a), now);",
     "        save(c, \"input\", input_action_name(a), now);", "test_menu"),
    ("escape-mapped-as-a-key", "src/input/capture.cpp",
     "if (e->key.scancode == SDL_SCANCODE_ESCAPE) g_capture.cancel_requested = true;",
     "if (false) g_capture.cancel_requested = true;", "test_input"),
    # --- the volumes held at 0..100 ---
    ("volume-steps-past-100", "src/menu/options.cpp",
     "return SDL_clamp(volume + OPTIONS_VOLUME_STEP * direction, 0, 100);",
     "return SDL_max(volume + OPTIONS_VOLUME_STEP * direction, 0);", "test_menu"),
    ("volume-set-unclamped", "src/audio/audio.cpp",
     "    audio.config.music_volume = clamp_level(music);\n    audio.config.sfx_volume = clamp_level(effects);",
     "    audio.config.music_volume = music;\n    audio.config.sfx_volume = effects;", "test_audio"),
    ("volume-never-reaches-silence", "src/audio/audio.cpp",
     "int clamp_level(int value) { return std::clamp(value, 0, 100); }",
     "int clamp_level(int value) { return std::clamp(value, 1, 100); }", "test_audio"),
    ("effects-volume-read-unclamped", "src/core/config.cpp",
     'cfg->sfx_volume = static_cast<int32_t>(config_parse_int(v, 0, 100));',
     'cfg->sfx_volume = static_cast<int32_t>(config_parse_int(v, 0, 1000));', "test_core"),
    # --- the menus' own keys ---
    ("space-does-not-confirm", "src/input/input.cpp",
     "{{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_SPACE},",
     "{{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, 0},", "test_input"),
    ("jump-does-not-confirm", "src/input/input.cpp",
     "     {ACTION_ACTION, ACTION_JUMP}},", "     {ACTION_ACTION, -1}},", "test_input"),
    ("menu-action-does-not-go-back", "src/input/input.cpp",
     "{SDL_GAMEPAD_BUTTON_BACK, -1}, {ACTION_MENU, -1}},", "{SDL_GAMEPAD_BUTTON_BACK, -1}, {-1, -1}},", "test_input"),
    ("another-controls-key-counts-through-an-action", "src/input/input.cpp",
     "held = held || (a >= 0 && g_input.current[a] && !held_through_other_control(a, m));",
     "held = held || (a >= 0 && g_input.current[a]);", "test_input"),
    # Equivalent: capture is on only while the options screen maps, which reads no menu control then
    # and afterwards waits until every one is let go.
    ("menu-keys-act-while-a-key-is-captured", "src/input/input.cpp",
     "        bool held = false;\n        if (!g_input.capture_mode) {", "        bool held = false;\n        if (true) {",
     "test_input"),
    ("menu-press-counts-every-tick-held", "src/input/input.cpp",
     "return input_menu_held(control) && !g_input.menu_previous[control];", "return input_menu_held(control);",
     "test_menu"),
    ("held-arrow-repeats-at-once", "src/menu/menu.cpp",
     "        *repeat = 12;\n        return direction;", "        *repeat = 1;\n        return direction;", "test_menu"),
    ("menu-list-does-not-wrap", "src/menu/menu.cpp",
     "list->selected = (list->selected + step + list->count) % list->count;",
     "list->selected = SDL_clamp(list->selected + step, 0, list->count - 1);", "test_menu"),
    ("options-list-scrolls-a-row-late", "src/menu/options.cpp",
     "const int first = SDL_clamp(o->first_shown, selected - visible + 1, selected);",
     "const int first = SDL_clamp(o->first_shown, selected - visible, selected);", "test_menu"),
    # --- the assists: jump buffer, own jump key, game speed ---
    ("jump-buffer-never-runs-out", "src/world/hero.cpp",
     "        else if (hero->jump_buffer > 0) --hero->jump_buffer;\n", "", "test_game"),
    ("buffered-jump-never-taken", "src/world/hero.cpp",
     "else if (hero->jump_buffer > 0 && hero_can_start_jump(*hero)) in.jump = true;",
     "else if (hero->jump_buffer > 0 && false) in.jump = true;", "test_game"),
    ("held-jump-buffers-again", "src/world/hero.cpp",
     "const bool pressed = input.jump && !hero->jump_held;", "const bool pressed = input.jump;", "test_game"),
    ("jump-buffer-window-doubled", "src/game/session.cpp",
     "? ASSIST_JUMP_BUFFER_TICKS : 0;", "? 2 * ASSIST_JUMP_BUFFER_TICKS : 0;", "test_game"),
    ("own-jump-key-leaves-keyboard-up-jumping", "src/game/session.cpp",
     "const bool keyboard = input_keyboard_held(ACTION_UP) && !separate_jump;",
     "const bool keyboard = input_keyboard_held(ACTION_UP);", "test_game"),
    ("own-jump-key-leaves-pad-up-jumping", "src/game/session.cpp",
     "(pad_up_jumps && !separate_jump)", "pad_up_jumps", "test_game"),
    ("game-speed-not-in-force", "src/app/loop.cpp",
     "const uint64_t step = speed >= 50 && speed < 100 ? run.step * 100 / static_cast<uint64_t>(speed) : run.step;",
     "const uint64_t step = run.step;", "test_app"),
    ("game-speed-slows-the-menus-too", "src/app/loop.cpp",
     "session.state == STATE_PLAYING ? session.settings.assists.game_speed : 100;",
     "session.settings.assists.game_speed;", "test_app"),
    ("game-speed-rounded-down", "src/game/settings.cpp",
     "    return (clamped + 5) / 10 * 10;", "    return clamped / 10 * 10;", "test_game"),
    ("game-speed-below-half", "src/game/settings.cpp",
     "const int32_t clamped = SDL_clamp(percent, 50, 100);", "const int32_t clamped = SDL_clamp(percent, 10, 100);",
     "test_game"),
    ("options-game-speed-steps-past-the-ends", "src/menu/options.cpp",
     "    return SDL_clamp(now + 10 * direction, 50, 100);", "    return now + 10 * direction;", "test_menu"),
    ("jump-buffer-row-turns-on-only", "src/menu/options.cpp",
     "c->jump_buffer = !c->jump_buffer;", "c->jump_buffer = true;", "test_menu"),
    ("own-jump-key-without-a-jump-key-unsaid", "src/menu/options.cpp",
     "            if (jump && jump->key_count == 0) c->saved_message = JUMP_HAS_NO_KEY;\n", "", "test_menu"),
]


def run(cmd, **kw):
    return subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def run_tests(program, jobs):
    """Runs the test program in jobs shards at once: the worst status (None when one hung) and
    the output of all."""
    jobs = max(1, jobs)
    # The programs the tests start keep their saves in the build's test-home: a save a mutant's
    # run left there would change the menus of the next.
    shutil.rmtree(pathlib.Path(program).parent / "test-home", ignore_errors=True)
    parts = []
    for index in range(jobs):
        env = dict(os.environ, GTEST_TOTAL_SHARDS=str(jobs), GTEST_SHARD_INDEX=str(index))
        parts.append(subprocess.Popen([str(program), "--gtest_brief=1"], cwd=ROOT, env=env, text=True,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True))
    deadline = time.monotonic() + 300
    status, output = 0, ""
    for part in parts:
        try:
            out, _ = part.communicate(timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            for other in parts:
                if other.poll() is None:
                    os.killpg(other.pid, signal.SIGKILL)
                other.communicate()
            return None, output
        output += out
        if part.returncode != 0 and status == 0:
            status = part.returncode
    return status, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the CMake build folder (default: build)")
    parser.add_argument("--jobs", type=int, default=4, help="parts of the test program run at once (default: 4)")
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
        began = time.monotonic()
        try:
            source.write_text(original.replace(old, new))
            # The program too: the test programs of the app and the game run it.
            built = run(["cmake", "--build", args.build, "--parallel", "4", "--target", program, "lumbrel"])
            if built.returncode != 0:
                print(f"{name}: does not build\n{built.stdout[-2000:]}", flush=True)
                missed.append(name)
                continue
            status, output = run_tests(ROOT / args.build / program, args.jobs)
            if status is None:
                print(f"{name}: caught: {program} hung ({time.monotonic() - began:.0f} s)", flush=True)
                continue
            caught = status != 0
            failing = re.findall(r"^\[  FAILED  \] ([\w/]+\.[\w/]+)", output, re.M)
            if caught and not failing:
                failing = [f"{program} crashed (status {status})"]
            verdict = 'caught by ' + ', '.join(sorted(set(failing))) if caught else 'MISSED'
            print(f"{name}: {verdict} ({time.monotonic() - began:.0f} s)", flush=True)
            if not caught:
                missed.append(name)
        finally:
            source.write_text(original)
    run(["cmake", "--build", args.build, "--parallel", "4"])
    print(f"{len(chosen) - len(missed)} of {len(chosen)} mutants caught")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
