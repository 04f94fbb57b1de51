#!/usr/bin/env bash
# Installs the Debian packages that vimba needs to build, run and test.
# Idempotent: packages already installed are left alone, and the package
# lists are only refreshed when something is missing. Run as root (or with
# sudo available).
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # libraries
  libpng-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  # the desktop window (SDL2), and a private X server with the tools that
  # type on it and capture it for the window's end-to-end tests
  libsdl2-dev libx11-dev xvfb xdotool x11-apps
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
