#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korvane (or, with "station", Gruppeneinteilung;
# with "demo", Korvane with the demo tournament). Further arguments are passed on, e.g.
# ./run.sh Turnier.tm3 or ./run.sh demo --seed 7
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
./scripts/build.sh >/dev/null

program=Korvane
again=(./run.sh)
extra=()
if [[ "${1:-}" == "station" ]]; then
  program=Gruppeneinteilung
  again+=(station)
  shift
elif [[ "${1:-}" == "demo" ]]; then
  extra=(--demo)
  again+=(demo)
  shift
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  cat >&2 <<MSG
There is no display to show $program on.
Run it under a virtual display instead, for example:
  xvfb-run -a -s "-screen 0 1280x800x24" ${again[*]} $*
MSG
  exit 1
fi
exec "build/bin/$program" "${extra[@]}" "$@"
