#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Usage: scripts/install-deps.sh [core|window|web|all]
set -euo pipefail
want=${1:-core}

core=(build-essential cmake g++ clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev
      nlohmann-json3-dev libsqlite3-dev libstb-dev fonts-dejavu-core libopenal-dev)
window=(libglfw3-dev libgles-dev libegl-dev xvfb xauth mesa-utils libgl1-mesa-dri)
web=(emscripten node-acorn node-terser nodejs npm chromium python3-fonttools brotli zopfli)

case "$want" in
  core) pkgs=("${core[@]}") ;;
  window) pkgs=("${core[@]}" "${window[@]}") ;;
  web) pkgs=("${core[@]}" "${web[@]}") ;;
  all) pkgs=("${core[@]}" "${window[@]}" "${web[@]}") ;;
  *) echo "install-deps: unknown set '$want'" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  # Some nodejs builds bring their own npm (and conflict with Debian's): the command counts.
  [ "$p" = npm ] && command -v npm >/dev/null 2>&1 && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
