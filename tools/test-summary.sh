#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Runs a build's tests (ctest) and prints one line per test program: how
# many of its tests passed, failed and were skipped, and how long they took
# together. A failed test's output follows in full; the whole ctest log is
# kept in <build>/Testing/summary.log. The exit status is ctest's.
# Usage: tools/test-summary.sh BUILD_DIR [ctest arguments...]
set -uo pipefail
build=$1
shift
cd "$build" || exit 2
log=Testing/summary.log
mkdir -p Testing

# Test name -> program: the command's executable, or the script that an
# interpreter (bash, sh, python3) runs.
ctest -N -V 2>/dev/null | awk '
  /^[0-9]+: Test command: / {
    sub(/^[0-9]+: Test command: /, ""); n = split($0, w, " ")
    prog = w[1]; gsub(/"/, "", prog)
    if (prog ~ /\/(ba)?sh$/ && n > 1) { prog = w[2]; gsub(/"/, "", prog) }
    else if (prog ~ /\/python3$/ && n > 1) { prog = w[n]; gsub(/"/, "", prog) }
    sub(/.*\//, "", prog)
  }
  /^ *Test +#[0-9]+: / {
    name = $0; sub(/^ *Test +#[0-9]+: /, "", name); sub(/  # GetParam\(\).*/, "", name); print name "\t" prog
  }
' > Testing/summary.programs

ctest --output-on-failure "$@" > "$log" 2>&1
status=$?

awk -F'\t' -v log_file="$log" '
  FNR == NR { program[$1] = $2; next }
  # Result lines: "  12/554 Test  #34: Name ......   Passed    0.17 sec"
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    in_failure = 0
    line = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
    name = line; sub(/ [. ]*\**(Passed|Failed|Not Run|Skipped|Timeout|Exception|Subprocess).*/, "", name)
    sub(/  # GetParam\(\).*/, "", name); sub(/ +\.+$/, "", name)
    p = (name in program) ? program[name] : "?"
    if (!(p in seen)) { seen[p] = 1; order[++count] = p }
    secs = line; if (match(secs, /[0-9.]+ sec$/)) { secs = substr(secs, RSTART); sub(/ sec/, "", secs); time[p] += secs }
    if (line ~ /Passed/) passed[p]++
    else if (line ~ /Skipped|Not Run.*Disabled/) skipped[p]++
    else { failed[p]++; in_failure = 1; failures = failures "\n---- " p ": " name "\n" }
    next
  }
  /^(100|[0-9]+)% tests passed/ || /^The following tests/ { in_failure = 0; tail_part = 1 }
  /^ *Start +[0-9]+: / { next }  # parallel runs interleave these
  in_failure { failures = failures $0 "\n" }
  tail_part && /tests passed|Total Test time/ { totals = totals $0 "\n" }
  END {
    for (i = 1; i <= count; i++) {
      p = order[i]
      row = sprintf("%-22s %5d passed", p, passed[p] + 0)
      if (failed[p]) row = row sprintf(", %d FAILED", failed[p])
      if (skipped[p]) row = row sprintf(", %d skipped", skipped[p])
      print row sprintf("  (%.1f s)", time[p]) | "sort"
    }
    close("sort")
    if (failures != "") printf "\nFailures:%s", failures
    printf "\n%s", totals
    if (failures != "") printf "Full log: %s\n", log_file
  }
' Testing/summary.programs "$log"
exit $status
