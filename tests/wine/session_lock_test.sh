#!/usr/bin/env bash
# A Wine prefix whose lock is held by processes that are no open session (as
# Wine's services left over from a session that never closed hold it) makes
# session.sh give up after its wait and name them, rather than wait for ever.
#
#   tests/wine/session_lock_test.sh SESSION_SH
set -u
session=$1
work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
exec 7>"$work/wine-prefix.lock"
flock 7
sleep 60 &  # holds the lock too, as a left-over process would
holder=$!
out=$(VANDOR_WINE_LOCK_WAIT=1 "$session" --start "$work" 7>&- 2>&1)
rc=$?
fail() { echo "session_lock_test: $1"; echo "$out"; exit 1; }
[ "$rc" -eq 1 ] || fail "session.sh --start returned $rc, not 1"
grep -q "is still in use after 1 s" <<< "$out" || fail "no message of the wait"
grep -q " $holder (sleep)" <<< "$out" || fail "the holder $holder is not named"
echo "session_lock_test: a held prefix is reported after the wait, with its holders"
