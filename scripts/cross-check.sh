#!/usr/bin/env bash
# The same bits on every machine, and the builds packagers make:
#   1. the plain build, `cmake -S . -B DIR && cmake --build DIR` (CMake's
#      default generator, Unix Makefiles, no build type);
#   2. a cross build for aarch64 (the software extended type) and one for
#      i386 (the x87); the aarch64 program runs under qemu-user, the i386 one
#      directly (under qemu-user where the kernel cannot); for each seed
#      the screenshot after FRAMES frames must equal the plain build's byte
#      for byte;
#   3. the aarch64 unit tests under qemu-user, but for those labelled
#      native-only (death tests: qemu-user cannot start a process);
#   4. the Debian package for aarch64 from the cross build, and twice for
#      this machine, from two copies of the source in different folders with
#      Debian's hardening flags: the two must be byte-identical.
# Usage: scripts/cross-check.sh [--quick | --ci]
#   --quick  steps 1 and 2 only
#   --ci     all but step 3 (what CI runs: a few minutes with ccache)
# Needs what `bash scripts/install-deps.sh --tests` installs. Builds in
# build-cross/ (kept between runs; ccache makes a rebuild cheap).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

quick=false
unit_tests=true
case ${1-} in
  "") ;;
  --quick) quick=true unit_tests=false ;;
  --ci) unit_tests=false ;;
  *) echo "usage: $0 [--quick | --ci]" >&2; exit 2 ;;
esac

seeds=(1 12345)
frames=2000
out=$repo/build-cross
mkdir -p "$out"
passes=0
failures=0
pass() { printf 'ok    %s\n' "$1"; passes=$((passes + 1)); }
fail() { printf 'FAIL  %s\n' "$1"; failures=$((failures + 1)); }
jobs=$(nproc)

# build NAME CMAKE-ARGS...: configures and builds into build-cross/NAME, the
# log in build-cross/NAME.log; true when it succeeded.
build() {
  local name=$1
  shift
  if { cmake -S "$repo" -B "$out/$name" "$@" && cmake --build "$out/$name" -j "$jobs"; } \
      >"$out/$name.log" 2>&1; then
    return 0
  fi
  tail -n 30 "$out/$name.log"
  return 1
}

# screens NAME PROGRAM...: the screenshot of each seed into build-cross/NAME-SEED.png.
# A run that hangs (an emulator that stalls) fails after ten minutes.
screens() {
  local name=$1
  shift
  local seed
  for seed in "${seeds[@]}"; do
    timeout --kill-after=10 600 "$@" --display none --seed "$seed" --frames "$frames" --screenshot "$out/$name-$seed.png" \
      </dev/null >/dev/null 2>&1 || return 1
  done
}

same_screens() {
  local name=$1 seed
  for seed in "${seeds[@]}"; do
    cmp -s "$out/plain-$seed.png" "$out/$name-$seed.png" || return 1
  done
}

# 1. The plain build, as a packager or a newcomer types it.
if build plain -DVIMBA_BUILD_TESTS=OFF -DVIMBA_BUILD_BENCH=OFF &&
   grep -q "Unix Makefiles" "$out/plain/CMakeCache.txt"; then
  pass "the plain build (Unix Makefiles)"
else
  fail "the plain build (Unix Makefiles)"
fi
screens plain "$out/plain/vimba" || fail "the plain build's screenshots"

# 2. aarch64 under qemu-user, i386 directly or so: the same screens.
toolchains=$repo/cmake/toolchains
aarch64_tests=OFF
$unit_tests && aarch64_tests=ON
if build aarch64 --toolchain "$toolchains/aarch64-linux-gnu.cmake" -G Ninja \
     -DCMAKE_BUILD_TYPE=Release -DVIMBA_BUILD_BENCH=OFF -DVIMBA_BUILD_TESTS=$aarch64_tests; then
  started=$SECONDS
  if screens aarch64 qemu-aarch64 -L /usr/aarch64-linux-gnu "$out/aarch64/vimba" &&
     same_screens aarch64; then
    pass "aarch64 (qemu-user): seeds ${seeds[*]}, $frames frames, screens equal ($((SECONDS - started)) s)"
  else
    fail "aarch64 (qemu-user): the screens differ from this machine's"
  fi
else
  fail "the aarch64 cross build"
