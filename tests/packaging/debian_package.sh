#!/usr/bin/env bash
# Builds the Debian package from a built tree with cpack and checks it:
# control fields, Depends naming exactly the packages of the libraries the
# packaged executable needs (no -dev packages), the file list equal to the
# install layout under /usr, and the program running from an unpacked root.
# Usage: debian_package.sh BUILD_DIR SOURCE_DIR APP_ID
set -uo pipefail
build=$1 source=$2 id=$3
. "$(dirname "$0")/layout.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack wrote ${debs[*]}"; exit 1; }
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

[[ $(field Package) == tapsmith ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) && -n $(field Description) && -n $(field Section) ]] ||
  fail "Maintainer, Description or Section missing"
[[ $(basename "$deb") == "tapsmith_$(field Version)_$(field Architecture).deb" ]] ||
  fail "file name $(basename "$deb") does not follow the control data"

# The files: the install layout under /usr, nothing else.
expected_files "$source" "$id" | sed 's|^|usr/|' | sort >"$work/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/actual"
same_lists "package files" "$work/expected" "$work/actual"

root=$work/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/tapsmith
file -b "$program" | grep -q ', stripped' || fail "the packaged program is not stripped: $(file -b "$program")"
# Its upstream version is the package's.
version=$("$program" --version) || fail "the packaged program does not run"
upstream=${version#tapsmith }
[[ $version == "tapsmith $upstream" && $(field Version) == "$upstream-"* ]] ||
  fail "program says '$version', package version is $(field Version)"

# Depends: the packages holding the libraries the program needs, found here
# through the dpkg database, and only those.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
: >"$work/needed"
for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  owner=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
  [[ -n $owner ]] || { fail "no package holds $soname"; continue; }
  echo "$owner" >>"$work/needed"
done
sort -u -o "$work/needed" "$work/needed"
field Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep -v '^$' | sort -u >"$work/depends"
same_lists "Depends" "$work/needed" "$work/depends"
grep -- '-dev$' "$work/depends" && fail "Depends names development packages"

[[ $failures == 0 ]] || exit 1
echo "Debian package OK: $(basename "$deb"), Depends: $(field Depends)"
