#!/usr/bin/env bash
# Builds the program and writes pictures of its windows and controls into
# build/screens/ (run under Xvfb, so no display is needed), and a picture of
# every step of the customer's journeys into build/screens/journey/<journey>/
# (from the journey tests of the test build). Look at them: every button must
# read as what it does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
kind="${BUILD_KIND:-release}"   # BUILD_KIND=asan reuses the test build
"$root/scripts/build.sh" "$kind"
out="$root/build/screens"
rm -rf "$out"
mkdir -p "$out"
ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/$kind/tools/albumcraft-screens" "$out"
echo "screens: $(ls "$out" | wc -l) pictures in $out"

# The journeys run from the test build (built here when missing); steps that
# wait for a mend elsewhere stay skipped unless ALBUMCRAFT_JOURNEY_PENDING says.
tests="$root/build/asan"
if [ ! -f "$tests/build.ninja" ]; then
  cmake -S "$root" -B "$tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DALBUMCRAFT_SANITIZE=ON -DALBUMCRAFT_BENCH=OFF >/dev/null
fi
cmake --build "$tests" --target journey_test -j "${JOBS:-$(nproc)}"
mkdir -p "$out/journey"
ALBUMCRAFT_JOURNEY_SCREENS="$out/journey" ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
  "$tests/tests/journey_test" --gtest_brief=1 || echo "screens: some journey steps failed (see above)"
echo "journey screens: $(find "$out/journey" -name '*.png' | wc -l) pictures in $out/journey"