fi
if build i386 --toolchain "$toolchains/i686-linux-gnu.cmake" -G Ninja \
     -DCMAKE_BUILD_TYPE=Release -DVIMBA_BUILD_TESTS=OFF -DVIMBA_BUILD_BENCH=OFF; then
  # Directly where the kernel runs i386 programs (its dynamic loader is one),
  # else under qemu-user.
  i386=("$out/i386/vimba")
  /usr/i686-linux-gnu/lib/ld-linux.so.2 --version >/dev/null 2>&1 ||
    i386=(qemu-i386 -L /usr/i686-linux-gnu "${i386[@]}")
  if screens i386 "${i386[@]}" && same_screens i386; then
    pass "i386${i386[1]+ (qemu-user)}: seeds ${seeds[*]}, $frames frames, screens equal"
  else
    fail "i386: the screens differ from this machine's"
  fi
else
  fail "the i386 cross build"
fi

if $unit_tests; then
  # 3. The aarch64 unit tests, under qemu-user. Some qemu-user versions (7.2
  # among them) never return from pthread_create in a dynamically linked
  # program: a test that starts threads then fails at its time limit
  # instead of holding the check up for ever.
  if [[ -d $out/aarch64 ]] &&
     ctest --test-dir "$out/aarch64" -L unit -LE native-only -j "$jobs" --timeout 600 --output-on-failure \
       >"$out/aarch64-tests.log" 2>&1; then
    pass "aarch64 unit tests (qemu-user): $(grep -o '[0-9]* tests passed.*' "$out/aarch64-tests.log" | head -n 1 ||
      grep -o '100% tests passed.*' "$out/aarch64-tests.log")"
  else
    tail -n 30 "$out/aarch64-tests.log"
    fail "aarch64 unit tests (qemu-user)"
  fi
fi

if ! $quick; then
  # 4. Packages: aarch64 from the cross build; this machine's twice, reproducibly.
  if cmake --build "$out/aarch64" --target package >"$out/aarch64-package.log" 2>&1 &&
     deb=$(ls "$out"/aarch64/vimba_*_arm64.deb) && [[ $(dpkg-deb -f "$deb" Architecture) == arm64 ]]; then
    pass "aarch64 package: $(basename "$deb") ($(dpkg-deb -f "$deb" Depends))"
  else
    tail -n 20 "$out/aarch64-package.log"
    fail "aarch64 package"
  fi
  export SOURCE_DATE_EPOCH DEB_BUILD_MAINT_OPTIONS=hardening=+all
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  # As a packager builds: the compiler sees the absolute paths, which the
  # build maps away. The project's own ccache set-up shows the compiler
  # paths relative to the source folder instead (to share objects between
  # clones), so it is off; plain ccache, whose objects are kept per folder,
  # saves recompiling what did not change since the last run.
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  debs=()
  for copy in first second-copy; do
    rm -rf "${out:?}/$copy"
    mkdir -p "$out/$copy"
    git ls-files -z | xargs -0 cp --parents -t "$out/$copy"
    if (cd "$out/$copy" && build_dir=build-package &&
        cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIMBA_BUILD_TESTS=OFF \
          -DVIMBA_BUILD_BENCH=OFF -DVIMBA_DPKG_BUILDFLAGS=ON -DVIMBA_CCACHE=OFF "${launcher[@]}" &&
        cmake --build "$build_dir" -j "$jobs" --target package) >"$out/$copy.log" 2>&1; then
      debs+=("$(ls "$out/$copy"/build-package/vimba_*.deb)")
    else
      tail -n 20 "$out/$copy.log"
      fail "the package built in $copy/"
    fi
  done
  if ((${#debs[@]} == 2)) && cmp -s "${debs[0]}" "${debs[1]}"; then
    pass "reproducible package: $(basename "${debs[0]}") byte-identical from two folders"
  elif ((${#debs[@]} == 2)); then
    fail "reproducible package: the two builds differ"
    command -v diffoscope >/dev/null && diffoscope "${debs[@]}" | head -n 40
  fi
  # (Read whole, not piped into grep -q: its early exit would fail the pipe.)
  program=$out/first/build-package/vimba
  if [[ $(readelf -d "$program" 2>/dev/null) == *BIND_NOW* &&
        $(readelf -s "$program" 2>/dev/null) == *__stack_chk_fail* ]]; then
    pass "hardened: bind-now relocations, stack protector"
  else
    fail "hardening flags missing"
  fi
fi

echo "cross-check: $passes passed, $failures failed"
exit $((failures == 0 ? 0 : 1))
