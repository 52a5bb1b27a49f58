#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need (the icon theme of the
# image lists, Qt's own texts in the four languages, the font the pixel tests draw with, the PDF
# reader the print tests read their printouts with); does nothing when they are there.
set -euo pipefail
packages=(cmake ninja-build ccache g++ pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
          libsodium-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
          tango-icon-theme qt6-translations-l10n fonts-dejavu-core poppler-utils)
# The fuzz targets (tools/fuzz.sh) need clang and its fuzzing runtime: only when asked for.
if [ "${OXA_FUZZ:-0}" = 1 ] || [ "${1:-}" = --fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
