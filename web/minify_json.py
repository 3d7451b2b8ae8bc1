#!/usr/bin/python3
"""Copies a JSON file without the whitespace between its tokens, for the page's resources.

Only whitespace outside strings goes: every value, key and key order stays byte for byte
as written, so the game reads exactly what the source says. A file that is not valid JSON
fails the build with its name and position.

Usage: minify_json.py IN OUT
"""
import json
import sys
from pathlib import Path


def minify(text):
    out = []
    in_string = escaped = False
    for ch in text:
        if in_string:
            out.append(ch)
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
            out.append(ch)
        elif ch not in " \t\r\n":
            out.append(ch)
    return "".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: minify_json.py IN OUT")
    src, dst = Path(sys.argv[1]), Path(sys.argv[2])
    text = src.read_text(encoding="utf-8")
    try:
        before = json.loads(text)
    except json.JSONDecodeError as e:
        sys.exit(f"minify_json: {src}: line {e.lineno} column {e.colno}: {e.msg}")
    small = minify(text)
    if json.loads(small) != before:
        sys.exit(f"minify_json: {src}: the minified copy reads differently")
    dst.parent.mkdir(parents=True, exist_ok=True)
    dst.write_text(small, encoding="utf-8")


if __name__ == "__main__":
    main()
