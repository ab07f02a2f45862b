#!/usr/bin/env python3
"""Fails on any #include under src/ that points up or sideways against src/Layers.txt."""
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1])
builds_on = {}
for line in (src / "Layers.txt").read_text().splitlines():
    line = line.split("#", 1)[0].strip()
    if line:
        layer, _, below = line.partition(":")
        builds_on[layer.strip()] = below.split()


def reachable(layer):
    seen, todo = {layer}, [layer]
    while todo:
        for lower in builds_on[todo.pop()]:
            if lower not in seen:
                seen.add(lower)
                todo.append(lower)
    return seen


allowed = {layer: reachable(layer) for layer in builds_on}
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')
problems = []
for path in sorted(src.rglob("*")):
    if path.suffix not in (".h", ".cpp") or not path.is_file():
        continue
    layer = path.relative_to(src).parts[0]
    if layer not in allowed:
        problems.append(f"{path}: folder {layer} is not a layer in Layers.txt")
        continue
    for number, text in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = include.match(text)
        if match and match.group(1) not in allowed[layer]:
            problems.append(f"{path}:{number}: {layer} may not include {match.group(1)}/ ({text.strip()})")

print("\n".join(problems) if problems else f"{len(allowed)} layers, every include points down")
sys.exit(1 if problems else 0)
