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
  libpng-dev libgif-dev
  # recording video (--record FILE.mp4) and measuring whole runs
  ffmpeg hyperfine time
  # reliability checks: static analysis, fuzzing (clang's libFuzzer)
  clang clang-tidy libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  # terminal display tests: a private tmux server
  tmux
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
# Wait for another package manager run instead of failing at once.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
$sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
