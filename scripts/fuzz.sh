#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given seconds (default 60).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh --check   every target has its starting inputs (no build)
# A target NAME_fuzz starts from the files below fuzz/inputs/NAME/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seeds_of() { echo "$root/fuzz/inputs/${1%_fuzz}"; }
has_seeds() { [ -d "$1" ] && [ -n "$(find "$1" -type f -print -quit)" ]; }
if [ "${1:-}" = "--check" ]; then
  missing=0
  for src in "$root"/fuzz/*_fuzz.cpp; do
    t="$(basename "$src" .cpp)"
    if ! has_seeds "$(seeds_of "$t")"; then
      echo "no starting inputs for $t in $(seeds_of "$t")" >&2
      missing=1
    fi
  done
  exit $missing
fi
secs="${1:-60}"; shift || true
out="$root/build/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find "$root/fuzz" -maxdepth 1 -type f -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
fi
# Only the targets and the libraries they link: the program, its tests and
# tools are not needed here.
"$root/scripts/build.sh" fuzz "${targets[@]}"
for t in "${targets[@]}"; do
  corpus="$out/corpus/$t"; mkdir -p "$corpus"
  inputs="$(seeds_of "$t")"
  if ! has_seeds "$inputs"; then
    echo "no starting inputs for $t in $inputs" >&2
    exit 1
  fi
  echo "== $t for ${secs}s"
  QT_QPA_PLATFORM=offscreen "$out/fuzz/$t" -max_total_time="$secs" -rss_limit_mb=4096 "$corpus" "$inputs"
done
