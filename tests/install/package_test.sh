#!/usr/bin/env bash
# Makes the Debian package of the build and checks its dependencies: every shared library that the
# installed program and its libraries load must come from a package the control file lists.
#
#   package_test.sh <cpack> <build-dir>
set -uo pipefail
cpack="$1"
build="$2"
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null ||
  { echo "dpkg-deb or dpkg-shlibdeps is not installed (scripts/setup-deps installs dpkg-dev): the package was not checked"; exit 77; }
work="$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

(cd "$build" && "$cpack" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$(ls "$work"/out/*.deb 2>/dev/null | head -1)"
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no package"; }
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
listed() { printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
for p in xdg-utils fonts-dejavu-core libarchive13 libtiff6; do
  listed "$p" || fail "the package does not depend on $p"
done

# Every library that the unpacked program and its own libraries link (their NEEDED entries; what
# those load in turn is their packages' business), found outside the package.
dpkg-deb -x "$deb" "$work/root"
missing=0
while read -r lib; do
  case "$lib" in "$work/root"/*) continue ;; esac
  owner="$(dpkg -S "$lib" 2>/dev/null | head -1 | cut -d: -f1)"
  [ -n "$owner" ] || owner="$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null | head -1 | cut -d: -f1)"
  [ -n "$owner" ] || { echo "no package owns $lib"; missing=1; continue; }
  listed "$owner" || { echo "$lib comes from $owner, which the package does not list"; missing=1; }
done < <(for f in "$work"/root/usr/bin/pradelix "$work"/root/usr/lib/*.so "$work"/root/usr/lib/pradelix/converters/*.so; do
           [ -e "$f" ] || continue
           needed="$(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
           LD_LIBRARY_PATH="$work/root/usr/lib" ldd "$f" | while read -r name _ path _; do
             printf '%s\n' "$needed" | grep -qx "$name" && printf '%s\n' "$path"
           done
         done | sort -u)
[ $missing -eq 0 ] || fail "libraries the program loads are not in the package's dependencies"
echo "package test passed"
