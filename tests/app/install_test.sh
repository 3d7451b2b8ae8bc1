#!/bin/sh
# Installs the build into a scratch prefix (make install keeps its own copy of the
# install list, so this run does not disturb a real install) and checks that the installed program finds
# its installed resources (not the build folder's), its desktop entry and icon, and that
# the uninstall list takes every installed file away again.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/lamplight share/applications/lamplight.desktop share/icons/hicolor/512x512/apps/lamplight.png \
         share/lamplight/resources/Levels/Level1.bytes share/lamplight/resources/Scenes; do
    test -e "$prefix/$f" || { echo "missing after install: $f"; exit 1; }
done
grep -q '^Exec=lamplight$' "$prefix/share/applications/lamplight.desktop"

run() { env -u LAMPLIGHT_RESOURCES "$prefix/bin/lamplight" --headless --scene main --run 1 --data-dir "$work/data" 2>&1; }
run | grep -q 'Loading Level : 1' || { echo "installed game did not start"; exit 1; }
# Take level 1 away from the installed copy only: the installed game must notice.
rm "$prefix/share/lamplight/resources/Levels/Level1.bytes"
run | grep -q 'No Level Found' || { echo "installed game read the build folder's levels"; exit 1; }

xargs -d '\n' rm -f -- < "$build/install_manifest.txt"
left=$(find "$prefix" -type f | wc -l)
test "$left" -eq 0 || { echo "files left after removing the install list: $left"; find "$prefix" -type f; exit 1; }
echo "install ok"
