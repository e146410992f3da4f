#!/usr/bin/env bash
# Cross-compiles for MinGW the libraries that Debian ships only for Linux,
# from Debian's own source packages, into a cache outside the checkout.
#   scripts/build-deps.sh NAME...   prints the install prefix of each
# Each NAME has a recipe scripts/deps/NAME.sh that sets SOURCE_PACKAGE (and
# SOURCE_VERSION where the newest version does not download) and defines
# build_recipe, run in the unpacked source with PREFIX, TRIPLET, TOOLCHAIN,
# JOBS and BUILD_DEPS (this script, for the prefix of another recipe) set.
# A second run finds the cache and builds nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${MV_DEPS_CACHE:-$HOME/.cache/mirvane-deps}
export TRIPLET=x86_64-w64-mingw32
export TOOLCHAIN=$here/../cmake/mingw64.cmake
export JOBS=${JOBS:-$(nproc)}
export BUILD_DEPS=$here/build-deps.sh

# apt-get source needs a deb-src entry; mirror the archive already configured.
ensure_deb_src() {
    if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return
    fi
    local out=/etc/apt/sources.list.d/mirvane-deb-src
    if compgen -G '/etc/apt/sources.list.d/*.sources' >/dev/null; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/*.sources >"$out.sources"
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$out.list"
    fi
    apt-get update -qq
}

source_version() {
    { apt-cache showsrc "$1" 2>/dev/null || true; } | awk '/^Version:/ {print $2; exit}'
}

build_one() {
    local name=$1 recipe=$here/deps/$1.sh
    [ -f "$recipe" ] || { echo "build-deps: no recipe for $name" >&2; exit 1; }
    (
        # shellcheck source=/dev/null
        source "$recipe"
        local version
        version=$(source_version "$SOURCE_PACKAGE")
        if [ -z "$version" ]; then
            ensure_deb_src
            version=$(source_version "$SOURCE_PACKAGE")
        fi
        [ -n "$version" ] || { echo "build-deps: no source for $SOURCE_PACKAGE" >&2; exit 1; }
        version=${SOURCE_VERSION:-$version}
        # The recipe's own hash is part of the key: a changed recipe rebuilds.
        local recipe_hash
        recipe_hash=$(sha256sum "$recipe" | cut -c1-8)
        export PREFIX=$cache/$name-${version//[:~]/_}-$recipe_hash
        if [ -f "$PREFIX/.done" ]; then
            echo "$PREFIX"
            exit 0
        fi
        local work
        work=$(mktemp -d)
        trap 'rm -rf "$work"' EXIT
        cd "$work"
        apt-get source -qq --only-source "$SOURCE_PACKAGE=$version" >"$work/fetch.log" 2>&1 ||
            { cat "$work/fetch.log" >&2; exit 1; }
        cd "$(find . -mindepth 1 -maxdepth 1 -type d | head -n1)"
        rm -rf "$PREFIX"
        mkdir -p "$PREFIX"
        # A shell of its own, so that the recipe stops at its first failure.
        if ! bash -euo pipefail -c "source '$recipe'; build_recipe" >"$work/build.log" 2>&1; then
            tail -n 40 "$work/build.log" >&2
            echo "build-deps: building $name failed" >&2
            exit 1
        fi
        touch "$PREFIX/.done"
        echo "$PREFIX"
    )
}

for name in "$@"; do build_one "$name"; done
