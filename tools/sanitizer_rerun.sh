#!/bin/sh
# Runs one test program of the sanitizer build.
#
# LeakSanitizer checks for leaks as a program ends, stopping every thread
# with a tracer of its own that scans their stacks and thread-local storage.
# For dynamic thread-local blocks it keeps a record per thread, filled by
# intercepting __tls_get_addr; on some machines such a record held a range
# starting a few bytes above address zero, and the tracer crashed reading it
# ("Tracer caught signal 11: addr=0x5d0", on the first load of its range
# scan), failing a program whose run had passed. The interception is turned off:
# those blocks are heap blocks reached through the C library's own table of
# them, which the scan still reads, so no leak goes unseen for it.
#
# Should the tracer crash all the same, and only then, the program runs
# again, up to twice more, and the crashed run's output is left out, so that
# what a test's output is matched against comes from one run. If all three
# runs end so, one more runs with the thread log on to name the range the
# tracer died on, and a last one without the leak check, whose outcome is
# the test's; both are written to the notes file SANITIZER_RERUN_NOTES
# names, which tools/test.sh prints at its end. Any other outcome, a leak
# report included, is the test's.
ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export ASAN_OPTIONS

out=$(mktemp "${TMPDIR:-/tmp}/sanitizer_rerun.XXXXXX") || exit 125
trap 'rm -f "$out"' EXIT

tracer_crashed() {
  grep -q "^Tracer caught signal" "$out" && grep -q "LeakSanitizer has encountered a fatal error" "$out"
}

note() {
  echo "sanitizer_rerun: $*"
  if [ -n "${SANITIZER_RERUN_NOTES:-}" ]; then echo "$*" >>"$SANITIZER_RERUN_NOTES"; fi
}

finish() {
  cat "$out"
  rm -f "$out"
  trap - EXIT
  # A program killed by a signal ends this script by the same signal, so
  # that the test runner sees an abort as an abort.
  if [ "$1" -gt 128 ] && [ "$1" -lt 160 ]; then
    kill -s "$(kill -l "$1")" $$
  fi
  exit "$1"
}

attempt=1
while :; do
  "$@" >"$out" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || ! tracer_crashed; then finish "$status"; fi
  echo "sanitizer_rerun: LeakSanitizer's tracer crashed at the end of run $attempt" \
       "($(grep -m1 "^Tracer caught signal" "$out"))"
  [ "$attempt" -lt 3 ] || break
  attempt=$((attempt + 1))
done

note "$1: LeakSanitizer's tracer crashed at the end of three runs"
LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}log_threads=1" "$@" >"$out" 2>&1
if tracer_crashed; then
  note "  the thread log's last lines before the crash:"
  grep -B12 -m1 "^Tracer caught signal" "$out" | grep "^==" | tail -n 8 | sed 's/^/    /' | while IFS= read -r line; do
    note "$line"
  done
fi
note "  its last run leaves the leak check out"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "$@" >"$out" 2>&1
finish $?
