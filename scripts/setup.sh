#!/usr/bin/env bash
# Installs the Debian packages that building and testing Mirvane need, and
# the page tooling's npm packages. Idempotent, and quiet when everything is
# already there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config python3
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    wine wine64 xvfb xdotool x11-utils imagemagick
    zlib1g-dev libz-mingw-w64-dev
    googletest libgtest-dev libgmock-dev
    nlohmann-json3-dev
    dpkg-dev tcl
)
# Later parts of the system add theirs here.
if [ -f "$(dirname "$0")/packages.txt" ]; then
    mapfile -t extra < <(grep -v '^#' "$(dirname "$0")/packages.txt" | grep -v '^$')
    packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The pages' tooling (playwright-core drives Debian's chromium). Debian's
# nodejs comes without npm; a Node.js that brings its own keeps it.
if ! command -v npm >/dev/null; then
    echo "setup: installing npm"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm >/dev/null
fi
# npm ci starts over from the lockfile; a stamp of the lockfile skips it
# while the installed packages match.
ui=$(cd "$(dirname "$0")/../ui" && pwd)
stamp="$ui/node_modules/.mv-lockfile.sha256"
lock=$(sha256sum "$ui/package-lock.json" | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock" ]; then
    echo "setup: installing the pages' npm packages"
    (cd "$ui" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    echo "$lock" >"$stamp"
fi
