#!/usr/bin/env bash
# Refreshes the spreadsheet page's third-party files in Resources/spreadsheet/vendor from the npm
# registry, at the pinned versions below. The built files are committed, so the page works offline
# and a fresh machine needs no npm; run this only to move to new versions (then test the page).
set -euo pipefail
cd "$(dirname "$0")/.."
VENDOR=Resources/spreadsheet/vendor
PACKAGES=(
  "jspreadsheet-ce@4.15.0|dist/index.js:jspreadsheet.js dist/jspreadsheet.css:jspreadsheet.css"
  "jsuites@4.17.7|dist/jsuites.js:jsuites.js dist/jsuites.css:jsuites.css"
  "exceljs@4.4.0|dist/exceljs.min.js:exceljs.min.js"
  "papaparse@5.5.3|papaparse.min.js:papaparse.min.js"
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$VENDOR/licenses"
: > "$VENDOR/VERSIONS.txt"
for entry in "${PACKAGES[@]}"; do
  spec=${entry%%|*}
  files=${entry#*|}
  name=${spec%@*}
  (cd "$work" && npm pack --silent "$spec" >/dev/null)
  tarball=$(ls "$work"/"$name"-*.tgz)
  mkdir -p "$work/$name"
  tar xzf "$tarball" -C "$work/$name"
  for pair in $files; do
    cp "$work/$name/package/${pair%%:*}" "$VENDOR/${pair#*:}"
  done
  license=$(ls "$work/$name/package" | grep -iE '^licen[cs]e' | head -1)
  cp "$work/$name/package/$license" "$VENDOR/licenses/$name.txt"
  integrity=$(cd "$work" && npm view "$spec" dist.integrity)
  echo "$spec $integrity" >> "$VENDOR/VERSIONS.txt"
done
echo "refreshed: $(cut -d' ' -f1 "$VENDOR/VERSIONS.txt" | tr '\n' ' ')"
