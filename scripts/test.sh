#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build (plugin, simulator, scenarios, benchmarks'
# smoke run), the sanitizer builds with the long hostile-world run, the Windows cross build with
# its end-to-end tests under Wine, and the static analysis.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n==== %s\n' "$*"; }

step "Setting up"
scripts/setup.sh --all

step "Linux build and tests"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

step "Windows cross build and Wine end-to-end tests"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows

step "Sanitizer builds"
scripts/reliability.sh

step "Static analysis"
scripts/static-analysis.sh

step "All tests passed"
ctest --preset dev -j "$jobs" 2>&1 | tail -n 3
