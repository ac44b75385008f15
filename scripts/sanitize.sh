#!/bin/sh
# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
# CI keeps line tables only (see the Makefile).
if [ "${CI:-}" = "true" ]; then
    cmake --preset asan -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 > /dev/null
else
    cmake --preset asan > /dev/null
fi
cmake --build --preset asan -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan -j "$(nproc)"
