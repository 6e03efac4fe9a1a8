#!/usr/bin/env bash
# Sets up, builds and runs every test: the Linux build (plugin, simulator, scenarios, benchmarks'
# smoke run), the Windows cross build with its end-to-end tests under Wine, the sanitizer builds
# with the long hostile-world run, the fuzzers' smoke runs and the static analysis. A suite that
# fails does not stop the others; the end names each suite with its result, and the script exits
# non-zero when any failed. BRIMMALOCH_JOBS caps the jobs of every build and test run.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
# shellcheck source=scripts/jobs.sh
source scripts/jobs.sh
export BRIMMALOCH_JOBS=$jobs

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

suites=()
results=()

# Runs one suite, a function of this script, and keeps its result. A ctest run inside it leaves
# its output in $logs/<function>.txt, whose count of tests the summary shows.
suite() {
    local name=$1 function=$2 status=0
    printf '\n==== %s\n' "$name"
    "$function" || status=$?
    local result
    if ((status == 0)); then
        result="passed"
    else
        result="FAILED (exit $status)"
    fi
    if [[ -f "$logs/$function.txt" ]]; then
        local count
        count=$(grep -E '^[0-9]+% tests passed' "$logs/$function.txt" | tail -n 1)
        [[ -n "$count" ]] && result+=": $count"
    fi
    suites+=("$name")
    results+=("$result")
}

setting_up() { scripts/setup.sh --all; }

linux_suite() {
    cmake --preset dev >/dev/null &&
        cmake --build --preset dev -j "$jobs" &&
        ctest --preset dev -j "$jobs" 2>&1 | tee "$logs/linux_suite.txt"
}

# The Wine tests run one at a time: several share a game folder and its Brimmaloch.log.
windows_suite() {
    cmake --preset windows >/dev/null &&
        cmake --build --preset windows -j "$jobs" &&
        ctest --preset windows -j 1 2>&1 | tee "$logs/windows_suite.txt"
}

sanitize_suite() { scripts/reliability.sh sanitize 2>&1 | tee "$logs/sanitize_suite.txt"; }
tsan_suite() { scripts/reliability.sh tsan 2>&1 | tee "$logs/tsan_suite.txt"; }
fuzz_suite() { scripts/reliability.sh fuzz; }
static_analysis() { scripts/static-analysis.sh; }

suite "Setting up" setting_up
suite "Linux build and tests" linux_suite
suite "Windows cross build and Wine end-to-end tests" windows_suite
suite "AddressSanitizer and UndefinedBehaviorSanitizer" sanitize_suite
suite "ThreadSanitizer" tsan_suite
suite "libFuzzer smoke runs" fuzz_suite
suite "Static analysis" static_analysis

printf '\n==== Summary (%s jobs at most)\n' "$jobs"
failed=0
for i in "${!suites[@]}"; do
    printf '%-50s %s\n' "${suites[$i]}" "${results[$i]}"
    [[ "${results[$i]}" == passed* ]] || failed=1
done
if ((failed)); then
    echo "Some suites failed."
    exit 1
fi
echo "Every suite passed."
