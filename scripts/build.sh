#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh release   -> build/release (the program)
#   scripts/build.sh asan      -> build/asan    (tests with AddressSanitizer + UBSan)
#   scripts/build.sh tsan      -> build/tsan    (tests with ThreadSanitizer)
#   scripts/build.sh fuzz      -> build/fuzz    (libFuzzer targets, clang)
# Names after the kind build only those targets (and what they need):
#   scripts/build.sh fuzz album_fuzz jpegcheck_fuzz
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"
shift || true
targets=("$@")
jobs="${JOBS:-$(nproc)}"
# The test builds are compiled by clang, keep line tables only (-g1: the
# sanitizers' reports still name file and line; a debugger shows no local
# variables) and link with lld: on a small machine their compile and link time
# is most of a CI run, and clang compiles the sanitized code in little more
# than half of g++'s time.
test_build=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
            -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
            -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
            -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
case "$kind" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DALBUMCRAFT_TESTS=OFF -DALBUMCRAFT_BENCH=OFF) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DALBUMCRAFT_SANITIZE=ON -DALBUMCRAFT_SHARED_LIBS=ON -DALBUMCRAFT_BENCH=OFF "${test_build[@]}") ;;
  tsan)    args=(-DCMAKE_BUILD_TYPE=Debug -DALBUMCRAFT_TSAN=ON -DALBUMCRAFT_SHARED_LIBS=ON -DALBUMCRAFT_BENCH=OFF "${test_build[@]}") ;;
  bench)   args=(-DCMAKE_BUILD_TYPE=Release -DALBUMCRAFT_TESTS=OFF -DALBUMCRAFT_BENCH=ON) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DALBUMCRAFT_FUZZ=ON -DALBUMCRAFT_TESTS=OFF -DALBUMCRAFT_BENCH=OFF
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
# ccache (from packages.txt) lets work trees and clean clones of the same
# machine share compiled objects: paths are taken relative to the checkout.
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-30G}"
fi
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${args[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$root/build/$kind" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$root/build/$kind" -j "$jobs"
fi
