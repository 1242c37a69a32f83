#!/usr/bin/env bash
# Builds the benchmarks (release) and runs them; each prints its ratio last.
#   scripts/bench.sh [NAME...]   e.g. scripts/bench.sh archive_bench
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" bench
out="$root/build/bench/bench"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(find "$out" -maxdepth 1 -type f -executable -name '*_bench' -printf '%f\n' | sort)
fi
for n in "${names[@]}"; do
  echo "== $n"
  case "$n" in
    # the benchmarks of the program's windows run on a display of their own
    *_window_bench)
      if command -v xvfb-run >/dev/null 2>&1; then
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$out/$n"
      else
        QT_QPA_PLATFORM=offscreen "$out/$n"
      fi ;;
    *) QT_QPA_PLATFORM=offscreen "$out/$n" ;;
  esac
done
