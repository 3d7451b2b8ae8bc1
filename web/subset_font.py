#!/usr/bin/python3
"""Writes the font the page ships: only the glyphs the game draws.

Those are printable ASCII (numbers, level names and other texts the game puts together at
run time), every character of a "text" value in the scene files and every character of a
string literal in the game's sources. A character the font lacks fails the build with its
origin, instead of drawing a fallback on screen. Hinting, kerning and layout tables go too:
the renderer builds its signed-distance atlas from the outlines and advances alone.

Needs Debian's python3-fonttools, hence /usr/bin/python3.
"""
import argparse
import json
import re
import sys
from pathlib import Path

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("subset_font: fontTools missing (install Debian's python3-fonttools; run with /usr/bin/python3)")

ASCII = {chr(c) for c in range(0x20, 0x7F)}
# A comment, a character literal or a string literal (with its escapes) in C++.
CPP_TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|\'(?:\\.|[^\'\\\n])*\'|"((?:\\.|[^"\\\n])*)"', re.S)
ESCAPE = re.compile(r"\\(?:x[0-9A-Fa-f]+|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)")


def scene_texts(path):
    """Yields every "text" value of a scene file."""
    def walk(node):
        if isinstance(node, dict):
            for key, value in node.items():
                if key == "text" and isinstance(value, str):
                    yield value
                else:
                    yield from walk(value)
        elif isinstance(node, list):
            for item in node:
                yield from walk(item)

    try:
        yield from walk(json.loads(path.read_text(encoding="utf-8")))
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
        sys.exit(f"subset_font: cannot read scene {path}: {e}")


def source_literals(path):
    """Yields the printable characters of every string literal of a C++ source; escapes
    (bytes of binary formats, newlines) are not text the game draws."""
    try:
        text = path.read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as e:
        sys.exit(f"subset_font: cannot read source {path}: {e}")
    for m in CPP_TOKEN.finditer(text):
        if m.group(1):
            yield ESCAPE.sub("", m.group(1))


def wanted_characters(scenes, sources):
    """Maps each character to draw to the first file that asks for it."""
    origin = {c: "printable ASCII" for c in ASCII}
    for path in scenes:
        for text in scene_texts(path):
            for c in text:
                origin.setdefault(c, str(path))
    for path in sources:
        for text in source_literals(path):
            for c in text:
                if c.isprintable():
                    origin.setdefault(c, str(path))
    return origin


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("font")
    ap.add_argument("-o", "--output", required=True)
    ap.add_argument("--scenes", nargs="*", default=[], type=Path)
    ap.add_argument("--sources", nargs="*", default=[], type=Path)
    args = ap.parse_args()

    origin = wanted_characters(args.scenes, args.sources)
    try:
        font = TTFont(args.font)
    except Exception as e:  # fontTools raises many kinds for a damaged file
        sys.exit(f"subset_font: cannot read font {args.font}: {e}")
    cmap = font.getBestCmap()
    missing = sorted(c for c in origin if ord(c) not in cmap)
    if missing:
        for c in missing:
            print(f"subset_font: {args.font} has no glyph for U+{ord(c):04X} {c!r} (from {origin[c]})", file=sys.stderr)
        sys.exit(1)

    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM", "gasp", "prep", "fpgm", "cvt "]
    options.glyph_names = False
    options.notdef_outline = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]  # copyright, names, version, licence
    options.name_languages = [0x409]
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted(ord(c) for c in origin))
    sub.subset(font)
    Path(args.output).parent.mkdir(parents=True, exist_ok=True)
    font.save(args.output)
    extra = "".join(sorted(c for c in origin if c not in ASCII))
    print(f"subset_font: {len(origin)} characters ({len(ASCII)} ASCII and {extra}) -> {args.output} "
          f"({Path(args.output).stat().st_size} bytes)")


if __name__ == "__main__":
    main()
