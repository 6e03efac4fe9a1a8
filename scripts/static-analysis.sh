#!/usr/bin/env bash
# The static checks: the compilers at high warning levels with warnings as errors (g++ and the
# MinGW cross build), clang-tidy with the project's .clang-tidy, and cppcheck. Prints what it finds
# and fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/jobs.sh
source scripts/jobs.sh

echo "-- g++, warnings as errors"
cmake --preset dev -B build/analysis -DBRIMMALOCH_WERROR=ON >/dev/null
cmake --build build/analysis -j "$jobs" --target brimmaloch_sim

echo "-- MinGW-w64, warnings as errors"
cmake --preset windows -B build/analysis-windows -DBRIMMALOCH_WERROR=ON >/dev/null
cmake --build build/analysis-windows -j "$jobs" --target brimmaloch_asi brimmaloch_loader \
    brimmaloch_wine_tests brimmaloch_standin_complete brimmaloch_standin_partial

# The stand-in host and its loader are Windows code: the MinGW build above checks them.
echo "-- clang-tidy"
mapfile -t sources < <(git ls-files 'behaviour/*.cpp' 'catalogue/*.cpp' 'speech/*.cpp' \
    'plugin/*.cpp' ':!plugin/dll_main.cpp' 'game/record/*.cpp' 'sim/*.cpp' ':!sim/host/standin/*' ':!sim/command/loader.cpp')
printf '%s\n' "${sources[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p build/analysis --quiet 2> >(grep -v 'warnings generated' >&2)

echo "-- cppcheck"
cppcheck --enable=warning,performance,portability --std=c++17 --inline-suppr --error-exitcode=1 \
    --quiet -I . behaviour catalogue game plugin speech sim

echo "Static analysis: no findings."
