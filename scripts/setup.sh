#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Kelvaro. Idempotent:
# asks apt only when a package is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-webengine-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev libxcb1-dev
    libplist-dev ocl-icd-opencl-dev opencl-headers file dbus
    libgtest-dev libgmock-dev clang-format
    libhunspell-dev hunspell-en-us
    xvfb xauth xdotool at-spi2-core imagemagick fonts-dejavu-core libfontconfig-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
