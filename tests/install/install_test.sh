#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program from another folder:
# it must find its shared libraries, its plug-in folder and its share folder through the prefix
# alone, read a Gerber file and end the demo macro normally. The desktop entry must validate.
#
#   install_test.sh <cmake> <build-dir> <gerber-file>
set -uo pipefail
cmake="$1"
build="$2"
gerber="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/install-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
p="$work/prefix"
for f in bin/pradelix lib/libtrelis.so lib/libzandro.so lib/liblarchet.so lib/pradelix/converters/libtollet.so \
         share/pradelix/color.rgb share/pradelix/intrins.xam share/pradelix/Stroke-Standard.fnt share/pradelix/HoleChartSymbols.pxlb \
         share/pradelix/ApConv share/pradelix/demo/demo.mac share/applications/pradelix.desktop \
         share/icons/hicolor/scalable/apps/pradelix.svg share/mime/packages/pradelix.xml; do
  [ -e "$p/$f" ] || fail "the install lacks $f"
done
[ -e "$p/share/pradelix/desktop" ] && fail "the desktop files were also copied into share/pradelix"
rpath="$(readelf -d "$p/bin/pradelix" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')"
[ "$rpath" = '$ORIGIN/../lib' ] || fail "the installed program's run path is \"$rpath\", not \$ORIGIN/../lib"

# The installed program from another folder, with settings and session files of its own.
mkdir -p "$work/home/config" "$work/home/data" "$work/home/tmp" "$work/elsewhere"
cd "$work/elsewhere" || fail "no folder"
env -u DISPLAY -u WAYLAND_DISPLAY -u PRADELIX_HEADLESS XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" TMPDIR="$work/home/tmp" \
  "$p/bin/pradelix" --batch "$gerber" -M "$p/share/pradelix/demo/demo.mac" -R Demo >"$work/run.log" 2>&1
code=$?
[ $code -eq 0 ] || { cat "$work/run.log"; fail "the installed program exited with $code"; }
grep -q "Read [0-9]* lines: [0-9]* flashes, [0-9]* draws" "$work/run.log" ||
  { cat "$work/run.log"; fail "the demo macro's line is missing from the log"; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$p/share/applications/pradelix.desktop" || fail "the desktop entry does not validate"
else
  echo "desktop-file-validate is not installed: the desktop entry was not validated"
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$p/share/mime/packages/pradelix.xml" || fail "the MIME package is not well-formed XML"
fi
echo "install test passed"
