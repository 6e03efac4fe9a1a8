#!/usr/bin/env bash
# Reliability inside the game's process. Builds and runs:
#   sanitize  every test under AddressSanitizer and UndefinedBehaviorSanitizer (reports are fatal),
#             among them the 100,000-frame seeded run against a hostile game;
#   tsan      every test but that long run under ThreadSanitizer, keyboard messages arriving on
#             another thread while the script runs its frames among them;
#   fuzz      smoke runs of the libFuzzer targets (clang), BRIMMALOCH_FUZZ_RUNS inputs each: the
#             hostile world, the scenario reader from the seed files in fuzz/scenario_corpus/,
#             the recording reader from those in fuzz/recording_corpus/ and the settings reader
#             from those in fuzz/settings_corpus/ (each reader for at most
#             BRIMMALOCH_FUZZ_SECONDS seconds).
# Usage: scripts/reliability.sh [sanitize|tsan|fuzz]...   (all three when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/jobs.sh
source scripts/jobs.sh
fuzz_runs=${BRIMMALOCH_FUZZ_RUNS:-20000}
fuzz_seconds=${BRIMMALOCH_FUZZ_SECONDS:-60}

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

    fuzz_reader "scenario files" brimmaloch_fuzz_scenario_reader fuzz/scenario_corpus
    fuzz_reader "recording files" brimmaloch_fuzz_recording_reader fuzz/recording_corpus \
        -rss_limit_mb=2048
    fuzz_reader "settings files" brimmaloch_fuzz_settings_reader fuzz/settings_corpus
}

# One reader's smoke run from its seed files, with the target's own options after them. New
# inputs go to the first directory, a temporary one: the seed files stay as they are.
fuzz_reader() {
    local what=$1 target=$2 seeds=$3
    shift 3
    step "libFuzzer: $fuzz_runs $what"
    local found status=0
    found=$(mktemp -d)
    "build/fuzz/fuzz/$target" -seed=1 -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" \
        -max_len=8192 -timeout=10 "$@" -print_final_stats=1 "$found" "$seeds" || status=$?
    rm -rf "$found"
    return "$status"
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
