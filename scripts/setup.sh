#!/usr/bin/env bash
# Installs every Debian package albumcraft needs. Safe to run again: when
# apt-get would install nothing, it neither needs root nor asks the registry.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t pkgs < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# A dry run answers from the installed state alone; it fails for a name the
# local lists do not know yet, which also calls for an install.
if plan="$(apt-get -s -q install --no-install-recommends "${pkgs[@]}" 2>/dev/null)" \
    && ! grep -q '^Inst ' <<<"$plan"; then
  echo "setup: all ${#pkgs[@]} packages present"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${pkgs[@]}"
echo "setup: all ${#pkgs[@]} packages present"
