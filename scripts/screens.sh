#!/usr/bin/env bash
# Builds the program and writes pictures of its windows and controls into
# build/screens/ (run under Xvfb, so no display is needed). Look at them:
# every button must read as what it does.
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
