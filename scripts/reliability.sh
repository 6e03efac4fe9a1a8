#!/usr/bin/env bash
# Reliability inside the game's process. Builds and runs:
#   sanitize  every test under AddressSanitizer and UndefinedBehaviorSanitizer (reports are fatal),
#             among them the 100,000-frame seeded run against a hostile game;
#   tsan      every test but that long run under ThreadSanitizer, keyboard messages arriving on
#             another thread while the script runs its frames among them;
#   fuzz      a smoke run of the libFuzzer hostile-world target (clang), BRIMMALOCH_FUZZ_RUNS inputs.
# Usage: scripts/reliability.sh [sanitize|tsan|fuzz]...   (all three when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_runs=${BRIMMALOCH_FUZZ_RUNS:-20000}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}

step() { printf '\n==== %s\n' "$*"; }

run_sanitize() {
    step "AddressSanitizer and UndefinedBehaviorSanitizer: every test, the long hostile run too"
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize -j "$jobs"
    ctest --preset sanitize -j "$jobs"
}

run_tsan() {
    step "ThreadSanitizer: keyboard messages on the host's thread"
    cmake --preset tsan >/dev/null
    cmake --build --preset tsan -j "$jobs"
    ctest --preset tsan -j "$jobs"
}

run_fuzz() {
    step "libFuzzer: $fuzz_runs hostile games"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
    local corpus
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' RETURN
    build/fuzz/fuzz/brimmaloch_fuzz_hostile_world -seed=1 -runs="$fuzz_runs" -max_len=2048 \
        -len_control=0 \
        -print_final_stats=1 "$corpus"
}

steps=("$@")
if ((${#steps[@]} == 0)); then
    steps=(sanitize tsan fuzz)
fi
for name in "${steps[@]}"; do
    case "$name" in
        sanitize) run_sanitize ;;
        tsan) run_tsan ;;
        fuzz) run_fuzz ;;
        *) echo "unknown step: $name (sanitize, tsan or fuzz)" >&2; exit 2 ;;
    esac
done
