#!/usr/bin/env bash
# Builds the libFuzzer target of the terminal key decoder with clang and runs
# it for a bounded time. Exits 77 (skipped) when clang or its libFuzzer
# runtime is not installed (Debian: clang and libclang-rt-dev).
#
#   scripts/fuzz-key-decoder.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${2:-build-fuzz}

compiler=$(command -v clang++ || command -v clang++-14 || true)
if [[ -z $compiler ]]; then
  echo "clang++ is not installed: fuzzing skipped" >&2
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! "$compiler" -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "$compiler has no libFuzzer runtime: fuzzing skipped" >&2
  exit 77
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIMBA_FUZZ=ON -DVIMBA_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" --target key_decoder_fuzz -j2

# Seeds: sequences terminals really send.
corpus="$build/key_decoder_corpus"
mkdir -p "$corpus"
i=0
for seed in 'q' '\033' '\033[A' '\033[1;5A' '\033[21;3~' '\033OP' '\033[[A' '\033\033[A' '\033[2$' '\033[<0;1;1M' '\033q' 'a\033[Bq'; do
  printf "\\001$seed" > "$corpus/seed$((i++))"
done
"$build/tests/key_decoder_fuzz" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 "$corpus"
