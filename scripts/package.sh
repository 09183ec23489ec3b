#!/usr/bin/env bash
# Builds the Debian package of both programs into dist/ (installs what is missing, builds first).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
./scripts/build.sh >/dev/null
mkdir -p dist
cpack --config build/CPackConfig.cmake -B dist >/dev/null
rm -rf dist/_CPack_Packages
ls -1 dist/*.deb
