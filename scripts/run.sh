#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it. Without a configured
# service (ALBUMCRAFT_SERVICE), the local stand-in service is started on
# loopback with the demo fixtures and the program talks to it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
bin="$root/build/release"
if [ -z "${ALBUMCRAFT_SERVICE:-}" ]; then
  port="${ALBUMCRAFT_STANDIN_PORT:-18080}"
  "$bin/tools/albumcraft-standin" --port "$port" --root "$root/tests/fixtures/service" \
      --uploads "${TMPDIR:-/tmp}/albumcraft-uploads" --log "${TMPDIR:-/tmp}/albumcraft-standin.log" &
  standin=$!
  trap 'kill $standin 2>/dev/null || true' EXIT
  export ALBUMCRAFT_SERVICE="http://127.0.0.1:$port"
fi
"$bin/keepsake/albumcraft" "$@"
