#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and checks it as the desktop
# sees it: exactly the expected files, a valid desktop entry and metainfo,
# icons that are PNGs of their size with transparency, and the *.flt type
# known by name and by content and tied to the desktop entry.
# Usage: install_layout.sh BUILD_DIR SOURCE_DIR APP_ID
set -uo pipefail
build=$1 source=$2 id=$3
. "$(dirname "$0")/layout.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

prefix=$work/prefix
share=$prefix/share
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi

# The install also refreshed the MIME and desktop caches under the prefix;
# those generated files are not part of the layout.
expected_files "$source" "$id" | sort >"$work/expected"
(cd "$prefix" && find . -type f ! -path ./share/applications/mimeinfo.cache \
  \( ! -path './share/mime/*' -o -path './share/mime/packages/*' \) | sed 's|^\./||' | sort) >"$work/actual"
same_lists "installed files" "$work/expected" "$work/actual"
[[ -x $prefix/bin/tapsmith ]] || fail "bin/tapsmith is not executable"

desktop=$share/applications/$id.desktop
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $out ]]; then
  fail "desktop-file-validate: $out"
fi
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(key Exec) == "tapsmith %f" ]] || fail "Exec is '$(key Exec)'"
[[ $(key Icon) == "$id" ]] || fail "Icon is '$(key Icon)', the icons are named $id"
[[ $(key GenericName) == "FIR filter designer" ]] || fail "GenericName is '$(key GenericName)'"
[[ $(key Categories) == "Science;Engineering;" ]] || fail "Categories are '$(key Categories)'"

# The metainfo and its desktop entry together; the component id's domain is
# the maker's placeholder, whose top-level domain the validator does not know.
if ! out=$(appstreamcli validate-tree --no-net --strict --override=cid-maybe-not-rdns=pedantic "$prefix" 2>&1); then
  fail "appstreamcli validate-tree: $out"
fi

# PNG header: 8-byte signature, IHDR length and type, width, height, depth, colour type.
for size in 16 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f $png ]] || continue
  read -r -a b < <(od -An -tu1 -v -w26 -N26 "$png")
  width=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
  height=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
  [[ ${b[1]} == 80 && ${b[2]} == 78 && ${b[3]} == 71 ]] || fail "$png is not a PNG"
  [[ $width == "$size" && $height == "$size" ]] || fail "$png is ${width}x$height"
  [[ ${b[25]} == 6 ]] || fail "$png has no alpha channel (colour type ${b[25]})"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$id.svg" || fail "the SVG icon is not well-formed XML"

# The file type through the shared MIME database the install refreshed:
# by name for a file whose [Main] section is not first, by content for a
# file without an extension, and not for other text.
type_of() {
  XDG_DATA_HOME=$work/no-home XDG_DATA_DIRS=$share:/usr/share gio info -a standard::content-type "$1" 2>&1 |
    sed -n 's/^ *standard::content-type: //p'
}
cp "$source/tests/fixtures/exchange/band_pass.flt" "$work/by-name.flt"
printf '[Main]\nFilter shape=Low-pass\nFIR size=31\n' >"$work/by-content"
printf 'Filter shape=Low-pass\n' >"$work/other-text"
mime=application/x-tapsmith-filter
[[ $(type_of "$work/by-name.flt") == "$mime" ]] || fail "*.flt is $(type_of "$work/by-name.flt")"
[[ $(type_of "$work/by-content") == "$mime" ]] || fail "a [Main] file is $(type_of "$work/by-content")"
[[ $(type_of "$work/other-text") == text/plain ]] || fail "other text is $(type_of "$work/other-text")"
grep -qx "$mime=$id.desktop;" "$share/applications/mimeinfo.cache" ||
  fail "the desktop entry does not open $mime: $(cat "$share/applications/mimeinfo.cache")"

[[ $failures == 0 ]] || exit 1
echo "install layout OK"
