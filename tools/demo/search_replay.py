#!/usr/bin/env python3
"""Tries ways to go on with a demo replay and shows where each one ends.

    tools/demo/search_replay.py REPLAY 'CANDIDATE|CANDIDATE|...' [--build DIR]

REPLAY is a replay written so far (tools/demo/replays/N.replay or a draft). Each CANDIDATE is
replay lines separated by ';' ("40 R;6 RJ;20 R"), appended in turn to the draft; for each the
script prints the hero at the end (x, y, vx, vy, action, sprite, carrying, from `--dump-world`)
and the session's last state (lives, energy, bonus, substate, from `--replay --trace`) with how
the run ended ("level complete after N ticks", "input ended after N ticks"). Pick the candidate
that does what the level asks without losing energy, append it to the draft, and go on with the
next stretch. The demo replays were made this way, a stretch at a time.

`--dump-world` steps the world without the session's gate rule, so past a door its hero line
stays where the door is; the trace and the ending are the session's own and do follow gates.
"""
import os
import re
import subprocess
import sys
import tempfile

NAMES = {'L': 'left', 'R': 'right', 'U': 'up', 'D': 'down', 'J': 'jump', 'A': 'action'}


def script_of(text):
    """The level and the --dump-world script of a replay's text, and its length in ticks."""
    level, step, script = '1', 1, []
    for line in text.splitlines():
        m = re.match(r'level (\d+)$', line)
        if m:
            level = m.group(1)
            continue
        m = re.match(r'(\d+) (\S+)$', line)
        if not m:
            continue
        count = int(m.group(1))
        for flag in m.group(2):
            if flag in NAMES:
                script.append(f'{step}-{step + count - 1}:{NAMES[flag]}')
        step += count
    return level, ','.join(script), step - 1


def try_candidate(program, draft, candidate):
    text = draft + ''.join(line + '\n' for line in candidate.split(';') if line.strip())
    level, script, ticks = script_of(text)
    world = subprocess.run([program, '--dump-world', level, str(ticks), script or '1:left'],
                           capture_output=True, text=True).stdout
    hero = [line for line in world.splitlines() if ' H ' in line]
    with tempfile.NamedTemporaryFile('w', suffix='.replay', delete=False) as f:
        f.write(text)
        path = f.name
    try:
        trace = subprocess.run([program, '--replay', path, '--trace'], capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    states = [line.split() for line in trace.splitlines() if line[:1].isdigit()]
    state = ''
    if states:
        s = states[-1]
        state = f'lives {s[4]} energy {s[5]} bonus {s[6]} {s[2]}'
    ending = trace.strip().splitlines()[-1] if trace.strip() else ''
    return (hero[-1] if hero else '?'), state, ending


def main():
    args = sys.argv[1:]
    build = 'build'
    if '--build' in args:
        at = args.index('--build')
        build = args[at + 1]
        del args[at:at + 2]
    if len(args) != 2:
        print(__doc__)
        return 2
    program = os.path.join(build, 'lumbrel')
    with open(args[0]) as f:
        draft = f.read().rstrip('\n') + '\n'
    for candidate in args[1].split('|'):
        hero, state, ending = try_candidate(program, draft, candidate)
        print(f'{candidate:36s} {hero:40s} {state:36s} {ending}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
