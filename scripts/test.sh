#!/usr/bin/env bash
# Sets up the machine, builds the native and the Windows trees, and runs
# every test: native ones directly, Windows ones under Wine.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}

scripts/setup.sh || exit 1

prefixes=()
for recipe in scripts/deps/*.sh; do
    [ -e "$recipe" ] || continue
    prefix=$(scripts/build-deps.sh "$(basename "$recipe" .sh)") || exit 1
    prefixes+=("$prefix")
done
deps=$(IFS=';'; echo "${prefixes[*]}")

build_tree() {  # name, extra cmake arguments...
    local name=$1; shift
    cmake -S . -B "build/$name" -G Ninja "$@" >"build/$name.configure.log" 2>&1 ||
        { cat "build/$name.configure.log"; return 1; }
    cmake --build "build/$name" -j "$jobs" >"build/$name.build.log" 2>&1 ||
        { grep -E -A5 'error|FAILED' "build/$name.build.log" | head -n 80; return 1; }
}

mkdir -p build
echo "== native build"
build_tree native || exit 1
echo "== win64 build"
build_tree win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw64.cmake" -DMV_DEPS_PREFIXES="$deps" || exit 1

run_ctest() {  # name
    echo "== $1 tests"
    (cd "build/$1" && ctest -j "$jobs" --output-on-failure --timeout 900) 2>&1 | tee "build/$1.test.log"
}
rm -rf build/win64/test-results
run_ctest native; native_status=$?
run_ctest win64; win_status=$?

count() {  # log: failed and total of ctest's summary line
    sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$1" | tail -n1
}
# Each Windows test binary is one ctest test; count the cases inside it.
wine_cases() {  # failed and total over the binaries' XML reports
    python3 - build/win64/test-results <<'PY'
import sys, glob, xml.etree.ElementTree as ET
failed = total = 0
for path in glob.glob(sys.argv[1] + "/*.xml"):
    root = ET.parse(path).getroot()
    total += int(root.get("tests", 0)) - int(root.get("disabled", 0))
    failed += int(root.get("failures", 0)) + int(root.get("errors", 0))
print(failed, total)
PY
}
read -r nf nt <<<"$(count build/native.test.log)"
read -r wf wt <<<"$(count build/win64.test.log)"
read -r cf ct <<<"$(wine_cases 2>/dev/null || echo 0 0)"
failed=$(( ${nf:-0} + ${wf:-0} ))
echo
echo "native: $(( ${nt:-0} - ${nf:-0} )) of ${nt:-0} tests passed"
echo "win64 under Wine: $(( ${wt:-0} - ${wf:-0} )) of ${wt:-0} binaries passed ($(( ${ct:-0} - ${cf:-0} )) of ${ct:-0} cases)"
echo "tests: $(( ${nt:-0} - ${nf:-0} + ${wt:-0} - ${wf:-0} )) passed, $failed failed"
[ "$native_status" -eq 0 ] && [ "$win_status" -eq 0 ] && [ "${nt:-0}" -gt 0 ] && [ "${wt:-0}" -gt 0 ]
