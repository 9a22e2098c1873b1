#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz, runs the
# whole test suite there, then runs each fuzz target for SECONDS seconds (default 60) on a fresh copy
# of the seeds. Fails when a test fails or a target finds anything; what a target found is kept in
# build-fuzz/fuzz-findings/. A failing test does not hold the fuzzing back: one run tells both.
#
#   bash scripts/fuzz.sh          # 60 s per target
#   bash scripts/fuzz.sh 600      # a longer run
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

bash scripts/setup.sh

compiler=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$compiler" ]; then
  echo "clang++ is missing: install clang-14 and libclang-rt-14-dev" >&2
  exit 1
fi

build=build-fuzz
started=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DZUV_FUZZ=ON -DZUV_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
built=$(date +%s)

# Every sanitizer report ends the process that met it, with the stack that led there.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# libfuse keeps a few allocations of its loop when a signal ends it; ours are all checked.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/fuzz/leak_suppressions.txt}

echo "== the test suite under the sanitizers"
suite="passed"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure || suite="FAILED"
tested=$(date +%s)

# The corpora, logs and the targets' scratch files live in memory where it can, and go afterwards.
work=$(mktemp -d -p /dev/shm zuv-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/findings"
"$build/tests/fuzz/make_fuzz_seeds" "$work/seeds"

targets=(zuv_walk_fuzz zuv_unpack_fuzz zuv_paths_fuzz zuv_check_fuzz zuv_preview_fuzz zuv_diff_fuzz zuv_grep_fuzz)
# The fast decoder against zlib, in builds that have one.
[ -x "$build/tests/fuzz/zuv_inflate_diff_fuzz" ] && targets+=(zuv_inflate_diff_fuzz)
declare -A executions
failed=()
for target in "${targets[@]}"; do
  seeds=$work/seeds/packages
  [ "$target" = zuv_paths_fuzz ] && seeds=$work/seeds/names
  [ "$target" = zuv_inflate_diff_fuzz ] && seeds=$work/seeds/streams
  corpus=$work/corpus/$target
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/
  echo "== $target for ${seconds} s"
  status=0
  TMPDIR=$work/tmp "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/findings/$target-" "$corpus" >"$work/$target.log" 2>&1 ||
    status=$?
  executions[$target]=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$work/$target.log" | tail -n 1)
  if [ "$status" -ne 0 ] || compgen -G "$work/findings/$target-*" >/dev/null; then
    failed+=("$target")
    tail -n 60 "$work/$target.log"
  fi
done
fuzzed=$(date +%s)

if [ ${#failed[@]} -ne 0 ]; then
  mkdir -p "$build/fuzz-findings"
  cp "$work"/findings/* "$work"/*.log "$build/fuzz-findings/" 2>/dev/null || true
fi

echo
echo "Built in $((built - started)) s, tested in $((tested - built)) s, fuzzed in $((fuzzed - tested)) s."
echo "sanitizer test suite: $suite"
for target in "${targets[@]}"; do
  outcome="no findings"
  for f in "${failed[@]}"; do [ "$f" = "$target" ] && outcome="FOUND A CRASH (see $build/fuzz-findings/)"; done
  echo "$target: ${executions[$target]:-?} executions in ${seconds} s, $outcome"
done
[ ${#failed[@]} -eq 0 ] && [ "$suite" = passed ]
