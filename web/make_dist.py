#!/usr/bin/env python3
"""Puts the page together in DIST: the shell, manifest and icons, the build's lamplight.js,
.wasm and .data, and the service worker with this build's file list and version."""
import hashlib
import json
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
BUILT = ("lamplight.js", "lamplight.wasm", "lamplight.data")
SHELL = ("index.html", "manifest.webmanifest")
ICONS = ("icon-180.png", "icon-192.png", "icon-512.png", "icon-maskable-512.png")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_dist.py BUILD_DIR DIST_DIR")
    build, dist = Path(sys.argv[1]), Path(sys.argv[2])
    missing = [name for name in BUILT if not (build / name).is_file()]
    if missing:
        sys.exit(f"make_dist: {', '.join(missing)} missing in {build} (build the browser build first)")
    if dist.exists():
        shutil.rmtree(dist)
    dist.mkdir(parents=True)
    for name in BUILT:
        shutil.copy2(build / name, dist / name)
    for name in SHELL:
        shutil.copy2(HERE / name, dist / name)
    subprocess.run([sys.executable, str(HERE / "make_icons.py"), str(dist)], check=True)

    files = ["./"] + list(SHELL) + list(ICONS) + list(BUILT)
    digest = hashlib.sha256()
    for name in files[1:]:
        digest.update(name.encode() + b"\0" + (dist / name).read_bytes())
    sw = (HERE / "sw.js").read_text()
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    (dist / "sw.js").write_text(sw)


if __name__ == "__main__":
    main()
