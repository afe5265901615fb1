#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
# Only missing packages are installed, so a second run returns at once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld python3
  # The fuzz stage's compiler and its fuzzer and sanitizer runtimes.
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libfreetype-dev libjson-c-dev libzip-dev libbz2-dev
  libgif-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev libvorbisidec-dev nettle-dev libcurl4-openssl-dev
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri xvfb
  fonts-dejavu-core
  libbox2d-dev
  libssl-dev
  libenet-dev
  libopenal-dev
  libavformat-dev
  libavcodec-dev
  libswscale-dev
  libswresample-dev
  libavutil-dev
  libimgui-dev
  # Independent peers of the interop tests: a WebSocket library, archive tools, certificates.
  python3-websockets zip unzip openssl
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
