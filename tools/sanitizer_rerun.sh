#!/bin/sh
# Runs one test program of the sanitizer build. LeakSanitizer checks for
# leaks as a program ends, stopping every thread with a tracer of its own;
# on loaded machines that tracer has now and then crashed ("Tracer caught
# signal 11"), failing a program whose run had passed. When that, and only
# that, ends a run, the program runs again, up to twice more; any other
# outcome, a leak report included, is the test's. The crashed run's output
# is left out, so that what a test's output is matched against comes from
# one run.
out=$(mktemp "${TMPDIR:-/tmp}/sanitizer_rerun.XXXXXX") || exit 125
trap 'rm -f "$out"' EXIT
attempt=1
while :; do
  "$@" >"$out" 2>&1
  status=$?
  if [ "$status" -ne 0 ] && [ "$attempt" -lt 3 ] &&
     grep -q "^Tracer caught signal" "$out" &&
     grep -q "LeakSanitizer has encountered a fatal error" "$out"; then
    echo "sanitizer_rerun: LeakSanitizer's tracer crashed at the end of run $attempt" \
         "($(grep -m1 "^Tracer caught signal" "$out")); running again"
    attempt=$((attempt + 1))
    continue
  fi
  cat "$out"
  rm -f "$out"
  trap - EXIT
  # A program killed by a signal ends this script by the same signal, so
  # that the test runner sees an abort as an abort.
  if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
    kill -s "$(kill -l "$status")" $$
  fi
  exit "$status"
done
