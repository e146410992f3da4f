#!/usr/bin/env bash
# Installs the Debian packages that building and testing Mirvane need.
# Idempotent, and quiet when everything is already there.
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

# The page tooling and the browser tests' playwright-core, from the lockfile.
install_npm() {
    local ui
    ui="$(dirname "$0")/../ui"
    if [ -f "$ui/package-lock.json" ] && [ ! -d "$ui/node_modules/playwright-core" ]; then
        (cd "$ui" && npm ci --no-audit --no-fund --silent >/dev/null)
    fi
}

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
install_npm
