#!/usr/bin/env python3
"""Checks the engine's includes against its layers.

Each folder under src/ is a layer (src/README.md draws them). A file may include headers of its
own folder and of the layers below it, never of a layer above or beside it; and no two modules
(a .h/.cpp pair) may include each other, directly or round a circle. Prints every breach and
exits 1 when there is one.

    scripts/check_layers.py [SRC]
"""
import pathlib
import re
import sys

# The layers each layer builds on, directly (as CMakeLists.txt links them).
USES = {
    "core": [],
    "data": ["core"],
    "video": ["data", "core"],
    "audio": ["data", "core"],
    "input": ["core"],
    "world": ["data", "core"],
    "menu": ["video", "audio", "input", "data", "core"],
    "game": ["menu", "world", "video", "audio", "input", "data", "core"],
    "selftest": ["world", "data", "core"],
    "app": ["game", "selftest", "menu", "world", "video", "audio", "input", "data", "core"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def below(layer):
    """Every layer under this one."""
    seen, todo = set(), list(USES.get(layer, []))
    while todo:
        l = todo.pop()
        if l not in seen:
            seen.add(l)
            todo.extend(USES.get(l, []))
    return seen


def cycles(graph):
    """The strongly connected parts of more than one module (Tarjan)."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(sorted(part))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    problems = []
    graph = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in"):
            continue
        rel = path.relative_to(src)
        layer = rel.parts[0]
        if layer not in USES:
            problems.append(f"{rel}: the folder {layer} is no layer (add it to this script and src/README.md)")
            continue
        module = str(rel.with_suffix("")).removesuffix(".h")
        for target in INCLUDE.findall(path.read_text(errors="replace")):
            to_layer = target.split("/")[0]
            if to_layer not in USES:
                continue  # a header of SDL or of the build
            if to_layer != layer and to_layer not in below(layer):
                problems.append(f"{rel}: includes {target}, but {to_layer} is not below {layer}")
            to_module = str(pathlib.PurePosixPath(target).with_suffix(""))
            if to_module != module:
                graph.setdefault(module, set()).add(to_module)
    for part in cycles(graph):
        problems.append("include circle: " + " <-> ".join(part))
    for p in problems:
        print(p)
    if not problems:
        print(f"layers: {len(graph)} modules, every include goes down or across its own folder, no circle")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
