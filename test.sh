#!/usr/bin/env bash
# Sets up (see setup.sh), runs every test, then runs the engine and parser tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and the engine and
# plug-in interface tests under ThreadSanitizer (any report fails the run).
# Each phase says how long it took; the last lines sum them up.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
times=()

# phase NAME COMMAND...: runs the command and notes how long it took.
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local took=$((SECONDS - start))
  times+=("$(printf '%-26s %3d min %02d s' "$name" $((took / 60)) $((took % 60)))")
  echo "test.sh: $name took $((took / 60)) min $((took % 60)) s"
}

# build TREE LOG TARGET CMAKE-OPTIONS...: configures and builds one tree quietly,
# showing the log's end if that fails.
build() {
  local tree=$1 log=$2 target=$3
  shift 3
  cmake -S . -B "$tree" "$@" > "$log" 2>&1 || { cat "$log"; exit 1; }
  cmake --build "$tree" --target "$target" -j "$jobs" >> "$log" 2>&1 || { tail -n 80 "$log"; exit 1; }
}

# The sanitizer trees optimise the code under test as little as finds the most
# (-O1), and the tests not at all (their default); -g1 keeps the line tables
# and function names a report shows, without the variables' locations, which
# cost most of the compile time.
sanitizer_tree=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1")

phase "set-up and build" ./setup.sh
phase "tests" ctest --test-dir build -j "$jobs" --output-on-failure

phase "sanitizer build" build build-san build-san.log sanitize-tests "${sanitizer_tree[@]}" -DAXO_SANITIZE=ON
phase "sanitizer tests" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$PWD/cmake/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san -L sanitize -j "$jobs" --output-on-failure

phase "thread-sanitizer build" build build-tsan build-tsan.log tsan-tests "${sanitizer_tree[@]}" -DAXO_TSAN=ON
phase "thread-sanitizer tests" env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L tsan -j "$jobs" --output-on-failure

echo "test.sh: every phase passed:"
printf '  %s\n' "${times[@]}"
