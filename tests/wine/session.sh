#!/usr/bin/env bash
# Runs commands inside one Wine session: a private prefix under the build
# folder, a virtual X display (windows need one) and one persistent wineserver
# for the whole session (each wine start then takes well under a second).
#
#   tests/wine/session.sh BUILD_DIR COMMAND...   one command in a session of
#                                               its own, or in the open one
#   tests/wine/session.sh --start BUILD_DIR     opens a session that later
#   tests/wine/session.sh --stop BUILD_DIR      commands join, and closes it
#
# ctest opens one session before the Wine tests and closes it after them
# (fixture `wine`), so that every golden scenario can be a test of its own
# without a wineserver and a display each. Sessions on one prefix wait for
# each other; a command run while a session is open joins it, and closing
# waits for the commands that joined.
#
# Sound: ALSA reads only our configuration ($VANDOR_ALSA_CONF, default: a null
# device), never the user's; the prefix uses the ALSA driver.
set -euo pipefail
mode=run
case "${1:-}" in --start | --stop) mode=${1#--}; shift ;; esac
build=$(cd "$1" && pwd); shift
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
if [ -z "${VANDOR_ALSA_CONF:-}" ]; then
  VANDOR_ALSA_CONF="$build/wine-alsa-null.conf"
  [ -f "$VANDOR_ALSA_CONF" ] ||
    printf 'pcm.null { type null }\npcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$VANDOR_ALSA_CONF"
fi
export ALSA_CONFIG_PATH="$VANDOR_ALSA_CONF"
mkdir -p "$WINEPREFIX"
open="$WINEPREFIX.session"  # of an open session: DISPLAY and the display server's pid

prepare() {  # the persistent wineserver and a prefix that is ready
  wineserver -k 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1
  if [ ! -f "$WINEPREFIX/.vandor-ready" ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.vandor-ready"
  fi
  wine cmd /c exit >/dev/null 2>&1 || true
}

# The prefix's lock. An open session holds it through its display server and
# wineserver, so a second one waits here for the first to close; Wine
# processes left over from a session that never closed would hold it for
# ever, so the wait has an end ($VANDOR_WINE_LOCK_WAIT seconds, 10 minutes
# by default) and then names them.
take_prefix_lock() {
  exec 9>"$WINEPREFIX.lock"
  flock -w "${VANDOR_WINE_LOCK_WAIT:-600}" 9 && return 0
  local holders="" fd pid
  for fd in /proc/[0-9]*/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null || true)" = "$WINEPREFIX.lock" ] || continue
    pid=${fd#/proc/}
    pid=${pid%%/*}
    [ "$pid" = $$ ] || holders="$holders $pid ($(cat "/proc/$pid/comm" 2>/dev/null || true))"
  done
  echo "session.sh: $WINEPREFIX is still in use after ${VANDOR_WINE_LOCK_WAIT:-600} s, held by:${holders:- (none found)}" >&2
  echo "session.sh: if no other run uses it, end them (WINEPREFIX=$WINEPREFIX wineserver -k) and run again" >&2
  exit 1
}

session_is_open() {
  [ -f "$open" ] || return 1
  local display pid
  read -r display pid < "$open"
  kill -0 "$pid" 2>/dev/null || return 1
  export DISPLAY=$display
}

stop() {
  if [ -f "$open" ]; then
    local display pid
    read -r display pid < "$open"
    wineserver -k 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    rm -f "$open"
  fi
}

case $mode in
  start)
    # The open session holds the prefix's lock (its display server and
    # wineserver keep descriptor 9), so no session of its own starts beside it.
    take_prefix_lock
    stop
    # Xvfb picks a free display and writes its number to fd 3; it must not hold
    # our output open, or ctest would wait for it.
    numberfile=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp 3>"$numberfile" </dev/null >/dev/null 2>&1 &
    pid=$!
    # A session that does not open leaves no display server behind.
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do [ -s "$numberfile" ] && break; sleep 0.05; done
    number=$(cat "$numberfile"); rm -f "$numberfile"
    [ -n "$number" ] || { kill "$pid" 2>/dev/null; echo "session.sh: no X display" >&2; exit 1; }
    export DISPLAY=":$number"
    prepare
    echo "$DISPLAY $pid" > "$open"
    trap - EXIT
    echo "Wine session open on display $DISPLAY"
    ;;
  stop)
    # Waits for the commands that joined the session to end.
    exec 8>"$open.lock"
    flock 8
    stop
    echo "Wine session closed"
    ;;
  run)
    # A joined command holds the session's lock shared while it runs.
    exec 8>"$open.lock"
    flock -s 8
    if session_is_open; then
      exec "$@"
    elif [ "${VANDOR_IN_XVFB:-}" = 1 ]; then
      prepare
      set +e
      "$@"
      rc=$?
      wineserver -k 2>/dev/null || true
      exit $rc
    else
      exec 8>&-
      # One session at a time per prefix: a session ends by stopping the
      # prefix's wineserver, which would cut another session's runs short.
      take_prefix_lock
      # Wine must see the display from its first start: rerun this script inside.
      export VANDOR_IN_XVFB=1
      exec xvfb-run -a "$0" "$build" "$@"
    fi
    ;;
esac
