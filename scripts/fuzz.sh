#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for the given seconds (default 60).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
secs="${1:-60}"; shift || true
"$root/scripts/build.sh" fuzz
out="$root/build/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(find "$out/fuzz" -maxdepth 1 -type f -executable -name '*_fuzz' -printf '%f\n' | sort)
fi
for t in "${targets[@]}"; do
  corpus="$out/corpus/$t"; mkdir -p "$corpus"
  inputs="$root/fuzz/inputs/${t%_fuzz}"
  echo "== $t for ${secs}s"
  if [ -d "$inputs" ]; then
    QT_QPA_PLATFORM=offscreen "$out/fuzz/$t" -max_total_time="$secs" -rss_limit_mb=4096 "$corpus" "$inputs"
  else
    QT_QPA_PLATFORM=offscreen "$out/fuzz/$t" -max_total_time="$secs" -rss_limit_mb=4096 "$corpus"
  fi
done
