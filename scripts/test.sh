#!/usr/bin/env bash
# Builds everything and runs every test: a normal build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${QRB_FUZZ_SECONDS:-30}
export QT_QPA_PLATFORM=offscreen

# A compiler cache serves every later run: it lives in ~/.cache/ccache (or $CCACHE_DIR),
# which CI keeps between runs. Paths are taken relative to the checkout, so a checkout
# elsewhere still hits for the libraries (the test programs carry their paths).
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root
  export CCACHE_NOHASHDIR=1
  # The builds use precompiled headers, which ccache serves only with these.
  export CCACHE_SLOPPINESS=pch_defines,time_macros
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The sanitizer and fuzz builds need line numbers in their reports, not full debug info:
# line tables compile faster and link smaller.
line_tables=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

run_suite() { # build dir, extra cmake args...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

echo "== tests"
run_suite build/release

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers"
# clang builds this tree: it compiles sanitized code in little more than half gcc's time.
# Its libraries are also instrumented for libFuzzer, so the fuzzers link the very objects
# the tests ran against instead of a third tree compiling them again.
sanitized=build/asan-fuzz
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$sanitized" -DQRB_SANITIZE=ON -DQRB_FUZZ=ON -DQRB_BENCHMARKS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${line_tables[@]}"

echo "== fuzzers, ${fuzz_seconds} s each"
# Each fuzzer runs for its full time; as many run at once as there are cores.
run_fuzzer() { # fuzzer
  local fuzzer=$1 name
  name=$(basename "$fuzzer")
  local corpus=$sanitized/corpus/$name
  mkdir -p "$corpus"
  local seeds=()
  [ -d "fuzz/corpus/${name#fuzz_}" ] && seeds=("fuzz/corpus/${name#fuzz_}")
  if "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" \
      >"$sanitized/$name.log" 2>&1; then
    echo passed >"$sanitized/$name.result"
  else
    echo FAILED >"$sanitized/$name.result"
  fi
}
names=()
for fuzzer in "$sanitized"/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
  names+=("$(basename "$fuzzer")")
  rm -f "$sanitized/${names[-1]}.result"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_fuzzer "$fuzzer" &
done
wait
failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$sanitized/$name.result" 2>/dev/null)" = passed ]; then
    echo "fuzz: $name passed"
  else
    echo "fuzz: $name FAILED"; tail -40 "$sanitized/$name.log"; failed=$((failed + 1))
  fi
done
echo "fuzz: $((${#names[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
