#!/usr/bin/env bash
# Fails when one class name is defined in two source files of the program.
#
# Two classes of one name linked into one process break the One Definition
# Rule: the linker keeps one copy of their inline members and type
# information and the other class silently runs the wrong code. The check
# looks at every class and struct defined at namespace scope (nested classes,
# classes local to a function and classes in an anonymous namespace have no
# name outside their file and are left out) and compares their names without
# the namespace, so that two libraries do not even come near each other.
#
# Usage: class_names.sh <folder or file>...   (default: the program's folders)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  set -- "$root"/platform "$root"/resources "$root"/services "$root"/model "$root"/editor "$root"/ui \
    "$root"/keepsake "$root"/panels "$root"/photos "$root"/preview "$root"/order "$root"/retoucher \
    "$root"/clipshelf "$root"/tools
fi
mapfile -t files < <(find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
[ ${#files[@]} -gt 0 ] || { echo "class_names: no sources found in $*" >&2; exit 2; }

awk '
function classify(h,    name, rest, n, i, k, ok) {
  gsub(/^[ \t]+|[ \t]+$/, "", h)
  gsub(/[ \t]+/, " ", h)
  if (h ~ /^template ?</) sub(/^template ?<.*> ?/, "", h)
  if (h ~ /^(inline )?namespace( [A-Za-z_][A-Za-z0-9_:]*)? ?$/) {
    name = h; sub(/^(inline )?namespace ?/, "", name); sub(/ $/, "", name)
    return name == "" ? "anon" : "ns"
  }
  if (h ~ /^extern ?$/) return "ns"  # extern "C" (the string is blanked)
  if (h !~ /^(class|struct) /) return "other"
  rest = h; sub(/^(class|struct) /, "", rest)
  # an export macro before the name
  if (rest ~ /^[A-Z][A-Z0-9_]* [A-Za-z_]/) sub(/^[A-Z][A-Z0-9_]* /, "", rest)
  if (!match(rest, /^[A-Za-z_][A-Za-z0-9_]*/)) return "other"
  name = substr(rest, 1, RLENGTH); rest = substr(rest, RLENGTH + 1)
  sub(/^ /, "", rest)
  if (rest ~ /^final( |$)/) { sub(/^final ?/, "", rest) }
  # a base list may follow; "X::Y" (a nested class defined outside) may not
  if (rest != "" && !(rest ~ /^:/ && rest !~ /^::/)) return "other"
  ok = 1
  for (i = 1; i <= depth; i++) if (stack[i] != "ns") ok = 0
  if (ok) {
    k = name SUBSEP FILENAME
    if (!(k in seen)) { seen[k] = 1; count[name]++; where[name] = where[name] "\n  " FILENAME ":" FNR }
  }
  return "class"
}
FNR == 1 { depth = 0; head = ""; incomment = 0 }
{
  line = $0
  if (incomment) {
    p = index(line, "*/"); if (!p) next
    line = substr(line, p + 2); incomment = 0
  }
  if (line ~ /^[ \t]*#/) { head = ""; next }
  out = ""
  n = length(line)
  for (i = 1; i <= n; i++) {
    c = substr(line, i, 1)
    if (c == "/" && substr(line, i + 1, 1) == "/") break
    if (c == "/" && substr(line, i + 1, 1) == "*") {
      p = index(substr(line, i + 2), "*/")
      if (!p) { incomment = 1; break }
      i = i + 1 + p + 1; out = out " "; continue
    }
    if (c == "\"" || c == "\047") {
      # skip a string or character literal (raw strings are not used in headers of classes)
      q = c; i++
      while (i <= n && substr(line, i, 1) != q) { if (substr(line, i, 1) == "\\") i++; i++ }
      out = out " "; continue
    }
    out = out c
  }
  n = length(out)
  for (i = 1; i <= n; i++) {
    c = substr(out, i, 1)
    if (c == "{") { kind = classify(head); stack[++depth] = kind; head = "" }
    else if (c == "}") { if (depth > 0) depth--; head = "" }
    else if (c == ";") head = ""
    else head = head c
  }
  head = head " "
}
END {
  bad = 0
  for (name in count) if (count[name] > 1) {
    printf "class name %s is defined in more than one file:%s\n", name, where[name] > "/dev/stderr"
    bad = 1
  }
  exit bad
}' "${files[@]}"
