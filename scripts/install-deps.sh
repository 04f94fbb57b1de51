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
  # the web page: its compiler, and the browser its test drives
  emscripten chromium
  # the desktop window (SDL2), and a private X server with the tools that
  # type on it and capture it for the window's end-to-end tests
  libsdl2-dev libx11-dev xvfb xdotool x11-apps
  # the screensaver's test runs the real XScreenSaver daemon on that server
  xscreensaver
)
# Node runs the web build's checks and Playwright; a Node.js from elsewhere
# (with its own npm) is kept.
if ! command -v node >/dev/null; then packages+=(nodejs); fi
if ! command -v npm >/dev/null; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # Wait for another package manager run instead of failing at once.
  lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${lock[@]}" update -qq
  $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web page's browser test: Playwright, as pinned in its lockfile (it
# drives the Chromium above; it never downloads a browser of its own).
web_tests="$(dirname "$0")/../tests/web"
if [[ ! -d "$web_tests/node_modules/playwright-core" ]]; then
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
