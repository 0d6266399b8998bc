#!/usr/bin/env bash
# Sets up (see setup.sh), runs every test, then runs the engine and parser tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and the engine and
# plug-in interface tests under ThreadSanitizer (any report fails the run).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

ctest --test-dir build -j "$jobs" --output-on-failure

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" -DAXO_SANITIZE=ON > build-san.log 2>&1 || { cat build-san.log; exit 1; }
cmake --build build-san --target sanitize-tests -j "$jobs" >> build-san.log 2>&1 || { tail -n 80 build-san.log; exit 1; }
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$PWD/cmake/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san -L sanitize -j "$jobs" --output-on-failure

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" -DAXO_TSAN=ON > build-tsan.log 2>&1 || { cat build-tsan.log; exit 1; }
cmake --build build-tsan --target tsan-tests -j "$jobs" >> build-tsan.log 2>&1 || { tail -n 80 build-tsan.log; exit 1; }
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L tsan -j "$jobs" --output-on-failure
