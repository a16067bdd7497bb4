#!/usr/bin/env bash
# Runs a command inside one Wine session: a private prefix under the build
# folder, a virtual X display (windows need one) and one persistent wineserver
# for the whole run (each wine start then takes well under a second). Sessions
# on one prefix wait for each other.
#
#   tests/wine/session.sh BUILD_DIR COMMAND...
#
# Sound: ALSA reads only our configuration ($VANDOR_ALSA_CONF, default: a null
# device), never the user's; the prefix uses the ALSA driver.
set -euo pipefail
build=$(cd "$1" && pwd); shift
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
if [ -z "${VANDOR_ALSA_CONF:-}" ]; then
  VANDOR_ALSA_CONF="$build/wine-alsa-null.conf"
  printf 'pcm.null { type null }\npcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$VANDOR_ALSA_CONF"
fi
export ALSA_CONFIG_PATH="$VANDOR_ALSA_CONF"
mkdir -p "$WINEPREFIX"

inner() {
  wineserver -k 2>/dev/null || true
  wineserver -p
  if [ ! -f "$WINEPREFIX/.vandor-ready" ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.vandor-ready"
  fi
  wine cmd /c exit >/dev/null 2>&1 || true
  set +e
  "$@"
  local rc=$?
  wineserver -k 2>/dev/null || true
  return $rc
}

if [ "${VANDOR_IN_XVFB:-}" = 1 ]; then
  inner "$@"
else
  # One session at a time per prefix: a session ends by stopping the prefix's
  # wineserver, which would cut another session's runs short.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  # Wine must see the display from its first start: rerun this script inside.
  export VANDOR_IN_XVFB=1
  exec xvfb-run -a "$0" "$build" "$@"
fi
