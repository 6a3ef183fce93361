#!/usr/bin/env bash
# Fails when a C++ source differs from .clang-format; `scripts/check-format.sh --fix` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- 'Sources/*.h' 'Sources/*.cpp' 'tests/*.h' 'tests/*.cpp' \
  'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp' 'tools/*.h' 'tools/*.cpp')
fmt=$(command -v clang-format-14 || command -v clang-format)
if [ "${1:-}" = "--fix" ]; then
  "$fmt" -i "${files[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$fmt" --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -o '^[^:]*\.\(h\|cpp\)' "$report" | sort -u | sed 's/^/format: /'
  echo "format check failed: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "format check: ${#files[@]} files clean"
