#!/usr/bin/env bash
# Fails when a folder of services/ includes a folder that comes after it.
#
# The folders build on each other in one order, so that no two of them need
# each other: core, files, net, xml, catalog, image, queries. A folder may
# include itself and the folders before it.
#
# Usage: services_order.sh [root]   (default: this checkout)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
order=(core files net xml catalog image queries)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
bad=0
for from in "${order[@]}"; do
  [ -d "$root/services/$from" ] || continue
  while IFS=: read -r file line text; do
    to=$(sed -E 's|.*#include "services/([a-z]+)/.*|\1|' <<<"$text")
    if [ -z "${rank[$to]+x}" ]; then
      echo "$file:$line: services/$from includes services/$to, a folder outside the order" >&2; bad=1
    elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      echo "$file:$line: services/$from includes services/$to, which comes after it" >&2; bad=1
    fi
  done < <(grep -rnE '^#include "services/[a-z]+/' "$root/services/$from" --include='*.h' --include='*.cpp' || true)
done
for dir in "$root"/services/*/; do
  name=$(basename "$dir")
  [ -n "${rank[$name]+x}" ] || { echo "services/$name is not in the folder order" >&2; bad=1; }
done
exit $bad
