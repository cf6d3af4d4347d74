# Sourced by scripts/test and .ci/run: `step NAME COMMAND...` runs the command and prints its wall
# and CPU time (user and system of every process it waited for) to standard error; with
# PRADELIX_STEP_LOG set, it also appends "NAME<TAB>wall<TAB>user<TAB>sys" (seconds) to that file
# (scripts/ci-budget reads it). A failing command stops the calling script as before.

# Children's user and system time of this shell so far, in hundredths of a second.
# `times` must run in this shell itself (a pipe or $(...) would ask a subshell), hence the file.
_px_child_cpu() {
  local line f
  f=$(mktemp)
  times >"$f"
  line=$(sed -n 2p "$f")  # "XmY.YYYs XmY.YYYs": user, system of the waited-for children
  rm -f "$f"
  awk -v l="$line" 'BEGIN {
    n = split(l, f, " ")
    for (i = 1; i <= 2; i++) { split(f[i], p, "m"); sub("s", "", p[2]); t[i] = p[1] * 60 + p[2] }
    printf "%d %d\n", t[1] * 100 + 0.5, t[2] * 100 + 0.5 }'
}

step() {
  local name=$1
  shift
  local u0 s0 u1 s1 w0 w1 rc=0
  _px_child_cpu >"${TMPDIR:-/tmp}/.px-step-$$"
  read -r u0 s0 <"${TMPDIR:-/tmp}/.px-step-$$"
  w0=$(date +%s%N)
  "$@" || rc=$?
  w1=$(date +%s%N)
  _px_child_cpu >"${TMPDIR:-/tmp}/.px-step-$$"
  read -r u1 s1 <"${TMPDIR:-/tmp}/.px-step-$$"
  rm -f "${TMPDIR:-/tmp}/.px-step-$$"
  local wall user sys
  wall=$(awk -v a="$w0" -v b="$w1" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
  user=$(awk -v a="$u0" -v b="$u1" 'BEGIN { printf "%.1f", (b - a) / 100 }')
  sys=$(awk -v a="$s0" -v b="$s1" 'BEGIN { printf "%.1f", (b - a) / 100 }')
  echo "step $name: ${wall} s wall, ${user} s user, ${sys} s system$([ $rc -eq 0 ] || echo ", FAILED ($rc)")" >&2
  if [ -n "${PRADELIX_STEP_LOG:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$wall" "$user" "$sys" "$rc" >>"$PRADELIX_STEP_LOG"
  fi
  return $rc
}

# The run's deadline: `px_deadline_start MINUTES` notes the start and the minutes the whole run may
# take; `px_in_time NAME COLD_MINUTES` is true while the step (or group of steps) NAME, which takes
# COLD_MINUTES on a cold two-core machine, still fits, scaled by how long this machine took for the
# part already measured (`px_deadline_scale MINUTES_TAKEN COLD_MINUTES`); else it prints why the
# step is left out and is false. A warm run fits whatever the estimate; a cold, slow one drops its
# last checks instead of running past the deadline.
px_deadline_start() {
  _px_deadline_t0=$(date +%s)
  _px_deadline_min=$1
  _px_deadline_scale=1
}

px_elapsed_min() {
  awk -v a="$_px_deadline_t0" -v b="$(date +%s)" 'BEGIN { printf "%.1f", (b - a) / 60 }'
}

px_deadline_scale() {
  _px_deadline_scale=$(awk -v t="$1" -v c="$2" 'BEGIN { s = c > 0 ? t / c : 1; if (s < 0.05) s = 0.05; printf "%.3f", s }')
}

px_in_time() {
  local name=$1 cold=$2 elapsed need
  elapsed=$(px_elapsed_min)
  need=$(awk -v c="$cold" -v s="$_px_deadline_scale" 'BEGIN { printf "%.1f", c * s }')
  if awk -v e="$elapsed" -v n="$need" -v d="$_px_deadline_min" 'BEGIN { exit !(e + n <= d) }'; then
    return 0
  fi
  echo "step $name: left out for time: ${elapsed} min of the run's ${_px_deadline_min} gone, about ${need} more needed" >&2
  return 1
}
