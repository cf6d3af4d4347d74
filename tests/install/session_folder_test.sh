#!/usr/bin/env bash
# The installed program run as on a usual desktop, with TMP, TEMP, TMPDIR and BXPATH unset, from
# a job folder, imports an IPC-D-356 netlist (with an error, so that its error file is written),
# a PADS ASCII file and an ODB++ job: its session folder goes under XDG_RUNTIME_DIR, else under
# ~/.cache, and nothing new is left in the job folder or in the installed tree (the test runs as
# whoever runs the suite, root included, for whom the installed tree is writable).
#
#   session_folder_test.sh <cmake> <build-dir> <odb-job.tgz>   (a missing job skips that import)
set -uo pipefail
cmake="$1"
build="$2"
odb="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/session-folder-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
p="$work/prefix"
find "$p" | sort >"$work/installed.before"

job="$work/job"
mkdir -p "$job"
printf 'P  JOB session\nC  one good test record and one that is not\n' >"$job/net.ipc"
printf '317NET1       R1    -1       A01X+000000Y+000000X0100Y0100R000 S0\n327GARBAGE\n317\n999\n' >>"$job/net.ipc"
printf '!PADS-POWERPCB-V9.4-MILS!\n\n*PART*\nR1 RES@R0603\nR2 RES@R0603\n\n*NET*\n*SIGNAL* N1\nR1.1 R2.1\n\n*END*\n' \
  >"$job/board.asc"
printf 'MACRO Main\nIMPORTIPCD356 "net.ipc"\nEXITAPP\nENDMACRO\n' >"$job/ipc.mac"
if [ -f "$odb" ]; then
  cp "$odb" "$job/job.tgz"
  printf 'MACRO Main\nIMPORTODB\nFILE "job.tgz"\nSTEP "edit"\nGO\nEND\nEXITAPP\nENDMACRO\n' >"$job/odb.mac"
else
  echo "no ODB++ job at $odb: the ODB++ import is not run"
fi
(cd "$job" && ls -A) >"$work/job.before"

# One desktop without a runtime folder, one with; HOME is the test's own in both.
run_in() {  # <name> <runtime folder or ""> <session folder it must make>
  local name="$1" runtime="$2" session="$3" home="$work/$1/home"
  mkdir -p "$home/config" "$home/data"
  local env=(env -u TMP -u TEMP -u TMPDIR -u BXPATH -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR -u DISPLAY
             -u WAYLAND_DISPLAY -u PRADELIX_HEADLESS HOME="$home" XDG_CONFIG_HOME="$home/config"
             XDG_DATA_HOME="$home/data")
  [ -n "$runtime" ] && { mkdir -p -m 0700 "$runtime"; env+=(XDG_RUNTIME_DIR="$runtime"); }
  local log="$work/$name.log"
  (cd "$job" && "${env[@]}" "$p/bin/pradelix" --batch board.asc -M ipc.mac -R Main) >"$log" 2>&1 ||
    { cat "$log"; fail "$name: the PADS and IPC-D-356 run exited with $?"; }
  grep -q 'Opened ".*board.asc"' "$log" || { cat "$log"; fail "$name: the PADS file was not opened"; }
  grep -q "The import errors are listed in $session/IPCImportErrors.txt" "$log" ||
    { cat "$log"; fail "$name: the IPC-D-356 error file is not in $session"; }
  if [ -f "$job/odb.mac" ]; then
    (cd "$job" && "${env[@]}" "$p/bin/pradelix" --batch -M odb.mac -R Main) >>"$log" 2>&1 ||
      { cat "$log"; fail "$name: the ODB++ run exited with $?"; }
    grep -q "End Import ODB++" "$log" && ! grep -q "Import Failed" "$log" ||
      { cat "$log"; fail "$name: the ODB++ import failed"; }
  fi
  [ -d "$session" ] || fail "$name: no session folder $session"
  [ "$(stat -c %a "$session")" = 700 ] || fail "$name: the session folder's mode is $(stat -c %a "$session")"
  (cd "$job" && ls -A) | diff "$work/job.before" - || fail "$name: the run left files in the job folder"
  find "$p" | sort | diff "$work/installed.before" - || fail "$name: the run wrote into the installed tree"
}
uid="$(id -u)"
run_in desktop "" "$work/desktop/home/.cache/pradelix-$uid"
run_in runtime "$work/runtime/run" "$work/runtime/run/pradelix-$uid"
echo "session folder test passed"
