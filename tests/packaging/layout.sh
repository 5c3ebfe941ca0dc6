# Shared by the packaging tests (sourced, not run).

# The regular files an install puts under its prefix, one path a line,
# relative to the prefix. The help pages are those of assets/help.
# Usage: expected_files SOURCE_DIR APP_ID
expected_files() {
  local source=$1 id=$2 size page
  echo bin/tapsmith
  echo "share/applications/$id.desktop"
  echo "share/metainfo/$id.metainfo.xml"
  echo "share/mime/packages/$id.xml"
  echo "share/icons/hicolor/scalable/apps/$id.svg"
  for size in 16 32 48 64 128 256; do
    echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
  done
  if [[ -d $source/assets/help ]]; then
    (cd "$source/assets/help" && find . -type f | sed 's|^\./|share/tapsmith/help/|')
  fi
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Compares two sorted lists given as files; reports each side's extras.
# Usage: same_lists WHAT EXPECTED_FILE ACTUAL_FILE
same_lists() {
  local what=$1 expected=$2 actual=$3 line
  while read -r line; do fail "$what: missing $line"; done < <(comm -23 "$expected" "$actual")
  while read -r line; do fail "$what: unexpected $line"; done < <(comm -13 "$expected" "$actual")
}
