#!/bin/sh
# Plays a scenario on the real Brimmaloch.asi under Wine (the loader and the stand-in host) and on
# the Linux simulator, with the same seed, and fails unless both print the same log: every native
# call, trace line and host request, frame by frame. The scenario's expectations must hold on
# both. Only what the Linux simulator alone sees is left out: its "DllMain(...)" host lines (the
# stand-in host only sees the calls the plugin makes into it) and its "draw" lines (under Wine the
# plugin reads msvcrt's rand_s, which is not told the bound of the draw).
#
#   compare-scenario-run.sh SIM RUN_UNDER_WINE PREFIX LOADER SCENARIO SEED WORKDIR [ASI]
#
# ASI: the .asi to load under Wine, in a game folder of its own (e.g. beside a Brimmaloch.ini);
# by default the loader's. The Linux simulator always plays without settings.
#
# Exits 77 (a skip) when SIM does not exist, after the run under Wine has passed.
set -u

# shellcheck source=tests/windows/wine-run.sh
. "$(dirname "$0")/wine-run.sh"
sim=$1
run_under_wine=$2
prefix=$3
loader=$4
scenario=$5
seed=$6
work=$7
asi=${8:-}

mkdir -p "$work"
name=$(basename "$scenario" .json)${asi:+.$(basename "$(dirname "$asi")")}
wine_out=$work/$name.wine.txt
linux_out=$work/$name.linux.txt

"$run_under_wine" "$prefix" "$loader" --scenario "$scenario" --seed "$seed" ${asi:+--asi "$asi"} \
    >"$wine_out.raw" 2>"$work/$name.wine.err"
wine_status=$?
[ "$wine_status" -eq 0 ] ||
    fail "the run under Wine failed (exit $wine_status): $(cat "$work/$name.wine.err")"
echo "under Wine: $(wc -l <"$wine_out.raw") log lines, expectations hold"

if [ ! -x "$sim" ]; then
    echo "SKIP: comparison with Linux left out: no brimmaloch-sim at $sim" \
         "(build the dev preset first, or configure with -DBRIMMALOCH_SIM=/path/to/brimmaloch-sim)"
    exit 77
fi
"$sim" run "$scenario" --seed "$seed" --calls >"$linux_out.raw" 2>"$work/$name.linux.err"
linux_status=$?
[ "$linux_status" -eq 0 ] ||
    fail "the Linux simulator failed (exit $linux_status): $(cat "$work/$name.linux.err")"

calls_of "$wine_out.raw" >"$wine_out"
calls_of "$linux_out.raw" >"$linux_out"
if cmp -s "$wine_out" "$linux_out"; then
    echo "identical to the Linux simulator's: $(wc -l <"$linux_out") lines (seed $seed)"
    exit 0
fi

wine_lines=$(wc -l <"$wine_out")
linux_lines=$(wc -l <"$linux_out")
echo "the run under Wine differs from the Linux simulator's (seed $seed):" \
     "$wine_lines lines against $linux_lines"
# The first line that differs, with the line before it for its place.
first=$(awk -v wine="$wine_out" -v linux="$linux_out" 'BEGIN {
    for (n = 1; ; ++n) {
        w = (getline a < wine); l = (getline b < linux)
        if (w <= 0 && l <= 0) exit
        if (w <= 0 || l <= 0 || a != b) { print n; exit }
    }
}')
line_of() {
    text=$(sed -n "${2}p" "$1")
    if [ "$2" -gt "$(wc -l <"$1")" ]; then text="(none: the log ends before)"; fi
    printf '%s' "$text"
}
echo "first difference at line $first:"
if [ "$first" -gt 1 ]; then
    echo "  both:  $(line_of "$linux_out" $((first - 1)))"
fi
echo "  Wine:  $(line_of "$wine_out" "$first")"
echo "  Linux: $(line_of "$linux_out" "$first")"
echo "(whole logs: $wine_out, $linux_out)"
exit 1
