#!/usr/bin/env bash
# Installs the Debian packages TaloSoft needs to build, run and test.
# Idempotent: asks dpkg first and runs apt-get only for what is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev
  libsqlcipher-dev sqlcipher
  gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi
  gcc-multilib
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation
  poppler-utils
  desktop-file-utils shared-mime-info
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
