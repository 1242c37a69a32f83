#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UBSan, runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" asan
cd "$root/build/asan"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
