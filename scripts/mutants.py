#!/usr/bin/env python3
"""Breaks one play rule at a time and checks that the tests notice.

Each mutant below is a plausible one-line slip in a rule a player would see. For each, the
script edits the source, builds the test program named, runs it and puts the file back: a
mutant the tests miss is a rule without a guard. Run it after changing a rule's code or its
tests (the old and new texts must still match the code):

    scripts/mutants.py [--build DIR] [NAME...]

It takes a few seconds per mutant; nothing here runs in ./test.
"""
import argparse
import pathlib
import re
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
]


def run(cmd, **kw):
    return subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the CMake build folder (default: build)")
    parser.add_argument("names", nargs="*", help="only these mutants")
    args = parser.parse_args()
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
            built = run(["cmake", "--build", args.build, "--target", program])
            if built.returncode != 0:
                print(f"{name}: does not build\n{built.stdout[-2000:]}", flush=True)
                missed.append(name)
                continue
            tested = run([str(ROOT / args.build / program), "--gtest_brief=1"], timeout=900)
            caught = tested.returncode != 0
            failing = re.findall(r"^\[  FAILED  \] (\w+\.\w+)", tested.stdout, re.M)
            print(f"{name}: {'caught by ' + ', '.join(sorted(set(failing))) if caught else 'MISSED'}", flush=True)
            if not caught:
                missed.append(name)
        finally:
            source.write_text(original)
    run(["cmake", "--build", args.build])
    print(f"{len(chosen) - len(missed)} of {len(chosen)} mutants caught")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
