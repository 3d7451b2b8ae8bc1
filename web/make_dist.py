#!/usr/bin/python3
"""Puts the page together in DIST: the shell, manifest and icons, the build's lamplight.js,
.wasm and .data, and the service worker with this build's file list and version.

Every file but the page itself, its manifest and the service worker is renamed after its
content (lamplight.3f2a9c01d4e5.wasm), so a server may let browsers keep it for good; the
names are rewritten where they are referred to. Every file gets gzip and brotli copies
beside it (name.gz, name.br) for the server to send as they are."""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
BUILT = ("lamplight.wasm", "lamplight.data", "lamplight.js")  # the .js names the other two
SHELL = ("index.html", "manifest.webmanifest")
ICONS = ("icon-180.png", "icon-192.png", "icon-512.png", "icon-maskable-512.png")
# The icon the page links and browsers fetch to offer installing; the others are fetched
# only when the game is installed (the system keeps them), so the worker does not cache them.
PAGE_ICONS = ("icon-192.png",)
HASH_LENGTH = 12
# Files smaller than this gain nothing from compression (headers cost more).
MIN_COMPRESS = 256


def hashed_name(name, data):
    stem, dot, ext = name.partition(".")
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:HASH_LENGTH]}{dot}{ext}"


def rewrite(text, renames):
    """Replaces each quoted or attribute-delimited file name by its hashed name."""
    for old, new in renames.items():
        text = re.sub(r'(?<=["\'/])' + re.escape(old) + r'(?=["\'?#])', new, text)
    return text


def gzip_bytes(path):
    # Zopfli: gzip any browser reads, some 5 % smaller than gzip -9.
    return subprocess.run(["zopfli", "-c", str(path)], check=True, capture_output=True).stdout


def minify_js(path):
    """The script with local names shortened and dead code dropped (web/minify_js.cjs)."""
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / path.name
        subprocess.run(["node", str(HERE / "minify_js.cjs"), str(path), str(out)], check=True, env=env)
        return out.read_bytes()


def compress_all(dist):
    for f in sorted(dist.iterdir()):
        data = f.read_bytes()
        if len(data) < MIN_COMPRESS:
            continue
        gz = gzip_bytes(f)
        if len(gz) < len(data):
            Path(str(f) + ".gz").write_bytes(gz)
        br = subprocess.run(["brotli", "-q", "11", "-c", str(f)], check=True, capture_output=True).stdout
        if len(br) < len(data):
            Path(str(f) + ".br").write_bytes(br)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_dist.py BUILD_DIR DIST_DIR")
    build, dist = Path(sys.argv[1]), Path(sys.argv[2])
    missing = [name for name in BUILT if not (build / name).is_file()]
    if missing:
        sys.exit(f"make_dist: {', '.join(missing)} missing in {build} (build the browser build first)")
    for tool in ("brotli", "zopfli", "zopflipng"):
        if shutil.which(tool) is None:
            sys.exit(f"make_dist: {tool} missing (install Debian's {'brotli' if tool == 'brotli' else 'zopfli'})")
    if dist.exists():
        shutil.rmtree(dist)
    dist.mkdir(parents=True)
    subprocess.run([sys.executable, str(HERE / "make_icons.py"), str(dist)], check=True)

    renames = {}
    for name in ICONS:
        # The same pixels in a smaller file: the best filters and deflate zopflipng finds.
        subprocess.run(["zopflipng", "-y", "-m", str(dist / name), str(dist / name)], check=True, capture_output=True)
        data = (dist / name).read_bytes()
        renames[name] = hashed_name(name, data)
        (dist / name).rename(dist / renames[name])
    for name in BUILT:
        data = (build / name).read_bytes()
        if name.endswith(".js"):
            data = rewrite(minify_js(build / name).decode("utf-8"), renames).encode("utf-8")
        renames[name] = hashed_name(name, data)
        (dist / renames[name]).write_bytes(data)
    for name in SHELL:
        (dist / name).write_text(rewrite((HERE / name).read_text(encoding="utf-8"), renames), encoding="utf-8")

    # The worker's cache is named after the whole build, so an update fills a new cache and
    # the old one is dropped only once no page uses it.
    files = ["./"] + list(SHELL) + sorted(new for old, new in renames.items() if old in BUILT + PAGE_ICONS)
    digest = hashlib.sha256()
    for name in files[1:]:
        digest.update(name.encode() + b"\0" + (dist / name).read_bytes())
    sw = (HERE / "sw.js").read_text(encoding="utf-8")
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    (dist / "sw.js").write_text(sw, encoding="utf-8")
    compress_all(dist)


if __name__ == "__main__":
    main()
