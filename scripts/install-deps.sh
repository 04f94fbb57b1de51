#!/usr/bin/env bash
# Installs the Debian packages that vimba needs.
#
#   bash scripts/install-deps.sh           what building, packaging and running need
#   bash scripts/install-deps.sh --web     also the web page's compiler
#   bash scripts/install-deps.sh --tests   also everything the tests and the
#                                          reliability checks need (CI uses this)
#
# Idempotent: packages already installed are left alone, and the package
# lists are only refreshed when something is missing. Run as root (or with
# sudo available).
set -euo pipefail

usage() {
  echo "usage: bash scripts/install-deps.sh [--web] [--tests]" >&2
  exit 2
}

web=false
tests=false
for arg in "$@"; do
  case $arg in
    --web) web=true ;;
    --tests) tests=true web=true ;;
    *) usage ;;
  esac
done

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # libraries: PNG and GIF files, the desktop window (SDL2), Xlib for
  # drawing into a window a screensaver daemon owns, and libncurses-dev for
  # libtinfo: the terminal's terminfo entry, read as tput reads it, says how
  # many colours it shows
  libpng-dev libgif-dev libsdl2-dev libx11-dev libncurses-dev
  # zlib packs the terminal's kitty graphics images (the protocol's o=z)
  zlib1g-dev
  # GNU Unifont's hex file, from which the build makes the glyphs of the
  # window's text mode (the credits after the animation)
  unifont
  # the manual page, written in scdoc
  scdoc
  # the Debian package: CPack reads the program's libraries with file and
  # dpkg-shlibdeps
  dpkg-dev file
)
if $web; then
  # the web page's compiler, and node, which runs its build tools
  packages+=(emscripten)
  if ! command -v node >/dev/null; then packages+=(nodejs); fi
fi
if $tests; then
  packages+=(
    # tests and benchmarks; gifsicle is the yardstick the benchmarks hold
    # the GIF sizes against
    googletest libgtest-dev libbenchmark-dev hyperfine time gifsicle
    # ccache: the test builds (four presets) share compiled objects across
    # clones and runs, in ~/.cache/ccache
    ccache
    # recording video (--record FILE.mp4), which the tests check frame by frame
    ffmpeg
    # reliability checks: static analysis, fuzzing (clang's libFuzzer)
    clang clang-tidy libclang-rt-14-dev
    # terminal display tests: a private tmux server
    tmux
    # the web page's browser test: the browser Playwright drives
    chromium
    # the window's tests: a private X server and the tools that type on it,
    # capture it and read its properties; openbox is the window manager
    # whose title bar the window's size must allow for
    xvfb xdotool x11-apps openbox
    # the screensaver's test runs the real XScreenSaver daemon on that server
    xscreensaver
    # the terminal graphics tests: real terminals that show pixels, on that
    # server: xterm (as a VT340, sixel) and kitty (the kitty graphics
    # protocol, on Mesa's software OpenGL); script (bsdutils, always
    # installed) logs what the demo writes; a scalable font for a large
    # xterm
    xterm kitty fonts-dejavu-core
    # the package's checks: lintian, the desktop entry's and the AppStream
    # metadata's validators, the manual page's renderer, bash's completion
    # framework and zsh for the completions
    lintian desktop-file-utils appstream man-db bash-completion zsh
    # and MATE's screensaver preferences, which must list and preview the
    # package's hack (on the X server above; python3 reads its pictures)
    mate-screensaver python3
    # the other machines (scripts/cross-check.sh): Debian's cross compilers
    # for aarch64 and i386, qemu-user to run the aarch64 build, and the
    # target's libraries beside the native ones (multiarch); the aarch64
    # package's dependencies are read from the arm64 packages' shlibs, so
    # the C++ library the program links is there as an arm64 package too
    g++-aarch64-linux-gnu g++-i686-linux-gnu qemu-user
    libpng-dev:arm64 libgif-dev:arm64 zlib1g-dev:arm64 libncurses-dev:arm64
    libgtest-dev:arm64 libstdc++6:arm64
    libpng-dev:i386 libgif-dev:i386 zlib1g-dev:i386 libncurses-dev:i386
  )
  # Playwright installs with npm; a Node.js from elsewhere (with its own npm)
  # is kept.
  if ! command -v npm >/dev/null; then packages+=(npm); fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  # Packages of another architecture need it added to dpkg first.
  for p in "${missing[@]}"; do
    if [[ $p == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${p##*:}"; then
      $sudo dpkg --add-architecture "${p##*:}"
    fi
  done
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # Wait for another package manager run instead of failing at once.
  lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${lock[@]}" update -qq
  $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web page's browser test: Playwright, as pinned in its lockfile (it
# drives the Chromium above; it never downloads a browser of its own).
if $tests; then
  web_tests="$(dirname "$0")/../tests/web"
  if [[ ! -d "$web_tests/node_modules/playwright-core" ]]; then
    (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
