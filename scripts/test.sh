#!/usr/bin/env bash
# Sets up the machine, builds the tests and runs every one of them.
#   scripts/test.sh [ctest options]        AddressSanitizer + UBSan (build/asan); what CI runs
#   scripts/test.sh tsan [ctest options]   ThreadSanitizer (build/tsan), every test program; a
#                                          test with a report fails with exit code 66 after
#                                          showing all of them (far too long for CI)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind=asan
case "${1:-}" in
  asan|tsan) kind="$1"; shift ;;
esac
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$kind"
cd "$root/build/$kind"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
